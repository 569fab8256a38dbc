#include <array>

#include "content/Kit.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "content/ServiceLooks.h"
#include "platform/AudioSource.h"
#include "shop/GameControllerShopScene.h"
#include "shop/IAPManager.h"

namespace moonbrew
{

namespace
{

// One pack on the shelf: its picture, the name on its card and its buy button; the price is the store's.
struct ShelfPack
{
    const std::string* product;
    const char* button;
    const char* picture;
    const char* title;
    const char* price;
    void (IAPManager::*buy)();
};

// In pack order, 1 to 6. Titles and prices are the ones the store lists.
const std::array<ShelfPack, GameControllerShopScene::kPacks> kShelf = {{
    {&IAPManager::product50Berries, "Buy50BerriesButton", "pack_berries50", "50 Berries", "$0.99",
     &IAPManager::Buy50Berries},
    {&IAPManager::product100Berries, "Buy100BerriesButton", "pack_berries100", "100 Berries", "$1.99",
     &IAPManager::Buy100Berries},
    {&IAPManager::product500Berries, "Buy500BerriesButton", "pack_berries500", "500 Berries", "$6.99",
     &IAPManager::Buy500Berries},
    {&IAPManager::product1Potions, "Buy1PotionsButton", "pack_potions1", "1 Potion", "$0.99",
     &IAPManager::Buy1Potions},
    {&IAPManager::product3Potions, "Buy3PotionsButton", "pack_potions3", "3 Potions", "$2.49",
     &IAPManager::Buy3Potions},
    {&IAPManager::product5Potions, "Buy5PotionsButton", "pack_potions5", "5 Potions", "$3.99",
     &IAPManager::Buy5Potions},
}};

constexpr float kFirstColumn = 215.0f;
constexpr float kColumnStep = 170.0f;

void AddShelfPack(Scene& scene, SceneObject& canvas, const ShelfPack& pack, float x, IAPManager& iap)
{
    SceneObject& card =
        kit::AddImage(scene, canvas, std::string(pack.button) + "Card", "shop_card", {x, 372}, {160, 300});
    kit::AddImage(scene, card, "Glow", "product_glow", {0, -52}, {170, 170});
    kit::AddImage(scene, card, "Picture", pack.picture, {0, -60}, {140, 140});
    kit::AddLabel(scene, card, "Title", pack.title, {0, 38}, {150, 40}, 24, kit::kMoonlight);
    kit::AddPillButton(scene, card, pack.button, "button_pill_gold", pack.price, {0, 104}, {150, 88},
                       [&iap, buy = pack.buy] { (iap.*buy)(); });
}

SceneObject& AddGreetingScreen(Scene& scene, GameControllerShopScene& shop)
{
    SceneObject& canvas = kit::AddCanvas(scene, "Greeting", 20);
    SceneObject& screen = scene.Create("GreetingScreen", &canvas);
    kit::AddShade(scene, screen, "GreetingShade", kit::kDim);
    SceneObject& burst =
        kit::AddImage(scene, screen, "GreetingBurst", "greeting_burst", {640, 330}, {1080, 720});
    kit::AddOpenAnimation(burst);
    SceneObject& panel = kit::AddImage(scene, screen, "GreetingPanel", "panel_small", {640, 370}, {640, 540});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    kit::AddLabel(scene, panel, "Heading", "Thank you!", {0, -180}, {520, 64}, 54, kit::kGold);
    SceneObject& picture =
        kit::AddImage(scene, panel, "GreetingPicture", "pack_berries50", {0, -88}, {130, 130});
    SceneObject& text =
        kit::AddLabel(scene, panel, "GreetingText", "", {0, 12}, {560, 84}, 30, kit::kMoonlight);
    // Filled in with what arrived, on up to two lines, and the line under it
    // agreeing in number.
    SceneObject& note =
        kit::AddLabel(scene, panel, "GreetingNote", "", {0, 80}, {560, 40}, 26, kit::kMoonlight);
    // Every part inside the panel's inner frame.
    kit::AddPillButton(scene, panel, "CloseGreetingsButton", "button_pill_green", "Wonderful!", {0, 150},
                       {280, 92}, [&shop] { shop.CloseGreetings(); });
    shop.greetingText = text.Get<Label>();
    shop.greetingNote = note.Get<Label>();
    shop.greetingPicture = picture.Get<Image>();
    for (const ShelfPack& pack : kShelf)
        shop.packPictures.push_back(Sprite{pack.picture});
    for (const char* bottle : {"potion_blue", "potion_red", "potion_green", "potion_yellow", "potion_violet"})
        shop.potionPictures.push_back(Sprite{bottle});
    screen.SetActive(false);
    return screen;
}

} // namespace

// The store's own name and price for each product, as its catalogue lists them.
std::vector<StoreListing> StoreCatalogue()
{
    std::vector<StoreListing> listings;
    for (const ShelfPack& pack : kShelf)
        listings.push_back({*pack.product, pack.title, pack.price});
    return listings;
}

// Scene 5: the shop, a night-market stall with six packs of goods.
void BuildShopScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& music = kit::AddMusic(scene, "ShopMusic", "music_shop");
    if (!kit::MusicAllowed(scene))
        music.Get<AudioSource>()->playOnActivate = false;
    music.SetActive(false); // the controller starts it

    SceneObject& controllerObject = scene.Create("ShopController");
    GameControllerShopScene& shop = controllerObject.Add<GameControllerShopScene>();
    shop.soundManager = &music;
    SceneObject& iapObject = scene.Create("IAPManager");
    IAPManager& iap = iapObject.Add<IAPManager>();
    iap.gameController = &shop;

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "Background", "shop_bg", {640, 360}, {1280, 720});
    // Only where the store can restore is there a restore control (elsewhere
    // it would lead nowhere); without it the heading has the counter's middle.
    const bool restores = IAPManager::CanRestoreOn(scene.Platform().PlatformName());
    kit::AddLabel(scene, canvas, "Heading", "Moonlit Market", {restores ? 400.0f : 640.0f, 654}, {520, 60},
                  46, kit::kGold);
    for (std::size_t i = 0; i < kShelf.size(); ++i)
        AddShelfPack(scene, canvas, kShelf[i], kFirstColumn + kColumnStep * static_cast<float>(i), iap);

    SceneObject& close = kit::AddRoundButton(scene, canvas, "CloseButton", "icon_back", {70, 70}, 96,
                                             [&shop] { shop.CloseButton(); });
    scene.backControl = &close;
    SceneObject& restore = kit::AddPillButton(scene, canvas, "RestoreButton", "button_pill_violet", "Restore",
                                              {1110, 656}, {250, 88}, [&iap] { iap.RestorePurchases(); });
    restore.SetActive(restores);

    shop.greetingScreen = &AddGreetingScreen(scene, shop);
    // Over the shop, the back key closes the greeting as its button does.
    scene.backControls = {scene.FindByName("CloseGreetingsButton")};
    shop.loadingScreen = &AddLoadingScreen(scene);
}

} // namespace moonbrew
