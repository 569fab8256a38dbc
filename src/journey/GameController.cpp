#include "journey/GameController.h"
#include "state/Tags.h"

#include <array>
#include <cmath>

#include "journey/BerryScript.h"
#include "journey/Chunk.h"
#include "journey/Hide2X.h"
#include "platform/AdService.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "shell/GameMusic.h"
#include "shell/SceneLoading.h"
#include "state/Inventory.h"
#include "state/Items.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr Color kWhiteBar{1, 1, 1, 1};
constexpr Color kRedBar{1, 0, 0, 1};
constexpr Color kGoodLabel{0, 1, 0, 1};
constexpr Color kBadLabel{1, 0, 0, 1};
constexpr Color kDisarmedTree{1, 1, 1, 0.75f};

// What a berry does when it is collected, by id. The yellow potion doubles
// the common berries and marks the good berries' labels.
struct BerryEffect
{
    float energy;
    float yellowEnergy;
    const char* label;
    const char* yellowLabel;
};

constexpr std::array<BerryEffect, 10> kBerryEffects = {{
    {0.0f, 0.0f, "", ""},           // no berry 0
    {0.05f, 0.1f, "+5", "+5 x2"},   // common
    {0.1f, 0.2f, "+10", "+10 x2"},  // common
    {0.15f, 0.3f, "+15", "+15 x2"}, // common
    {1.0f, 1.0f, "+50", "+50 x2"},  // rare: fills the bar
    {1.0f, 1.0f, "+50", "+50 x2"},  // rare: fills the bar
    {0.2f, 0.4f, "+20", "+20 x2"},  // common
    {-0.25f, -0.25f, "-25", "-25"}, // harmful
    {-0.45f, -0.45f, "-45", "-45"}, // harmful
    {-0.35f, -0.35f, "-35", "-35"}, // harmful
}};

std::string WholeNumber(float value)
{
    return std::to_string(TruncateTo<std::int64_t>(value));
}

} // namespace

void GameController::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
    Visit(v, "totalBerriesCollected", totalBerriesCollected);
    Visit(v, "totalRareBerriesCollected", totalRareBerriesCollected);
    Visit(v, "totalDistanceTravelled", totalDistanceTravelled);
    Visit(v, "totalAdsWatched", totalAdsWatched);
    Visit(v, "totalPlays", totalPlays);
    Visit(v, "blueAction", blueAction);
    Visit(v, "redAction", redAction);
    Visit(v, "greenAction", greenAction);
    Visit(v, "yellowAction", yellowAction);
    Visit(v, "violetAction", violetAction);
    Visit(v, "greenActionCount", greenActionCount);
    Visit(v, "RareBerryEffect", RareBerryEffect);
    Visit(v, "tapToStart", tapToStart);
    Visit(v, "playerTransform", playerTransform);
    Visit(v, "energyBar", energyBar);
    Visit(v, "distanceTravelled", distanceTravelled);
    Visit(v, "redAlertBG", redAlertBG);
    Visit(v, "redTrans", redTrans);
    Visit(v, "redOpaq", redOpaq);
    Visit(v, "bgMusic", bgMusic);
    Visit(v, "lowEnergyWarning", lowEnergyWarning);
    Visit(v, "rewardPanel", rewardPanel);
    Visit(v, "rewardImage", rewardImage);
    Visit(v, "doubleEnergyImage", doubleEnergyImage);
    Visit(v, "h1active", h1active);
    Visit(v, "h2active", h2active);
    Visit(v, "h3active", h3active);
    Visit(v, "holder1Button", holder1Button);
    Visit(v, "holder2Button", holder2Button);
    Visit(v, "holder3Button", holder3Button);
    Visit(v, "potion1", potion1);
    Visit(v, "potion2", potion2);
    Visit(v, "potion3", potion3);
    Visit(v, "potion4", potion4);
    Visit(v, "potion5", potion5);
    Visit(v, "gameOver", gameOver);
    Visit(v, "crashedScreen", crashedScreen);
    Visit(v, "yourScoreText", yourScoreText);
    Visit(v, "bestScoreText", bestScoreText);
    Visit(v, "explosion", explosion);
    Visit(v, "negative", negative);
    Visit(v, "positive", positive);
    Visit(v, "explosionSound", explosionSound);
    Visit(v, "bgTransform", bgTransform);
    Visit(v, "trees", trees);
    Visit(v, "berries", berries);
    Visit(v, "nullTree", nullTree);
    Visit(v, "nullBerry", nullBerry);
    Visit(v, "gamePaused", gamePaused);
    Visit(v, "movementSpeed", movementSpeed);
    Visit(v, "score", score);
    Visit(v, "tempScore", tempScore);
    Visit(v, "bestScore", bestScore);
    Visit(v, "playedNo", playedNo);
    Visit(v, "inventoryJourneyScene", inventoryJourneyScene);
    Visit(v, "crashedDistanceText", crashedDistanceText);
    Visit(v, "berriesCaughtText", berriesCaughtText);
    Visit(v, "newBestBanner", newBestBanner);
    Visit(v, "adSkippedNotice", adSkippedNotice);
    Visit(v, "pauseButton", pauseButton);
    Visit(v, "pausePanel", pausePanel);
}

