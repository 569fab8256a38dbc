// The simulated store from the game's side of its interface: what it reports, when, and what it keeps.

#include "platform/LocalStore.h"

#include "TempFolder.h"
#include "TestRuntime.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

// Writes down every report; answers purchase reports with `answer`.
class RecordingListener : public StoreListener
{
public:
    // Keeps both shared pointers, because Buy and the restore test work through them later. Until
    // this report has come both are null, so a test must first run the game past the
    // initialisation delay.
    void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<ExtensionProvider> e) override
    {
        controller = c;
        extensions = e;
        reports.push_back("initialised");
    }
    void OnInitializeFailed(InitializationFailureReason reason) override
    {
        reports.push_back("init failed " + std::string(ReasonName(reason)));
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override
    {
        reports.push_back("purchase " + args.purchasedProduct.definition.id);
        transactions.push_back(args.purchasedProduct.transactionID);
        return answer;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override
    {
        reports.push_back("failed " + product.definition.id + " " + std::string(ReasonName(reason)));
    }

    std::shared_ptr<StoreController> controller;
    std::shared_ptr<ExtensionProvider> extensions;
    std::vector<std::string> reports;
    std::vector<std::string> transactions;
    // Read at the moment a purchase is reported, so a test has to set it before running the frames
    // that deliver the report.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
};

class LocalStoreTest : public ::testing::Test
{
protected:
    LocalStoreTest()
    {
        game.Boot([](Scene&) {});
        listener = std::make_shared<RecordingListener>();
    }

    // Destroys the old store before building the new one; a plain assignment would construct the
    // second while the first still lived on the same record file. The record path depends only on
    // `folder`, so calling this again within a test acts as a restart that finds the earlier
    // purchases.
    LocalStore& MakeStore(StoreMode mode = StoreMode::Ready)
    {
        store.reset();
        store = std::make_unique<LocalStore>(
            game.runtime->Platform(), mode, StoreRecordFilePath(folder.Path()),
            [this] { return game.runtime->ActiveScene(); },
            std::vector<StoreListing>{{"apples", "A Bag of Apples", "$1.00"}, {"pears", "Pears", "$2.00"}},
            StoreDialogLook{});
        return *store;
    }
    // Initialises with the products `apples`, `pears` and `plums` (which the store does not sell).
    void Initialize()
    {
        ConfigurationBuilder builder = ConfigurationBuilder::Instance();
        builder.AddProduct("apples", ProductType::Consumable)
            .AddProduct("pears", ProductType::Consumable)
            .AddProduct("plums", ProductType::Consumable);
        store->Initialize(listener, builder);
    }
    // Dereferences the lookup directly, so `id` must be a product the store lists. "plums" would
    // give a null pointer here.
    void Buy(const std::string& id)
    {
        listener->controller->InitiatePurchase(*listener->controller->products().WithID(id));
    }
    void Click(const char* name) { game.ActiveScene().FindByName(name)->Get<Button>()->Click(); }

    // Members are destroyed in reverse order: the store goes first, while the runtime whose
    // platform it was given still exists, and the folder holding the record goes last.
    testsupport::TempFolder folder;
    test::TestRuntime game;
    std::shared_ptr<RecordingListener> listener;
    std::unique_ptr<LocalStore> store;
};

TEST_F(LocalStoreTest, ListsOnlyWhatItSellsAfterASecond)
{
    MakeStore();
    Initialize();
    // The two runs bracket the one second delay: nothing is reported at 0.95 s, and the report is
    // there by 1.05 s.
    game.RunFor(0.95f);
    EXPECT_TRUE(listener->reports.empty());
    game.RunFor(0.1f);
    ASSERT_EQ(listener->reports, std::vector<std::string>{"initialised"});
    const ProductCollection& products = listener->controller->products();
    ASSERT_NE(products.WithID("apples"), nullptr);
    EXPECT_EQ(products.WithID("apples")->metadata.localizedTitle, "A Bag of Apples");
    EXPECT_EQ(products.WithID("pears")->metadata.localizedPriceString, "$2.00");
    EXPECT_TRUE(products.WithID("pears")->availableToPurchase);
    // "plums" was asked for but is not listed, so it is absent rather than present and
    // unavailable. The next check shows that ids are matched by case.
    EXPECT_EQ(products.WithID("plums"), nullptr);
    EXPECT_EQ(products.WithID("Apples"), nullptr);
}

TEST_F(LocalStoreTest, ASecondPurchaseWhileTheDialogueIsUpFails)
{
    MakeStore();
    Initialize();
    game.RunFor(1.1f);
    Buy("apples");
    Buy("pears");
    game.Frame();
    EXPECT_EQ(listener->reports.back(), "failed pears ExistingPurchasePending");
    EXPECT_TRUE(store->DialogIsUp());
    // The refused purchase of pears leaves the first dialogue as it was, still showing the title
    // of the apples.
    EXPECT_EQ(game.ActiveScene().FindByName("StoreTitle")->Get<Label>()->text, "A Bag of Apples");
}

TEST_F(LocalStoreTest, APurchaseAnsweredPendingIsReportedAgainAtTheNextInitialisation)
{
    MakeStore();
    Initialize();
    game.RunFor(1.1f);
    listener->answer = PurchaseProcessingResult::Pending;
    Buy("pears");
    Click("StoreBuyButton");
    // The click alone is not expected to deliver the purchase; this gives the store time to report
    // it.
    game.RunFor(0.6f);
    ASSERT_EQ(listener->transactions.size(), 1u);
    EXPECT_FALSE(store->Record().purchases.at(0).complete);

    MakeStore(); // the next run, reading the record
    listener->answer = PurchaseProcessingResult::Complete;
    Initialize();
    game.RunFor(1.1f);
    // The listener outlives the stores, so its list grows across runs: one entry from the purchase
    // and one from the repeated report.
    ASSERT_EQ(listener->transactions.size(), 2u);
    // The repeated report carries the same transaction ID, which lets a game recognise a purchase
    // it has already seen.
    EXPECT_EQ(listener->transactions[1], listener->transactions[0]);
    EXPECT_TRUE(store->Record().purchases.at(0).complete);

    MakeStore();
    Initialize();
    game.RunFor(1.1f);
    // Answering Complete in the second run ended the matter, so the third run adds nothing and the
    // count stays at 2.
    EXPECT_EQ(listener->transactions.size(), 2u);
}

TEST_F(LocalStoreTest, RestoringReportsWhatIsPendingAndThenAnswersTrue)
{
    MakeStore();
    Initialize();
    game.RunFor(1.1f);
    listener->answer = PurchaseProcessingResult::Pending;
    Buy("apples");
    Click("StoreBuyButton");
    game.RunFor(0.6f);
    std::vector<bool> results;
    listener->extensions->GetAppleExtensions().RestoreTransactions([&results](bool ok)
                                                                   { results.push_back(ok); });
    game.Frame();
    // One report came from the purchase itself and one from restoring it, since the first was
    // answered Pending.
    EXPECT_EQ(listener->transactions.size(), 2u);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(LocalStoreTest, TheControllerExpiresWithTheStore)
{
    MakeStore();
    Initialize();
    game.RunFor(1.1f);
    const std::weak_ptr<StoreController> kept = listener->controller;
    // The listener's references are dropped first, so the controller surviving the next check is
    // not the listener's doing, and its expiry after the reset can be put down to the store.
    listener->controller.reset();
    listener->extensions.reset();
    EXPECT_FALSE(kept.expired());
    store.reset();
    EXPECT_TRUE(kept.expired());
}

} // namespace
} // namespace moonbrew
