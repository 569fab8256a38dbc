#include <array>
#include <string>

#include "content/Kit.h"
#include "content/LabGrimoire.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "lab/Cauldron2.h"
#include "lab/CellData.h"
#include "lab/EmptyStockNote.h"
#include "lab/FullSizeOnShow.h"
#include "lab/GameControllerCraftingScene2.h"
#include "lab/Grimoire.h"
#include "lab/HideWhileShown.h"
#include "lab/InventoryManager2.h"
#include "lab/ItemData.h"
#include "lab/ItemDrag2.h"
#include "lab/ItemManager2.h"
#include "lab/itemCounterScript.h"
#include "lab/pickUpPotionScript.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/PointerRelay.h"
#include "platform/Services.h"
#include "state/Tags.h"

namespace moonbrew
{

namespace
{

constexpr Color kInvisible{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color kMeterBrew{0.62f, 1.0f, 0.78f, 1.0f};

// The items the lab knows. Durations are what a potion lasts in flight (the
// journey drinks it for exactly the time stored with it in the holder).
struct ItemContent
{
    int id;
    const char* sprite;
    const char* name;
    int duration;
    const char* benefit;
};

constexpr std::array<ItemContent, 11> kItems = {{
    {1, "berry_1", "Cherry Berry", 0, "A small lift of energy in flight (+5)."},
    {2, "berry_2", "Sky Berry", 0, "A fair gulp of energy in flight (+10)."},
    {3, "berry_3", "Sun Berry", 0, "A good burst of energy in flight (+15)."},
    {4, "berry_4", "Golden Berry", 0, "Rare: fills the energy bar completely."},
    {5, "berry_5", "Frost Berry", 0, "Rare: fills the energy bar completely."},
    {6, "berry_6", "Rose Berry", 0, "A big burst of energy in flight (+20)."},
    {10, "potion_blue", "Blue Potion", 10, "Refills energy steadily while it lasts."},
    {11, "potion_red", "Red Potion", 8, "Slows the forest right down."},
    {12, "potion_green", "Green Potion", 10, "Thorny trees can't hurt the witch."},
    {13, "potion_yellow", "Yellow Potion", 12, "Common berries give double energy."},
    {14, "potion_violet", "Violet Potion", 10, "Only rare berries grow on the trees."},
}};

constexpr Vec2 kBerrySize{78.0f, 78.0f};
constexpr Vec2 kPotionSize{66.0f, 86.0f};

// A refused drop glides back into its cell: the slot's stack, of which only
// the top item shows, is drawn moving from where the item was let go.
constexpr float kGlideSeconds = 0.2f;

void GlideBack(SceneObject& slot, Vec3 from)
{
    Animator* animator = slot.Get<Animator>();
    if (!animator || animator->states.empty())
        return;
    AnimationState& glide = animator->states.front();
    glide.keys = {{0.0f, from.XY(), 1.0f, 1.0f},
                  {kGlideSeconds * 0.8f, from.XY() * 0.04f, 1.0f, 1.0f},
                  {kGlideSeconds, {}, 1.0f, 1.0f}};
    animator->Play(glide.name);
}

// An item template: its picture, its identity, and the drag that the pointer
// relay drives. The item lifts a little while it is held.
SceneObject& AddItemTemplate(Scene& scene, const ItemContent& content)
{
    SceneObject& item = scene.CreateTemplate("Item" + std::to_string(content.id));
    item.Add<Image>(Sprite{content.sprite}, content.id > 9 ? kPotionSize : kBerrySize);
    ItemData& data = item.Add<ItemData>();
    data.itemId = content.id;
    data.itemName = content.name;
    data.itemDuration = content.duration;
    data.itemBenefit = content.benefit;
    item.Add<ItemDrag2>();
    PointerRelay& relay = item.Add<PointerRelay>();
    relay.onPress.push_back(
        [](SceneObject& self, const PointerEvent& e)
        {
            self.Get<ItemDrag2>()->PickUp(e);
            self.localScale = {1.2f, 1.2f, 1.0f};
        });
    relay.onDrag.push_back([](SceneObject& self, const PointerEvent& e) { self.Get<ItemDrag2>()->Drag(e); });
    relay.onRelease.push_back(
        [](SceneObject& self, const PointerEvent& e)
        {
            const Vec3 releasedAt = self.WorldPosition();
            self.localScale = {1.0f, 1.0f, 1.0f};
            self.Get<ItemDrag2>()->Release(e);
            if (SceneObject* slot = self.Parent(); slot && slot->Get<CellData>())
                GlideBack(*slot, releasedAt - slot->WorldPosition());
        });
    return item;
}

void AddCatalogue(Scene& scene, ItemManager2& catalogue)
{
    catalogue.itemList.assign(15, nullptr);
    for (const ItemContent& content : kItems)
        catalogue.itemList[static_cast<size_t>(content.id)] = &AddItemTemplate(scene, content);
}

// The cell template: a wooden cell whose first child, the slot, holds the
// items stacked on one another; the count label lies outside the slot.
SceneObject& AddCellTemplate(Scene& scene)
{
    SceneObject& cell = scene.CreateTemplate("Cell");
    cell.Add<Image>(Sprite{"inventory_cell"}, Vec2{104.0f, 104.0f}).raycastTarget = false;
    SceneObject& slot = scene.Create("Slot", &cell);
    slot.localPosition = {0.0f, -2.0f, 0.0f};
    slot.Add<Stack>();
    CellData& data = slot.Add<CellData>();
    AnimationState glide;
    glide.name = "glide";
    glide.loop = false;
    slot.Add<Animator>().states.push_back(glide);
    // The badge keeps to the cell's right edge; its count keeps clear of the
    // badge's rounded ends, five digits at full size, longer counts smaller.
    SceneObject& badge =
        kit::AddImage(scene, cell, "CountBadge", "count_badge", {14.0f, 34.0f}, {76.0f, 30.0f});
    SceneObject& count =
        kit::AddLabel(scene, badge, "Count", "0", {0.0f, -1.0f}, {60.0f, 28.0f}, 20, kit::kGold);
    // An empty cell shows no badge.
    count.Add<itemCounterScript>().badge = &badge;
    data.cellCounter = count.Get<Label>();
    return cell;
}

// The note over the empty cells of a new player's stock: a few berries and
// where to find more. It lies over the cells and catches no presses.
void AddEmptyStockNote(Scene& scene, SceneObject& panel, GameControllerCraftingScene2& gc,
                       InventoryManager2& im)
{
    SceneObject& note = kit::AddImage(scene, panel, "EmptyStockNote", "panel_small", {0, 28}, {316, 256});
    kit::AddOpenAnimation(note);
    kit::AddImage(scene, note, "NoteBerryLeft", "berry_1", {-44, -66}, {50, 50});
    kit::AddImage(scene, note, "NoteBerryRight", "berry_3", {44, -66}, {50, 50});
    kit::AddImage(scene, note, "NoteBerryMiddle", "berry_2", {0, -76}, {62, 62});
    kit::AddLabel(scene, note, "NoteHeading", "No ingredients yet", {0, -12}, {270, 40}, 28, kit::kGold);
    kit::AddLabel(scene, note, "NoteText", "Fly through the forest to catch berries!", {0, 48}, {266, 64}, 23,
                  kit::kMoonlight);
    note.SetActive(false);
    EmptyStockNote& shower = panel.Add<EmptyStockNote>();
    shower.gc = &gc;
    shower.im = &im;
    shower.note = &note;
}

SceneObject& AddInventory(Scene& scene, SceneObject& canvas, GameControllerCraftingScene2& gc,
                          InventoryManager2& im)
{
    SceneObject& panel =
        kit::AddImage(scene, canvas, "InventoryPanel", "panel_tall", {1080, 372}, {360, 600});
    kit::AddLabel(scene, panel, "InventoryHeading", "Your stock", {0, -252}, {300, 50}, 36, kit::kGold);
    SceneObject& box = scene.Create("InventoryBox", &panel);
    box.localPosition = {0.0f, 28.0f, 0.0f};
    GridLayout& grid = box.Add<GridLayout>();
    grid.cellSize = {104.0f, 104.0f};
    grid.spacing = {6.0f, 8.0f};
    grid.columns = 3;
    im.inventoryBox = &box;
    im.inventorySlotLimit = 12;
    im.cell = &AddCellTemplate(scene);
    AddEmptyStockNote(scene, panel, gc, im);
    return panel;
}

// The cauldron stands on the rug of the backdrop. It glows gold while a drop
// would land, and boils for three seconds, bubbling and steaming, after which
// the brew is done.
SceneObject& AddCauldron(Scene& scene, SceneObject& canvas, GameControllerCraftingScene2& gc)
{
    SceneObject& pot = scene.Create("Cauldron", &canvas);
    pot.tag = tags::kCauldron;
    pot.localPosition = {640.0f, 542.0f, 0.0f};
    pot.Add<Image>(Sprite{"cauldron"}, Vec2{320.0f, 300.0f});
    Cauldron2& cauldron = pot.Add<Cauldron2>();
    cauldron.gc = &gc;
    pot.Add<AudioSource>();

    Animator& animator = pot.Add<Animator>();
    AnimationState idle;
    idle.name = "idle";
    idle.frames = {Sprite{"cauldron"}};
    AnimationState ready;
    ready.name = "ready";
    ready.frames = {Sprite{"cauldron_ready"}};
    ready.keys = {{0.0f, {}, 1.0f, 1.0f}, {0.4f, {}, 1.04f, 1.0f}, {0.8f, {}, 1.0f, 1.0f}};
    AnimationState fire;
    fire.name = "onFire";
    fire.loop = false;
    fire.next = "idle";
    fire.frameDuration = 0.14f;
    for (int i = 0; i < 21; ++i)
        fire.frames.push_back(Sprite{"cauldron_fire_" + std::to_string(i % 3 + 1)});
    fire.keys = {{0.0f, {}, 1.0f, 1.0f},        {0.25f, {0, -4}, 1.02f, 1.0f}, {0.5f, {}, 1.0f, 1.0f},
                 {0.75f, {0, -4}, 1.02f, 1.0f}, {1.0f, {}, 1.0f, 1.0f},        {1.25f, {0, -4}, 1.02f, 1.0f},
                 {1.5f, {}, 1.0f, 1.0f},        {1.75f, {0, -4}, 1.02f, 1.0f}, {2.0f, {}, 1.0f, 1.0f},
                 {2.25f, {0, -4}, 1.02f, 1.0f}, {2.5f, {}, 1.0f, 1.0f},        {2.75f, {0, -4}, 1.02f, 1.0f},
                 {2.94f, {}, 1.0f, 1.0f}};
    animator.states = {idle, ready, fire};
    animator.transitions = {{"isOnFire", true, "onFire"}, {"isDroppable", true, "ready"}, {"", true, "idle"}};
    animator.OnStateEnd("onFire", [](SceneObject& self) { self.Get<Cauldron2>()->StopFire(); });

    gc.cauldron = &pot;
    gc.boilingSound = kit::Clip(scene, "cauldron_boil");
    gc.dropInCauldron = kit::Clip(scene, "cauldron_drop");

    // Dropped ingredients vanish into the brew.
    SceneObject& bin = scene.Create("TrashBin", &canvas);
    bin.localPosition = pot.localPosition;
    gc.trashBin = &bin;

    SceneObject& boil = kit::AddPillButton(scene, canvas, "BoilButton", "button_pill_gold", "Boil!",
                                           {640, 338}, {250, 96}, [&cauldron] { cauldron.Boil(); });
    kit::AddAttentionPulse(boil);
    boil.SetActive(false);
    gc.boilButton = boil.Get<Button>();
    return pot;
}

void AddIngredientMeter(Scene& scene, SceneObject& canvas, GameControllerCraftingScene2& gc)
{
    SceneObject& meter =
        kit::AddImage(scene, canvas, "IngredientMeter", "meter_frame", {850, 452}, {60, 300});
    SceneObject& fill = kit::AddImage(scene, meter, "IngredientFill", "meter_fill", {0, 0}, {44, 280});
    Image& image = *fill.Get<Image>();
    image.fillMethod = FillMethod::Vertical;
    image.color = kMeterBrew;
    image.SetFillAmount(0.0f);
    SceneObject& caption =
        kit::AddLabel(scene, meter, "MeterCaption", "6 to brew", {0, 186}, {136, 60}, 23, kit::kMoonlight);
    gc.fillMeter = &image;
    gc.meterCaption = caption.Get<Label>();
}

// The product box: a dim over the lab, and a panel that pops open with the
// product's picture, name and what it does; it is taken or thrown away. Gives
// its Take button, which the back key presses.
SceneObject& AddProductBox(Scene& scene, GameControllerCraftingScene2& gc)
{
    SceneObject& canvas = kit::AddCanvas(scene, "ProductCanvas", 20);
    SceneObject& box = kit::AddShade(scene, canvas, "ProductBox", kit::kDim);
    box.Add<FullSizeOnShow>();
    SceneObject& panel = kit::AddImage(scene, box, "ProductPanel", "panel_large", {0, 0}, {760, 520});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    SceneObject& glow = kit::AddImage(scene, panel, "ProductGlow", "product_glow", {-200, -20}, {300, 300});
    Animator& shimmer = glow.Add<Animator>();
    AnimationState pulse;
    pulse.name = "shimmer";
    pulse.keys = {{0.0f, {}, 0.94f, 0.8f}, {1.0f, {}, 1.06f, 1.0f}, {2.0f, {}, 0.94f, 0.8f}};
    shimmer.states.push_back(pulse);
    SceneObject& picture = kit::AddImage(scene, panel, "ProductImage", "berry_2", {-200, -20}, {130, 130});
    SceneObject& multiplier = kit::AddImage(scene, panel, "Multiplier", "count_badge", {-128, 46}, {84, 52});
    kit::AddLabel(scene, multiplier, "MultiplierText", "x5", {0, -2}, {80, 48}, 34, kit::kGold);
    SceneObject& name =
        kit::AddLabel(scene, panel, "ProductName", "", {150, -170}, {420, 60}, 46, kit::kGold);
    SceneObject& sentence =
        kit::AddLabel(scene, panel, "Description", "", {150, -105}, {420, 44}, 28, kit::kMoonlight);
    SceneObject& benefit =
        kit::AddLabel(scene, panel, "Benefit", "", {150, -15}, {420, 100}, 28, kit::kMoonlight);
    kit::AddLabel(scene, panel, "TimerCaption", "Duration", {80, 70}, {140, 40}, 26, kit::kAmber);
    SceneObject& timer = kit::AddLabel(scene, panel, "TimerText", "", {210, 70}, {200, 44}, 32, kit::kGold);
    SceneObject& take = kit::AddPillButton(scene, panel, "TakeButton", "button_pill_green", "Take",
                                           {150, 160}, {240, 92}, [&gc] { gc.TakeButtonCall(); });
    SceneObject& thrower = kit::AddRoundButton(scene, panel, "ThrowButton", "trash", {-200, 136}, 96,
                                               [&gc] { gc.ThrowButtonCall(); });
    kit::AddLabel(scene, thrower, "ThrowCaption", "Throw away", {0, 64}, {200, 34}, 22, kit::kMoonlight);
    gc.productShowingBox = &box;
    gc.productImage = picture.Get<Image>();
    gc.productName = name.Get<Label>();
    gc.description = sentence.Get<Label>();
    gc.benefit = benefit.Get<Label>();
    gc.timerText = timer.Get<Label>();
    gc.multiplier = &multiplier;
    box.SetActive(false);
    return take;
}

// The holders' panel, at the left so that the stock stays in reach: three
// pedestals, each under the holder object that takes a dragged potion.
SceneObject& AddPotionPickingBox(Scene& scene, SceneObject& canvas, GameControllerCraftingScene2& gc,
                                 InventoryManager2& im)
{
    SceneObject& box = kit::AddImage(scene, canvas, "PotionPickingBox", "panel_tall", {290, 384}, {320, 548});
    box.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(box);
    kit::AddLabel(scene, box, "HoldersHeading", "Holders", {-30, -226}, {220, 50}, 38, kit::kGold);
    kit::AddLabel(scene, box, "HoldersText", "Drop potions here for your next flight", {0, -172}, {260, 60},
                  22, kit::kMoonlight);
    std::array<SceneObject**, 3> holders = {&im.holder1, &im.holder2, &im.holder3};
    for (int n = 0; n < 3; ++n)
    {
        const float y = -84.0f + n * 120.0f;
        kit::AddImage(scene, box, "HolderPedestal" + std::to_string(n + 1), "holder_slot", {0, y + 16},
                      {116, 116});
        SceneObject& holder = scene.Create("HandHolder" + std::to_string(n + 1), &box);
        holder.tag = tags::kHandHolder[static_cast<size_t>(n)];
        holder.localPosition = {0.0f, y, 0.0f};
        holder.Add<Image>(Sprite{}, Vec2{116.0f, 116.0f}).color = kInvisible;
        holder.Add<pickUpPotionScript>().gc = &gc;
        *holders[static_cast<size_t>(n)] = &holder;
    }
    SceneObject& close = kit::AddRoundButton(scene, box, "PickCloseButton", "icon_close", {116, -234}, 88,
                                             [&gc] { gc.pickClose(); });
    gc.potionPickingBox = &box;
    box.SetActive(false);
    return close;
}

SceneObject& AddHintPanel(Scene& scene, GameControllerCraftingScene2& gc)
{
    SceneObject& canvas = kit::AddCanvas(scene, "HintCanvas", 30);
    SceneObject& shade = kit::AddShade(scene, canvas, "InformationBG", kit::kDim);
    SceneObject& panel =
        kit::AddImage(scene, canvas, "InformationOverlay", "panel_small", {640, 360}, {640, 440});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    kit::AddImage(scene, panel, "HintIcon", "icon_hint", {-240, -140}, {80, 80});
    kit::AddLabel(scene, panel, "HintHeading", "Potion holders", {0, -140}, {380, 56}, 40, kit::kGold);
    kit::AddLabel(scene, panel, "HintText",
                  "Drag a potion from your stock onto an empty holder. It waits there for your next flight: "
                  "tap its holder button in the air to drink it.",
                  {0, -20}, {540, 150}, 27, kit::kMoonlight, TextAlign::Left);
    SceneObject& toggle = kit::AddToggle(scene, panel, "DontShowHintsToggle", {-180, 120}, nullptr);
    toggle.Get<Toggle>()->SetIsOn(false);
    toggle.Get<Toggle>()->AddValueChanged([&gc](bool on) { gc.DontShowHints(on); });
    kit::AddLabel(scene, panel, "DontShowHintsLabel", "Don't show again", {60, 120}, {300, 50}, 28,
                  kit::kMoonlight, TextAlign::Left);
    SceneObject& close = kit::AddRoundButton(scene, panel, "CloseHintButton", "icon_close", {275, -175}, 88,
                                             [&gc] { gc.CloseHint(); });
    gc.informationBG = &shade;
    gc.informationOverlay = &panel;
    return close;
}

} // namespace

// Scene 3: the lab. The stock lies in twelve cells at the right; items are
// dragged into the cauldron on the rug, boiled into a product, or into the
// holders for the next flight.
void BuildLabScene(Scene& scene)
{
    SceneObject& camera = kit::AddCamera(scene);
    SceneObject& controller = scene.Create("LabController", &camera);
    GameControllerCraftingScene2& gc = controller.Add<GameControllerCraftingScene2>();

    // The lab's music obeys the menu's music switch (on until it is turned off).
    SceneObject& music = kit::AddMusic(scene, "BackgroundSound", "music_lab");
    AudioSource& source = *music.Get<AudioSource>();
    source.playOnActivate = false;
    if (!kit::MusicAllowed(scene))
        source.SetVolume(0.0f);
    gc.soundManager = &music;

    SceneObject& catalogueObject = scene.Create("ItemManager");
    ItemManager2& catalogue = catalogueObject.Add<ItemManager2>();
    AddCatalogue(scene, catalogue);
    gc.itemMan = &catalogue;
    SceneObject& inventoryObject = scene.Create("InventoryManager");
    InventoryManager2& im = inventoryObject.Add<InventoryManager2>();
    im.itemManagerObject = &catalogue;
    im.gc = &gc;
    gc.im = &im;

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "LabBackground", "lab_bg", {640, 360}, {1280, 720});
    AddCauldron(scene, canvas, gc);
    AddIngredientMeter(scene, canvas, gc);
    AddInventory(scene, canvas, gc, im);
    kit::AddPillButton(scene, canvas, "PickButton", "button_pill_violet", "Holders", {170, 656}, {260, 92},
                       [&gc] { gc.PickButtonCall(); });
    SceneObject& back =
        kit::AddRoundButton(scene, canvas, "BackButton", "icon_back", {70, 70}, 96, [&gc] { gc.GoToMenu(); });
    scene.backControl = &back;

