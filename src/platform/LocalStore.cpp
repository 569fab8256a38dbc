/*
 * Runs a purchase from request to answer, with the record file as its memory between runs.
 * InitiatePurchase puts up a dialogue whose buttons lead to Pay or Cancel; Pay saves a pending
 * purchase and starts a timer, and Update turns an expired timer into a Report to the listener.
 * Failures and restores go through the queued list, so the listener hears of them in a later
 * Update and not inside its own call. Initialize has to come first, because FinishInitialize fills
 * the products and sets the flag that InitiatePurchase checks. A non-empty dialog.productId marks
 * a dialogue whose outcome is still open.
 */
#include "platform/LocalStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include "platform/AudioLibrary.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiKit.h"

namespace moonbrew
{

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

// Frame durations add up in floats; a millisecond of slack keeps "after 1 s" true at the frame that reaches
// it.
constexpr double kTimeSlack = 1e-3;

constexpr const char* kHeading = "Confirm your purchase";
constexpr const char* kTestNote = "Test store: no money changes hands.";
constexpr const char* kBuyCaption = "Buy";
constexpr const char* kCancelCaption = "Cancel";
// These two words are part of the file format: PurchaseFromJson rejects any other state, so
// changing one makes existing records unreadable.
constexpr const char* kPending = "pending";
constexpr const char* kComplete = "complete";

constexpr Color kBackdrop{0.02f, 0.01f, 0.08f, 0.7f};
constexpr Vec2 kPanelSize{660.0f, 440.0f};
constexpr Vec2 kButtonSize{250.0f, 96.0f};

// Pads with zeros to eight hex digits, so 255 becomes "000000ff". A 32-bit value never needs more
// than eight, which with the terminator fits the buffer.
std::string StoreIdText(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return text;
}

std::string NewStoreId()
{
    std::random_device device;
    return StoreIdText(static_cast<std::uint32_t>(device()));
}

json ToJson(const StoreRecord& record)
{
    // Made an array explicitly: a default json value is null, and an empty purchase list would
    // then be written as null, which FromJson does not accept as a list.
    json purchases = json::array();
    for (const StorePurchase& p : record.purchases)
        purchases.push_back({{"transactionId", p.transactionId},
                             {"productId", p.productId},
                             {"state", p.complete ? kComplete : kPending}});
    return json{
        {"storeId", record.storeId}, {"purchasesMade", record.purchasesMade}, {"purchases", purchases}};
}

// Reads back what ToJson writes for one purchase; the keys in both have to stay the same.
StorePurchase PurchaseFromJson(const json& entry)
{
    if (!entry.is_object())
        throw RecordDamage{"a purchase must be a JSON object, got " + entry.dump()};
    StorePurchase purchase;
    purchase.transactionId =
        RequireMember(entry, "transactionId", &json::is_string, "a string").get<std::string>();
    purchase.productId = RequireMember(entry, "productId", &json::is_string, "a string").get<std::string>();
    const std::string state = RequireMember(entry, "state", &json::is_string, "a string").get<std::string>();
    // An unknown state counts as damage. Taking it for pending would report the purchase to the
    // game again, and taking it for complete would lose it.
    if (state != kPending && state != kComplete)
        throw RecordDamage{"a purchase's \"state\" must be \"pending\" or \"complete\", got \"" + state +
                           "\""};
    purchase.complete = state == kComplete;
    return purchase;
}

// Builds the whole record in a local, so a throw halfway leaves the caller's record as it was.
StoreRecord FromJson(const json& root)
{
    if (!root.is_object())
        throw RecordDamage{std::string("must hold a JSON object, got ") + root.type_name()};
    StoreRecord record;
    record.storeId = RequireMember(root, "storeId", &json::is_string, "a string").get<std::string>();
    record.purchasesMade =
        RequireMember(root, "purchasesMade", &json::is_number_integer, "a whole number").get<long long>();
    // The counter becomes the number in the next transaction id, so it has to start from zero or
    // above.
    if (record.purchasesMade < 0)
        throw RecordDamage{"\"purchasesMade\" must not be negative"};
    for (const json& entry : RequireMember(root, "purchases", &json::is_array, "a list"))
        record.purchases.push_back(PurchaseFromJson(entry));
    return record;
}

} // namespace

