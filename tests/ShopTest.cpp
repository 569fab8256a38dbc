// The shop scene and its purchases through the local store, as a player meets them.

#include "GameTestSupport.h"
#include "TestFiles.h"
#include "content/ServiceLooks.h"
#include "platform/AudioSource.h"
#include "platform/LocalStore.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneText.h"
#include "shell/SceneTable.h"
#include "shell/TipsScript.h"
#include "shop/GameControllerShopScene.h"
#include "shop/IAPManager.h"
#include "lab/InventoryManager2.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;
using test::GameTest;

// Drives the shop through a simulated store plugged into the runtime's platform. A test prepares
// the preferences or the store's record, starts a scene, presses buttons and lets game time run,
// then compares the saved inventory, the delivered transactions, the log and the store's own
// record. The fixture owns the store while the platform holds a plain pointer to it, so the two
// must be changed together through UseStore. A record or mode has to be in place before the shop
// starts, as initialisation runs from there.
class ShopTest : public GameTest
{
protected:
    ShopTest() { UseStore(StoreMode::Ready); }
    // The store is destroyed before the base class and its game, so the platform's pointer is
    // cleared first and never outlives what it points to.
    ~ShopTest() override { game.runtime->Platform().store = nullptr; }

    // A fresh simulated store behaving as `mode` says, reading the record in the test's folder.
    void UseStore(StoreMode mode)
    {
        // The order matters: the pointer goes first, then the old store, and only then is a new
        // one made. Without the reset, make_unique would build the new store, reading the same
        // record file, while the old one still lived.
        game.runtime->Platform().store = nullptr;
        store.reset();
        // The store gets a function instead of a scene, because the active scene changes while the
        // store lives on.
        store = std::make_unique<LocalStore>(
            game.runtime->Platform(), mode, StoreRecordFilePath(folder.Path()),
            [this] { return game.runtime->ActiveScene(); }, StoreCatalogue(), GameStoreLook());
        game.runtime->Platform().store = store.get();
    }
    // Writes a store record holding `purchases` before the store is made.
    void WriteRecord(const std::vector<StorePurchase>& purchases)
    {
        // Made an array explicitly: a default json value is null, so a record without purchases
        // would be written as null and not as an empty list.
        nlohmann::json list = nlohmann::json::array();
        for (const StorePurchase& p : purchases)
            list.push_back({{"transactionId", p.transactionId},
                            {"productId", p.productId},
                            {"state", p.complete ? "complete" : "pending"}});
        // An ofstream creates a file but no folders, so the parent folder must exist first.
        fs::create_directories(StoreRecordFilePath(folder.Path()).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when UseStore reads it back.
        std::ofstream(StoreRecordFilePath(folder.Path()))
            << nlohmann::json{{"storeId", "test"}, {"purchasesMade", purchases.size()}, {"purchases", list}};
        UseStore(StoreMode::Ready);
    }

    GameControllerShopScene& Shop() { return Get<GameControllerShopScene>("ShopController"); }
    // Opens the shop and waits until the store has initialised.
    void OpenReadyShop()
    {
        Start(scenes::kShop);
        // Initialisation takes between 0.9 and 1.1 seconds, as StoreModeTest pins down, so a press
        // after this finds the products ready.
        game.RunFor(1.1f);
    }
    // Buys through the dialogue and waits for the store's report.
    void Buy(std::string_view button)
    {
        Press(button);
        Press("StoreBuyButton");
        // The report comes between 0.4 and 0.6 seconds after payment, so on return the goods are
        // delivered and the greeting covers the shelf.
        game.RunFor(0.6f);
    }

    // Counts the log lines whose whole text equals `text`. The log is never emptied here, so a
    // test that starts several scenes counts over all of them.
    int Logged(std::string_view text) const
    {
        const auto& lines = game.log.Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [text](const LogLine& l) { return l.text == text; }));
    }
    // The lookup by name comes first because the dialogue may not exist in the scene at all; Find
    // is asked only once it is known to be there.
    bool DialogShown() { return Active().FindByName("StoreDialog") && Find("StoreDialog").ActiveInTree(); }
    // The saved string holds one digit for a berry and three characters for a potion: "01" and the
    // last digit of its number. "12010" is thus berries 1 and 2 and potion 10, and the lengths
    // compared in the tests count characters, not items.
    std::string Inventory() { return Prefs().GetString(keys::kSavedInventory); }

    std::unique_ptr<LocalStore> store;
};

// ---- The scene ------------------------------------------------------------------------------------

TEST_F(ShopTest, StartPlaysTheMusicAndHoldsTheScreensClosed)
{
    Start(scenes::kShop);
    EXPECT_TRUE(Find("ShopMusic").ActiveFlag());
    EXPECT_TRUE(Get<AudioSource>("ShopMusic").IsPlaying());
    EXPECT_EQ(Get<AudioSource>("ShopMusic").clip.name, "music_shop");
    EXPECT_GT(Get<AudioSource>("ShopMusic").Volume(), 0.0f);
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
    EXPECT_FALSE(Find("LoadingScreen").ActiveFlag());
    for (const char* name : {"Buy50BerriesButton", "Buy100BerriesButton", "Buy500BerriesButton",
                             "Buy1PotionsButton", "Buy3PotionsButton", "Buy5PotionsButton", "CloseButton"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Get<Button>(name).CanReact());
        const Image& image = *Find(name).Get<Image>();
        // The smaller side is compared, so both width and height have to reach 88.
        EXPECT_GE(std::min(image.size.x, image.size.y), 88.0f);
    }
    // The store has not initialised yet at this point, so the price on the button does not wait
    // for it.
    EXPECT_EQ(Find("Buy3PotionsButton").GetInChildren<Label>()->text, "$2.49");
}

