/*
 * Registers the shop's products with the store, starts purchases and answers the store's reports
 * by delivering packs. A manager's start opens the connection unless an earlier one is still
 * alive; the store then reports to a receiver, which asks for the current manager on each report
 * and does the work itself when there is none. The two connection pointers are static, so one shop
 * visit can use what another opened, and buying or restoring needs both to be alive. A purchase's
 * outcome arrives later as a report, and its answer tells the store whether the purchase is
 * finished.
 */
#include "shop/IAPManager.h"

#include <array>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "shop/GameControllerShopScene.h"
#include "state/DeliveredPurchases.h"

namespace moonbrew
{

namespace
{

// The products in the order they are registered and compared; a product's pack is its place plus one.
const std::array<const std::string*, GameControllerShopScene::kPacks> kProducts = {
    &IAPManager::product50Berries, &IAPManager::product100Berries, &IAPManager::product500Berries,
    &IAPManager::product1Potions,  &IAPManager::product3Potions,   &IAPManager::product5Potions};

// What the store's reports do, shared by a manager and by the receiver when no shop is open.
void LogInitializeFailed(Log& log, InitializationFailureReason reason)
{
    log.Info("OnInitializeFailed InitializationFailureReason:" + std::string(ReasonName(reason)));
}

// Logs the store's own identifier for the product, while delivery goes by definition.id.
void LogPurchaseFailed(Log& log, const Product& product, PurchaseFailureReason reason)
{
    log.Info("OnPurchaseFailed: FAIL. Product: '" + product.definition.storeSpecificId +
             "', PurchaseFailureReason: " + std::string(ReasonName(reason)));
}

// Delivers a reported purchase: through the open shop's controller when there is one, else into the saved
// state alone. A transaction delivered before (the game ended before it could answer) is not delivered again.
// The answer is complete unless the delivery could not be stored.
PurchaseProcessingResult Process(const PurchaseEventArgs& args, Services& services,
                                 GameControllerShopScene* shop)
{
    const std::string& productId = args.purchasedProduct.definition.id;
    const std::string& transactionId = args.purchasedProduct.transactionID;
    const int pack = IAPManager::PackOf(productId);
    // An unknown product has no pack to deliver, so it is answered as complete and only logged.
    if (pack == 0)
    {
        services.log.Info("ProcessPurchase: FAIL. Unrecognized product: '" + productId + "'");
        return PurchaseProcessingResult::Complete;
    }
    // This check stands before both ways of delivering, so neither can add the same pack twice for
    // one transaction id. An empty id never counts as delivered.
    if (IsDelivered(services.prefs, transactionId))
    {
        services.log.Info("ProcessPurchase: '" + transactionId + "' was delivered already");
        return PurchaseProcessingResult::Complete;
    }
    // Both calls return false when the write failed, so the answer below does not depend on which
    // one ran.
    const bool stored = shop ? shop->sellProduct(pack, transactionId)
                             : GameControllerShopScene::DeliverWithoutScene(services.prefs, services.random,
                                                                            pack, transactionId);
    // A delivery the disk refused would be gone at the next start: the store keeps the purchase and reports
    // it again then.
    return stored ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
}

} // namespace

// The receiver the store reports to for the rest of the program run. It passes each report to the manager of
// the shop that is open, or handles it itself when none is.
class IAPManager::Receiver : public StoreListener
{
public:
    explicit Receiver(Services& s) : services(s) {}

