#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "GameTestSupport.h"
#include "lab/Cauldron2.h"
#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene2.h"
#include "lab/InventoryManager2.h"
#include "lab/ItemData.h"
#include "lab/ItemDrag2.h"
#include "lab/ItemManager2.h"
#include "platform/AudioSource.h"
#include "platform/HeadlessDriver.h"
#include "platform/PointerRelay.h"
#include "platform/PreferenceStore.h"
#include "platform/Renderer.h"
#include "platform/TextCache.h"
#include "platform/Log.h"
#include "shell/SceneTable.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"
#include "state/Tags.h"

namespace moonbrew
{
namespace
{

using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

// The lab scene as a player meets it, driven by the headless driver's
// pointer primitives.
class LabTest : public test::GameTest
{
protected:
    void OpenLab(const std::string& stock)
    {
        Prefs().SetString(keys::kSavedInventory, stock);
        Start(scenes::kLab);
    }
    // Picks up the top item named `item`, carries it over `target` and lets go.
    void Drag(const std::string& item, const std::string& target)
    {
        Drive("down " + item + "\nmove 640 120\nmove " + target + "\nup\nframes 1\n");
    }
    void DragInto(const std::string& item, int times)
    {
        for (int i = 0; i < times; ++i)
            Drag(item, "Cauldron");
    }

