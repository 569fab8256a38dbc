#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "TestFiles.h"
#include "lab/CauldronScript.h"
#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene.h"
#include "lab/InventoryManager.h"
#include "lab/ItemData.h"
#include "platform/Animator.h"
#include "platform/PreferenceStore.h"
#include "shell/SceneTable.h"

namespace moonbrew::test
{
namespace
{

class FirstLabTest : public GameTest
{
protected:
    FirstLabTest() { Start(scenes::kFirstLab); }

    InventoryManager& Inventory() { return Get<InventoryManager>("CraftingController"); }
    CauldronScript& Cauldron() { return Get<CauldronScript>("Cauldron"); }
    SceneObject& Cell(int index) { return Find("Cell" + std::to_string(index)); }
    CellData& CellOf(int index) { return *Cell(index).Get<CellData>(); }
    std::string Count(int index) { return Find("Cell" + std::to_string(index) + "Count").Get<Label>()->text; }

    // Presses the top item of a cell, carries it to `to` and lets go, a frame
    // for each step, as a finger would.
    void Drag(SceneObject& from, SceneObject& to)
    {
        game.Queue(InputEvent::Kind::PointerDown, ScreenPoint(from));
        game.Frame();
        const Vec2 a = ScreenPoint(from);
        const Vec2 b = ScreenPoint(to);
        for (float t : {0.25f, 0.5f, 0.75f, 1.0f})
        {
            game.Queue(InputEvent::Kind::PointerMove, a + (b - a) * t);
            game.Frame();
        }
        game.Queue(InputEvent::Kind::PointerUp, b);
        game.Frame();
        game.Frame();
    }

    void DragIntoCauldron(int fromCell) { Drag(Cell(fromCell), Find("Cauldron")); }
    bool BoilShown() { return Find("BoilButton").ActiveInTree(); }
    void BoilAndWait()
    {
        Press("BoilButton");
        game.RunFor(CauldronScript::kBoilSeconds + 0.1f);
    }
};

TEST_F(FirstLabTest, OpensWithItsStockInTheFirstCells)
{
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{2, 2, 2, 2, 2, 3, 3, 1}));
    const std::vector<std::pair<int, std::string>> expected = {{2, "5"}, {3, "2"}, {1, "1"}, {0, "0"}};
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
    {
        EXPECT_EQ(CellOf(i).cellId, expected[i].first) << "cell " << i;
        EXPECT_EQ(Count(i), expected[i].second) << "cell " << i;
    }
    EXPECT_FALSE(BoilShown());
    EXPECT_FALSE(Find("ProductPanel").ActiveInTree());
}

// The one recipe depends on the order of its ingredients.
// Both labs share their room: the old lab's cauldron stands on the floor as the lab's does, its boil button
// above it rather than on the rug, and the panel at the right leaves it in view.
TEST_F(FirstLabTest, TheCauldronStandsOnTheFloorAsInTheLab)
{
    const auto bottom = [](const SceneObject& o)
    {
        return o.localPosition.y + o.Get<Image>()->size.y / 2;
    };
    const SceneObject& cauldron = Find("Cauldron");
    const SceneObject& boil = Find("BoilButton");
    const SceneObject& panel = Find("InventoryPanel");
    EXPECT_LE(bottom(boil), cauldron.localPosition.y - cauldron.Get<Image>()->size.y / 2);
    EXPECT_LE(cauldron.localPosition.x + cauldron.Get<Image>()->size.x / 2,
              panel.localPosition.x - panel.Get<Image>()->size.x / 2);
    const float floor = bottom(cauldron);
    Start(scenes::kLab);
    EXPECT_EQ(floor, bottom(Find("Cauldron")));
}

