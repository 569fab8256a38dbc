#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moonbrew
{

// The game's side of a store that sells in-app products. A real store (a
// phone platform's) and the local simulation (LocalStore) both stand behind
// these interfaces. Every report reaches the game on the game thread.

enum class ProductType
{
    Consumable, // bought, delivered, used up; can be bought again
    NonConsumable,
    Subscription
};

enum class InitializationFailureReason
{
    PurchasingUnavailable, // the store cannot be reached or purchasing is switched off
    NoProductsAvailable,
    AppNotKnown
};

enum class PurchaseFailureReason
{
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};

// The game's answer to a purchase report: Complete lets the store consider the
// purchase delivered and consumed; Pending keeps it, to be reported again.
enum class PurchaseProcessingResult
{
    Complete,
    Pending
};

// The names the log lines use ("PurchasingUnavailable", "UserCancelled").
std::string_view ReasonName(InitializationFailureReason reason);
std::string_view ReasonName(PurchaseFailureReason reason);

struct ProductDefinition
{
    std::string id;              // the game's identifier ("berries50")
    std::string storeSpecificId; // the store's own identifier for it
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata
{
    std::string localizedTitle;
    std::string localizedPriceString;
};

struct Product
{
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    std::string transactionID; // set on a purchased product: unique to each purchase
};

// The products the store knows, after initialisation.
class ProductCollection
{
public:
    explicit ProductCollection(std::vector<Product> all = {}) : products(std::move(all)) {}
    // The product with this identifier, or null when the store does not know it.
    const Product* WithID(std::string_view id) const;
    const std::vector<Product>& All() const { return products; }

private:
    std::vector<Product> products;
};

// The products the game wants, for the store's own standard module.
class ConfigurationBuilder
{
public:
    // The platform's standard store module, with no further modules.
    static ConfigurationBuilder Instance() { return ConfigurationBuilder(); }
    ConfigurationBuilder& AddProduct(std::string id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return products; }

private:
    ConfigurationBuilder() = default;
    std::vector<ProductDefinition> products;
};

// What the store hands the game once it is initialised.
class StoreController
{
public:
    virtual ~StoreController() = default;
    virtual const ProductCollection& products() const = 0;
    // Returns at once; the purchase report or the failure comes later.
    virtual void InitiatePurchase(const Product& product) = 0;
};

// The Apple stores' own extension: restoring earlier transactions.
class AppleExtensions
{
public:
    virtual ~AppleExtensions() = default;
    // `done` runs once when the request has been handled; restored purchases
    // arrive as purchase reports.
    virtual void RestoreTransactions(std::function<void(bool)> done) = 0;
};

class ExtensionProvider
{
public:
    virtual ~ExtensionProvider() = default;
    virtual AppleExtensions& GetAppleExtensions() = 0;
};

struct PurchaseEventArgs
{
    const Product& purchasedProduct;
};

// The receiver of the store's reports.
class StoreListener
{
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                               std::shared_ptr<ExtensionProvider> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

// The store itself. Initialize returns at once; later exactly one report comes,
// initialised or failed, and after a successful one every purchase the store
// still holds as paid but not answered complete is reported again. The store
// keeps the listener until it is initialised again.
class StoreService
{
public:
    virtual ~StoreService() = default;
    virtual void Initialize(std::shared_ptr<StoreListener> listener,
                            const ConfigurationBuilder& configuration) = 0;
};

} // namespace moonbrew