bool& GameController::HolderActive(size_t n)
{
    return n == 0 ? h1active : (n == 1 ? h2active : h3active);
}

float GameController::Energy() const
{
    return energyBar->FillAmount();
}

void GameController::ShowDistance(int metres)
{
    distanceTravelled->text = "Distance : " + std::to_string(metres) + " m";
}

// Scene start

void GameController::OnStart()
{
    if (AdService* ads = Platform().ads)
        ads->Initialize(Platform().settings.adGameId, false);
    loadingScreen->SetActive(false);
    DisablePotionUsage();
    blueAction = redAction = greenAction = yellowAction = violetAction = false;

    const PreferenceStore& prefs = Prefs();
    totalBerriesCollected = prefs.GetInt(keys::kTotalBerries, 0);
    totalDistanceTravelled = prefs.GetInt(keys::kTotalDistance, 0);
    totalRareBerriesCollected = prefs.GetInt(keys::kTotalRareBerries, 0);
    totalPlays = prefs.GetInt(keys::kTotalPlays, 0);

    h1active = h2active = h3active = true;
    playedNo = false;
    inventoryJourneyScene.clear();

    tapToStart->Object().SetActive(true);
    gamePaused = true;
    tempScore = 0.1f;
    movementSpeed = 1.8f;
    score = 0.0f;
    ShowDistance(0);

    redTrans = {1, 0, 0, 0};
    redOpaq = {1, 0, 0, 0.5f};
    redAlertBG->color = redTrans;

    lowEnergyWarning->Object().SetActive(false);
    gameOver->Object().SetActive(false);

    // The strip is laid end to end from chunk 0, which stays where it is.
    for (size_t i = 1; i < bgTransform.size(); ++i)
        bgTransform[i]->SetWorldPosition(PartsOf(*bgTransform[i - 1]).endAnchor->WorldPosition());
    // The first chunk is clear, so the run starts in open air.
    const ChunkParts first = PartsOf(*bgTransform[0]);
    first.berryImage->sprite = nullBerry;
    first.treeImage->sprite = nullTree;

    energyBar->SetFillAmount(1.0f);

    if (Prefs().HasKey(keys::kBestScore))
        bestScore = Prefs().GetFloat(keys::kBestScore);
    else
    {
        Prefs().SetFloat(keys::kBestScore, 0.0f);
        bestScore = 0.0f;
    }
    SetUpHolders();
}