    GameControllerCraftingScene2& Gc() { return Get<GameControllerCraftingScene2>("LabController"); }
    InventoryManager2& Im() { return Get<InventoryManager2>("InventoryManager"); }
    SceneObject& Cell(int i) { return *Find("InventoryBox").Child(i); }
    SceneObject& Slot(int i) { return *Cell(i).Child(0); }
    Ids CellIds()
    {
        Ids ids;
        for (int i = 0; i < 12; ++i)
            ids.push_back(Slot(i).Get<CellData>()->cellId);
        return ids;
    }
    Strings CellCounts()
    {
        Strings counts;
        for (int i = 0; i < 12; ++i)
            counts.push_back(Slot(i).Get<CellData>()->cellCounter->text);
        return counts;
    }
    // Whether cell i shows its count badge.
    std::vector<bool> BadgesShown()
    {
        std::vector<bool> shown;
        for (int i = 0; i < 12; ++i)
            shown.push_back(Cell(i).FindInChildren("CountBadge")->ActiveInTree());
        return shown;
    }
    // The item on top of cell i, the one a press picks up: its id, 0 for none.
    int TopItem(int i)
    {
        const SceneObject& slot = Slot(i);
        if (slot.ChildCount() == 0)
            return 0;
        const SceneObject& top = *slot.Child(slot.ChildCount() - 1);
        EXPECT_TRUE(test::Near(top.WorldPosition(), slot.WorldPosition())) << "cell " << i;
        return top.Get<ItemData>()->itemId;
    }
    std::string Stored(std::string_view key) { return Prefs().GetString(key); }
    // Brews the given codes as if they had been dropped, through the
    // cauldron's own end of boiling.
    void BrewCodes(const Strings& codes)
    {
        Gc().ingredients = codes;
        Gc().numberOfIngredients = 6;
        Get<Cauldron2>("Cauldron").StopFire();
        game.Frame();
    }
    // Every item object lies on its slot.
    void ExpectItemsOnTheirSlots()
    {
        for (int i = 0; i < 12; ++i)
            for (const SceneObject* item : Slot(i).Children())
                EXPECT_TRUE(test::Near(item->WorldPosition(), Slot(i).WorldPosition())) << "cell " << i;
    }
};

// Inventory

struct StockCase
{
    const char* name;
    const char* stock;
    Ids inventory;
    Ids cells;      // the first cells' ids; the rest are empty
    Strings counts; // and their labels
};

class LabStockTest : public LabTest, public ::testing::WithParamInterface<StockCase>
{
};

TEST_P(LabStockTest, StockStringFillsTheCellsKindByKind)
{
    const StockCase& c = GetParam();
    OpenLab(c.stock);

    EXPECT_EQ(Im().inventory, c.inventory);
    Ids cells = c.cells;
    Strings counts = c.counts;
    cells.resize(12, 0);
    counts.resize(12, "0");
    EXPECT_EQ(CellIds(), cells);
    EXPECT_EQ(CellCounts(), counts);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(BadgesShown()[static_cast<size_t>(i)], counts[static_cast<size_t>(i)] != "0")
            << "cell " << i;
    ExpectItemsOnTheirSlots();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabStockTest,
    ::testing::Values(
        StockCase{"BerriesAndAPotion", "5512013", {5, 5, 1, 2, 13}, {5, 1, 2, 13}, {"2", "1", "1", "1"}},
        StockCase{"CutPotionEndsTheDecoding", "1101", {1, 1}, {1}, {"2"}},
        StockCase{"StrangeCharactersAreSkipped", "7a1x014", {1, 14}, {1, 14}, {"1", "1"}},
        StockCase{"Empty", "", {}, {}, {}},
        StockCase{"EveryKindFindsACell",
                  "123456010011012013014111",
                  {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 1, 1, 1},
                  {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14},
                  {"4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stock of thousands: every cell counts all its items, a drag takes the
// top one and the next shows beneath it, and the stored string follows every
// removal, addition and give-back. (No code in this stock lies inside
// another, so the expected string loses each removed item's first code.)
TEST_F(LabTest, LargeStockCountsTakesAndSavesEveryItem)
{
    std::string stock;
    for (int i = 0; i < 1500; ++i)
        stock += "6"
                 "013"
                 "55";
    stock += "2";
    OpenLab(stock);
    EXPECT_EQ(Im().inventory.size(), 6001u);
    EXPECT_EQ(CellIds(), (Ids{6, 13, 5, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CellCounts(), (Strings{"1500", "1500", "3000", "1", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Stored(keys::kSavedInventory), stock);

    // While the top berry 5 is held, the next one lies in its cell; a release
    // far from every target puts it back and nothing is lost.
    Drive("down Item5\nmove 640 120\nframes 1\n");
    EXPECT_EQ(Gc().currentParentCell, &Slot(2));
    EXPECT_EQ(TopItem(2), 5);
    Drive("move 320 210\nup\nframes 1\n");
    EXPECT_EQ(TopItem(2), 5);
    EXPECT_EQ(Im().inventory.size(), 6001u);

    std::string expected = stock;
    const auto removeFirst = [&expected](const std::string& code)
    {
        expected.erase(expected.find(code), code.size());
    };
    DragInto("Item5", 1);
    removeFirst("5");
    EXPECT_EQ(Gc().ingredients, (Strings{"5"}));
    EXPECT_EQ(CellCounts()[2], "2999");
    EXPECT_EQ(TopItem(2), 5);
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);

    Drive("press PickButton\nframes 2\n");
    Drag("Item13", "HandHolder1");
    Drive("press PickCloseButton\nframes 2\n");
    removeFirst("013");
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), 13);
    EXPECT_EQ(CellCounts()[1], "1499");
    EXPECT_EQ(TopItem(1), 13);
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);

    // The only berry 2 frees its cell, which the berries 1 of a brew take.
    DragInto("Item2", 1);
    removeFirst("2");
    EXPECT_EQ(CellIds()[3], 0);
    EXPECT_EQ(CellCounts()[3], "0");
    EXPECT_EQ(TopItem(3), 0);
    DragInto("Item6", 4);
    for (int i = 0; i < 4; ++i)
        removeFirst("6");
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);
    EXPECT_EQ(CellCounts(), (Strings{"1496", "1499", "2999", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    BrewCodes({"6", "6", "6", "6", "6", "6"});
    Drive("press TakeButton\nframes 1\n");
    expected += "11111";
    EXPECT_EQ(CellIds()[3], 1);
    EXPECT_EQ(CellCounts()[3], "5");
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);

    // Leaving gives the cauldron's ingredients back, and the next visit
    // shows the same stock.
    DragInto("Item5", 2);
    removeFirst("5");
    removeFirst("5");
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);
    Drive("press BackButton\nframes 5\n");
    expected += "55";
    EXPECT_EQ(Stored(keys::kSavedInventory), expected);
    Start(scenes::kLab);
    EXPECT_EQ(CellIds(), (Ids{13, 5, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CellCounts(), (Strings{"1499", "2999", "1496", "5", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Im().inventory, DecodeInventory(expected));
}

// However large a stock grows, its count is drawn whole inside its badge,
// in the game's own font, clear of the badge's rounded ends.
TEST_F(LabTest, EveryCountFitsItsBadge)
{
    OpenLab(std::string(9, '1') + std::string(99999, '2') + std::string(100000, '3') +
            std::string(1234567, '6'));
    ASSERT_EQ(CellCounts()[3], "1234567");
    Log quiet;
    quiet.SetEchoToStderr(false);
    OffscreenCanvas canvas(quiet);
    ASSERT_TRUE(canvas.Ready());
    for (int i = 0; i < 4; ++i)
    {
        const Label& count = *Slot(i).Get<CellData>()->cellCounter;
        SCOPED_TRACE(count.text);
        const Image& badge = *count.Object().Parent()->Get<Image>();
        const int drawn =
            canvas.GetRenderer().Texts().Get(count.text, count.fontSize, 0, count.alignment).width;
        EXPECT_GT(drawn, 0);
        EXPECT_LE(static_cast<float>(drawn), badge.size.x - 16.0f);
        EXPECT_GE(count.fontSize, 10.0f) << "still readable";
    }
}

TEST_F(LabTest, HoldersAreWrittenEmptyOrShowTheirPotionLockedInPlace)
{
    Prefs().SetInt(keys::kHolder[0], 12);
    OpenLab("1");

    EXPECT_TRUE(Prefs().HasKey(keys::kHolder[1]));
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[1]), 0);
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[2]), 0);
    SceneObject& holder = Find("HandHolder1");
    ASSERT_EQ(holder.ChildCount(), 1);
    SceneObject& potion = *holder.Child(0);
    EXPECT_EQ(potion.Get<ItemData>()->itemId, 12);
    EXPECT_FALSE(potion.Get<ItemDrag2>()->Enabled());
    EXPECT_FALSE(potion.Get<PointerRelay>()->Enabled());
    EXPECT_EQ(Im().inventory, (Ids{1}));

    Drive("press PickButton\nframes 2\n");
    Drag("HandHolder1", "Cauldron");
    EXPECT_EQ(potion.Parent(), &holder);
    EXPECT_EQ(Gc().numberOfIngredients, 0);
}

TEST_F(LabTest, CatalogueHasEveryItemUpToFourteenAndNothingBeyond)
{
    OpenLab("");
    const ItemManager2& catalogue = *Gc().itemMan;
    for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14})
    {
        const SceneObject* item = catalogue.PickItemFromList(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->name, "Item" + std::to_string(id));
        EXPECT_EQ(item->Get<ItemData>()->itemId, id);
        EXPECT_FALSE(item->Get<ItemData>()->itemName.empty());
        EXPECT_FALSE(item->Get<ItemData>()->itemBenefit.empty());
        EXPECT_EQ(item->Get<ItemData>()->itemDuration > 0, id > 9) << id;
    }
    EXPECT_EQ(catalogue.PickItemFromList(15), nullptr);
    EXPECT_EQ(catalogue.PickItemFromList(14)->Get<Image>()->sprite.name, "potion_violet");
}

// Dragging

TEST_F(LabTest, DroppingTheOnlyBerryFreesItsCellForTheNextKind)
{
    OpenLab("122");
    DragInto("Item1", 1);

    EXPECT_EQ(CellIds()[0], 0);
    EXPECT_EQ(CellCounts()[0], "0");
    EXPECT_FALSE(BadgesShown()[0]);
    EXPECT_EQ(Stored(keys::kSavedInventory), "22");
    EXPECT_EQ(Gc().ingredients, (Strings{"1"}));
    EXPECT_EQ(Find("TrashBin").ChildCount(), 0);

    Im().PopulateInventory(10);
    EXPECT_EQ(CellIds()[0], 10);
    EXPECT_EQ(CellCounts()[0], "1");
    EXPECT_TRUE(BadgesShown()[0]);
    EXPECT_EQ(CellIds()[1], 2);
}

TEST_F(LabTest, DropsGiveIngredientCodesAndTheSixthShowsTheBoilButton)
{
    OpenLab("012411111111");
    DragInto("Item12", 1);
    DragInto("Item4", 1);
    EXPECT_EQ(Gc().ingredients, (Strings{"012", "4"}));
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "0124");
    EXPECT_FALSE(Find("BoilButton").ActiveFlag());

    DragInto("Item1", 4);
    EXPECT_TRUE(Gc().showBoilButton);
    EXPECT_TRUE(Find("BoilButton").ActiveFlag());
    EXPECT_FLOAT_EQ(Gc().fillMeter->FillAmount(), 1.0f);

    DragInto("Item1", 1); // a seventh goes back
    EXPECT_EQ(Gc().numberOfIngredients, 6);
    EXPECT_EQ(Im().inventory, (Ids{1, 1, 1, 1}));
    EXPECT_EQ(CellIds()[0], 0); // potion 12 left the first cell
    EXPECT_EQ(CellCounts()[2], "4");
    EXPECT_EQ(Stored(keys::kSavedInventory), "1111");
    ExpectItemsOnTheirSlots();
}

TEST_F(LabTest, HoldersTakeOnlyPotionsAndOnlyWhenEmpty)
{
    Prefs().SetInt(keys::kHolder[1], 13);
    OpenLab("1010");
    Drive("press PickButton\nframes 2\n");

    Drag("Item1", "HandHolder1");
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), 0);
    EXPECT_FALSE(Prefs().HasKey(keys::kHolderDuration[0]));
    Drag("Item10", "HandHolder2");
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[1]), 13);
    EXPECT_EQ(Im().inventory, (Ids{1, 10}));
    ExpectItemsOnTheirSlots();

    Prefs().SetInt(keys::kHolder[1], 0); // as if drunk meanwhile
    Drag("Item10", "HandHolder2");
    SceneObject& placed = *Find("HandHolder2").Child(Find("HandHolder2").ChildCount() - 1);
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[1]), 10);
    EXPECT_EQ(Prefs().GetInt(keys::kHolderDuration[1]), placed.Get<ItemData>()->itemDuration);
    EXPECT_GT(Prefs().GetInt(keys::kHolderDuration[1]), 0);
    EXPECT_EQ(Im().inventory, (Ids{1}));
    EXPECT_EQ(Stored(keys::kSavedInventory), "1");
    EXPECT_TRUE(test::Near(placed.WorldPosition(), Find("HandHolder2").WorldPosition()));
    EXPECT_FALSE(placed.Get<PointerRelay>()->Enabled());
}

