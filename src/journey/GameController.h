#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/AudioLibrary.h"
#include "platform/Behaviour.h"

namespace moonbrew
{

class Button;
class Image;
class Label;
enum class ShowResult;

// The journey controller: the state of one run. The scene opens paused
// behind its tap-to-start picture; the tap starts the flight; every frame the
// world speeds up and the energy drains; berries change the energy; a hazard
// ends the run, whose results are stored; then the offer of a rewarded video
// and the game-over panel.
class GameController : public Cloneable<GameController, Behaviour>
{
public:
    const char* TypeName() const override { return "GameController"; }
    void VisitFields(FieldVisitor& v) override;

    // Fields, in declaration order.
    SceneObject* loadingScreen = nullptr;
    int totalBerriesCollected = 0;
    int totalRareBerriesCollected = 0;
    int totalDistanceTravelled = 0;
    int totalAdsWatched = 0;
    int totalPlays = 0;
    bool blueAction = false;
    bool redAction = false;
    bool greenAction = false;
    bool yellowAction = false;
    bool violetAction = false;
    int greenActionCount = 0;
    SceneObject* RareBerryEffect = nullptr; // template
    Image* tapToStart = nullptr;
    SceneObject* playerTransform = nullptr;
    Image* energyBar = nullptr;
    Label* distanceTravelled = nullptr;
    Image* redAlertBG = nullptr;
    Color redTrans{1, 0, 0, 0};
    Color redOpaq{1, 0, 0, 0.5f};
    SceneObject* bgMusic = nullptr;
    Label* lowEnergyWarning = nullptr;
    SceneObject* rewardPanel = nullptr;
    Image* rewardImage = nullptr;
    SceneObject* doubleEnergyImage = nullptr;
    bool h1active = true;
    bool h2active = true;
    bool h3active = true;
    Button* holder1Button = nullptr;
    Button* holder2Button = nullptr;
    Button* holder3Button = nullptr;
    Sprite potion1, potion2, potion3, potion4, potion5;
    Image* gameOver = nullptr;
    SceneObject* crashedScreen = nullptr;
    Label* yourScoreText = nullptr;
    Label* bestScoreText = nullptr;
    SceneObject* explosion = nullptr; // template
    AudioClip negative;
    AudioClip positive;
    AudioClip explosionSound;
    std::vector<SceneObject*> bgTransform = std::vector<SceneObject*>(4);
    std::vector<Sprite> trees = std::vector<Sprite>(3);
    std::vector<Sprite> berries = std::vector<Sprite>(8);
    Sprite nullTree;
    Sprite nullBerry;
    bool gamePaused = true;
    float movementSpeed = 1.8f;
    float score = 0.0f;
    float tempScore = 0.1f;
    float bestScore = 0.0f;
    bool playedNo = false;
    std::string inventoryJourneyScene;

    // The story of the run on the end-of-run screens: the distance on the
    // offer screen, the berries caught on the game-over panel, and the
    // banner (with its fanfare) of a new best.
    Label* crashedDistanceText = nullptr;
    Label* berriesCaughtText = nullptr;
    SceneObject* newBestBanner = nullptr;
    // Said on the game-over panel when the video was closed before its end.
    SceneObject* adSkippedNotice = nullptr;

    // The pause: a control in the corner, and the panel it opens.
    SceneObject* pauseButton = nullptr;
    SceneObject* pausePanel = nullptr;

    // Scene start and every frame.
    void OnStart() override;
    void OnFrame() override;
    // Another app came to the front: a run in progress waits, paused.
    void OnFocusLost() override;
    // The game closes: a run in progress ends there, as on the way home.
    void OnQuit() override;

    // The tap-to-start control.
    void StartTheGame();

    // The scrolling world.
    void GetNext(const std::string& transformName);
    void ManageTreeColliders(int cIndex, int treeIndex);

    // Berries.
    void CollectBerry(int berryID, SceneObject* slot);
    Routine RedAlert();

    // The end of a run.
    void PlayerDead();
    void RestartGame();
    // The menu, from the results, from the tap-to-start picture, and from
    // the pause, where the run ends first and its results are stored.
    void GoHome();

    // The pause: the whole run stands still behind the pause panel, and goes
    // on where it left off.
    void PauseGame();
    void ResumeGame();

    // The potion holders.
    void EnablePotionUsage();
    void DisablePotionUsage();

    // The end-of-run screens and the rewarded ad.
    void WatchAdDecision();
    void SkipAd();
    void WatchAd();
    void ShowRewardedAd();
    void PopUpReward();
    void CloseRewardBox();

    float Energy() const;
    // The active flag of holder n (0, 1, 2 for holders 1, 2, 3).
    bool& HolderActive(size_t n);

private:
    // What of the run is stored already (going to the background stores the
    // run so far): its first berry codes, and whether it beat the best.
    size_t storedCodes = 0;
    bool beatTheBest = false;
    // The music switch as last read, and the store's change count then: the
    // frame reads the store again only after it changed.
    const PreferenceStore* musicReadFrom = nullptr;
    std::uint64_t musicReadAt = 0;
    bool musicMayPlay = true;

    // The run has started and the witch has not crashed.
    bool RunInProgress() const;
    bool MusicOn();
    // Ends a run in progress without the screens that follow a crash.
    void EndRunUnderWay();
    void GameOver();
    bool StoreTheRun();
    void StoreRewardTotals();
    void KeepTheReward();
    // The lifetime distance with this run's in it.
    std::int32_t DistanceWithTheRun() const;
    void TellTheRun(float metres, bool newBest);
    void HandleShowResult(ShowResult result);
    void SetUpHolders();
    void ShowDistance(int metres);
    Routine LoadYourAsyncScene();
    Routine LoadYourAsyncSceneHome();
};

} // namespace moonbrew