void GameController::StartTheGame()
{
    tapToStart->Object().SetActive(false);
    EnablePotionUsage();
    gamePaused = false;
    totalPlays = SaturatingAdd(totalPlays, 1);
    playerTransform->Get<Body>()->SetGravityScale(1.0f);
}

// Every frame

void GameController::OnFrame()
{
    if (gamePaused)
    {
        bgMusic->SetActive(false);
        playerTransform->Get<Body>()->SetLinearDrag(0.0f);
    }
    else
        bgMusic->SetActive(MusicOn());
    pauseButton->SetActive(RunInProgress());

    const float dt = Time().DeltaTime();
    if (redAction)
        movementSpeed = Lerp(movementSpeed, 2.0f, static_cast<float>(Time().Time()));
    if (blueAction)
        energyBar->SetFillAmount(Energy() + 0.044f * dt);
    if (yellowAction && !doubleEnergyImage->Get<Hide2X>()->activated)
        doubleEnergyImage->Get<Hide2X>()->Show();
    if (greenAction && greenActionCount == 0)
    {
        for (SceneObject* chunk : bgTransform)
        {
            const ChunkParts parts = PartsOf(*chunk);
            for (SceneObject* hazard : parts.hazards)
                hazard->tag = tags::kNotDanger;
            parts.treeImage->color = kDisarmedTree;
        }
        greenActionCount += 1;
    }

    const float v = movementSpeed;
    if (!gamePaused)
    {
        if (v <= 13.0f)
        {
            float drain = 0.024f;
            if (v < 2.0f)
            {
                tempScore += 0.01f;
                ShowDistance(TruncateTo<int>(tempScore));
                drain = 0.01f;
            }
            energyBar->SetFillAmount(Energy() - drain * dt);
            movementSpeed += 0.1f * dt;
        }
        else
            energyBar->SetFillAmount(Energy() - 0.034f * dt);
    }

    const float e = Energy();
    if (e > 0.1f)
    {
        energyBar->color = kWhiteBar;
        lowEnergyWarning->Object().SetActive(false);
    }
    else if (e > 0.0f && !gamePaused)
    {
        energyBar->color = kRedBar;
        lowEnergyWarning->Object().SetActive(true);
    }
    else if (e <= 0.0f)
    {
        gamePaused = true;
        lowEnergyWarning->Object().SetActive(false);
        if (!playedNo)
        {
            playerTransform->Get<Animator>()->Play("witchDie");
            playerTransform->Get<AudioSource>()->Play();
            playedNo = true;
        }
    }
}

bool GameController::RunInProgress() const
{
    return !tapToStart->Object().ActiveFlag() && playerTransform->ActiveFlag();
}

// Only the store's own writes change the switch, so what was read stands
// until the store counts a change.
bool GameController::MusicOn()
{
    const PreferenceStore& prefs = Prefs();
    if (&prefs != musicReadFrom || prefs.Changes() != musicReadAt)
    {
        musicMayPlay = MusicMayPlay(prefs);
        musicReadFrom = &prefs;
        musicReadAt = prefs.Changes();
    }
    return musicMayPlay;
}

void GameController::OnFocusLost()
{
    PauseGame();
    // A phone may end a game in the background without a word: the run so
    // far is stored now, as its end would store it.
    if (RunInProgress())
        StoreTheRun();
    KeepTheReward();
}

void GameController::OnQuit()
{
    EndRunUnderWay();
    KeepTheReward();
}

// The pause

void GameController::PauseGame()
{
    if (!RunInProgress() || pausePanel->ActiveFlag())
        return;
    pausePanel->SetActive(true);
    // The held scene runs no frame code, so the music is stopped here: a
    // paused run, or one in the background, is silent.
    bgMusic->SetActive(false);
    GetScene().SetHeld(true);
}

void GameController::ResumeGame()
{
    pausePanel->SetActive(false);
    GetScene().SetHeld(false);
}

// The scrolling world