TEST_F(FirstLabTest, ProductDependsOnTheOrderOfTheIngredients)
{
    struct Case
    {
        std::vector<int> ingredients;
        int product;
    };
    const std::vector<Case> cases = {
        {{2, 2, 2, 2, 3}, 1}, {{3, 2, 2, 2, 2}, 2}, {{2, 2, 2, 3, 2}, 2}, {{1, 1, 1, 1, 1}, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CauldronScript::ProductOf(c.ingredients), c.product);
}

TEST_F(FirstLabTest, FiveIngredientsBoilIntoTheRecipeProductWhichIsTaken)
{
    for (int cell : {0, 0, 0, 0, 1})
        DragIntoCauldron(cell);
    EXPECT_EQ(Cauldron().ingredients, (std::vector<int>{2, 2, 2, 2, 3}));
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(Count(0), "1");
    EXPECT_EQ(Count(1), "1");
    EXPECT_FLOAT_EQ(Get<Image>("Fill").FillAmount(), 1.0f);
    EXPECT_TRUE(BoilShown());

    Press("BoilButton");
    EXPECT_FALSE(BoilShown());
    EXPECT_TRUE(Get<Animator>("Cauldron").GetBool("fire"));
    game.RunFor(CauldronScript::kBoilSeconds + 0.1f);
    EXPECT_FALSE(Get<Animator>("Cauldron").GetBool("fire"));
    EXPECT_EQ(Cauldron().productID, 1);
    EXPECT_TRUE(Find("ProductPanel").ActiveInTree());
    EXPECT_FALSE(Find("InventoryPanel").ActiveInTree());
    EXPECT_EQ(Get<Image>("Product").sprite.name, "berry_1");

    Press("TakeButton");
    game.Frame();
    EXPECT_TRUE(Find("InventoryPanel").ActiveInTree());
    EXPECT_FALSE(Find("ProductPanel").ActiveInTree());
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{2, 3, 1, 1}));
    // The cherry joins the cell of its kind.
    EXPECT_EQ(Count(2), "2");
    EXPECT_TRUE(Cauldron().ingredients.empty());
    EXPECT_FALSE(Cauldron().boiled);
}

TEST_F(FirstLabTest, SixthItemIsRefusedAndGoesBackToItsCell)
{
    for (int cell : {0, 0, 0, 0, 0})
        DragIntoCauldron(cell);
    ASSERT_EQ(Cauldron().ingredients.size(), 5u);
    DragIntoCauldron(1);
    EXPECT_EQ(Cauldron().ingredients.size(), 5u);
    EXPECT_EQ(Count(1), "2");
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{3, 3, 1}));
    // Back on its cell, not left where it was let go.
    EXPECT_EQ(Cell(1).Child(1)->WorldPosition().x, Cell(1).WorldPosition().x);
    EXPECT_EQ(Cell(1).Child(1)->WorldPosition().y, Cell(1).WorldPosition().y);
    EXPECT_TRUE(game.log.Contains("droppable = False"));
}

// Going to the background with an item in hand puts it back on its cell;
// a late release over the cauldron drops nothing.
TEST_F(FirstLabTest, LosingFocusWithAnItemInHandPutsItBack)
{
    const Vec2 from = ScreenPoint(Cell(1));
    const Vec2 to = ScreenPoint(Find("Cauldron"));
    game.Queue(InputEvent::Kind::PointerDown, from);
    game.Frame();
    game.Queue(InputEvent::Kind::PointerMove, to);
    game.Frame();
    game.runtime->FocusLost();
    game.Frame();
    for (const SceneObject* item : Cell(1).Children())
    {
        EXPECT_EQ(item->WorldPosition().x, Cell(1).WorldPosition().x);
        EXPECT_EQ(item->WorldPosition().y, Cell(1).WorldPosition().y);
    }
    game.Queue(InputEvent::Kind::PointerUp, to);
    game.Frames(2);
    EXPECT_TRUE(Cauldron().ingredients.empty());
    EXPECT_EQ(Count(1), "2");
    // The next drag works as ever.
    DragIntoCauldron(1);
    EXPECT_EQ(Cauldron().ingredients, (std::vector<int>{3}));
}

