// Exactly-once delivery of store purchases, through the real program: runs that end between payment and
// report, and runs killed at random moments around purchases.

#include "KillSoak.h"
#include "TempFolder.h"
#include "platform/DataDir.h"
#include "platform/LocalStore.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

// The program started headless on the shop with a script, its output kept beside the script.
class Program : public soak::ProgramRun
{
public:
    Program(const fs::path& dataDir, const fs::path& script)
        : ProgramRun(MOONBREW_PROGRAM,
                     {"--headless", "--data-dir", dataDir.string(), "--seed", "7", "--scene", "5", "--script",
                      script.string()},
                     script.string() + ".out", script.string() + ".err")
    {
    }
};

class StorePurchaseProgramTest : public ::testing::Test
{
protected:
    StorePurchaseProgramTest() { log.SetEchoToStderr(false); }

    fs::path Script(const std::string& name, const std::string& text)
    {
        const fs::path file = folder.Path() / name;
        std::ofstream(file) << text;
        return file;
    }
    int Run(const fs::path& script)
    {
        Program program(DataDir(), script);
        EXPECT_TRUE(program.Started());
        return program.Wait();
    }
    fs::path DataDir() const { return folder.Path() / "data"; }

    // What the saved game and the store's record hold after the runs.
    std::string Saved(std::string_view key)
    {
        auto prefs = PreferenceStore::Open(PreferenceFilePath(DataDir()), log);
        return prefs->GetString(key);
    }
    nlohmann::json Record()
    {
        std::ifstream in(StoreRecordFilePath(DataDir()));
        return nlohmann::json::parse(in);
    }

    testsupport::TempFolder folder;
    Log log;
};

// Waits for the store, then closes a greeting a pending purchase may have opened.
const std::string kOpen = "seconds 1.2\npress CloseGreetingsButton\n";
const std::string kBuyPotion = "press Buy1PotionsButton\npress StoreBuyButton\n";

TEST_F(StorePurchaseProgramTest, QuittingBetweenPaymentAndReportDeliversAtTheNextStartOnce)
{
    ASSERT_EQ(Run(Script("pay.txt", kOpen + kBuyPotion + "frames 5\nquit\n")), 0);
    EXPECT_EQ(Saved(keys::kSavedInventory), "");
    ASSERT_EQ(Record()["purchases"].size(), 1u);
    EXPECT_EQ(Record()["purchases"][0]["state"], "pending");

    const fs::path wait = Script("wait.txt", kOpen + "quit\n");
    ASSERT_EQ(Run(wait), 0);
    const std::string delivered = Saved(keys::kSavedInventory);
    EXPECT_EQ(delivered.size(), 3u);
    EXPECT_EQ(Saved(keys::kDeliveredPurchases), Record()["purchases"][0]["transactionId"]);
    EXPECT_EQ(Record()["purchases"][0]["state"], "complete");

    ASSERT_EQ(Run(wait), 0);
    EXPECT_EQ(Saved(keys::kSavedInventory), delivered);
}

TEST_F(StorePurchaseProgramTest, KilledAtRandomMomentsEveryPaidPurchaseIsDeliveredExactlyOnce)
{
    std::string buying = kOpen;
    for (int i = 0; i < 12; ++i)
        buying += kBuyPotion + "seconds 0.55\npress CloseGreetingsButton\n";
    const fs::path script = Script("buy.txt", buying + "quit\n");

    // One whole run shows how long the purchases take on this machine; the kills fall anywhere within that.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(script), 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> delay(0, whole.count());
    constexpr int kKills = 12;
    for (int i = 0; i < kKills; ++i)
    {
        Program program(DataDir(), script);
        ASSERT_TRUE(program.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        program.Kill();
        program.Wait();
    }
    // One calm run lets the store report whatever is still pending.
    ASSERT_EQ(Run(Script("settle.txt", kOpen + "quit\n")), 0);

    const nlohmann::json record = Record();
    std::set<std::string> paid;
    for (const auto& purchase : record["purchases"])
    {
        EXPECT_EQ(purchase["state"], "complete") << purchase.dump();
        paid.insert(purchase["transactionId"].get<std::string>());
    }
    EXPECT_EQ(paid.size(), record["purchases"].size());
    EXPECT_GE(paid.size(), 12u);

    std::istringstream list(Saved(keys::kDeliveredPurchases));
    std::multiset<std::string> delivered{std::istream_iterator<std::string>(list), {}};
    EXPECT_EQ(std::set<std::string>(delivered.begin(), delivered.end()), paid);
    EXPECT_EQ(delivered.size(), paid.size()) << "a purchase was delivered twice";
    // Each delivery of one potion adds three characters, and only a delivery does.
    EXPECT_EQ(Saved(keys::kSavedInventory).size(), 3 * paid.size());
}

} // namespace
} // namespace moonbrew