// A saved holder value that is no item (an odd save) shows an empty holder;
// it takes a potion like one, rather than refusing every potion for good.
TEST_F(LabTest, AHolderSavedWithNoItemTakesAPotion)
{
    for (const int odd : {-7, 99, 15, 7})
    {
        SCOPED_TRACE(odd);
        Prefs().DeleteAll();
        Prefs().SetInt(keys::kHolder[0], odd);
        Prefs().SetInt(keys::kHolder[1], 12);
        OpenLab("011013");
        Drive("press PickButton\nframes 2\n");
        EXPECT_EQ(Find("HandHolder1").ChildCount(), 0);

        Drag("Item11", "HandHolder1");
        EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), 11);
        EXPECT_EQ(Find("HandHolder1").ChildCount(), 1);
        // A holder that shows its potion still refuses another.
        Drag("Item13", "HandHolder2");
        EXPECT_EQ(Prefs().GetInt(keys::kHolder[1]), 12);
        EXPECT_EQ(Im().inventory, (Ids{13}));
        EXPECT_EQ(Stored(keys::kSavedInventory), "013");
    }
}

TEST_F(LabTest, ReleaseFarFromEveryTargetGoesBackToTheCell)
{
    OpenLab("33");
    Drive("down Item3\nmove Cauldron\nmove 300 200\nmove 320 210\nup\nframes 1\n");

    EXPECT_EQ(TopItem(0), 3);
    EXPECT_EQ(Stored(keys::kSavedInventory), "33");
    EXPECT_EQ(Gc().numberOfIngredients, 0);
    EXPECT_FALSE(Gc().isItemDragging);
    ExpectItemsOnTheirSlots();

    // Both berries are still there to be dropped.
    DragInto("Item3", 2);
    EXPECT_EQ(Gc().ingredients, (Strings{"3", "3"}));
    EXPECT_EQ(CellCounts()[0], "0");
    EXPECT_EQ(Stored(keys::kSavedInventory), "");
}

