#pragma once

#include <array>

#include "platform/Behaviour.h"

namespace moonbrew
{

class Image;
class Label;

// The achievements board: reads seven lifetime counters once and counts each
// panel up to its total, one step a frame: a bar, a status text "shown / limit"
// and bronze, silver and gold coins that light as the count passes their
// thresholds. Far from the total a step is 30% of it, near the total it is 1.
class achievements_Script : public Cloneable<achievements_Script, Behaviour>
{
public:
    const char* TypeName() const override { return "achievements_Script"; }
    void VisitFields(FieldVisitor& v) override;

    SceneObject* loadingScreen = nullptr; // held inactive by the scene
    SceneObject* soundManager = nullptr;

    int berriesLimit = 0;
    int travelLimit = 0;
    int drinkLimit = 0;
    int rareBerriesLimit = 0;
    int adLimit = 0;
    int hodophileLimit = 0;
    int alchemistLimit = 0;

    // Totals, each capped at its limit.
    int cBerries = 0;
    int cTravel = 0;
    int cDrink = 0;
    int cRareBerries = 0;
    int cAd = 0;
    int cHodophile = 0;
    int cAlchemist = 0;

    // What each panel shows now.
    int icBerries = 0;
    int icTravel = 0;
    int icDrink = 0;
    int icRareBerries = 0;
    int icAd = 0;
    int icHodophile = 0;
    int icAlchemist = 0;

    int berriesBronze = 0;
    int berriesSilver = 0;
    int berriesGold = 0;
    int travelBronze = 0;
    int travelSilver = 0;
    int travelGold = 0;
    int drinkBronze = 0;
    int drinkSilver = 0;
    int drinkGold = 0;
    int rareBerriesBronze = 0;
    int rareBerriesSilver = 0;
    int rareBerriesGold = 0;
    int adBronze = 0;
    int adSilver = 0;
    int adGold = 0;
    int hodophileBronze = 0;
    int hodophileSilver = 0;
    int hodophileGold = 0;
    int alchemistBronze = 0;
    int alchemistSilver = 0;
    int alchemistGold = 0;

    // A panel's children by position: 0 the coin holder (coins at 1 to 3),
    // 1 the bar holder (the fill image at 0), 4 the status text.
    SceneObject* berryCollectorTransform = nullptr;
    SceneObject* travellerTransform = nullptr;
    SceneObject* drunkardTransform = nullptr;
    SceneObject* rareOPhileTransform = nullptr;
    SceneObject* adBumTransform = nullptr;
    SceneObject* hodophileTransform = nullptr;
    SceneObject* alchemistTransform = nullptr;

    bool statusInitialized = false;

    void OnStart() override;
    void OnFrame() override;

    void GetCurrentStatus();
    Image* GetProgressBar(SceneObject* panel) const;
    Label* GetStatusText(SceneObject* panel) const;
    SceneObject* GetBronzeCoin(SceneObject* panel) const;
    SceneObject* GetSilverCoin(SceneObject* panel) const;
    SceneObject* GetGoldCoin(SceneObject* panel) const;

    // Bound to the board's close control: back to the menu.
    void CloseButton();

private:
    // One category's fields, by reference, in the board's order.
    struct Category
    {
        int& limit;
        int& total;
        int& shown;
        int& bronze;
        int& silver;
        int& gold;
        SceneObject* panel;
    };
    std::array<Category, 7> Categories();
    void ShowAndAdvance(const Category& category);

    Routine LoadYourAsyncScene();
};

} // namespace moonbrew
