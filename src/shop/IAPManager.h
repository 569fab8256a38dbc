#pragma once

#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/StoreService.h"

namespace moonbrew
{

class GameControllerShopScene;
class Log;

// Connects the shop to the store: registers the six products, starts a
// purchase for each buy button, and hands every reported purchase to the shop
// controller to deliver. The connection to the store belongs to the program
// run, not to one visit of the shop.
class IAPManager : public Cloneable<IAPManager, Behaviour>
{
public:
    const char* TypeName() const override { return "IAPManager"; }
    void VisitFields(FieldVisitor& v) override;

    // The manager created last; null once its scene has closed.
    static IAPManager* Instance();
    static void SetInstance(IAPManager* manager);

    GameControllerShopScene* gameController = nullptr;

    static inline const std::string product50Berries = "berries50";
    static inline const std::string product100Berries = "berries100";
    static inline const std::string product500Berries = "berries500";
    static inline const std::string product1Potions = "potions1";
    static inline const std::string product3Potions = "potions3";
    static inline const std::string product5Potions = "potions5";

    void OnCreated() override;
    void OnStart() override;

    void InitializePurchasing();
    void Buy50Berries();
    void Buy100Berries();
    void Buy500Berries();
    void Buy1Potions();
    void Buy3Potions();
    void Buy5Potions();
    void RestorePurchases();
    // Whether the store can restore earlier transactions on this platform
    // (the Apple ones); elsewhere the shop offers no restore control.
    static bool CanRestoreOn(const std::string& platform);

    void OnInitialized(std::shared_ptr<StoreController> controller,
                       std::shared_ptr<ExtensionProvider> extensions);
    void OnInitializeFailed(InitializationFailureReason reason);
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args);
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason);

    // The pack number 1 to 6 of a product identifier (exact, case-sensitive), 0 for none.
    static int PackOf(const std::string& productId);

private:
    class Receiver;

    static bool IsInitialized();
    static void KeepConnection(Log& log, std::shared_ptr<StoreController> controller,
                               std::shared_ptr<ExtensionProvider> extensions);
    void BuyProductID(const std::string& productId);

    // Held weakly: a store that has gone (the program is ending) reads as not initialised.
    static inline std::weak_ptr<StoreController> m_StoreController;
    static inline std::weak_ptr<ExtensionProvider> m_StoreExtensionProvider;
    static inline IAPManager* instance = nullptr;
    static inline std::weak_ptr<const void> instanceAlive;
};

} // namespace moonbrew
