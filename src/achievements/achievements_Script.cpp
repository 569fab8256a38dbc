/*
 * Counts each achievement panel up from zero to its saved total, moving its bar, text and coins
 * along. OnStart sets the limits and medal thresholds, clears the counts and loads the totals from
 * the preferences; OnFrame then takes every unfinished category one step further. The seven
 * categories share this code because Categories() gathers the fields of each into one row, which
 * ShowAndAdvance reads and updates. Closing the screen starts the routine that loads the menu.
 */
#include "achievements/achievements_Script.h"

#include <algorithm>
#include <string>

#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"
#include "state/Discovery.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

// Far from its total a count moves by 30% of the total, the last 100 by ones.
constexpr int kCoarseStepPercent = 30;
constexpr int kFineRange = 100;

// Passes null through, so a chain of lookups ends in null when the starting object or a child on
// the way is null.
SceneObject* ChildAt(SceneObject* o, int index)
{
    return o ? o->Child(index) : nullptr;
}

void Light(SceneObject* coin)
{
    if (coin)
        coin->SetActive(true);
}

} // namespace

void achievements_Script::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
    Visit(v, "soundManager", soundManager);
    Visit(v, "berriesLimit", berriesLimit);
    Visit(v, "travelLimit", travelLimit);
    Visit(v, "drinkLimit", drinkLimit);
    Visit(v, "rareBerriesLimit", rareBerriesLimit);
    Visit(v, "adLimit", adLimit);
    Visit(v, "hodophileLimit", hodophileLimit);
    Visit(v, "alchemistLimit", alchemistLimit);
    Visit(v, "cBerries", cBerries);
    Visit(v, "cTravel", cTravel);
    Visit(v, "cDrink", cDrink);
    Visit(v, "cRareBerries", cRareBerries);
    Visit(v, "cAd", cAd);
    Visit(v, "cHodophile", cHodophile);
    Visit(v, "cAlchemist", cAlchemist);
    Visit(v, "icBerries", icBerries);
    Visit(v, "icTravel", icTravel);
    Visit(v, "icDrink", icDrink);
    Visit(v, "icRareBerries", icRareBerries);
    Visit(v, "icAd", icAd);
    Visit(v, "icHodophile", icHodophile);
    Visit(v, "icAlchemist", icAlchemist);
    Visit(v, "berriesBronze", berriesBronze);
    Visit(v, "berriesSilver", berriesSilver);
    Visit(v, "berriesGold", berriesGold);
    Visit(v, "travelBronze", travelBronze);
    Visit(v, "travelSilver", travelSilver);
    Visit(v, "travelGold", travelGold);
    Visit(v, "drinkBronze", drinkBronze);
    Visit(v, "drinkSilver", drinkSilver);
    Visit(v, "drinkGold", drinkGold);
    Visit(v, "rareBerriesBronze", rareBerriesBronze);
    Visit(v, "rareBerriesSilver", rareBerriesSilver);
    Visit(v, "rareBerriesGold", rareBerriesGold);
    Visit(v, "adBronze", adBronze);
    Visit(v, "adSilver", adSilver);
    Visit(v, "adGold", adGold);
    Visit(v, "hodophileBronze", hodophileBronze);
    Visit(v, "hodophileSilver", hodophileSilver);
    Visit(v, "hodophileGold", hodophileGold);
    Visit(v, "alchemistBronze", alchemistBronze);
    Visit(v, "alchemistSilver", alchemistSilver);
    Visit(v, "alchemistGold", alchemistGold);
    Visit(v, "berryCollectorTransform", berryCollectorTransform);
    Visit(v, "travellerTransform", travellerTransform);
    Visit(v, "drunkardTransform", drunkardTransform);
    Visit(v, "rareOPhileTransform", rareOPhileTransform);
    Visit(v, "adBumTransform", adBumTransform);
    Visit(v, "hodophileTransform", hodophileTransform);
    Visit(v, "alchemistTransform", alchemistTransform);
    Visit(v, "statusInitialized", statusInitialized);
}

void achievements_Script::OnStart()
{
    // These values replace whatever the fields held before. They must be in place before
    // GetCurrentStatus(), which caps the totals by them. Each gold threshold below equals its
    // category's limit, so a capped total can still earn gold, and does so just as the bar fills.
    berriesLimit = 10000;
    travelLimit = 100000;
    drinkLimit = 1000;
    rareBerriesLimit = 1000;
    adLimit = 100;
    hodophileLimit = 1000;
    alchemistLimit = 5;

    berriesBronze = 100;
    berriesSilver = 1000;
    berriesGold = 10000;
    travelBronze = 1000;
    travelSilver = 10000;
    travelGold = 100000;
    drinkBronze = 100;
    drinkSilver = 500;
    drinkGold = 1000;
    rareBerriesBronze = 100;
    rareBerriesSilver = 500;
    rareBerriesGold = 1000;
    adBronze = 10;
    adSilver = 50;
    adGold = 100;
    hodophileBronze = 100;
    hodophileSilver = 500;
    hodophileGold = 1000;
    alchemistBronze = 2;
    alchemistSilver = 4;
    alchemistGold = 5;

    for (const Category& category : Categories())
    {
        category.total = 0;
        category.shown = 0;
    }
    statusInitialized = false;

    GetCurrentStatus();
}