TEST_F(ShopTest, MusicIsActivatedButSilentWhenTheMenuTurnedItOff)
{
    // Set before the scene starts. The music object is activated all the same, and only its source
    // stays silent.
    Prefs().SetInt(keys::kGameMusic, 0);
    Start(scenes::kShop);
    EXPECT_TRUE(Find("ShopMusic").ActiveFlag());
    EXPECT_FALSE(Get<AudioSource>("ShopMusic").IsPlaying());
}

TEST_F(ShopTest, LoadingScreenCarriesATip)
{
    Start(scenes::kShop);
    SceneObject& screen = Find("LoadingScreen");
    TipsScript* tips = screen.GetInChildren<TipsScript>();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->tips.size(), 12u);
}

struct CloseCase
{
    const char* name;
    bool byBackKey;
};

class ShopCloseTest : public ShopTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ShopCloseTest, StopsTheMusicShowsTheLoadingScreenAndReturnsToTheMenu)
{
    Start(scenes::kShop);
    // Spreading the load over three frames keeps the shop active long enough to look at its
    // loading screen. The four frames further down then carry the load to its end.
    game.runtime->Loader().loadFrames = 3;
    if (GetParam().byBackKey)
    {
        game.runtime->PlayerInput().Queue({InputEvent::Kind::Key, {}, "escape"});
        game.Frame();
    }
    else
        Press("CloseButton");
    EXPECT_FALSE(Find("ShopMusic").ActiveFlag());
    EXPECT_FALSE(Get<AudioSource>("ShopMusic").IsPlaying());
    EXPECT_TRUE(Find("LoadingScreen").ActiveFlag());
    game.Frames(4);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopCloseTest,
                         ::testing::Values(CloseCase{"Button", false}, CloseCase{"BackKey", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, MenusShopButtonOpensTheShop)
{
    Start(scenes::kMenu);
    Press("ShopButton");
    game.Frames(2);
    EXPECT_EQ(ActiveIndex(), scenes::kShop);
    EXPECT_NE(Active().FindByName("ShopController"), nullptr);
}

// ---- Delivery -------------------------------------------------------------------------------------

struct PackCase
{
    int pack;
    const char* stored; // null: no saved inventory
    // Characters and not items: pack 5 adds three potions, which makes 9.
    std::size_t length; // characters added
    // Goods are drawn in two runs, and this is the length of the first. In pack 5, items 0 and 1
    // come from `first` and item 2 from `second`.
    int firstCount;     // items from the first table
    std::set<int> first;
    std::set<int> second; // the items after them
};

class PackTest : public ShopTest, public ::testing::WithParamInterface<PackCase>
{
};

// Calls sellProduct directly, so no store, payment or transaction takes part, and the goods must
// follow whatever was saved before.
TEST_P(PackTest, AppendsThePacksCodesAfterTheStoredInventoryAndShowsTheGreeting)
{
    const PackCase& c = GetParam();
    // Null leaves the key absent, while the empty string of pack 6 saves an empty inventory; both
    // must work as a start.
    if (c.stored)
        Prefs().SetString(keys::kSavedInventory, c.stored);
    Start(scenes::kShop);
    Shop().sellProduct(c.pack);

    const std::string prefix = c.stored ? c.stored : "";
    const std::string text = Inventory();
    // Must stop the test on failure: the substr that cuts off the prefix throws if the text is
    // shorter than the prefix.
    ASSERT_EQ(text.size(), prefix.size() + c.length);
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    const std::string added = text.substr(prefix.size());
    const std::vector<int> items = DecodeInventory(added);
    EXPECT_EQ(EncodeInventory(items), added); // every code whole: digits, or "01" and a potion's last digit
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // The position decides the table. For pack 2, items 0 to 29 must be common berries and
        // items 30 to 99 rare ones.
        const std::set<int>& allowed = static_cast<int>(i) < c.firstCount ? c.first : c.second;
        EXPECT_TRUE(allowed.count(items[i])) << "item " << i << " is " << items[i];
    }
    EXPECT_TRUE(Find("GreetingScreen").ActiveFlag());
    EXPECT_FALSE(Get<Label>("GreetingText").text.empty());
    // The list of delivered purchases belongs to store transactions; a direct sale has none and
    // must leave it unwritten.
    EXPECT_FALSE(Prefs().HasKey(keys::kDeliveredPurchases));
}

// Items the greeting counts as plain berries; those in kRare are its "rare berries". Pack 1 draws
// 25 of each kind.
const std::set<int> kCommon = {1, 2, 3, 6};
const std::set<int> kRare = {4, 5};

// The lengths follow from the codes: pack 3 is 100 common and 400 rare berries at one character
// each, and pack 6 is five potions at three characters each, 15. Packs 4 and 6 draw from a single
// table, so their second set is empty.
INSTANTIATE_TEST_SUITE_P(Shop, PackTest,
                         ::testing::Values(PackCase{1, nullptr, 50, 25, kCommon, kRare},
                                           PackCase{2, "0141", 100, 30, kCommon, kRare},
                                           PackCase{3, "12010", 500, 100, kCommon, kRare},
                                           PackCase{4, nullptr, 3, 1, {10, 11, 12, 13, 14}, {}},
                                           PackCase{5, "6", 9, 2, {10, 13}, {11, 12, 14}},
                                           PackCase{6, "", 15, 5, {11, 12, 14}, {}}),
                         [](const auto& info) { return "Pack" + std::to_string(info.param.pack); });

TEST(ShopDrawTest, EachTableGivesItsChances)
{
    // A fixed seed gives the same draws on each run, so the test cannot fail by chance now and
    // then.
    Random random(5);
    constexpr int kRuns = 4000;
    std::map<int, int> potionsB;
    std::map<int, int> allPotions;
    for (int run = 0; run < kRuns; ++run)
    {
        for (int id : DecodeInventory(GameControllerShopScene::PackCodes(6, random)))
            ++potionsB[id];
        for (int id : DecodeInventory(GameControllerShopScene::PackCodes(4, random)))
            ++allPotions[id];
    }
    // Pack 6 holds five potions, so 4000 runs make 20000 draws. A chance of 0.5 with a tolerance
    // of 0.02 accepts from 9600 to 10400 of potion 11, several times the spread expected of a fair
    // draw.
    const double draws = 5.0 * kRuns;
    EXPECT_NEAR(potionsB[11] / draws, 0.5, 0.02);
    EXPECT_NEAR(potionsB[12] / draws, 0.25, 0.02);
    EXPECT_NEAR(potionsB[14] / draws, 0.25, 0.02);
    // Pack 4 gives one potion a run, so there are only 4000 draws, and the tolerance is wider: 800
    // of each potion, give or take 120.
    for (int id = 10; id <= 14; ++id)
        EXPECT_NEAR(allPotions[id] / static_cast<double>(kRuns), 0.2, 0.03) << id;
}

TEST_F(ShopTest, ASecondDeliveryAddsItsGoodsAndTheGreetingTellsBoth)
{
    Start(scenes::kShop);
    Shop().sellProduct(4);
    Shop().sellProduct(1);
    // One potion of three characters and fifty berries of one: 3 + 50.
    EXPECT_EQ(Inventory().size(), 53u);
    EXPECT_TRUE(Find("GreetingScreen").ActiveFlag());
    const std::string told = Get<Label>("GreetingText").text;
    // A no-break space joins the number to its word. As the word must follow directly, "25 rare
    // berries" cannot pass for the plain berries looked for here.
    EXPECT_NE(told.find("25\u00A0berries"), std::string::npos) << told;
    EXPECT_NE(told.find("25\u00A0rare berries"), std::string::npos) << told;
    // The plain space matters: it would not match a potion told as a number joined by a no-break
    // space.
    EXPECT_NE(told.find(" potion"), std::string::npos) << told;
    Press("CloseGreetingsButton");
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
}

// A single potion's greeting shows the bottle that arrived, in its colour;
// a second pack joining it shows that pack's picture.
TEST_F(ShopTest, TheGreetingForOnePotionShowsItsOwnColour)
{
    // Indexed by the potion's number less 10, so potion 10 is blue and potion 14 violet.
    constexpr std::array<const char*, 5> kBottles = {"potion_blue", "potion_red", "potion_green",
                                                     "potion_yellow", "potion_violet"};
    std::set<std::string> shown;
    for (int i = 0; i < 40; ++i)
    {
        // Clears the inventory of the round before; otherwise the saved text would hold more than
        // the one potion that is read back below.
        Prefs().DeleteAll();
        Start(scenes::kShop);
        Shop().sellProduct(4);
        const std::vector<int> arrived = DecodeInventory(Inventory());
        ASSERT_EQ(arrived.size(), 1u);
        const std::string picture = Get<Image>("GreetingPicture").sprite.name;
        EXPECT_EQ(picture, kBottles[static_cast<size_t>(arrived[0] - 10)]);
        shown.insert(picture);
        if (i == 0)
        {
            Shop().sellProduct(1);
            EXPECT_EQ(Get<Image>("GreetingPicture").sprite.name, "pack_berries50");
        }
    }
    // With equal chances, a given colour is missed in 40 draws with probability 0.8 to the power
    // 40, about 0.00013. For any of the five that makes less than one in a thousand.
    EXPECT_EQ(shown.size(), 5u) << "every colour arrives now and then";
}

// Pack numbers start at 1, so the button of pack n stands at n - 1. Raising kPacks without adding
// a name would still compile and leave a null at the end.
constexpr std::array<const char*, GameControllerShopScene::kPacks> kBuyButtons = {
    "Buy50BerriesButton", "Buy100BerriesButton", "Buy500BerriesButton",
    "Buy1PotionsButton",  "Buy3PotionsButton",   "Buy5PotionsButton"};

// The line under the list of goods agrees with their number, also when a second delivery joins the first;
// potions of too many colours to name on the list's two lines are counted together.
struct GreetingCase
{
    const char* name;
    std::vector<int> packs;
    const char* note;
    const char* list; // null: the colours drawn decide it
};

class GreetingTest : public ShopTest, public ::testing::WithParamInterface<GreetingCase>
{
};

// The lines `label` shows on a 1280 x 720 screen in the bundled font, opened
// as the text cache opens it: its words laid greedily on lines no wider than
// the label's box, broken only at spaces, and as many lines as the font's own
// wrapping makes.
std::vector<std::string> WrappedLines(const Label& label)
{
    // A scale of 1 and the label's own width give the pixel size and wrap width that the rest of
    // the function works with.
    const TextUse use = LabelText(label, 1.0f, label.size.x);
    std::vector<std::string> lines;
    // ASSERT macros return nothing and cannot be used in a function with a result, so a failure is
    // recorded by hand and an empty list returned.
    if (TTF_Init() != 0)
    {
        ADD_FAILURE() << TTF_GetError();
        return lines;
    }
    const fs::path file = fs::path(MOONBREW_ASSET_DIR) / "fonts" / "Quicksand-Bold.ttf";
    // TTF takes whole points only. At 18 dots per inch, a quarter of 72, one point is a quarter of
    // a pixel, so four times the pixel size keeps fractions: 20.3 pixels become 81 points, which
    // is 20.25 pixels.
    TTF_Font* font =
        TTF_OpenFontDPI(file.string().c_str(), static_cast<int>(std::lround(use.pixels * 4)), 18, 18);
    if (!font)
    {
        ADD_FAILURE() << TTF_GetError();
        TTF_Quit();
        return lines;
    }
    // Set before anything is measured, because hinting can change the widths that the line breaks
    // depend on.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT_SUBPIXEL);
    // Measures a whole candidate line at once, so spaces and kerning between letters count as they
    // do when drawn.
    const auto width = [&](const std::string& text)
    {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        return w;
    };
    // The end of the text counts as a last space, and stepping past it ends the loop. In "to be"
    // the words end at 2 and 5, and `from` goes 0, 3, 6. An empty text gives one empty line. A
    // no-break space is not found here, so "25 berries" stays one word when joined by it.
    for (std::size_t from = 0; from <= use.text.size();)
    {
        const std::size_t space = std::min(use.text.find(' ', from), use.text.size());
        const std::string word = use.text.substr(from, space - from);
        // A word too wide for the box still gets a line of its own, since it is never split.
        if (!lines.empty() && width(lines.back() + ' ' + word) <= use.wrap)
            lines.back() += ' ' + word;
        else
            lines.push_back(word);
        from = space + 1;
    }
    // Cross-checks the greedy layout against the library's own wrapping. Only the number of lines
    // is compared, through the height of the picture, not the places where they break.
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(font, use.text.c_str(), {255, 255, 255, 255},
                                                        static_cast<Uint32>(use.wrap));
    EXPECT_TRUE(drawn && drawn->h == TTF_FontLineSkip(font) * static_cast<int>(lines.size()))
        << "the font breaks \"" << use.text << "\" into other lines";
    // Freeing a null surface does nothing, so this also holds after a failed drawing. The font has
    // to be closed before TTF_Quit.
    SDL_FreeSurface(drawn);
    TTF_CloseFont(font);
    TTF_Quit();
    return lines;
}

TEST_P(GreetingTest, ItsListKeepsToThreePartsAndTheNoteUnderItAgreesInNumber)
{
    OpenReadyShop();
    // Each bought before the last one's report has come, as the greeting would cover the shelf after it.
    for (const int pack : GetParam().packs)
    {
        Press(kBuyButtons[pack - 1]);
        Press("StoreBuyButton");
    }
    // Counted from the last payment, so the reports of the earlier ones have come as well and all
    // the packs share one greeting.
    game.RunFor(0.6f);
    ASSERT_TRUE(Find("GreetingScreen").ActiveFlag());
    const std::string list = Get<Label>("GreetingText").text;
    EXPECT_EQ(Get<Label>("GreetingNote").text, GetParam().note) << list;
    if (GetParam().list)
    {
        EXPECT_EQ(list, GetParam().list);
    }
    // Counts the goods named by what separates them: "25 berries, 25 rare berries and 8 potions"
    // has one comma and one "and", so 1 + 1 + 1 = 3.
    int parts = 1;
    for (std::size_t at = list.find(", "); at != std::string::npos; at = list.find(", ", at + 1))
        ++parts;
    parts += list.find(" and ") != std::string::npos ? 1 : 0;
    EXPECT_LE(parts, 3) << list;
    // However it wraps, a number stays with the word it counts.
    for (const std::string& line : WrappedLines(Get<Label>("GreetingText")))
        EXPECT_FALSE(!line.empty() && std::isdigit(static_cast<unsigned char>(line.back()))) << line;
}

// Counts add up over the packs: 5 and 6 bring 3 + 5 = 8 potions. Where potions may still be named
// by colour the list depends on the draw, so only the note is fixed; two single potions need "are"
// even if their colours match.
INSTANTIATE_TEST_SUITE_P(
    Shop, GreetingTest,
    ::testing::Values(GreetingCase{"OnePotion", {4}, "is waiting for you in the lab.", nullptr},
                      GreetingCase{"TwoSinglePotions", {4, 4}, "are waiting for you in the lab.", nullptr},
                      GreetingCase{"ThreePotions", {5}, "are waiting for you in the lab.", nullptr},
                      GreetingCase{"FiftyBerries",
                                   {1},
                                   "are waiting for you in the lab.",
                                   "25\u00A0berries and 25\u00A0rare berries"},
                      GreetingCase{"BerriesAndEightPotions",
                                   {1, 5, 6},
                                   "are waiting for you in the lab.",
                                   "25\u00A0berries, 25\u00A0rare berries and 8\u00A0potions"},
                      GreetingCase{"FiveHundredBerriesAndFivePotions",
                                   {3, 6},
                                   "are waiting for you in the lab.",
                                   "100\u00A0berries, 400\u00A0rare berries and 5\u00A0potions"}),
    [](const auto& info) { return std::string(info.param.name); });

// The back key closes the greeting first, and only then leaves the shop.
TEST_F(ShopTest, TheBackKeyClosesTheGreetingFirst)
{
    Start(scenes::kShop);
    // Delivered directly, so there is no need to wait for the store to initialise.
    Shop().sellProduct(2);
    ASSERT_TRUE(Find("GreetingScreen").ActiveFlag());
    game.Key("escape");
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
    EXPECT_EQ(ActiveIndex(), scenes::kShop);
    game.Key("escape");
    game.Frames(2);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

// ---- The store ------------------------------------------------------------------------------------

struct ModeCase
{
    const char* name;
    StoreMode mode;
    const char* initLine;
    // Whether pressing a pack opens the store's dialogue. An empty store initialises with PASS and
    // still opens none, having nothing to sell.
    bool dialog;
};

class StoreModeTest : public ShopTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(StoreModeTest, InitialisesAboutASecondLaterAsTheModeSays)
{
    // Replaces the fixture's ready store before the scene starts, so that initialisation runs
    // against the mode under test.
    UseStore(GetParam().mode);
    Start(scenes::kShop);
    // The checks at 0.9 and 1.1 seconds close in on the moment from both sides: not logged before,
    // logged exactly once after.
    game.RunFor(0.9f);
    EXPECT_EQ(Logged(GetParam().initLine), 0);
    game.RunFor(0.2f);
    EXPECT_EQ(Logged(GetParam().initLine), 1);
    Press("Buy50BerriesButton");
    EXPECT_EQ(DialogShown(), GetParam().dialog);
    // The whole line is compared, so the spelling here must be the one that is logged.
    EXPECT_EQ(Logged("Purchasing product asychronously: 'berries50'"), GetParam().dialog ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Store, StoreModeTest,
    ::testing::Values(ModeCase{"Ready", StoreMode::Ready, "OnInitialized: PASS", true},
                      ModeCase{"Unavailable", StoreMode::Unavailable,
                               "OnInitializeFailed InitializationFailureReason:PurchasingUnavailable", false},
                      ModeCase{"Empty", StoreMode::Empty, "OnInitialized: PASS", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, BuyingWithNothingForSaleOrBeforeInitialisationOnlyLogs)
{
    Start(scenes::kShop);
    // Pressed straight after the start, well before the second that initialisation takes.
    Press("Buy1PotionsButton");
    EXPECT_EQ(Logged("BuyProductID FAIL. Not initialized."), 1);
    Get<IAPManager>("IAPManager").RestorePurchases();
    EXPECT_EQ(Logged("RestorePurchases FAIL. Not initialized."), 1);
    EXPECT_FALSE(DialogShown());

    // A new store needs a new start of the scene to be initialised. The message expected next
    // differs from the earlier ones, so the shared log does not disturb its count.
    UseStore(StoreMode::Empty);
    Start(scenes::kShop);
    game.RunFor(1.1f);
    Press("Buy1PotionsButton");
    EXPECT_EQ(
        Logged("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
               "purchase"),
        1);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));
}

// Restoring is for the Apple platforms: here the shop shows no control that
// would lead nowhere, and the operation says which platform this is.
TEST_F(ShopTest, RestoringIsNotSupportedHereAndSaysWhichPlatformThisIs)
{
    OpenReadyShop();
    EXPECT_FALSE(Find("RestoreButton").ActiveFlag());
    Get<IAPManager>("IAPManager").RestorePurchases();
    EXPECT_EQ(Logged("RestorePurchases FAIL. Not supported on this platform. Current = " +
                     game.runtime->Platform().PlatformName()),
              1);
    // The log line above is built from PlatformName itself and would match any name, so the name
    // is checked separately.
    EXPECT_EQ(game.runtime->Platform().PlatformName(), "Linux");
}

// The name must match exactly, including its capitals: "iOS" restores and "ios" does not.
TEST(ShopRestoreTest, OnlyTheApplePlatformsRestore)
{
    for (const auto& [platform, restores] :
         {std::pair{"iOS", true}, std::pair{"Mac OS X", true}, std::pair{"Linux", false},
          std::pair{"Android", false}, std::pair{"Windows", false}, std::pair{"ios", false}})
        EXPECT_EQ(IAPManager::CanRestoreOn(platform), restores) << platform;
}

TEST_F(ShopTest, BuyingShowsTheStoresDialogueAndDeliversHalfASecondAfterPayment)
{
    OpenReadyShop();
    Press("Buy3PotionsButton");
    EXPECT_EQ(Logged("Purchasing product asychronously: 'potions3'"), 1);
    ASSERT_TRUE(DialogShown());
    EXPECT_EQ(Get<Label>("StoreTitle").text, "3 Potions");
    EXPECT_EQ(Get<Label>("StorePrice").text, "$2.49");
    // The higher sort order puts the dialogue in front of even the loading screen.
    EXPECT_GT(Get<Canvas>("StoreDialog").sortOrder, Get<Canvas>("LoadingScreen").sortOrder);

    // The dialogue covers the shop: a press on another pack reaches nothing.
    game.Tap(ScreenPoint(Find("Buy50BerriesButton")));
    EXPECT_EQ(Logged("Purchasing product asychronously: 'berries50'"), 0);

    Press("StoreBuyButton");
    EXPECT_FALSE(DialogShown());
    // The purchase is on record as soon as it is paid, still pending. That is what lets a later
    // start deliver it if the report never comes.
    ASSERT_EQ(store->Record().purchases.size(), 1u);
    EXPECT_FALSE(store->Record().purchases[0].complete);
    // Nothing may arrive at 0.4 seconds, and everything must be there at 0.6.
    game.RunFor(0.4f);
    EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
    game.RunFor(0.2f);
    EXPECT_EQ(Inventory().size(), 9u);
    EXPECT_TRUE(Find("GreetingScreen").ActiveFlag());
    // The saved transaction and the completed state go together: the first stops a second
    // delivery, the second tells the store that the purchase is settled.
    EXPECT_EQ(Prefs().GetString(keys::kDeliveredPurchases), store->Record().purchases[0].transactionId);
    EXPECT_TRUE(store->Record().purchases[0].complete);
}

TEST_F(ShopTest, EachPurchaseHasATransactionOfItsOwn)
{
    OpenReadyShop();
    Buy("Buy1PotionsButton");
    // The greeting covers the shelf after a delivery and must be closed before the next pack can
    // be pressed.
    Press("CloseGreetingsButton");
    Buy("Buy1PotionsButton");
    ASSERT_EQ(store->Record().purchases.size(), 2u);
    const std::string first = store->Record().purchases[0].transactionId;
    const std::string second = store->Record().purchases[1].transactionId;
    EXPECT_NE(first, second);
    // Transactions are kept in order of delivery, with a single space between them.
    EXPECT_EQ(Prefs().GetString(keys::kDeliveredPurchases), first + " " + second);
    EXPECT_EQ(Inventory().size(), 6u);
}

TEST_F(ShopTest, CancellingReportsUserCancelledAndDeliversNothing)
{
    OpenReadyShop();
    Press("Buy5PotionsButton");
    Press("StoreCancelButton");
    EXPECT_FALSE(DialogShown());
    // Longer than the half second a paid purchase takes, so a delivery made in spite of the
    // cancelling would have shown by now.
    game.RunFor(1.0f);
    EXPECT_EQ(Logged("OnPurchaseFailed: FAIL. Product: 'potions5', PurchaseFailureReason: UserCancelled"), 1);
    EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));
    EXPECT_TRUE(store->Record().purchases.empty());
}

TEST_F(ShopTest, TheBackKeyCancelsTheDialogueFirstAndThenLeavesTheShop)
{
    OpenReadyShop();
    Press("Buy50BerriesButton");
    auto backKey = [this]
    {
        game.runtime->PlayerInput().Queue({InputEvent::Kind::Key, {}, "escape"});
        game.Frame();
    };
    backKey();
    EXPECT_FALSE(DialogShown());
    // Time for the cancelled purchase to be reported, and also for a scene change to show if the
    // same key had closed the shop too.
    game.Frames(2);
    EXPECT_EQ(Logged("OnPurchaseFailed: FAIL. Product: 'berries50', PurchaseFailureReason: UserCancelled"),
              1);
    EXPECT_EQ(ActiveIndex(), scenes::kShop);
    backKey();
    game.Frames(2);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(ShopTest, ASecondVisitKeepsTheStoreConnection)
{
    OpenReadyShop();
    Press("CloseButton");
    game.Frames(2);
    ASSERT_EQ(ActiveIndex(), scenes::kMenu);
    Press("ShopButton");
    game.Frames(2);
    ASSERT_EQ(ActiveIndex(), scenes::kShop);
    Press("Buy1PotionsButton"); // at once: no second initialisation to wait for
    EXPECT_TRUE(DialogShown());
    // Long enough for a second initialisation to finish and be logged, so a count of one proves
    // that there was none.
    game.RunFor(2.0f);
    EXPECT_EQ(Logged("OnInitialized: PASS"), 1);
}

TEST_F(ShopTest, AReportAfterTheShopHasClosedStillDelivers)
{
    OpenReadyShop();
    Press("Buy100BerriesButton");
    Press("StoreBuyButton");
    // Leaves at once, so the report comes while the menu is open and no shop scene is there to
    // receive it.
    Press("CloseButton");
    game.Frames(2);
    ASSERT_EQ(ActiveIndex(), scenes::kMenu);
    game.RunFor(1.0f);
    // Pack 2 is one hundred berries of one character each.
    EXPECT_EQ(Inventory().size(), 100u);
    EXPECT_TRUE(store->Record().purchases.at(0).complete);

    // The next visit starts with the greeting closed.
    Start(scenes::kShop);
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
}

// A player quick enough to reach the lab before the store's report: the goods delivered meanwhile join the
// lab's stock, and the lab's next rewrite of the saved inventory keeps them.
struct LateReportCase
{
    const char* name;
    const char*
        then; // what the player does in the lab once the report has come ("Potion": the potion's item)
    bool intoAHolder; // the potion ends in holder 1 rather than in the stock
};

class LateReportTest : public ShopTest, public ::testing::WithParamInterface<LateReportCase>
{
};

// Buys a potion, walks to the lab before the report, and checks three places in turn: the saved
// text, the lab's own list and its cells. Then the lab is made to act on its stock, which must not
// lose the potion.
TEST_P(LateReportTest, GoodsReportedWhileTheLabIsOpenAreKept)
{
    Prefs().SetString(keys::kSavedInventory, "111");
    OpenReadyShop();
    Press("Buy1PotionsButton");
    Press("StoreBuyButton");
    Press("CloseButton");
    game.Frames(2);
    Press("LabButton");
    game.Frames(2);
    ASSERT_EQ(ActiveIndex(), scenes::kLab);
    // Guards the point of the test: had the report come earlier, the lab would have found the
    // potion already saved when it opened.
    ASSERT_EQ(Inventory(), "111") << "the report came before the lab opened";
    game.RunFor(1.0f);
    ASSERT_EQ(Inventory().size(), 6u);
    // The potion's code follows the three berries saved at the start: "111012" leaves "012", which
    // decodes to 12.
    const std::string potion = Inventory().substr(3);
    const int potionId = DecodeInventory(potion).at(0);
    EXPECT_EQ(Get<InventoryManager2>("InventoryManager").inventory, (std::vector<int>{1, 1, 1, potionId}));
    EXPECT_NE(Active().FindByName("Item" + std::to_string(potionId)), nullptr)
        << "the potion shows in a cell";

    // The potion is drawn at random, so its object's name is known only now: for potion 12, "down
    // Potion" becomes "down Item12". Scripts without the word stay as they are.
    std::string then = GetParam().then;
    if (const auto at = then.find("Potion"); at != std::string::npos)
        then.replace(at, 6, "Item" + std::to_string(potionId));
    Drive(then);
    // A potion in a holder leaves the stock, so the saved text is back to the three berries. In
    // the other cases its code only has to be found somewhere in the text.
    if (GetParam().intoAHolder)
    {
        EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), potionId);
        EXPECT_EQ(Inventory(), "111");
    }
    else
        EXPECT_NE(Inventory().find(potion), std::string::npos) << Inventory();
}