fs::path StoreRecordFilePath(const fs::path& dataDir)
{
    return dataDir / "store" / "record.json";
}

// What the store hands the game: its controller, its extensions. It lives as
// long as the store; the game keeps only weak references to it, so a store
// that is gone reads as not initialised.
class LocalStore::Connection : public StoreController, public ExtensionProvider, public AppleExtensions
{
public:
    explicit Connection(LocalStore& s) : store(s) {}

    const ProductCollection& products() const override { return store.products; }
    void InitiatePurchase(const Product& product) override { store.InitiatePurchase(product); }
    // One object plays all three roles, so the extension the game asks for is the connection
    // itself and shares its lifetime.
    AppleExtensions& GetAppleExtensions() override { return *this; }
    void RestoreTransactions(std::function<void(bool)> done) override
    {
        store.RestoreTransactions(std::move(done));
    }

private:
    LocalStore& store;
};

LocalStore::LocalStore(Services& s, StoreMode m, fs::path file, ActiveScene active,
                       std::vector<StoreListing> listings, StoreDialogLook l)
    : services(s), mode(m), recordFile(std::move(file), "store record", s.log),
      activeScene(std::move(active)), catalogue(std::move(listings)), look(std::move(l)),
      connection(std::make_shared<Connection>(*this))
{
    // The callback replaces the default record in one assignment. If nothing is assigned, storeId
    // stays empty and the store gets a new one below.
    recordFile.Read([this](const json& root) { record = FromJson(root); });
    storeIdIsNew = record.storeId.empty();
    if (storeIdIsNew)
        record.storeId = NewStoreId();
    // Joins last, when the record is loaded and the store has its id, so that an Update finds both
    // ready.
    services.Join(*this);
}

