#include <array>
#include <string>

#include "content/Kit.h"
#include "content/SceneBuilders.h"
#include "lab/CauldronScript.h"
#include "platform/Ui.h"
#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene.h"
#include "lab/InventoryManager.h"
#include "lab/ItemData.h"
#include "lab/ItemDrag.h"
#include "lab/ItemDrop.h"
#include "lab/ItemManager.h"
#include "lab/itemCounterScript.h"
#include "platform/Animator.h"
#include "platform/PointerRelay.h"

namespace moonbrew
{

namespace
{

constexpr int kCells = 10;
constexpr int kColumns = 5;
constexpr Vec2 kCellSize{108.0f, 108.0f};
constexpr Vec2 kItemSize{84.0f, 84.0f};
// The stock and product panels share a place; big enough that their cells,
// words and buttons lie inside the frame their picture draws.
constexpr Vec2 kPanelCentre{925.0f, 330.0f};
constexpr Vec2 kStockPanelSize{680.0f, 470.0f};
// The cauldron stands on the rug's left end, clear of the panel at the right,
// with its meter on the wall beside it and its boil button above it.
constexpr Vec2 kCauldronCentre{420.0f, 542.0f};

// The ten items by id: 0 is an empty token, 1 to 6 the berries, 7 to 9 the
// harmful ones.
struct ItemEntry
{
    const char* sprite;
    const char* name;
};
constexpr std::array<ItemEntry, 10> kItems = {{
    {"null_berry", "Nothing"},
    {"berry_1", "Ruby cherry"},
    {"berry_2", "Moon blueberry"},
    {"berry_3", "Sun tangerine"},
    {"berry_4", "Golden berry"},
    {"berry_5", "Silver berry"},
    {"berry_6", "Fairy berry"},
    {"berry_7", "Thorn burr"},
    {"berry_8", "Skull berry"},
    {"berry_9", "Ooze berry"},
}};

// What the lab holds when it opens: the ids in stock and the cell each lies in.
struct StartingItem
{
    int id;
    int cell;
};
constexpr std::array<StartingItem, 8> kStartingStock = {{
    {2, 0},
    {2, 0},
    {2, 0},
    {2, 0},
    {2, 0},
    {3, 1},
    {3, 1},
    {1, 2},
}};

SceneObject& AddItemTemplate(Scene& scene, int id, GameControllerCraftingScene& gc)
{
    SceneObject& item = scene.CreateTemplate("Item" + std::to_string(id));
    Image& picture = item.Add<Image>(Sprite{kItems[static_cast<std::size_t>(id)].sprite}, kItemSize);
    picture.raycastTarget = true;
    ItemData& data = item.Add<ItemData>();
    data.itemId = id;
    data.itemName = kItems[static_cast<std::size_t>(id)].name;
    item.Add<ItemDrag>().gc = &gc;
    PointerRelay& relay = item.Add<PointerRelay>();
    relay.onPress.push_back([](SceneObject& self, const PointerEvent& e) { self.Get<ItemDrag>()->Press(e); });
    relay.onDrag.push_back([](SceneObject& self, const PointerEvent& e) { self.Get<ItemDrag>()->Drag(e); });
    relay.onRelease.push_back([](SceneObject& self, const PointerEvent& e)
                              { self.Get<ItemDrag>()->Release(e); });
    return item;
}

// A drop target tells the controller when a dragged item comes over it.
void MakeDropTarget(SceneObject& target, GameControllerCraftingScene& gc)
{
    target.Add<ItemDrop>().gc = &gc;
    PointerRelay& relay = target.Add<PointerRelay>();
    relay.onEnter.push_back([](SceneObject& self, const PointerEvent&)
                            { self.Get<ItemDrop>()->MouseEntered(); });
    relay.onLeave.push_back([](SceneObject& self, const PointerEvent&)
                            { self.Get<ItemDrop>()->MouseExited(); });
}

SceneObject& AddCell(Scene& scene, SceneObject& panel, SceneObject& labels, int index,
                     GameControllerCraftingScene& gc)
{
    const float x = (static_cast<float>(index % kColumns) - 2.0f) * 120.0f;
    const float y = index < kColumns ? -86.0f : 70.0f;
    // The cell's own object holds its items; its count label lies outside it
    // so that the label is not counted as an item.
    SceneObject& cell =
        kit::AddImage(scene, panel, "Cell" + std::to_string(index), "inventory_cell", {x, y}, kCellSize);
    cell.Get<Image>()->raycastTarget = true;
    CellData& data = cell.Add<CellData>();
    MakeDropTarget(cell, gc);
    SceneObject& counter = kit::AddLabel(scene, labels, "Cell" + std::to_string(index) + "Count", "0",
                                         {x, y + 66.0f}, {100.0f, 30.0f}, 24.0f, kit::kGold);
    counter.Add<itemCounterScript>();
    data.cellCounter = counter.Get<Label>();
    return cell;
}

SceneObject& AddCauldron(Scene& scene, SceneObject& canvas, GameControllerCraftingScene& gc)
{
    SceneObject& cauldron =
        kit::AddImage(scene, canvas, "Cauldron", "cauldron", kCauldronCentre, {320.0f, 300.0f});
    cauldron.Get<Image>()->raycastTarget = true;
    cauldron.Add<CellData>();
    MakeDropTarget(cauldron, gc);
    Animator& animator = cauldron.Add<Animator>();
    AnimationState idle;
    idle.name = "idle";
    idle.frames = {Sprite{"cauldron"}};
    AnimationState fire;
    fire.name = "fire";
    fire.frames = {Sprite{"cauldron_fire_1"}, Sprite{"cauldron_fire_2"}, Sprite{"cauldron_fire_3"}};
    fire.frameDuration = 0.14f;
    animator.states = {idle, fire};
    animator.transitions = {{"fire", true, "fire"}, {"fire", false, "idle"}};
    return cauldron;
}

} // namespace

// Scene 6: the first-generation lab, with ten cells, a cauldron of five
// ingredients and a single recipe. Nothing of it is saved, and no scene of the
// game leads here.
void BuildFirstLabScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& controller = scene.Create("CraftingController");
    GameControllerCraftingScene& gc = controller.Add<GameControllerCraftingScene>();
    ItemManager& items = controller.Add<ItemManager>();
    InventoryManager& inventory = controller.Add<InventoryManager>();
    inventory.im = &items;
    inventory.gc = &gc;
    for (int id = 0; id < static_cast<int>(kItems.size()); ++id)
        items.items.push_back(&AddItemTemplate(scene, id, gc));

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "Background", "lab_bg", {640, 360}, {1280, 720});

    SceneObject& cauldronObject = AddCauldron(scene, canvas, gc);
    CauldronScript& cauldron = cauldronObject.Add<CauldronScript>();
    cauldron.im = &inventory;
    SceneObject& meter =
        kit::AddImage(scene, canvas, "IngredientMeter", "meter_frame", {140, 380}, {54, 270});
    SceneObject& fill = kit::AddImage(scene, meter, "Fill", "meter_fill", {0, 0}, {40, 252});
    fill.Get<Image>()->fillMethod = FillMethod::Vertical;
    fill.Get<Image>()->SetFillAmount(0.0f);
    cauldron.fillMeter = fill.Get<Image>();
    SceneObject& caption =
        kit::AddLabel(scene, meter, "MeterCaption", "5 to brew", {0, 166}, {170, 36}, 24, kit::kMoonlight);
    cauldron.meterCaption = caption.Get<Label>();
    SceneObject& trash = scene.Create("Trash", &canvas);
    trash.SetActive(false);
    cauldron.trash = &trash;

    SceneObject& boil = kit::AddPillButton(scene, canvas, "BoilButton", "button_pill_violet", "Boil",
                                           {420, 338}, {250, 92}, [&cauldron] { cauldron.Boil(); });
    boil.SetActive(false);
    cauldron.boilButton = &boil;

    // The inventory panel: a title, then the ten cells in two rows. The cells
    // come after their labels so that an item carried over the panel is drawn
    // above every label.
    SceneObject& panel =
        kit::AddImage(scene, canvas, "InventoryPanel", "panel_small", kPanelCentre, kStockPanelSize);
    kit::AddLabel(scene, panel, "Heading", "Ingredients", {0, -176}, {420, 50}, 36, kit::kGold);
    SceneObject& labels = scene.Create("CellCounts", &panel);
    for (int i = 0; i < kCells; ++i)
        inventory.inventoryCells.push_back(&AddCell(scene, panel, labels, i, gc));
    cauldron.inventory = &panel;

    for (const StartingItem& start : kStartingStock)
    {
        inventory.inventory.push_back(start.id);
        scene.Copy(*items.Template(start.id),
                   *inventory.inventoryCells[static_cast<std::size_t>(start.cell)]);
    }

    // The product panel, in the inventory panel's place while a product shows.
    SceneObject& product =
        kit::AddImage(scene, canvas, "ProductPanel", "panel_small", kPanelCentre, kStockPanelSize);
    product.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(product);
    kit::AddLabel(scene, product, "Heading", "Brewed!", {0, -172}, {420, 50}, 38, kit::kGold);
    kit::AddImage(scene, product, "Glow", "product_glow", {0, -30}, {240, 240});
    SceneObject& picture = kit::AddImage(scene, product, "Product", "null_berry", {0, -30}, {130, 130});
    cauldron.outputProduct = picture.Get<Image>();
    SceneObject& take = kit::AddPillButton(scene, product, "TakeButton", "button_pill_green", "Take",
                                           {-130, 130}, {220, 88}, [&cauldron] { cauldron.TakeProduct(); });
    kit::AddPillButton(scene, product, "ThrowButton", "button_pill_gold", "Throw", {130, 130}, {220, 88},
                       [&cauldron] { cauldron.ThrowProduct(); });
    product.SetActive(false);
    cauldron.outputScreen = &product;
    // The back key takes a product that shows, so that it is never lost.
    scene.backControls = {&take};
}

} // namespace moonbrew