INSTANTIATE_TEST_SUITE_P(
    Shop, LateReportTest,
    ::testing::Values(LateReportCase{"DropsABerryIntoTheCauldron",
                                     "down Item1\nmove Cauldron\nup\nframes 1\n", false},
                      LateReportCase{"PutsThePotionIntoAHolder",
                                     "press PickButton\nframes 2\npress CloseHintButton\nframes 1\n"
                                     "down Potion\nmove HandHolder1\nup\nframes 1\n",
                                     true},
                      LateReportCase{"LeavesTheLab", "press BackButton\nframes 3\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, LeavingWithTheDialogueOpenCancelsThePurchase)
{
    OpenReadyShop();
    Press("Buy500BerriesButton");
    // Loads the menu directly, past the dialogue and the close button, so the change of scene
    // alone has to cancel the purchase.
    game.runtime->Loader().Load(scenes::kMenu);
    game.Frames(3);
    EXPECT_EQ(Logged("OnPurchaseFailed: FAIL. Product: 'berries500', PurchaseFailureReason: UserCancelled"),
              1);
    EXPECT_TRUE(store->Record().purchases.empty());
}

// ---- Exactly once ---------------------------------------------------------------------------------

TEST_F(ShopTest, APaidPurchaseNeverReportedIsDeliveredAtTheNextInitialisation)
{
    // A purchase that was paid but never completed, as an interrupted run would leave it.
    // Initialising the store reports it without any button being pressed.
    WriteRecord({{"test-000001", "potions5", false}});
    OpenReadyShop();
    // Pack 6 is five potions of three characters each.
    EXPECT_EQ(Inventory().size(), 15u);
    EXPECT_EQ(Prefs().GetString(keys::kDeliveredPurchases), "test-000001");
    EXPECT_TRUE(Find("GreetingScreen").ActiveFlag());
    EXPECT_TRUE(store->Record().purchases[0].complete);

    // The new store reads the same file, where the purchase is now complete, so the inventory must
    // not grow from 15 to 30.
    UseStore(StoreMode::Ready);
    OpenReadyShop();
    EXPECT_EQ(Inventory().size(), 15u);
}

// The state between two steps of a delivery: goods and transaction are saved, but the store still
// has the purchase as pending. The saved transaction must stop a second delivery, while the store
// still gets its answer.
TEST_F(ShopTest, AReportOfADeliveredPurchaseIsAnsweredCompleteWithoutDeliveringAgain)
{
    Prefs().SetString(keys::kSavedInventory, "010");
    Prefs().SetString(keys::kDeliveredPurchases, "test-000001");
    WriteRecord({{"test-000001", "potions1", false}});
    OpenReadyShop();
    EXPECT_EQ(Inventory(), "010");
    EXPECT_FALSE(Find("GreetingScreen").ActiveFlag());
    EXPECT_TRUE(store->Record().purchases[0].complete);
    EXPECT_EQ(Logged("ProcessPurchase: 'test-000001' was delivered already"), 1);
}

TEST_F(ShopTest, AnUnrecognisedProductIsLoggedAndAnsweredComplete)
{
    // Product names are matched exactly, so "Berries50" is as unknown as "sword". Answering
    // complete keeps them from being reported again at each later initialisation, as pending
    // purchases are.
    WriteRecord({{"test-000001", "Berries50", false}, {"test-000002", "sword", false}});
    OpenReadyShop();
    EXPECT_EQ(Logged("ProcessPurchase: FAIL. Unrecognized product: 'Berries50'"), 1);
    EXPECT_EQ(Logged("ProcessPurchase: FAIL. Unrecognized product: 'sword'"), 1);
    EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));
    EXPECT_TRUE(store->Record().purchases[0].complete);
    EXPECT_TRUE(store->Record().purchases[1].complete);
}

TEST_F(ShopTest, APendingPurchaseIsDeliveredEvenWithNoShopOpen)
{
    WriteRecord({{"test-000001", "berries50", false}});
    Start(scenes::kShop);
    // Two frames begin the initialisation but are far from its full second, so the pending
    // purchase is reported with the menu open.
    game.Frames(2);
    game.runtime->Loader().Load(scenes::kMenu);
    game.Frames(3);
    ASSERT_EQ(ActiveIndex(), scenes::kMenu);
    game.RunFor(1.0f);
    EXPECT_EQ(Inventory().size(), 50u);
    EXPECT_EQ(Prefs().GetString(keys::kDeliveredPurchases), "test-000001");
}

TEST_F(ShopTest, ADamagedRecordIsMovedAsideAndTheStoreStartsAfresh)
{
    fs::create_directories(StoreRecordFilePath(folder.Path()).parent_path());
    // Readable JSON, but with a number where the store's id should be text.
    std::ofstream(StoreRecordFilePath(folder.Path())) << R"({"storeId": 7})";
    UseStore(StoreMode::Ready);
    // Checked before any scene starts: the record is read and the error logged while the store is
    // being made.
    EXPECT_EQ(testsupport::Errors(game.log).size(), 1u);
    EXPECT_FALSE(store->Record().storeId.empty());
    OpenReadyShop();
    Buy("Buy1PotionsButton");
    EXPECT_EQ(Inventory().size(), 3u);
}

// A run of the game whose saved state is a real file, which a test can take away under it.
struct GameOnDisk
{
    explicit GameOnDisk(const fs::path& folder)
        : prefs(PreferenceStore::Open(folder / "preferences.sqlite3", log))
    {
        log.SetEchoToStderr(false);
        // The runtime is given references to the log, preferences, audio and device, so all of
        // them have to exist before it and outlast it.
        runtime = std::make_unique<Runtime>(log, *prefs, audio, device, 1);
        RegisterScenes(runtime->Loader());
        store = std::make_unique<LocalStore>(
            runtime->Platform(), StoreMode::Ready, StoreRecordFilePath(folder),
            [this] { return runtime->ActiveScene(); }, StoreCatalogue(), GameStoreLook());
        // Plugged in before Boot, since the shop scene it starts is what sets the store
        // initialising.
        runtime->Platform().store = store.get();
        runtime->Boot(scenes::kShop);
        Frames(70); // the store has initialised
    }
    ~GameOnDisk() { runtime->Platform().store = nullptr; }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime->Frame(HeadlessDriver::kFrame);
    }
    // Clicks the component itself, without input or a position on the screen, so nothing lying in
    // front can block it. The results are not checked: the name must belong to an object in the
    // active scene that has a Button.
    void Click(const char* name) { runtime->ActiveScene()->FindByName(name)->Get<Button>()->Click(); }

    // Members are made in this order and destroyed in reverse. The log comes first because opening
    // the preferences already uses it, and the store and runtime go before the things they refer
    // to.
    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    SilentAudioDevice device;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<LocalStore> store;
};

