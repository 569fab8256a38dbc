#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class Toggle;

// The main menu: starts a run, opens the lab, the achievements and the shop,
// quits (asking first when the back key leaves), shows the information and
// settings panels, and keeps the hints and music settings.
class GameControllerMenuScene : public Cloneable<GameControllerMenuScene, Behaviour>
{
public:
    const char* TypeName() const override { return "GameControllerMenuScene"; }
    void VisitFields(FieldVisitor& v) override;

    SceneObject* loadingScreen = nullptr;
    SceneObject* infoButton = nullptr; // carries the attention animator
    SceneObject* informationScreen = nullptr;
    SceneObject* information = nullptr;
    SceneObject* Settingscreen = nullptr;
    SceneObject* settings = nullptr;
    Toggle* gameHints = nullptr;
    Toggle* gameMusic = nullptr;
    SceneObject* bgMusic = nullptr;
    // The question whether to leave the game, asked by the back key.
    SceneObject* leaveScreen = nullptr;
    SceneObject* leaveQuestion = nullptr;

    void OnStart() override;

    void StartGame();
    void Lab();
    void Achievements();
    void Shop();
    void QuitGame();
    void ShowInformation();
    void CloseInformation();
    void ShowSettings();
    void CloseSettings();
    void ToggleGameHints(bool value);
    void ToggleGameMusic(bool value);
    void AskToLeave();
    void CloseLeaveQuestion();

private:
    void Leave(Routine routine);
    void StopInfoAnimation();
    Routine LoadYourAsyncScene2();
    Routine LoadYourAsyncScene3();
    Routine LoadYourAsyncScene4();
    Routine LoadYourAsyncScene5();
};

} // namespace moonbrew