// Call it before the first purchase: transaction ids already handed out keep the earlier store id.
// The new id stays in memory until the next SaveRecord.
void LocalStore::SeedNewStoreId(std::uint64_t seed)
{
    if (!storeIdIsNew)
        return;
    // seed_seq takes 32-bit words, so the seed goes in as its low and high halves; a seed of 5
    // gives the words 5 and 0. Both halves affect the id.
    std::seed_seq mixed{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    std::uint32_t id = 0;
    mixed.generate(&id, &id + 1);
    record.storeId = StoreIdText(id);
}

LocalStore::~LocalStore()
{
    services.Leave(*this);
    // A dialogue still on screen must not call back into a store that is gone.
    if (!DialogIsUp())
        return;
    // Both handlers capture this store, so they are emptied as well as the dialogue being marked
    // for destruction.
    dialog.buy->onClick.clear();
    dialog.cancel->onClick.clear();
    dialog.scene->Destroy(*dialog.root);
}

// Only notes the request and restarts the clock; the listener gets its answer from Update once
// kInitializeDelay has passed.
void LocalStore::Initialize(std::shared_ptr<StoreListener> receiver,
                            const ConfigurationBuilder& configuration)
{
    listener = std::move(receiver);
    wanted = configuration.Products();
    initializing = true;
    sinceInitialize = 0.0;
}

// Works in two phases: first it collects everything that is due, then it calls out. The listener
// may start purchases or restores from a report, and by then no loop over the store's own lists is
// still running.
void LocalStore::Update(float seconds)
{
    // Reports queued before this update go out now; any queued by the listener wait for the next one.
    std::vector<std::function<void()>> due = std::exchange(queued, {});
    if (initializing)
    {
        sinceInitialize += seconds;
        if (sinceInitialize + kTimeSlack >= kInitializeDelay)
        {
            // Cleared before the report runs, so one request gives one answer, and a listener that
            // calls Initialize again from it starts a fresh wait.
            initializing = false;
            due.push_back([this] { FinishInitialize(); });
        }
    }
    // An open product id without a visible dialogue means that neither Pay nor Cancel ran, since
    // both reset the dialogue.
    if (!dialog.productId.empty() && !DialogIsUp())
    {
        // Taken away with its scene: the player never paid.
        const std::string productId = std::exchange(dialog.productId, {});
        dialog = {};
        due.push_back(
            [this, productId]
            {
                if (listener)
                    listener->OnPurchaseFailed(ProductFor(productId), PurchaseFailureReason::UserCancelled);
            });
    }
    for (InFlight& payment : inFlight)
        payment.left -= seconds;
    // Moves the payments still under way to the front and the arrived ones to the back, each group
    // in the order of payment. With frames of 0.1 s, a payment of 0.5 s arrives on the fifth
    // frame, even if rounding leaves a tiny rest above zero.
    auto arrived = std::stable_partition(inFlight.begin(), inFlight.end(),
                                         [](const InFlight& p) { return p.left > kTimeSlack; });
    // The report carries the transaction id and looks the purchase up when it runs. A restore
    // earlier in the same batch may have completed it already, and then it is not reported a
    // second time.
    for (auto p = arrived; p != inFlight.end(); ++p)
        due.push_back(
            [this, id = p->transactionId]
            {
                const auto found =
                    std::find_if(record.purchases.begin(), record.purchases.end(),
                                 [&id](const StorePurchase& x) { return x.transactionId == id; });
                if (found != record.purchases.end() && !found->complete)
                    Report(*found);
            });
    inFlight.erase(arrived, inFlight.end());
    for (auto& report : due)
        report();
}

void LocalStore::FinishInitialize()
{
    if (!listener)
        return;
    if (mode == StoreMode::Unavailable)
    {
        listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    std::vector<Product> offered;
    // In a mode that is neither Unavailable nor Ready the store still initialises, but with
    // nothing for sale.
    if (mode == StoreMode::Ready)
        for (const ProductDefinition& definition : wanted)
        {
            const auto listing = std::find_if(catalogue.begin(), catalogue.end(),
                                              [&](const StoreListing& l) { return l.id == definition.id; });
            // A product the game asks for but the catalogue lacks is left out, and buying it later
            // fails as ProductUnavailable.
            if (listing == catalogue.end())
                continue;
            offered.push_back(Product{definition, {listing->title, listing->price}, true, {}});
        }
    products = ProductCollection(std::move(offered));
    initialized = true;
    services.log.Info("store: initialised, " + std::to_string(products.All().size()) + " products for sale");
    // The listener gets the controller before any old purchase, so it is set up by the time
    // ProcessPurchase calls arrive.
    listener->OnInitialized(connection, connection);
    ReportPending();
}

void LocalStore::ReportPending()
{
    // Copied: a report may add purchases to the record.
    const std::vector<StorePurchase> purchases = record.purchases;
    for (const StorePurchase& purchase : purchases)
        if (!purchase.complete)
            Report(purchase);
}

// Hands one purchase to the listener and records the answer. Anything but Complete leaves it
// pending, to be reported again by a restore or by the next initialisation.
void LocalStore::Report(const StorePurchase& purchase)
{
    if (!listener)
        return;
    Product product = ProductFor(purchase.productId);
    product.transactionID = purchase.transactionId;
    const PurchaseProcessingResult result = listener->ProcessPurchase(PurchaseEventArgs{product});
    if (result != PurchaseProcessingResult::Complete)
        return;
    // Matched by id because the argument may be ReportPending's copy, and marking that would leave
    // the record unchanged.
    for (StorePurchase& p : record.purchases)
        if (p.transactionId == purchase.transactionId)
            p.complete = true;
    SaveRecord();
}

// Also answers for products that are not on offer, such as an old purchase the game no longer
// lists. Then it builds one from the bare id, with title and price if the catalogue knows them.
Product LocalStore::ProductFor(const std::string& productId) const
{
    if (const Product* known = products.WithID(productId))
        return *known;
    Product product;
    product.definition.id = productId;
    product.definition.storeSpecificId = productId;
    const auto listing = std::find_if(catalogue.begin(), catalogue.end(),
                                      [&](const StoreListing& l) { return l.id == productId; });
    if (listing != catalogue.end())
        product.metadata = {listing->title, listing->price};
    return product;
}

// Checks from the general to the particular, and each refusal is queued through Fail. Just the id
// is taken from the caller's product; title and price come from the store's own catalogue.
void LocalStore::InitiatePurchase(const Product& product)
{
    const std::string productId = product.definition.id;
    if (!initialized)
        return Fail(productId, PurchaseFailureReason::PurchasingUnavailable);
    // A dialogue that vanished with its scene still counts here until the next Update has reported
    // it as cancelled.
    if (!dialog.productId.empty())
        return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);
    const Product* offered = products.WithID(productId);
    const auto listing = std::find_if(catalogue.begin(), catalogue.end(),
                                      [&](const StoreListing& l) { return l.id == productId; });
    if (!offered || !offered->availableToPurchase || listing == catalogue.end())
        return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    Scene* scene = activeScene ? activeScene() : nullptr;
    if (!scene || !scene->IsLive())
        return Fail(productId, PurchaseFailureReason::PurchasingUnavailable);
    BuildDialog(*scene, *listing);
    services.log.Info("store: asking to buy " + productId);
}

// Reports the pending purchases first and calls done afterwards, with true even if there were
// none.
void LocalStore::RestoreTransactions(std::function<void(bool)> done)
{
    queued.push_back(
        [this, done = std::move(done)]
        {
            ReportPending();
            if (done)
                done(true);
        });
}

// Captures the id by value and looks the product up when the report goes out. Without a listener
// at that time the failure is dropped.
void LocalStore::Fail(const std::string& productId, PurchaseFailureReason reason)
{
    queued.push_back(
        [this, productId, reason]
        {
            if (listener)
                listener->OnPurchaseFailed(ProductFor(productId), reason);
        });
}

bool LocalStore::DialogIsUp() const
{
    Scene* const current = activeScene ? activeScene() : nullptr;
    // The order matters: alive is null when no dialogue was built, and the stored scene pointer is
    // merely compared, so a scene that is gone is not touched.
    return dialog.alive && *dialog.alive && current == dialog.scene;
}

// Runs inside a click: the dialogue is hidden now and destroyed at the end of the frame, so the button whose
// handler is running stays valid.
bool LocalStore::CloseDialog()
{
    // Tells Pay and Cancel whether this click decides the purchase; on false they do nothing.
    if (!DialogIsUp() || dialog.productId.empty())
        return false;
    Scene& scene = *dialog.scene;
    // Restored only if the back key still points at this Cancel button; a control the scene has
    // set in the meantime stays.
    if (scene.backControl == &dialog.cancel->Object())
    {
        const auto all = scene.AllObjects();
        // The earlier control may have been destroyed while the dialogue was up. Its pointer is
        // looked for among the scene's objects and not followed, and if it is missing the back key
        // gets nothing.
        const bool stillThere = std::find(all.begin(), all.end(), dialog.sceneBackControl) != all.end();
        scene.backControl = stillThere ? dialog.sceneBackControl : nullptr;
    }
    dialog.root->SetActive(false);
    dialog.scene->Destroy(*dialog.root);
    return true;
}

void LocalStore::Pay()
{
    // Copied before the dialogue is reset below, which clears the id.
    const std::string productId = dialog.productId;
    if (!CloseDialog())
        return;
    dialog = {};
    StorePurchase purchase{NewTransactionId(), productId, false};
    record.purchases.push_back(purchase);
    // The payment is on the disk before anything else happens: from here on the purchase is the player's.
    SaveRecord();
    services.log.Info("store: paid for " + productId + " (" + purchase.transactionId + ")");
    // The timer lives in memory only. If the game ends before it runs out, the saved pending
    // purchase is reported after the next initialisation instead.
    inFlight.push_back({purchase.transactionId, kRoundTrip});
}

void LocalStore::Cancel()
{
    const std::string productId = dialog.productId;
    if (!CloseDialog())
        return;
    dialog = {};
    Fail(productId, PurchaseFailureReason::UserCancelled);
}

// Joins the store id and a running number: store "0012ab34" with 41 purchases made gives
// "0012ab34-000042". The raised counter reaches the disk with the SaveRecord in Pay. Numbers above
// 999999 simply get longer.
std::string LocalStore::NewTransactionId()
{
    ++record.purchasesMade;
    char number[24];
    std::snprintf(number, sizeof number, "%06lld", record.purchasesMade);
    return record.storeId + "-" + number;
}

void LocalStore::SaveRecord()
{
    recordFile.Write(ToJson(record));
}

// ---- The dialogue ---------------------------------------------------------------------------------

void LocalStore::BuildDialog(Scene& scene, const StoreListing& listing)
{
    SceneObject& root = ui::AddCanvas(scene, "StoreDialog", kDialogSortOrder);
    // InitiatePurchase has already made sure that no other dialogue is open, so this overwrites no
    // undecided purchase.
    dialog = {};
    dialog.scene = &scene;
    dialog.root = &root;
    dialog.alive = std::make_shared<bool>(true);
    dialog.productId = listing.id;
    root.Add<ui::OverlayWatch>(dialog.alive);

    // Takes every press, so nothing beneath the dialogue reacts.
    ui::AddShade(scene, root, "StoreBackdrop", kBackdrop);
    SceneObject& panel = ui::AddImage(scene, root, "StorePanel", look.panel, ui::kScreenCentre, kPanelSize);
    panel.Get<Image>()->raycastTarget = true;
    ui::AddOpenAnimation(panel);
    ui::AddLabel(scene, panel, "StoreHeading", kHeading, {0.0f, -160.0f}, {560.0f, 50.0f}, 32.0f,
                 look.textColor);
    ui::AddLabel(scene, panel, "StoreTitle", listing.title, {0.0f, -82.0f}, {580.0f, 64.0f}, 46.0f,
                 look.textColor);
    ui::AddLabel(scene, panel, "StorePrice", listing.price, {0.0f, -8.0f}, {400.0f, 70.0f}, 58.0f,
                 look.priceColor);
    ui::AddLabel(scene, panel, "StoreNote", kTestNote, {0.0f, 58.0f}, {580.0f, 36.0f}, 22.0f, look.textColor);

    const AudioClip click = services.audio.Clip(look.clickSound);
    // The buttons sit 300 apart and are 250 wide, which leaves a gap of 50 between them.
    SceneObject& cancel = ui::AddPillButton(
        scene, panel, "StoreCancelButton", look.cancelButton, kCancelCaption, {-150.0f, 146.0f}, kButtonSize,
        [this] { Cancel(); }, click);
    SceneObject& buy = ui::AddPillButton(
        scene, panel, "StoreBuyButton", look.buyButton, kBuyCaption, {150.0f, 146.0f}, kButtonSize,
        [this] { Pay(); }, click);
    // Kept so that the destructor can empty the click handlers and CloseDialog can recognise its
    // own back control.
    dialog.cancel = cancel.Get<Button>();
    dialog.buy = buy.Get<Button>();
    // While the dialogue is up the back key cancels it, as a phone's back button does.
    dialog.sceneBackControl = scene.backControl;
    scene.backControl = &cancel;
}

} // namespace moonbrew