    void OnInitialized(std::shared_ptr<StoreController> controller,
                       std::shared_ptr<ExtensionProvider> extensions) override
    {
        // The manager is looked up at each report and not kept, because shops may open and close
        // between two reports. The return also matters for the moves: the line below is reached
        // only when no manager has taken the pointers.
        if (IAPManager* manager = Instance())
            return manager->OnInitialized(std::move(controller), std::move(extensions));
        KeepConnection(services.log, std::move(controller), std::move(extensions));
    }
    void OnInitializeFailed(InitializationFailureReason reason) override
    {
        if (IAPManager* manager = Instance())
            return manager->OnInitializeFailed(reason);
        LogInitializeFailed(services.log, reason);
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override
    {
        if (IAPManager* manager = Instance())
            return manager->ProcessPurchase(args);
        // The null shop makes Process deliver into the saved state alone.
        return Process(args, services, nullptr);
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override
    {
        if (IAPManager* manager = Instance())
            return manager->OnPurchaseFailed(product, reason);
        LogPurchaseFailed(services.log, product, reason);
    }

private:
    // Refers to the program's services and to no manager, so a report can be handled after the
    // shop has closed.
    Services& services;
};

void IAPManager::VisitFields(FieldVisitor& v)
{
    Visit(v, "gameController", gameController);
}

IAPManager* IAPManager::Instance()
{
    // The raw pointer is not reset when its manager goes, so it must not be used until the token
    // has shown that the manager is alive.
    return instanceAlive.expired() ? nullptr : instance;
}

void IAPManager::SetInstance(IAPManager* manager)
{
    instance = manager;
    // A null manager gets an empty token, which reads as expired, so Instance() then gives null.
    instanceAlive = manager ? manager->AliveToken() : std::weak_ptr<const void>();
}

void IAPManager::OnCreated()
{
    SetInstance(this);
}

void IAPManager::OnStart()
{
    // On a later shop visit the controller is usually still alive, and the products are not
    // registered a second time.
    if (m_StoreController.expired())
        InitializePurchasing();
}

bool IAPManager::IsInitialized()
{
    // Both are needed: buying locks the controller, restoring locks the extension provider, and
    // neither tests its lock for null.
    return !m_StoreController.expired() && !m_StoreExtensionProvider.expired();
}

void IAPManager::InitializePurchasing()
{
    if (IsInitialized())
        return;
    ConfigurationBuilder builder = ConfigurationBuilder::Instance();
    // Consumable products can be bought again and again, which suits packs that are added to the
    // stock.
    for (const std::string* product : kProducts)
        builder.AddProduct(*product, ProductType::Consumable);
    auto receiver = std::make_shared<Receiver>(Platform());
    // With no store service the failure goes through the receiver too, so it is logged just as a
    // failure reported by the store.
    if (StoreService* store = Platform().store)
        store->Initialize(receiver, builder);
    else
        receiver->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
}

// This and the five methods below differ only in the product; BuyProductID makes the checks for
// all of them.
void IAPManager::Buy50Berries()
{
    BuyProductID(product50Berries);
}

void IAPManager::Buy100Berries()
{
    BuyProductID(product100Berries);
}

void IAPManager::Buy500Berries()
{
    BuyProductID(product500Berries);
}

void IAPManager::Buy1Potions()
{
    BuyProductID(product1Potions);
}

void IAPManager::Buy3Potions()
{
    BuyProductID(product3Potions);
}

void IAPManager::Buy5Potions()
{
    BuyProductID(product5Potions);
}

void IAPManager::BuyProductID(const std::string& productId)
{
    if (!IsInitialized())
    {
        Logger().Info("BuyProductID FAIL. Not initialized.");
        return;
    }
    // The lock keeps the controller alive until the purchase has been started, since the static
    // pointer does not own it.
    const std::shared_ptr<StoreController> controller = m_StoreController.lock();
    const Product* product = controller->products().WithID(productId);
    // The null test must come first, as an identifier the controller does not know has no product
    // to ask.
    if (!product || !product->availableToPurchase)
    {
        Logger().Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
            "purchase");
        return;
    }
    Logger().Info("Purchasing product asychronously: '" + product->definition.id + "'");
    // This only starts the purchase. Nothing is delivered here; the pack is added when the store
    // reports to ProcessPurchase.
    controller->InitiatePurchase(*product);
}

bool IAPManager::CanRestoreOn(const std::string& platform)
{
    // The names must match exactly: "iOS" gives true, "ios" false.
    return platform == "iOS" || platform == "Mac OS X";
}

void IAPManager::RestorePurchases()
{
    if (!IsInitialized())
    {
        Logger().Info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    const std::string platform = Platform().PlatformName();
    if (CanRestoreOn(platform))
    {
        Logger().Info("RestorePurchases started ...");
        // The callback captures the log and not this manager, so it does not depend on the shop
        // still being open when the answer comes.
        Log& log = Logger();
        m_StoreExtensionProvider.lock()->GetAppleExtensions().RestoreTransactions(
            [&log](bool result)
            {
                log.Info(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                         ". If no further messages, no purchases available to restore.");
            });
        return;
    }
    Logger().Info("RestorePurchases FAIL. Not supported on this platform. Current = " + platform);
}

void IAPManager::OnInitialized(std::shared_ptr<StoreController> controller,
                               std::shared_ptr<ExtensionProvider> extensions)
{
    KeepConnection(Logger(), std::move(controller), std::move(extensions));
}

void IAPManager::KeepConnection(Log& log, std::shared_ptr<StoreController> controller,
                                std::shared_ptr<ExtensionProvider> extensions)
{
    log.Info("OnInitialized: PASS");
    // These assignments add no owner. Once the parameters are gone, the connection lasts only as
    // long as someone else holds both objects.
    m_StoreController = controller;
    m_StoreExtensionProvider = extensions;
}

void IAPManager::OnInitializeFailed(InitializationFailureReason reason)
{
    LogInitializeFailed(Logger(), reason);
}

PurchaseProcessingResult IAPManager::ProcessPurchase(const PurchaseEventArgs& args)
{
    // The controller may be null here; Process then delivers without a scene.
    return Process(args, Platform(), gameController);
}

void IAPManager::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason)
{
    LogPurchaseFailed(Logger(), product, reason);
}

int IAPManager::PackOf(const std::string& productId)
{
    // The place in the table decides the pack: "berries500" is at index 2 and gives 3, "potions1"
    // at index 3 gives 4. Reordering the table would therefore change what each product delivers.
    for (std::size_t i = 0; i < kProducts.size(); ++i)
        if (*kProducts[i] == productId)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace moonbrew
