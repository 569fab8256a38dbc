#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/RecordFile.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/StoreService.h"

namespace moonbrew
{

class Button;
class Scene;
class SceneObject;

// What the store sells: its own title and price for a product identifier.
struct StoreListing
{
    std::string id;
    std::string title;
    std::string price;
};

// The art of the store's confirmation dialogue, which the game chooses.
struct StoreDialogLook
{
    std::string panel;
    std::string buyButton;
    std::string cancelButton;
    std::string clickSound;
    Color textColor = kWhite;
    Color priceColor = kWhite;
};

// One purchase the store has taken payment for. It stays pending until the
// game answers its report complete.
struct StorePurchase
{
    std::string transactionId;
    std::string productId;
    bool complete = false;
};

// What the store keeps on disk between runs, as a real store keeps it on its
// servers: every purchase, and a name of its own that makes its transaction
// ids unique even when an earlier record was lost.
struct StoreRecord
{
    std::string storeId;
    long long purchasesMade = 0;
    std::vector<StorePurchase> purchases;
};

// Where the record lives in the data directory: store/record.json.
std::filesystem::path StoreRecordFilePath(const std::filesystem::path& dataDir);

// The store service on a machine without a platform store: a local stand-in
// that behaves like a real one from the game's side. Initialisation reports
// after a second of game time; a purchase shows the store's own confirmation
// dialogue ("StoreDialog") above the scene; buying takes the payment at once
// (written to the record) and reports the purchase half a second later, a
// real store's round trip; cancelling reports a failure. A purchase that was
// paid but never answered complete (the game ended in between) is reported
// again after the next initialisation. Everything runs on the game thread.
class LocalStore : public StoreService, public SteppedService
{
public:
    using ActiveScene = std::function<Scene*()>;

    static constexpr double kInitializeDelay = 1.0; // seconds of game time
    static constexpr double kRoundTrip = 0.5;       // from payment to its report
    static constexpr int kDialogSortOrder = 10000;  // above every canvas of a scene, like the advert

    // Reads the record and joins the services the runtime updates every frame;
    // the owner sets services.store to the service once it is made.
    LocalStore(Services& services, StoreMode mode, std::filesystem::path recordFile, ActiveScene activeScene,
               std::vector<StoreListing> catalogue, StoreDialogLook look);
    ~LocalStore() override;
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    void Initialize(std::shared_ptr<StoreListener> listener,
                    const ConfigurationBuilder& configuration) override;
    void Update(float seconds) override;

    bool DialogIsUp() const;
    const StoreRecord& Record() const { return record; }
    // A run with a fixed seed: a record made afresh takes its id from the
    // seed, so that the same script gives the same transaction ids. A record
    // read from the disk keeps its own.
    void SeedNewStoreId(std::uint64_t seed);

private:
    class Connection;
    struct InFlight
    {
        std::string transactionId;
        double left;
    };
    struct Dialog
    {
        Scene* scene = nullptr;
        SceneObject* root = nullptr;
        Button* buy = nullptr;
        Button* cancel = nullptr;
        std::shared_ptr<bool> alive;
        std::string productId;
        SceneObject* sceneBackControl = nullptr; // what the back key pressed before the dialogue
    };

    void FinishInitialize();
    void ReportPending();
    void Report(const StorePurchase& purchase);
    Product ProductFor(const std::string& productId) const;
    void InitiatePurchase(const Product& product);
    void RestoreTransactions(std::function<void(bool)> done);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    void BuildDialog(Scene& scene, const StoreListing& listing);
    void Pay();
    void Cancel();
    bool CloseDialog();
    std::string NewTransactionId();
    void SaveRecord();

    Services& services;
    const StoreMode mode;
    RecordFile recordFile;
    const ActiveScene activeScene;
    const std::vector<StoreListing> catalogue;
    const StoreDialogLook look;
    std::shared_ptr<Connection> connection;

    std::shared_ptr<StoreListener> listener;
    std::vector<ProductDefinition> wanted;
    bool initializing = false;
    double sinceInitialize = 0.0;
    bool initialized = false;
    ProductCollection products;
    Dialog dialog;
    std::vector<InFlight> inFlight;
    std::vector<std::function<void()>> queued; // reports for the next Update

    StoreRecord record;
    bool storeIdIsNew = false;
};

} // namespace moonbrew
