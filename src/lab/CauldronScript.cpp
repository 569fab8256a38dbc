/*
 * Runs a brewing cycle polled from OnFrame: an item found among the cauldron's children becomes an
 * id in `ingredients`, one per frame, until the cauldron is full and the boil button appears. Boil
 * starts the Brew routine, which works out the product and opens its panel. Taking or throwing the
 * product ends in CloseProduct, which empties the list and clears `boiled`, so the cycle can start
 * again.
 */
#include "lab/CauldronScript.h"

#include "lab/CellData.h"
#include "lab/InventoryManager.h"
#include "lab/ItemData.h"
#include "lab/ItemDrop.h"
#include "lab/ItemManager.h"
#include "lab/MeterCaption.h"
#include "platform/AdService.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

constexpr const char* kFire = "fire";
constexpr const char* kRewardedPlacement = "rewardedVideo";
// The one recipe of the first lab: berries 2, 2, 2, 2 and 3, in that order.
constexpr int kRecipe = 22223;
constexpr int kRecipeProduct = 1;
constexpr int kOtherProduct = 2;

// Destroyed children are passed over, so an item on its way out is not taken for a new ingredient.
SceneObject* FirstItem(const SceneObject& cauldron)
{
    for (SceneObject* child : cauldron.Children())
        if (child->Get<ItemData>() && !child->IsDestroyed())
            return child;
    return nullptr;
}

} // namespace

void CauldronScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "ingredients", ingredients);
    Visit(v, "im", im);
    Visit(v, "trash", trash);
    Visit(v, "fillMeter", fillMeter);
    Visit(v, "meterCaption", meterCaption);
    Visit(v, "outputScreen", outputScreen);
    Visit(v, "outputProduct", outputProduct);
    Visit(v, "boilButton", boilButton);
    Visit(v, "boiled", boiled);
    Visit(v, "inventory", inventory);
    Visit(v, "productID", productID);
}

void CauldronScript::OnStart()
{
    ingredients.clear();
    boiled = false;
    if (AdService* ads = Platform().ads)
        ads->Initialize(Platform().settings.adGameId, false);
}

void CauldronScript::OnFrame()
{
    ItemDrop* drop = Object().Get<ItemDrop>();
    const bool full = static_cast<int>(ingredients.size()) >= kCapacity;
    SceneObject* item = FirstItem(Object());
    if (item && !full)
    {
        const int id = item->Get<ItemData>()->itemId;
        ingredients.push_back(id);
        if (im)
            im->RemoveItem(id);
        if (trash)
        {
            // Once moved out of the cauldron, the item is not found and counted again in the next
            // frame.
            item->SetParent(trash, false);
            GetScene().Destroy(*trash->Child(0));
        }
        if (CellData* cell = Object().Get<CellData>())
            cell->UpdateCell();
    }
    if (drop)
        drop->droppable = !full;
    // The size is tested afresh because `full` was read before this frame's item went in: the
    // fifth ingredient closes the cauldron in the same frame.
    if (static_cast<int>(ingredients.size()) >= kCapacity)
    {
        if (drop)
            drop->droppable = false;
        if (boilButton)
            boilButton->SetActive(!boiled);
    }
    if (fillMeter)
        fillMeter->SetFillAmount(static_cast<float>(ingredients.size()) / kCapacity);
    const bool shown = outputScreen && outputScreen->ActiveFlag();
    const BrewStage stage = !boiled ? BrewStage::Filling : shown ? BrewStage::Brewed : BrewStage::Boiling;
    ShowMeterCaption(meterCaption, stage, static_cast<int>(ingredients.size()), kCapacity);
}

void CauldronScript::Boil()
{
    AdService* ads = Platform().ads;
    // A missing ad is only logged; the brew goes ahead either way.
    if (!ads || !ads->IsReady(kRewardedPlacement))
        Logger().Info("ads not ready");
    // Set before the wait begins, so that OnFrame does not bring the boil button back while the
    // brew is cooking.
    boiled = true;
    if (boilButton)
        boilButton->SetActive(false);
    if (Animator* animator = Object().Get<Animator>())
        animator->SetBool(kFire, true);
    StartRoutine(Brew());
}

Routine CauldronScript::Brew()
{
    co_await WaitSeconds(kBoilSeconds);
    if (Animator* animator = Object().Get<Animator>())
        animator->SetBool(kFire, false);
    productID = ProductOf(ingredients);
    ShowProduct();
}

// Ids are joined as decimal digits, so order counts: 2, 2, 2, 2, 3 grows through 2, 22, 222 and
// 2222 to 22223 and gives product 1, while 3, 2, 2, 2, 2 gives 32222 and product 2.
int CauldronScript::ProductOf(const std::vector<int>& ingredients)
{
    int code = 0;
    for (int id : ingredients)
        code = code * 10 + id;
    return code == kRecipe ? kRecipeProduct : kOtherProduct;
}

void CauldronScript::ShowProduct()
{
    const ItemManager* items = im ? im->im : nullptr;
    const SceneObject* original = items ? items->Template(productID) : nullptr;
    const Image* picture = original ? original->Get<Image>() : nullptr;
    // When no picture can be found the old sprite stays, but the panel still opens, so the player
    // can always close the cycle.
    if (outputProduct && picture)
        outputProduct->sprite = picture->sprite;
    if (outputScreen)
        outputScreen->SetActive(true);
    if (inventory)
        inventory->SetActive(false);
}

void CauldronScript::CloseProduct()
{
    // With the list empty, the next frame sets the meter to zero and accepts drops again.
    ingredients.clear();
    if (outputScreen)
        outputScreen->SetActive(false);
    if (inventory)
        inventory->SetActive(true);
    boiled = false;
}

void CauldronScript::TakeProduct()
{
    // Order matters: the product goes into the stock while the inventory
    // panel is still hidden; it shows again with the new item in its cell.
    if (im)
        im->AddItem(productID);
    CloseProduct();
}

// The stock is left alone: the product is lost, and the ingredients, removed from the stock when
// they went in, do not come back.
void CauldronScript::ThrowProduct()
{
    CloseProduct();
}

} // namespace moonbrew
