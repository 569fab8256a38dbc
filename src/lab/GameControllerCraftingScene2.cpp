#include "lab/GameControllerCraftingScene2.h"

#include "lab/GrimoireNotes.h"
#include "lab/InventoryManager2.h"
#include "lab/ItemData.h"
#include "lab/ItemDrag2.h"
#include "lab/ItemManager2.h"
#include "lab/MeterCaption.h"
#include "lab/Recipes.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/PointerRelay.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"
#include "state/Inventory.h"
#include "state/Items.h"
#include "state/PendingProduct.h"
#include "state/SavedKeys.h"
#include "state/Tags.h"

namespace moonbrew
{

namespace
{

// Berry products are taken five at a time.
constexpr int kBerriesPerProduct = 5;

// Holder n takes a potion while the pointer has made holder object n the
// drop target.
int HolderByTag(const std::string& tag)
{
    for (size_t n = 0; n < tags::kHandHolder.size(); ++n)
        if (tag == tags::kHandHolder[n])
            return static_cast<int>(n);
    return -1;
}

} // namespace

void GameControllerCraftingScene2::VisitFields(FieldVisitor& v)
{
    Visit(v, "isItemDragging", isItemDragging);
    Visit(v, "currentParentCell", currentParentCell);
    Visit(v, "newParentCell", newParentCell);
    Visit(v, "cauldron", cauldron);
    Visit(v, "trashBin", trashBin);
    Visit(v, "soundManager", soundManager);
    std::vector<int> flags(potionsMade.begin(), potionsMade.end());
    Visit(v, "potionsMade", flags);
    for (size_t k = 0; k < potionsMade.size() && k < flags.size(); ++k)
        potionsMade[k] = flags[k];
    Visit(v, "loadingScreen", loadingScreen);
    Visit(v, "productShowingBox", productShowingBox);
    Visit(v, "informationBG", informationBG);
    Visit(v, "informationOverlay", informationOverlay);
    Visit(v, "multiplier", multiplier);
    Visit(v, "potionPickingBox", potionPickingBox);
    Visit(v, "productImage", productImage);
    Visit(v, "productName", productName);
    Visit(v, "description", description);
    Visit(v, "benefit", benefit);
    Visit(v, "timerText", timerText);
    Visit(v, "boilingSound", boilingSound);
    Visit(v, "dropInCauldron", dropInCauldron);
    Visit(v, "fillMeter", fillMeter);
    Visit(v, "meterCaption", meterCaption);
    Visit(v, "boilButton", boilButton);
    Visit(v, "dummyBgImage", dummyBgImage);
    Visit(v, "im", im);
    Visit(v, "itemMan", itemMan);
    Visit(v, "canDropHere", canDropHere);
    Visit(v, "showBoilButton", showBoilButton);
    Visit(v, "numberOfIngredients", numberOfIngredients);
    Visit(v, "ingredientsNeeded", ingredientsNeeded);
    Visit(v, "ingredients", ingredients);
    Visit(v, "productFoundID", productFoundID);
}

void GameControllerCraftingScene2::OnStart()
{
    loadingScreen->SetActive(false);
    informationBG->SetActive(false);
    informationOverlay->SetActive(false);
    if (AudioSource* music = soundManager->Get<AudioSource>())
        music->Play();
    showBoilButton = false;
    isItemDragging = false;
    canDropHere = false;
    numberOfIngredients = 0;
    ingredientsNeeded = 6;
    ingredients.clear();
    potionsMade = {};
    Prefs().SetString(keys::kPotionsMadeString, "00000");
    if (AudioSource* source = cauldron->Get<AudioSource>())
        source->clip = dropInCauldron;
    // A product still in the box when the game last ended is offered again.
    if (const auto pending = PendingProduct(Prefs()))
        ShowProduct(*pending);
}

void GameControllerCraftingScene2::OnFrame()
{
    fillMeter->SetFillAmount(static_cast<float>(numberOfIngredients) / static_cast<float>(ingredientsNeeded));
    boilButton->Object().SetActive(showBoilButton);
    // Full with the boil button gone is a brew on the fire: the count drops
    // to 0 only when the brew is done.
    const bool boiling = numberOfIngredients >= ingredientsNeeded && !showBoilButton;
    ShowMeterCaption(meterCaption, boiling ? BrewStage::Boiling : BrewStage::Filling, numberOfIngredients,
                     ingredientsNeeded);
}

void GameControllerCraftingScene2::OnFocusLost()
{
    // The finger that holds an item may never be seen to let go: the item
    // goes home now, and a late release finds nothing in hand.
    SceneObject& hand = dummyBgImage->Object();
    if (hand.ChildCount() == 0)
        return;
    isItemDragging = false;
    PutBack(*hand.Child(hand.ChildCount() - 1));
}

void GameControllerCraftingScene2::PlaceObject(SceneObject& temp)
{
    if (!canDropHere || !newParentCell)
    {
        PutBack(temp);
        return;
    }
    const int itemId = temp.Get<ItemData>()->itemId;
    if (newParentCell->tag == tags::kCauldron && numberOfIngredients < ingredientsNeeded)
    {
        if (AudioSource* source = cauldron->Get<AudioSource>())
            source->Play();
        temp.SetParent(trashBin, true);
        // The item is the bin's only child: it goes at the end of the frame.
        GetScene().Destroy(temp);
        ++numberOfIngredients;
        if (numberOfIngredients == ingredientsNeeded)
            showBoilButton = true;
        im->RemoveFromInventory(itemId);
        ingredients.push_back(ItemCode(itemId));
        KeepIngredients();
        return;
    }
    const int holder = HolderByTag(newParentCell->tag);
    if (holder < 0 || !items::IsPotion(itemId))
    {
        PutBack(temp);
        return;
    }
    PreferenceStore& prefs = Prefs();
    const auto n = static_cast<size_t>(holder);
    // A holder is full when it holds an item: a saved value the catalogue has
    // no item for (an odd save) shows an empty holder and takes a potion.
    if (itemMan->PickItemFromList(prefs.GetInt(keys::kHolder[n])))
    {
        PutBack(temp);
        return;
    }
    temp.SetParent(newParentCell, true);
    temp.SetWorldPosition(newParentCell->WorldPosition());
    if (ItemDrag2* drag = temp.Get<ItemDrag2>())
        drag->SetEnabled(false);
    if (PointerRelay* relay = temp.Get<PointerRelay>())
        relay->SetEnabled(false);
    im->RemoveFromInventory(itemId);
    prefs.SetInt(keys::kHolder[n], itemId);
    prefs.SetInt(keys::kHolderDuration[n], temp.Get<ItemData>()->itemDuration);
}

void GameControllerCraftingScene2::PutBack(SceneObject& temp)
{
    if (!currentParentCell)
        return;
    temp.SetParent(currentParentCell, true);
    temp.SetWorldPosition(currentParentCell->WorldPosition());
}

void GameControllerCraftingScene2::SaveToSavedInventory(const std::vector<int>& tempInventory)
{
    Prefs().SetString(keys::kSavedInventory, EncodeInventory(tempInventory));
}

std::string GameControllerCraftingScene2::JoinedIngredients() const
{
    std::string codes;
    for (const std::string& code : ingredients)
        codes += code;
    return codes;
}

void GameControllerCraftingScene2::KeepIngredients()
{
    Prefs().SetString(keys::kCauldronIngredients, JoinedIngredients());
}

void GameControllerCraftingScene2::BoilCauldron()
{
    cauldron->tag = tags::kCauldronHidden;
    if (AudioSource* source = cauldron->Get<AudioSource>())
    {
        source->clip = boilingSound;
        source->loop = true;
        source->Play();
    }
    showBoilButton = false;
    if (Animator* animator = cauldron->Get<Animator>())
        animator->SetBool("isOnFire", true);
}

void GameControllerCraftingScene2::StopFireCauldron()
{
    // The cauldron takes drops again, unless the holders panel opened during
    // the brew is still open: it refuses them for as long as the panel shows.
    const bool holdersOpen = potionPickingBox && potionPickingBox->ActiveFlag();
    cauldron->tag = holdersOpen ? tags::kCauldronHidden : tags::kCauldron;
    if (Animator* animator = cauldron->Get<Animator>())
        animator->SetBool("isOnFire", false);
    MakeProduct();
    if (AudioSource* source = cauldron->Get<AudioSource>())
    {
        source->Stop();
        source->loop = false;
        source->clip = dropInCauldron;
    }
}

void GameControllerCraftingScene2::MakeProduct()
{
    // The boil button shows only with six ingredients in the cauldron.
    const std::string recipeCode = JoinedIngredients();
    int product = 0;
    if (const auto known = recipes::Lookup(recipeCode))
        product = *known;
    else
        product = recipes::RandomTableFor(
            recipeCode)[static_cast<size_t>(Rand().Range(0, recipes::kRandomDrawEnd))];
    if (items::IsPotionKind(product))
        potionsMade[static_cast<size_t>(product - items::kFirstPotion)] = 1;
    numberOfIngredients = 0;
    ingredients.clear();
    KeepIngredients();
    ShowProduct(product);
    StorePotionDiscovery(Prefs(), potionsMade);
    // The grimoire keeps the recipe and counts the brew towards its hints.
    grimoire::NoteBrew(Prefs(), recipeCode, product);
}

void GameControllerCraftingScene2::ShowProduct(int productID)
{
    const SceneObject* item = itemMan->PickItemFromList(productID);
    const ItemData* data = item ? item->Get<ItemData>() : nullptr;
    if (!data)
        return;
    if (const Image* picture = item->Get<Image>())
    {
        productImage->sprite = picture->sprite;
        // A bottle is taller than a berry: keep the picture's own shape.
        if (picture->size.y > 0.0f)
            productImage->size.x = productImage->size.y * picture->size.x / picture->size.y;
    }
    productName->text = data->itemName;
    description->text = "You made a " + data->itemName;
    benefit->text = data->itemBenefit;
    timerText->text = data->itemDuration >= 1 ? std::to_string(data->itemDuration) + " sec" : "Instant";
    multiplier->SetActive(productID <= 9);
    productShowingBox->SetActive(true);
    productFoundID = productID;
    // Kept from the frame the box opens, which is the frame a brew clears the
    // ingredients' key: the store holds the brew one way or the other.
    KeepPendingProduct(Prefs(), productID);
}

void GameControllerCraftingScene2::CloseProductBox()
{
    productShowingBox->SetActive(false);
    if (SceneObject* first = productShowingBox->Child(0))
        first->localScale = {0.0f, 0.0f, 0.0f};
}

void GameControllerCraftingScene2::TakeButtonCall()
{
    const int id = productFoundID;
    const int count = items::IsBerry(id) ? kBerriesPerProduct : 1;
    im->TakeArrivals();
    for (int i = 0; i < count; ++i)
        im->PopulateInventory(id);
    CloseProductBox();
    std::string codes;
    for (int i = 0; i < count; ++i)
        codes += ItemCode(id);
    AppendToSavedInventory(Prefs(), codes);
    im->KnowSaved();
    ClearPendingProduct(Prefs());
}

void GameControllerCraftingScene2::ThrowButtonCall()
{
    CloseProductBox();
    ClearPendingProduct(Prefs());
}

void GameControllerCraftingScene2::PickButtonCall()
{
    ShowHint();
    potionPickingBox->SetActive(true);
    cauldron->tag = tags::kCauldronHidden;
}

void GameControllerCraftingScene2::pickClose()
{
    potionPickingBox->SetActive(false);
    cauldron->tag = tags::kCauldron;
}

void GameControllerCraftingScene2::ShowHint()
{
    const PreferenceStore& prefs = Prefs();
    if (prefs.GetInt(keys::kGameHints, 0) != 1)
        return;
    informationBG->SetActive(true);
    informationOverlay->SetActive(true);
}

void GameControllerCraftingScene2::CloseHint()
{
    informationBG->SetActive(false);
    informationOverlay->SetActive(false);
}

void GameControllerCraftingScene2::DontShowHints(bool value)
{
    Prefs().SetInt(keys::kGameHints, value ? 0 : 1);
}

void GameControllerCraftingScene2::GoToMenu()
{
    if (!ingredients.empty())
    {
        AppendToSavedInventory(Prefs(), JoinedIngredients());
        // Given back once: a second back press (escape while the menu loads)
        // must not give them back again.
        ingredients.clear();
        numberOfIngredients = 0;
        KeepIngredients();
    }
    loadingScreen->SetActive(true);
    if (AudioSource* music = soundManager->Get<AudioSource>())
        music->Stop();
    StartRoutine(LoadYourAsyncScene());
}

Routine GameControllerCraftingScene2::LoadYourAsyncScene()
{
    return moonbrew::LoadYourAsyncScene(Loader(), scenes::kMenu);
}

} // namespace moonbrew