void GameController::GetNext(const std::string& transformName)
{
    static constexpr std::array<const char*, 4> kNames = {"bg1", "bg2", "bg3", "bg4"};
    int c = 0;
    int p = 0;
    for (int i = 0; i < 4; ++i)
        if (transformName == kNames[static_cast<size_t>(i)])
        {
            c = i;
            p = (i + 3) % 4;
        }
    SceneObject& chunk = *bgTransform[static_cast<size_t>(c)];
    chunk.SetWorldPosition(PartsOf(*bgTransform[static_cast<size_t>(p)]).endAnchor->WorldPosition());
    const ChunkParts parts = PartsOf(chunk);

    const int k = Rand().Range(0, 3);
    parts.treeImage->sprite = trees[static_cast<size_t>(k)];
    parts.treeImage->color.a = 1.0f;
    if (greenAction)
        parts.treeImage->color.a = 0.75f;
    ManageTreeColliders(c, k);

    const int a = Rand().Range(1, 4);
    const int b = Rand().Range(6, 10);
    const int s = Rand().Range(0, 2);
    int id = s == 0 ? a : b;
    if (violetAction)
    {
        id = Rand().Range(4, 6);
        GetScene().Copy(*RareBerryEffect, parts.berryImage->Object());
    }
    Vec3& slot = parts.berrySlot->localPosition;
    slot = {slot.x, static_cast<float>(Rand().Range(-3, 3)), 0.0f};
    parts.berryImage->sprite = berries[static_cast<size_t>(id)];
    parts.berrySlot->Get<BerryScript>()->berryID = id;
    parts.berryLabelObject->SetActive(false);

    score += 1.0f;
    ShowDistance(TruncateTo<int>(score * 10.0f));
}

void GameController::ManageTreeColliders(int cIndex, int treeIndex)
{
    const ChunkParts parts = PartsOf(*bgTransform[static_cast<size_t>(cIndex)]);
    for (SceneObject* hazard : parts.hazards)
        hazard->SetActive(false);
    SceneObject* chosen = parts.hazards[static_cast<size_t>(treeIndex)];
    chosen->tag = tags::kDanger;
    chosen->SetActive(true);
    if (greenAction)
        chosen->tag = tags::kNotDanger;
}

// Berries

void GameController::CollectBerry(int berryID, SceneObject* slot)
{
    if (gamePaused || berryID < 1 || berryID > 9)
        return;
    const BerryEffect& effect = kBerryEffects[static_cast<size_t>(berryID)];
    const bool good = berryID <= 6;
    const bool doubled = yellowAction && good;
    energyBar->SetFillAmount(Energy() + (doubled ? effect.yellowEnergy : effect.energy));

    SceneObject* labelObject = slot->Child(1);
    Label* label = labelObject->Get<Label>();
    label->text = doubled ? effect.yellowLabel : effect.label;
    label->color = good ? kGoodLabel : kBadLabel;
    labelObject->SetActive(true);
    AudioSource* sound = labelObject->Get<AudioSource>();
    sound->clip = good ? positive : negative;
    sound->Play();

    if (!good)
    {
        StartRoutine(RedAlert());
        return;
    }
    inventoryJourneyScene += ItemCode(berryID);
    totalBerriesCollected = SaturatingAdd(totalBerriesCollected, 1);
    if (items::IsRareBerry(berryID))
        totalRareBerriesCollected = SaturatingAdd(totalRareBerriesCollected, 1);
}

Routine GameController::RedAlert()
{
    redAlertBG->color = redOpaq;
    co_await WaitSeconds(0.02f);
    redAlertBG->color = redTrans;
}

// The end of a run

void GameController::PlayerDead()
{
    lowEnergyWarning->Object().SetActive(false);
    Object().Get<AudioSource>()->Play();
    GetScene().Copy(*explosion, playerTransform->WorldPosition());
    playerTransform->SetActive(false);
    gamePaused = true;
    GameOver();
}