void achievements_Script::OnFrame()
{
    // Clearing the flag makes the next frame reload the totals instead of counting; the shown
    // counts are kept.
    if (!statusInitialized)
    {
        GetCurrentStatus();
        return;
    }
    // A finished category rests at total + 1, which fails this test and ends its updates. A total
    // of 0 still passes once, so its panel gets to show 0.
    for (const Category& category : Categories())
        if (category.shown <= category.total)
            ShowAndAdvance(category);
}

void achievements_Script::GetCurrentStatus()
{
    const PreferenceStore& prefs = Prefs();
    const auto read = [&prefs](std::string_view key, int& total)
    {
        // The present total is also the fallback, so a key that is not stored leaves it unchanged.
        total = prefs.GetInt(key, total);
    };
    read(keys::kTotalBerries, cBerries);
    read(keys::kTotalDistance, cTravel);
    read(keys::kTotalDrinks, cDrink);
    read(keys::kTotalRareBerries, cRareBerries);
    read(keys::kTotalAdsWatched, cAd);
    read(keys::kTotalPlays, cHodophile);
    if (prefs.HasKey(keys::kPotionString))
        cAlchemist = CountDiscovered(prefs.GetString(keys::kPotionString));

    // Capped from above only: a negative total stays negative and its panel
    // is never touched.
    for (const Category& category : Categories())
        category.total = std::min(category.total, category.limit);
    statusInitialized = true;
}

void achievements_Script::ShowAndAdvance(const Category& c)
{
    // Both sides are cast because an integer division would keep the bar at 0 until the count
    // reached the limit.
    if (Image* bar = GetProgressBar(c.panel))
        bar->SetFillAmount(static_cast<float>(c.shown) / static_cast<float>(c.limit));
    if (Label* status = GetStatusText(c.panel))
        status->text = std::to_string(c.shown) + " / " + std::to_string(c.limit);

    // Every coin the shown count has reached: a coarse step can jump past a
    // threshold (10000 berries count 0, 3000, ...), and a silver or gold
    // medal is never shown without the ones below it.
    if (c.shown >= c.bronze)
        Light(GetBronzeCoin(c.panel));
    if (c.shown >= c.silver)
        Light(GetSilverCoin(c.panel));
    if (c.shown >= c.gold)
        Light(GetGoldCoin(c.panel));

    // With a total of 250 the step is 75: 0, 75, 150, then ones up to 250. With 10000 it goes 0,
    // 3000, 6000, 9000, and the cap turns 12000 into 10000. The coarse branch needs a total above
    // 100, so its step is at least 30 and cannot round down to nothing. The last addition goes one
    // past the total, after the total itself has been shown, and that stops the count.
    if (c.shown < c.total - kFineRange)
        c.shown = std::min(c.shown + c.total * kCoarseStepPercent / 100, c.total);
    else
        c.shown += 1;
}

// The panel's children are found by position, here and in the getters below: child 0 holds the
// bronze, silver and gold coins at 1, 2 and 3, child 1 holds the fill as its first child, and
// child 4 is the text. Reordering them in the scene breaks these lookups.
Image* achievements_Script::GetProgressBar(SceneObject* panel) const
{
    SceneObject* fill = ChildAt(ChildAt(panel, 1), 0);
    return fill ? fill->Get<Image>() : nullptr;
}

Label* achievements_Script::GetStatusText(SceneObject* panel) const
{
    SceneObject* text = ChildAt(panel, 4);
    return text ? text->Get<Label>() : nullptr;
}

SceneObject* achievements_Script::GetBronzeCoin(SceneObject* panel) const
{
    return ChildAt(ChildAt(panel, 0), 1);
}

SceneObject* achievements_Script::GetSilverCoin(SceneObject* panel) const
{
    return ChildAt(ChildAt(panel, 0), 2);
}

SceneObject* achievements_Script::GetGoldCoin(SceneObject* panel) const
{
    return ChildAt(ChildAt(panel, 0), 3);
}

void achievements_Script::CloseButton()
{
    // The sound object goes off and the loading screen comes up before the load begins.
    soundManager->SetActive(false);
    loadingScreen->SetActive(true);
    StartRoutine(LoadYourAsyncScene());
}

// Builds the rows anew on each call. The total and shown entries refer to the fields themselves,
// so writing through a row lasts beyond the loop that uses it. The order of the values must match
// the members of Category: swapping two thresholds would still compile.
std::array<achievements_Script::Category, 7> achievements_Script::Categories()
{
    return {{
        {berriesLimit, cBerries, icBerries, berriesBronze, berriesSilver, berriesGold,
         berryCollectorTransform},
        {travelLimit, cTravel, icTravel, travelBronze, travelSilver, travelGold, travellerTransform},
        {drinkLimit, cDrink, icDrink, drinkBronze, drinkSilver, drinkGold, drunkardTransform},
        {rareBerriesLimit, cRareBerries, icRareBerries, rareBerriesBronze, rareBerriesSilver, rareBerriesGold,
         rareOPhileTransform},
        {adLimit, cAd, icAd, adBronze, adSilver, adGold, adBumTransform},
        {hodophileLimit, cHodophile, icHodophile, hodophileBronze, hodophileSilver, hodophileGold,
         hodophileTransform},
        {alchemistLimit, cAlchemist, icAlchemist, alchemistBronze, alchemistSilver, alchemistGold,
         alchemistTransform},
    }};
}

Routine achievements_Script::LoadYourAsyncScene()
{
    // The namespace is needed: the plain name would find this method again, not the free function
    // that takes the loader and the scene.
    return moonbrew::LoadYourAsyncScene(Loader(), scenes::kMenu);
}

} // namespace moonbrew