// A quick flick (down, move and up in one frame) still carries the item.
TEST_F(LabTest, QuickFlickDropsIntoTheCauldron)
{
    OpenLab("6");
    game.Queue(InputEvent::Kind::PointerDown, ScreenPoint(Find("Item6")));
    game.Queue(InputEvent::Kind::PointerMove, ScreenPoint(Find("Cauldron")));
    game.Queue(InputEvent::Kind::PointerUp, ScreenPoint(Find("Cauldron")));
    game.Frames(2);

    EXPECT_EQ(Gc().ingredients, (Strings{"6"}));
}

// Space while an item is held neither drops it nor steals the press.
TEST_F(LabTest, KeyWhileHoldingAnItemLeavesItInHand)
{
    OpenLab("6");
    Drive("down Item6\nmove 600 200\nkey space\nframes 2\n");
    EXPECT_TRUE(Gc().isItemDragging);
    Drive("move Cauldron\nup\nframes 1\n");
    EXPECT_EQ(Gc().ingredients, (Strings{"6"}));
}

// Going to the background with an item in hand puts it back in its cell:
// the finger that held it may never be seen to let go, and a late release,
// wherever it lands, drops nothing.
TEST_F(LabTest, LosingFocusWithAnItemInHandPutsItBack)
{
    OpenLab("66");
    Drive("down Item6\nmove 600 200\nmove Cauldron\nframes 1\nlose-focus\nframes 2\n");
    EXPECT_FALSE(Gc().isItemDragging);
    EXPECT_EQ(Slot(0).ChildCount(), 2);
    ExpectItemsOnTheirSlots();
    Drive("move Cauldron\nup\nframes 1\n");
    EXPECT_TRUE(Gc().ingredients.empty());
    EXPECT_EQ(Slot(0).ChildCount(), 2);
    ExpectItemsOnTheirSlots();
    EXPECT_EQ(Stored(keys::kSavedInventory), "66");
    // The next pick-up works as ever.
    Drag("Item6", "Cauldron");
    EXPECT_EQ(Gc().ingredients, (Strings{"6"}));
}

TEST_F(LabTest, CauldronReachIsAboutOnePointSevenFourUnits)
{
    OpenLab("");
    const Vec2 centre = ScreenPoint(Find("Cauldron"));
    const float pixelsPerUnit = Active().MainCamera()->PixelsPerUnit();
    Drive("move " + std::to_string(centre.x) + " " + std::to_string(centre.y - 1.7f * pixelsPerUnit) + "\n");
    EXPECT_TRUE(Get<Cauldron2>("Cauldron").droppable);
    Drive("move " + std::to_string(centre.x) + " " + std::to_string(centre.y - 1.8f * pixelsPerUnit) + "\n");
    EXPECT_FALSE(Get<Cauldron2>("Cauldron").droppable);
}

// Brewing