TEST(ShopOnDiskTest, ADeliveryTheDiskRefusedIsAnsweredPendingAndDeliveredAtTheNextStart)
{
    testsupport::TempFolder folder;
    std::string transactionId;
    {
        // The inner block ends this run, closing its store and preferences, before the next one
        // opens the same folder.
        GameOnDisk game(folder.Path());
        // Takes away the database with its write-ahead log and shared-memory files while the game
        // still has it open.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(folder.Path() / (std::string("preferences.sqlite3") + suffix));
        game.Click("Buy1PotionsButton");
        game.Click("StoreBuyButton");
        game.Frames(40);
        EXPECT_EQ(game.prefs->GetString(keys::kSavedInventory).size(), 3u); // kept for this run
        ASSERT_EQ(game.store->Record().purchases.size(), 1u);
        // Goods that could not be written to disk must not be answered complete, or the store
        // would consider them settled and they would be lost with this run.
        EXPECT_FALSE(game.store->Record().purchases[0].complete);
        // Copied out because the record disappears with the game at the end of the block.
        transactionId = game.store->Record().purchases[0].transactionId;
    }
    // Nothing is bought in this run. The frames run by the constructor are enough for the store to
    // initialise and report the pending purchase again, under the same transaction.
    GameOnDisk next(folder.Path());
    EXPECT_EQ(next.prefs->GetString(keys::kSavedInventory).size(), 3u);
    EXPECT_EQ(next.prefs->GetString(keys::kDeliveredPurchases), transactionId);
    EXPECT_TRUE(next.store->Record().purchases.at(0).complete);
}

} // namespace
} // namespace moonbrew
