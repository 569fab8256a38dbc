/*
 * Runs the main menu and its saved switches. OnStart hides the loading and information screens and
 * brings the toggles in line with the store, writing 1 for a setting that was never saved. The
 * four methods that open another scene go through Leave, which stops the music, shows the loading
 * screen and starts the loading routine. While that screen is active, AskToLeave does nothing.
 * Each panel is a pair of objects switched on and off together.
 */
#include "shell/GameControllerMenuScene.h"

#include "platform/Animator.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "shell/GameMusic.h"
#include "shell/SceneLoading.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

// The menu's methods use these pointers without a null check, so they must be set before OnStart
// runs.
void GameControllerMenuScene::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
    Visit(v, "infoButton", infoButton);
    Visit(v, "informationScreen", informationScreen);
    Visit(v, "information", information);
    Visit(v, "Settingscreen", Settingscreen);
    Visit(v, "settings", settings);
    Visit(v, "gameHints", gameHints);
    Visit(v, "gameMusic", gameMusic);
    Visit(v, "bgMusic", bgMusic);
    Visit(v, "leaveScreen", leaveScreen);
    Visit(v, "leaveQuestion", leaveQuestion);
}

void GameControllerMenuScene::OnStart()
{
    PreferenceStore& prefs = Prefs();
    // With the music switched off, not even a first note plays.
    bgMusic->SetActive(MusicMayPlay(prefs));
    loadingScreen->SetActive(false);
    information->SetActive(false);
    informationScreen->SetActive(false);

    // The mark is 1 once the information has been opened, so the button no longer has to draw
    // attention.
    if (prefs.GetInt(keys::kInfoRead, 0) == 1)
        StopInfoAnimation();

    // The toggle follows a saved value only. Without one it keeps the state it has, and 1 is saved
    // so that the next start finds the key.
    if (prefs.HasKey(keys::kGameMusic))
        gameMusic->SetIsOn(prefs.GetInt(keys::kGameMusic) != 0);
    else
        prefs.SetInt(keys::kGameMusic, 1);

    if (!prefs.HasKey(keys::kGameHints))
        prefs.SetInt(keys::kGameHints, 1);
    else
        gameHints->SetIsOn(prefs.GetInt(keys::kGameHints) != 0);
}

void GameControllerMenuScene::StopInfoAnimation()
{
    if (Animator* animator = infoButton->Get<Animator>())
        animator->SetEnabled(false);
}

// The loading screen has to be shown here: the loading routine shows nothing itself, and
// AskToLeave reads this screen's flag to tell that the menu is on its way out.
void GameControllerMenuScene::Leave(Routine routine)
{
    bgMusic->SetActive(false);
    loadingScreen->SetActive(true);
    StartRoutine(std::move(routine));
}

void GameControllerMenuScene::StartGame()
{
    Leave(LoadYourAsyncScene2());
}

void GameControllerMenuScene::Lab()
{
    Leave(LoadYourAsyncScene3());
}

void GameControllerMenuScene::Achievements()
{
    Leave(LoadYourAsyncScene4());
}

void GameControllerMenuScene::Shop()
{
    Leave(LoadYourAsyncScene5());
}

void GameControllerMenuScene::QuitGame()
{
    Platform().Quit();
}

void GameControllerMenuScene::ShowInformation()
{
    informationScreen->SetActive(true);
    information->SetActive(true);
    // Saved on opening, not on closing, so the information counts as read even if the game ends
    // with the panel still open.
    Prefs().SetInt(keys::kInfoRead, 1);
    StopInfoAnimation();
}

void GameControllerMenuScene::CloseInformation()
{
    information->SetActive(false);
    informationScreen->SetActive(false);
}

void GameControllerMenuScene::ShowSettings()
{
    Settingscreen->SetActive(true);
    settings->SetActive(true);
}

void GameControllerMenuScene::CloseSettings()
{
    settings->SetActive(false);
    Settingscreen->SetActive(false);
}

void GameControllerMenuScene::ToggleGameHints(bool value)
{
    Prefs().SetInt(keys::kGameHints, value ? 1 : 0);
}

// Stores the choice as 0 or 1; OnStart turns it into the state of bgMusic through MusicMayPlay.
void GameControllerMenuScene::ToggleGameMusic(bool value)
{
    Prefs().SetInt(keys::kGameMusic, value ? 1 : 0);
}

// The back key on the bare menu, and the quit button: a phone app leaves from
// its home screen, but only once the player says so.
void GameControllerMenuScene::AskToLeave()
{
    // On its way to another scene the menu asks nothing.
    if (loadingScreen->ActiveFlag())
        return;
    leaveScreen->SetActive(true);
    leaveQuestion->SetActive(true);
}

void GameControllerMenuScene::CloseLeaveQuestion()
{
    leaveQuestion->SetActive(false);
    leaveScreen->SetActive(false);
}

Routine GameControllerMenuScene::LoadYourAsyncScene2()
{
    return LoadYourAsyncScene(Loader(), scenes::kJourney);
}

Routine GameControllerMenuScene::LoadYourAsyncScene3()
{
    return LoadYourAsyncScene(Loader(), scenes::kLab);
}

Routine GameControllerMenuScene::LoadYourAsyncScene4()
{
    return LoadYourAsyncScene(Loader(), scenes::kAchievements);
}

Routine GameControllerMenuScene::LoadYourAsyncScene5()
{
    return LoadYourAsyncScene(Loader(), scenes::kShop);
}

} // namespace moonbrew