TEST_F(LabTest, SixBerriesBoilForAboutThreeSecondsIntoTheProduct)
{
    OpenLab("1111112");
    DragInto("Item1", 6);
    Drive("press BoilButton\nframes 2\n");
    EXPECT_EQ(Find("Cauldron").tag, tags::kCauldronHidden);
    EXPECT_TRUE(Find("Cauldron").Get<AudioSource>()->IsPlaying());
    EXPECT_FALSE(Find("BoilButton").ActiveFlag());
    Drag("Item2", "Cauldron"); // refused while boiling
    EXPECT_EQ(Im().inventory, (Ids{2}));

    Drive("seconds 2.5\n");
    EXPECT_FALSE(Find("ProductBox").ActiveFlag());
    Drive("seconds 0.6\n");

    EXPECT_TRUE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(Find("Cauldron").tag, tags::kCauldron);
    EXPECT_FALSE(Find("Cauldron").Get<AudioSource>()->IsPlaying());
    EXPECT_EQ(Gc().productFoundID, 2);
    EXPECT_EQ(Gc().description->text, "You made a " + Gc().productName->text);
    EXPECT_EQ(Gc().timerText->text, "Instant");
    EXPECT_TRUE(Find("Multiplier").ActiveFlag());
    EXPECT_EQ(Gc().numberOfIngredients, 0);
    EXPECT_FLOAT_EQ(Gc().fillMeter->FillAmount(), 0.0f);
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "");

    Drive("press TakeButton\nframes 1\n");
    EXPECT_FALSE(Find("ProductBox").ActiveFlag());
    EXPECT_EQ(Stored(keys::kSavedInventory), "222222");
    EXPECT_EQ(Im().inventory, (Ids{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(CellCounts()[CellIds()[0] == 2 ? 0 : 1], "6");
}

TEST_F(LabTest, PotionsShowTheirDurationAndAreTakenOneAtATime)
{
    OpenLab("");
    BrewCodes({"011", "2", "2", "2", "2", "2"});
    EXPECT_EQ(Gc().productFoundID, 13);
    EXPECT_EQ(Gc().timerText->text,
              std::to_string(Gc().itemMan->PickItemFromList(13)->Get<ItemData>()->itemDuration) + " sec");
    EXPECT_FALSE(Find("Multiplier").ActiveFlag());
    EXPECT_EQ(Stored(keys::kPotionString), "00010");

    Drive("press TakeButton\nframes 1\n");
    EXPECT_EQ(Stored(keys::kSavedInventory), "013");
    EXPECT_EQ(Im().inventory, (Ids{13}));
    EXPECT_EQ(Find("ProductPanel").localScale, (Vec3{0, 0, 0}));

    BrewCodes({"6", "6", "6", "6", "6", "6"});
    EXPECT_EQ(Find("ProductPanel").localScale, (Vec3{1, 1, 1}));
    Drive("press ThrowButton\nframes 1\n");
    EXPECT_EQ(Stored(keys::kSavedInventory), "013");
    EXPECT_EQ(Im().inventory, (Ids{13}));
}

TEST_F(LabTest, DiscoveryKeepsEveryKindEverBrewed)
{
    OpenLab("");
    BrewCodes({"010", "5", "5", "1", "1", "011"}); // 0105511011: green
    EXPECT_EQ(Stored(keys::kPotionString), "00100");
    BrewCodes({"4", "4", "4", "5", "5", "5"});
    EXPECT_EQ(Stored(keys::kPotionString), "10100");

    Start(scenes::kLab);
    EXPECT_EQ(Stored(keys::kPotionsMadeString), "00000");
    BrewCodes({"2", "2", "2", "2", "2", "3"});
    EXPECT_EQ(Gc().productFoundID, 6);
    EXPECT_EQ(Stored(keys::kPotionString), "10100");
}

TEST_F(LabTest, UnknownMixesStillGiveAProductOfTheirKind)
{
    OpenLab("");
    std::set<int> without;
    std::set<int> with;
    for (int i = 0; i < 60; ++i)
    {
        BrewCodes({"2", "1", "1", "1", "1", "1"});
        without.insert(Gc().productFoundID);
        BrewCodes({"010", "1", "1", "1", "1", "1"});
        with.insert(Gc().productFoundID);
    }
    EXPECT_EQ(without, (std::set<int>{1, 2, 3, 6}));
    EXPECT_EQ(with, (std::set<int>{1, 2, 3, 6, 10, 11}));
}

// Holders' panel, hints, leaving

// The holders panel opened while a brew boils: the brew's end leaves the
// cauldron refusing drops for as long as the panel stays open.
TEST_F(LabTest, ABrewEndingUnderTheOpenHoldersPanelStillRefusesDrops)
{
    OpenLab("1111112");
    DragInto("Item1", 6);
    Drive(
        "press BoilButton\nframes 2\npress PickButton\nframes 2\nseconds 3.5\npress TakeButton\nframes 2\n");
    ASSERT_TRUE(Find("PotionPickingBox").ActiveFlag());
    ASSERT_EQ(Gc().productFoundID, 2);
    Drag("Item2", "Cauldron");
    EXPECT_EQ(Gc().numberOfIngredients, 0);

    Drive("press PickCloseButton\nframes 2\n");
    Drag("Item2", "Cauldron");
    EXPECT_EQ(Gc().numberOfIngredients, 1);
}

TEST_F(LabTest, OpenHoldersPanelMakesTheCauldronRefuse)
{
    OpenLab("11");
    Drive("press PickButton\nframes 2\n");
    EXPECT_TRUE(Find("PotionPickingBox").ActiveFlag());
    Drag("Item1", "Cauldron");
    EXPECT_EQ(Gc().numberOfIngredients, 0);

    Drive("press PickCloseButton\nframes 2\n");
    EXPECT_FALSE(Find("PotionPickingBox").ActiveFlag());
    Drag("Item1", "Cauldron");
    EXPECT_EQ(Gc().numberOfIngredients, 1);
}

// The holders' panel lies over the Grimoire and Holders buttons: they are not left peeking out from under it,
// half covered and still answering a press, and come back whichever way the panel closes.
TEST_F(LabTest, TheButtonsUnderTheHoldersPanelStepAsideWhileItIsOpen)
{
    OpenLab("010");
    for (const char* close : {"press PickCloseButton", "key escape"})
    {
        SCOPED_TRACE(close);
        Drive("press PickButton\nframes 2\n");
        EXPECT_FALSE(Find("BookButton").ActiveFlag());
        EXPECT_FALSE(Find("PickButton").ActiveFlag());
        Drive("tap 80 548\nframes 20\n"); // where the Grimoire button's end showed
        EXPECT_FALSE(Find("GrimoireBox").ActiveFlag());

        Drive(std::string(close) + "\nframes 2\n");
        EXPECT_FALSE(Find("PotionPickingBox").ActiveFlag());
        EXPECT_TRUE(Find("BookButton").ActiveFlag());
        EXPECT_TRUE(Find("PickButton").ActiveFlag());
    }
}

TEST_F(LabTest, BackKeyClosesTheTopPanelFirst)
{
    Prefs().SetInt(keys::kGameHints, 1);
    OpenLab("");
    Drive("press PickButton\nframes 2\nkey escape\nframes 1\n");
    EXPECT_FALSE(Find("InformationOverlay").ActiveFlag());
    EXPECT_TRUE(Find("PotionPickingBox").ActiveFlag());
    Drive("key escape\nframes 1\n");
    EXPECT_FALSE(Find("PotionPickingBox").ActiveFlag());
    EXPECT_EQ(Find("Cauldron").tag, tags::kCauldron);
    Drive("key escape\nframes 3\n");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(LabTest, HintShowsOnlyWhenHintsAreOn)
{
    struct Case
    {
        bool stored;
        int value;
        bool shown;
    };
    for (const Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 0, false}})
    {
        Prefs().DeleteAll();
        if (c.stored)
            Prefs().SetInt(keys::kGameHints, c.value);
        OpenLab("");
        Drive("press PickButton\nframes 2\n");
        EXPECT_EQ(Find("InformationOverlay").ActiveFlag(), c.shown) << c.stored << c.value;
        EXPECT_EQ(Find("InformationBG").ActiveFlag(), c.shown);
    }

    Drive("press CloseHintButton\nframes 1\n");
    EXPECT_FALSE(Find("InformationOverlay").ActiveFlag());
    Prefs().SetInt(keys::kGameHints, 1);
    Drive(
        "press PickCloseButton\nframes 1\npress PickButton\nframes 2\npress DontShowHintsToggle\nframes 1\n");
    EXPECT_EQ(Prefs().GetInt(keys::kGameHints), 0);
    Drive("press DontShowHintsToggle\nframes 1\n");
    EXPECT_EQ(Prefs().GetInt(keys::kGameHints), 1);
}

TEST_F(LabTest, LeavingGivesTheCauldronsIngredientsBackOnce)
{
    OpenLab("44010");
    DragInto("Item4", 2);
    DragInto("Item10", 1);
    EXPECT_EQ(Stored(keys::kSavedInventory), "");

    Drive("press BackButton\nkey escape\nframes 5\n");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    EXPECT_EQ(Stored(keys::kSavedInventory), "44010");
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "");
}