void GameController::GameOver()
{
    DisablePotionUsage();
    violetAction = false;
    for (SceneObject* chunk : bgTransform)
    {
        SceneObject& berryImage = PartsOf(*chunk).berryImage->Object();
        if (berryImage.ChildCount() > 0)
            GetScene().Destroy(*berryImage.Child(0));
    }
    const float metres = score * 10.0f;
    yourScoreText->text = "Your Score : " + WholeNumber(metres);
    const bool newBest = StoreTheRun();
    totalDistanceTravelled = DistanceWithTheRun();
    bestScoreText->text = "Best Score : " + WholeNumber(bestScore);
    TellTheRun(metres, newBest);
}

// Stores the run's results so far: a new best, the berries caught since the
// last time, and the lifetime totals with the run in them. Storing again
// later counts nothing twice. True when the run has beaten the best.
bool GameController::StoreTheRun()
{
    const float metres = score * 10.0f;
    PreferenceStore& prefs = Prefs();
    if (prefs.HasKey(keys::kBestScore))
        bestScore = prefs.GetFloat(keys::kBestScore);
    if (bestScore < metres)
    {
        bestScore = metres;
        prefs.SetFloat(keys::kBestScore, bestScore);
        beatTheBest = true;
    }
    AppendToSavedInventory(prefs, std::string_view(inventoryJourneyScene).substr(storedCodes));
    storedCodes = inventoryJourneyScene.size();
    prefs.SetInt(keys::kTotalBerries, totalBerriesCollected);
    prefs.SetInt(keys::kTotalDistance, DistanceWithTheRun());
    prefs.SetInt(keys::kTotalRareBerries, totalRareBerriesCollected);
    prefs.SetInt(keys::kTotalPlays, totalPlays);
    return beatTheBest;
}

std::int32_t GameController::DistanceWithTheRun() const
{
    return SaturatingAdd(totalDistanceTravelled, std::int64_t{TruncateTo<std::int32_t>(score)} * 10);
}

void GameController::TellTheRun(float metres, bool newBest)
{
    crashedDistanceText->text = "You flew " + WholeNumber(metres) + " m";
    // One code a good berry (the potions never come from a run).
    const size_t caught = inventoryJourneyScene.size();
    berriesCaughtText->text = caught == 1 ? "1 berry caught" : std::to_string(caught) + " berries caught";
    newBestBanner->SetActive(newBest);
}

void GameController::RestartGame()
{
    gamePaused = true;
    loadingScreen->SetActive(true);
    StartRoutine(LoadYourAsyncScene());
}

void GameController::GoHome()
{
    EndRunUnderWay();
    gameOver->Object().SetActive(false);
    loadingScreen->SetActive(true);
    StartRoutine(LoadYourAsyncSceneHome());
}

// Leaving a run under way (from the pause, or by closing the game) ends it
// here: what it caught and flew is kept as at a crash, without the screens
// that follow one.
void GameController::EndRunUnderWay()
{
    if (!RunInProgress())
        return;
    playerTransform->SetActive(false);
    gamePaused = true;
    GameOver();
}

Routine GameController::LoadYourAsyncScene()
{
    // A reload: the scene that is active when the routine starts.
    return moonbrew::LoadYourAsyncScene(Loader(), std::nullopt);
}

Routine GameController::LoadYourAsyncSceneHome()
{
    return moonbrew::LoadYourAsyncScene(Loader(), scenes::kMenu);
}

// The potion holders

void GameController::SetUpHolders()
{
    const std::array<Button*, 3> buttons = {holder1Button, holder2Button, holder3Button};
    const std::array<const Sprite*, 5> pictures = {&potion1, &potion2, &potion3, &potion4, &potion5};
    for (size_t n = 0; n < 3; ++n)
    {
        const std::string_view key = keys::kHolder[n];
        const int v = Prefs().GetInt(key, 0);
        if (items::IsPotionKind(v))
            buttons[n]->Object().Get<Image>()->sprite =
                *pictures[static_cast<size_t>(v - items::kFirstPotion)];
        // Nothing in it, or an odd negative value that drinking could never
        // empty: locked for the whole run.
        else if (v <= 0)
        {
            buttons[n]->interactable = false;
            HolderActive(n) = false;
        }
        // Any other value: the holder counts as full, with the scene's picture.
    }
}