    SceneObject& panels = kit::AddCanvas(scene, "Panels", 10);
    SceneObject& closeHolders = AddPotionPickingBox(scene, panels, gc, im);
    SceneObject& take = AddProductBox(scene, gc);
    SceneObject& closeHint = AddHintPanel(scene, gc);
    // The back key closes the top-most panel first; on the product box it
    // takes the product, so that backing out never throws a brew away.
    scene.backControls = {&closeHint, &take, &closeHolders};

    // The grimoire: the book of what has been found and brewed (its close
    // button joins the back controls above).
    Grimoire& book = AddGrimoire(scene, catalogue);
    SceneObject& bookButton = kit::AddPillButton(scene, canvas, "BookButton", "button_pill_violet",
                                                 "Grimoire", {170, 548}, {260, 92}, [&book] { book.Open(); });
    AddNewsPulse(bookButton);
    book.bookButton = &bookButton;
    // The holders' panel lies over both buttons at the left: they step aside
    // while it is open (it has its own close button).
    gc.potionPickingBox->Add<HideWhileShown>().hidden = {&bookButton, scene.FindByName("PickButton")};

    // Held items are drawn over everything but the loading screen.
    SceneObject& dragLayer = kit::AddCanvas(scene, "DragLayer", 50);
    SceneObject& dummy = kit::AddImage(scene, dragLayer, "dummyBgImage", "", {640, 360}, {1280, 720});
    dummy.Get<Image>()->color = kInvisible;
    gc.dummyBgImage = dummy.Get<Image>();

    gc.loadingScreen = &AddLoadingScreen(scene);
}

} // namespace moonbrew