TEST_F(LabTest, LeavingWithAnEmptyCauldronLeavesTheStockAlone)
{
    OpenLab("5");
    Drive("press BackButton\nframes 5\n");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    EXPECT_EQ(Stored(keys::kSavedInventory), "5");
}

// A game ended by the phone with ingredients in the cauldron loses nothing:
// the next lab gives them back before it shows the stock.
TEST_F(LabTest, IngredientsLeftInTheCauldronComeBackAtTheNextStart)
{
    OpenLab("144010");
    DragInto("Item1", 1);
    DragInto("Item4", 2);
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "144");

    Start(scenes::kLab); // as after the game was ended
    EXPECT_EQ(Im().inventory, (Ids{10, 1, 4, 4}));
    EXPECT_EQ(Stored(keys::kSavedInventory), "010144");
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "");
}

// A game ended while the product box shows loses nothing: the brew has used
// up its ingredients, so the next lab offers the product again, to be taken
// once or thrown away.
TEST_F(LabTest, ProductInTheBoxWhenTheGameEndsIsOfferedAgainAndTakenOnce)
{
    OpenLab("1111112");
    DragInto("Item1", 6);
    Drive("press BoilButton\nseconds 3.1\n");
    ASSERT_TRUE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(Stored(keys::kCauldronProduct), "2");
    EXPECT_EQ(Stored(keys::kCauldronIngredients), "");

    Start(scenes::kLab); // as after the game was ended
    EXPECT_TRUE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(Find("ProductPanel").localScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(Gc().productFoundID, 2);
    EXPECT_EQ(Gc().productName->text, Gc().itemMan->PickItemFromList(2)->Get<ItemData>()->itemName);
    EXPECT_TRUE(Find("Multiplier").ActiveFlag());
    EXPECT_EQ(Im().inventory, (Ids{2}));
    EXPECT_EQ(Prefs().GetInt(keys::kGrimoireBrews), 1); // not brewed a second time

    Drive("press TakeButton\nframes 1\n");
    EXPECT_FALSE(Find("ProductBox").ActiveFlag());
    EXPECT_EQ(Stored(keys::kSavedInventory), "222222");
    EXPECT_EQ(Stored(keys::kCauldronProduct), "");

    Start(scenes::kLab);
    EXPECT_FALSE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(Im().inventory, (Ids{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(Stored(keys::kSavedInventory), "222222");
}

TEST_F(LabTest, ThrowingAnOfferedProductClearsItForGood)
{
    OpenLab("");
    BrewCodes({"011", "2", "2", "2", "2", "2"});
    EXPECT_EQ(Stored(keys::kCauldronProduct), "013");

    Start(scenes::kLab);
    EXPECT_EQ(Gc().productFoundID, 13);
    EXPECT_FALSE(Find("Multiplier").ActiveFlag());
    Drive("press ThrowButton\nframes 1\n");
    EXPECT_EQ(Stored(keys::kCauldronProduct), "");

    Start(scenes::kLab);
    EXPECT_FALSE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(Stored(keys::kSavedInventory), "");
}

// Only a value that is exactly one product's item code brings the box back.
TEST_F(LabTest, OnlyAWholeItemCodeIsOfferedAgain)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"5", 5}, {"014", 14}, {"010", 10}, {"", 0}, {"7", 0}, {"22", 0}, {"015", 0}, {"0130", 0}, {"x1", 0}};
    for (const auto& [stored, offered] : cases)
    {
        Prefs().DeleteAll();
        Prefs().SetString(keys::kCauldronProduct, stored);
        OpenLab("");
        EXPECT_EQ(Find("ProductBox").ActiveInTree(), offered != 0) << stored;
        EXPECT_EQ(Gc().productFoundID, offered) << stored;
    }
}

// The back key never loses a brew: on the product box it takes the product,
// once, even when it comes in the frame of a tap on Take.
TEST_F(LabTest, BackKeyOnTheProductBoxTakesTheProductOnce)
{
    OpenLab("");
    BrewCodes({"6", "6", "6", "6", "6", "6"});
    Drive("key escape\nframes 1\n");
    EXPECT_FALSE(Find("ProductBox").ActiveFlag());
    EXPECT_EQ(Stored(keys::kSavedInventory), "11111");
    EXPECT_EQ(Stored(keys::kCauldronProduct), "");
    EXPECT_EQ(ActiveIndex(), scenes::kLab);

    BrewCodes({"6", "6", "6", "6", "6", "6"});
    const Vec2 take = ScreenPoint(Find("TakeButton"));
    game.Queue(InputEvent::Kind::PointerDown, take);
    game.Frame();
    game.Queue(InputEvent::Kind::PointerUp, take);
    game.Key("escape");
    game.Frames(3);
    EXPECT_EQ(Stored(keys::kSavedInventory), "1111111111");
}

TEST_F(LabTest, MeterCaptionSaysWhatToDoNext)
{
    OpenLab("1111112");
    Label& caption = Get<Label>("MeterCaption");
    EXPECT_EQ(caption.text, "6 to brew");
    const Strings filling = {"5 more", "4 more", "3 more", "2 more", "1 more", "Ready to boil!"};
    for (const std::string& expected : filling)
    {
        DragInto("Item1", 1);
        EXPECT_EQ(caption.text, expected);
    }
    Drive("press BoilButton\nframes 2\n");
    EXPECT_EQ(caption.text, "Boiling...");
    Drive("seconds 3.1\n");
    ASSERT_TRUE(Find("ProductBox").ActiveInTree());
    EXPECT_EQ(caption.text, "6 to brew"); // the cauldron is empty again
    Drive("press TakeButton\nframes 1\n");
    EXPECT_EQ(caption.text, "6 to brew");
}

// The note over the empty stock

struct EmptyStockCase
{
    const char* name;
    const char* stock;    // none when null
    const char* cauldron; // ingredients left there when the game last ended; none when null
    const char* product;  // a product left in the box; none when null
    int holder1;
    bool shown;
};

class LabEmptyStockTest : public LabTest, public ::testing::WithParamInterface<EmptyStockCase>
{
};

TEST_P(LabEmptyStockTest, NoteShowsOnlyWithNothingToBrewOrTake)
{
    const EmptyStockCase& c = GetParam();
    if (c.cauldron)
        Prefs().SetString(keys::kCauldronIngredients, c.cauldron);
    if (c.product)
        Prefs().SetString(keys::kCauldronProduct, c.product);
    Prefs().SetInt(keys::kHolder[0], c.holder1);
    if (c.stock)
        OpenLab(c.stock);
    else
        Start(scenes::kLab);
    Drive("frames 2\n");
    EXPECT_EQ(Find("EmptyStockNote").ActiveInTree(), c.shown);
    if (c.shown)
    {
        EXPECT_EQ(Get<Label>("NoteHeading").text, "No ingredients yet");
        EXPECT_EQ(Get<Label>("NoteText").text, "Fly through the forest to catch berries!");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lab, LabEmptyStockTest,
    ::testing::Values(EmptyStockCase{"NewPlayer", "", nullptr, nullptr, 0, true},
                      EmptyStockCase{"NoStoreAtAll", nullptr, nullptr, nullptr, 0, true},
                      EmptyStockCase{"OnlyPotionsInHolders", "", nullptr, nullptr, 12, true},
                      EmptyStockCase{"Berries", "11", nullptr, nullptr, 0, false},
                      EmptyStockCase{"OnePotion", "012", nullptr, nullptr, 0, false},
                      EmptyStockCase{"OnlyUnreadableCharacters", "x9", nullptr, nullptr, 0, true},
                      EmptyStockCase{"IngredientsGivenBackFromTheCauldron", "", "33", nullptr, 0, false},
                      EmptyStockCase{"ProductWaitingInTheBox", "", nullptr, "2", 0, false}),
    [](const ::testing::TestParamInfo<EmptyStockCase>& info) { return std::string(info.param.name); });

TEST_F(LabTest, EmptyStockNoteStaysAwayWhileABrewIsUnderWayAndReturnsWhenItIsThrown)
{
    OpenLab("111111");
    SceneObject& note = Find("EmptyStockNote");
    EXPECT_FALSE(note.ActiveInTree());
    DragInto("Item1", 6); // the stock is empty, the cauldron full
    EXPECT_TRUE(Im().inventory.empty());
    EXPECT_FALSE(note.ActiveInTree());
    Drive("press BoilButton\nseconds 1\n");
    EXPECT_FALSE(note.ActiveInTree());
    Drive("seconds 2.1\n");
    ASSERT_TRUE(Find("ProductBox").ActiveInTree());
    EXPECT_FALSE(note.ActiveInTree());
    Drive("press ThrowButton\nframes 1\n");
    EXPECT_TRUE(note.ActiveInTree());
}

TEST_F(LabTest, TakingABrewedProductHidesTheEmptyStockNote)
{
    OpenLab("");
    SceneObject& note = Find("EmptyStockNote");
    EXPECT_TRUE(note.ActiveInTree());
    BrewCodes({"6", "6", "6", "6", "6", "6"});
    EXPECT_FALSE(note.ActiveInTree());
    Drive("press TakeButton\nframes 1\n");
    EXPECT_EQ(Im().inventory, (Ids{1, 1, 1, 1, 1}));
    EXPECT_FALSE(note.ActiveInTree());
}

// The note comes back when the last item leaves the stock only if the
// cauldron is empty too: not for a drop into the cauldron, but for a potion
// put into a holder. A held item that glides back never shows it.
TEST_F(LabTest, EmptyStockNoteReturnsOnlyWhenTheLastItemLeavesForAHolder)
{
    OpenLab("1");
    Drag("Item1", "Cauldron");
    EXPECT_TRUE(Im().inventory.empty());
    EXPECT_FALSE(Find("EmptyStockNote").ActiveInTree());

    Prefs().DeleteAll(); // the berry would come back from the cauldron
    OpenLab("010");
    SceneObject& note = Find("EmptyStockNote");
    Drive("down Item10\nmove 300 200\nframes 2\n");
    EXPECT_FALSE(note.ActiveInTree());
    Drive("move 320 210\nup\nframes 2\n");
    EXPECT_EQ(TopItem(0), 10);
    EXPECT_FALSE(note.ActiveInTree());

    Drive("press PickButton\nframes 2\n");
    Drag("Item10", "HandHolder1");
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), 10);
    EXPECT_TRUE(note.ActiveInTree());
}

TEST_F(LabTest, MenuLabButtonOpensTheLab)
{
    Start(scenes::kMenu);
    Drive("press LabButton\nframes 5\n");
    EXPECT_EQ(ActiveIndex(), scenes::kLab);
    EXPECT_FALSE(Find("LoadingScreen").ActiveFlag());
    EXPECT_TRUE(Find("BackgroundSound").Get<AudioSource>()->IsPlaying());
}

TEST_F(LabTest, LabMusicObeysTheMenusMusicSwitch)
{
    for (const auto& [stored, loud] : {std::pair{-1, true}, {1, true}, {0, false}})
    {
        Prefs().DeleteAll();
        if (stored >= 0)
            Prefs().SetInt(keys::kGameMusic, stored);
        OpenLab("");
        EXPECT_EQ(Find("BackgroundSound").Get<AudioSource>()->Volume() > 0.0f, loud) << stored;
    }
}

} // namespace
} // namespace moonbrew