void GameController::EnablePotionUsage()
{
    if (h1active)
        holder1Button->interactable = true;
    if (h2active)
        holder2Button->interactable = true;
    if (h3active)
        holder3Button->interactable = true;
}

void GameController::DisablePotionUsage()
{
    holder1Button->interactable = false;
    holder2Button->interactable = false;
    holder3Button->interactable = false;
}

// The end-of-run screens and the rewarded ad

void GameController::WatchAdDecision()
{
    AdService* ads = Platform().ads;
    if (ads && ads->IsReady(kRewardedPlacement))
        crashedScreen->SetActive(true);
    else
        gameOver->Object().SetActive(true);
}

void GameController::SkipAd()
{
    crashedScreen->SetActive(false);
    gameOver->Object().SetActive(true);
}

void GameController::WatchAd()
{
    crashedScreen->SetActive(false);
    ShowRewardedAd();
}

void GameController::ShowRewardedAd()
{
    AdService* ads = Platform().ads;
    if (ads && ads->IsReady(kRewardedPlacement))
    {
        ShowOptions options;
        // The video may close after the scene has gone; then nobody is told.
        options.resultCallback = [this, alive = AliveToken()](ShowResult result)
        {
            if (!alive.expired())
                HandleShowResult(result);
        };
        ads->Show(kRewardedPlacement, std::move(options));
        return;
    }
    Logger().Info(std::string("Ads not ready for zone '") + kRewardedPlacement + "'");
    gameOver->Object().SetActive(true);
}

void GameController::HandleShowResult(ShowResult result)
{
    switch (result)
    {
    case ShowResult::Finished:
        Logger().Info("The ad was successfully shown.");
        gameOver->Object().SetActive(true);
        PopUpReward();
        break;
    case ShowResult::Skipped:
        Logger().Info("The ad was skipped before reaching the end.");
        adSkippedNotice->SetActive(true);
        gameOver->Object().SetActive(true);
        break;
    case ShowResult::Failed:
        Logger().Error("The ad failed to be shown.");
        gameOver->Object().SetActive(true);
        break;
    }
}

void GameController::PopUpReward()
{
    const int id = Rand().Range(4, 6);
    PreferenceStore& prefs = Prefs();
    int watched = 1;
    if (prefs.HasKey(keys::kTotalAdsWatched))
    {
        watched = SaturatingAdd(prefs.GetInt(keys::kTotalAdsWatched), 1);
        totalAdsWatched = watched;
    }
    prefs.SetInt(keys::kTotalAdsWatched, watched);
    rewardImage->sprite = berries[static_cast<size_t>(id)];
    rewardPanel->SetActive(true);
    AppendToSavedInventory(prefs, ItemCode(id));
    totalBerriesCollected = SaturatingAdd(totalBerriesCollected, 1);
    totalRareBerriesCollected = SaturatingAdd(totalRareBerriesCollected, 1);
}

void GameController::CloseRewardBox()
{
    rewardPanel->SetActive(false);
    StoreRewardTotals();
}

void GameController::StoreRewardTotals()
{
    Prefs().SetInt(keys::kTotalBerries, totalBerriesCollected);
    Prefs().SetInt(keys::kTotalRareBerries, totalRareBerriesCollected);
}

// The reward box still open when the game goes away: its berry, already in
// the inventory, is counted in the totals too, as closing the box would.
void GameController::KeepTheReward()
{
    if (rewardPanel->ActiveFlag())
        StoreRewardTotals();
}

} // namespace moonbrew