TEST_F(FirstLabTest, ItemsStackOnTheirOwnKindOrAnEmptyCellOnly)
{
    // Onto another kind: refused.
    Drag(Cell(1), Cell(0));
    EXPECT_EQ(Count(0), "5");
    EXPECT_EQ(Count(1), "2");
    // Onto an empty cell: accepted whatever the kind.
    Drag(Cell(1), Cell(7));
    EXPECT_EQ(CellOf(7).cellId, 3);
    EXPECT_EQ(Count(7), "1");
    EXPECT_EQ(Count(1), "1");
    // Onto its own kind: it stacks and the label counts it.
    Drag(Cell(1), Cell(7));
    EXPECT_EQ(Count(7), "2");
    EXPECT_EQ(Count(1), "0");
    EXPECT_EQ(CellOf(1).cellId, 0);
    // Moving between cells changes nothing in the stock.
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{2, 2, 2, 2, 2, 3, 3, 1}));
}

TEST_F(FirstLabTest, BoilControlStaysHiddenAfterAThrowUntilFiveNewIngredients)
{
    for (int cell : {0, 0, 0, 0, 0})
        DragIntoCauldron(cell);
    BoilAndWait();
    EXPECT_EQ(Cauldron().productID, 2);
    Press("ThrowButton");
    game.Frame();
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{3, 3, 1}));
    EXPECT_FALSE(BoilShown());
    for (int cell : {1, 1, 2})
        DragIntoCauldron(cell);
    EXPECT_FALSE(BoilShown());
    EXPECT_FLOAT_EQ(Get<Image>("Fill").FillAmount(), 0.6f);
}

TEST_F(FirstLabTest, BoilGoesOnWhenNoVideoIsReady)
{
    UseAds(AdMode::None);
    for (int cell : {0, 0, 0, 0, 1})
        DragIntoCauldron(cell);
    BoilAndWait();
    EXPECT_TRUE(game.log.Contains("ads not ready"));
    EXPECT_EQ(Cauldron().productID, 1);
}

// The meter's caption follows the brew, and the back key takes a product
// that shows rather than leaving it in the panel.
TEST_F(FirstLabTest, MeterCaptionFollowsTheBrewAndBackTakesTheProduct)
{
    const Label& caption = Get<Label>("MeterCaption");
    EXPECT_EQ(caption.text, "5 to brew");
    DragIntoCauldron(0);
    EXPECT_EQ(caption.text, "4 more");
    for (int cell : {0, 0, 0, 0})
        DragIntoCauldron(cell);
    EXPECT_EQ(caption.text, "Ready to boil!");
    Press("BoilButton");
    game.Frame();
    EXPECT_EQ(caption.text, "Boiling...");
    game.RunFor(CauldronScript::kBoilSeconds + 0.1f);
    EXPECT_EQ(caption.text, "Take or throw");

    game.Key("escape");
    game.Frame();
    EXPECT_FALSE(Find("ProductPanel").ActiveInTree());
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{3, 3, 1, 2}));
    EXPECT_EQ(caption.text, "5 to brew");
    game.Key("escape"); // nothing left for the back key here
    EXPECT_EQ(Inventory().inventory, (std::vector<int>{3, 3, 1, 2}));
}

TEST_F(FirstLabTest, VisitLeavesTheSavedGameAsItWas)
{
    Prefs().SetString("savedInventory", "123");
    Prefs().SetInt("totalBerries", 7);
    const auto snapshot = [this]
    {
        std::vector<std::pair<std::string, PrefValue>> entries;
        for (const PrefEntry& e : Prefs().Entries())
            entries.emplace_back(e.key, e.value);
        return entries;
    };
    const auto before = snapshot();
    for (int cell : {0, 0, 0, 0, 1})
        DragIntoCauldron(cell);
    BoilAndWait();
    Press("TakeButton");
    game.Frame();
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace moonbrew::test
