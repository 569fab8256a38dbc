#include "shop/GameControllerShopScene.h"

#include <array>
#include <span>

#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"
#include "state/DeliveredPurchases.h"
#include "state/Inventory.h"
#include "state/Items.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

// The draw tables: a draw picks one entry at a uniform random position, so a
// repeated entry is the likelier.
constexpr std::array kCommonBerries = {1, 2, 3, 6};
constexpr std::array kRareBerries = {4, 5, 4, 5};
constexpr std::array kPotionsA = {10, 13, 10, 13};
constexpr std::array kPotionsB = {11, 12, 14, 11};
constexpr std::array kAllPotions = {10, 11, 12, 13, 14};

// A run of draws from one table.
struct Draws
{
    std::span<const int> table;
    int count;
};

// The packs, 1 to 6, each its draws in the order their codes are appended.
struct Pack
{
    std::array<Draws, 2> parts;
};

const std::array<Pack, GameControllerShopScene::kPacks> kPackTable = {{
    {{{{kCommonBerries, 25}, {kRareBerries, 25}}}},   // 1 "berries50"
    {{{{kCommonBerries, 30}, {kRareBerries, 70}}}},   // 2 "berries100"
    {{{{kCommonBerries, 100}, {kRareBerries, 400}}}}, // 3 "berries500"
    {{{{kAllPotions, 1}, {{}, 0}}}},                  // 4 "potions1"
    {{{{kPotionsA, 2}, {kPotionsB, 1}}}},             // 5 "potions3"
    {{{{kPotionsB, 5}, {{}, 0}}}},                    // 6 "potions5"
}};

constexpr std::array<const char*, items::kPotionKinds> kPotionNames = {"blue", "red", "green", "yellow",
                                                                       "violet"};

// The line under the list of what arrived: one item is waiting, more are.
constexpr const char* kOneWaiting = "is waiting for you in the lab.";
constexpr const char* kManyWaiting = "are waiting for you in the lab.";

// Joins a number to the word after it, so that a wrapped line never ends in
// a bare number ("and 8 / potions"); it is drawn as a space.
constexpr const char* kNoBreakSpace = "\u00A0";

std::string Counted(int count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + kNoBreakSpace + (count == 1 ? one : many);
}

// The most parts the list of what arrived names one by one: with more, the
// potions are counted together, so that the list keeps to its two lines.
constexpr std::size_t kMostParts = 3;

// "25 berries, 25 rare berries and 1 red potion"; "25 berries, 25 rare
// berries and 8 potions" when the potions come in too many colours to name.
std::string ArrivalText(const std::map<int, int>& arrived)
{
    int common = 0;
    int rare = 0;
    int potions = 0;
    std::vector<std::string> parts;
    for (const auto& [id, count] : arrived)
    {
        if (items::IsRareBerry(id))
            rare += count;
        else if (items::IsBerry(id))
            common += count;
        else if (items::IsPotionKind(id))
            potions += count;
    }
    if (common > 0)
        parts.push_back(Counted(common, "berry", "berries"));
    if (rare > 0)
        parts.push_back(Counted(rare, "rare berry", "rare berries"));
    const std::size_t berryParts = parts.size();
    for (const auto& [id, count] : arrived)
        if (items::IsPotionKind(id))
        {
            const std::string colour = kPotionNames[id - items::kFirstPotion];
            parts.push_back(Counted(count, colour + " potion", colour + " potions"));
        }
    if (parts.size() > kMostParts)
    {
        parts.resize(berryParts);
        parts.push_back(Counted(potions, "potion", "potions"));
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

} // namespace

void GameControllerShopScene::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
    Visit(v, "greetingScreen", greetingScreen);
    Visit(v, "soundManager", soundManager);
    Visit(v, "greetingText", greetingText);
    Visit(v, "greetingNote", greetingNote);
    Visit(v, "greetingPicture", greetingPicture);
    Visit(v, "packPictures", packPictures);
    Visit(v, "potionPictures", potionPictures);
}

void GameControllerShopScene::OnStart()
{
    soundManager->SetActive(true);
}

void GameControllerShopScene::CloseButton()
{
    soundManager->SetActive(false);
    loadingScreen->SetActive(true);
    StartRoutine(LoadYourAsyncScene2());
}

void GameControllerShopScene::sellProduct(int id)
{
    sellProduct(id, {});
}

bool GameControllerShopScene::sellProduct(int id, std::string_view transactionId)
{
    const std::string codes = PackCodes(id, Rand());
    const bool stored = StoreDelivery(Prefs(), codes, transactionId);
    TellWhatArrived(id, codes);
    ShowGreetings();
    return stored;
}

void GameControllerShopScene::ShowGreetings()
{
    greetingScreen->SetActive(true);
}

void GameControllerShopScene::CloseGreetings()
{
    greetingScreen->SetActive(false);
    arrived.clear();
}

Routine GameControllerShopScene::LoadYourAsyncScene2()
{
    return LoadYourAsyncScene(Loader(), scenes::kMenu);
}

std::string GameControllerShopScene::PackCodes(int pack, Random& random)
{
    std::string codes;
    if (pack < 1 || pack > kPacks)
        return codes;
    for (const Draws& draws : kPackTable[pack - 1].parts)
        for (int i = 0; i < draws.count; ++i)
        {
            const int size = static_cast<int>(draws.table.size());
            codes += ItemCode(draws.table[random.Range(0, size)]);
        }
    return codes;
}

bool GameControllerShopScene::StoreDelivery(PreferenceStore& prefs, std::string_view codes,
                                            std::string_view transactionId)
{
    PreferenceStore::Values batch = {{std::string(keys::kSavedInventory), SavedInventoryWith(prefs, codes)}};
    if (!transactionId.empty())
        batch.push_back({std::string(keys::kDeliveredPurchases), DeliveredWith(prefs, transactionId)});
    return prefs.SetBatch(batch);
}

bool GameControllerShopScene::DeliverWithoutScene(PreferenceStore& prefs, Random& random, int pack,
                                                  std::string_view transactionId)
{
    return StoreDelivery(prefs, PackCodes(pack, random), transactionId);
}

void GameControllerShopScene::TellWhatArrived(int pack, std::string_view codes)
{
    for (const int id : DecodeInventory(codes))
        ++arrived[id];
    if (greetingText)
        greetingText->text = ArrivalText(arrived);
    int items = 0;
    for (const auto& [id, count] : arrived)
        items += count;
    if (greetingNote)
        greetingNote->text = items == 1 ? kOneWaiting : kManyWaiting;
    if (!greetingPicture)
        return;
    // One potion alone: the bottle of the colour that came.
    const int only = arrived.empty() ? 0 : arrived.begin()->first;
    const size_t kind = static_cast<size_t>(only - items::kFirstPotion);
    if (items == 1 && items::IsPotionKind(only) && kind < potionPictures.size())
        greetingPicture->sprite = potionPictures[kind];
    else if (pack >= 1 && pack <= static_cast<int>(packPictures.size()))
        greetingPicture->sprite = packPictures[static_cast<size_t>(pack - 1)];
}

} // namespace moonbrew
