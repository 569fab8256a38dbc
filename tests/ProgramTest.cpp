/*
 * Starts the built program as a child process with a script file and judges it by its exit code,
 * its output and its error text. The starts within one test share a data folder inside the test's
 * own temporary folder, so what one start saves is what the next one reads. Run waits for its
 * process to end before reading the output files, which keeps those starts strictly one after
 * another. Prefs is itself another start, so it needs a data folder that no running copy still
 * holds.
 */
#include "KillSoak.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DataDir.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

struct Outcome
{
    int exit;
    std::string out;
    std::string err;
};

// Starts of the real program on one data folder, headless.
class ProgramTest : public ::testing::Test
{
protected:
    fs::path DataDir() const { return folder.Path() / "data"; }

    Outcome Run(const std::string& script, std::vector<std::string> options = {})
    {
        const fs::path scriptFile = folder.Path() / "script.txt";
        // The stream is a temporary, closed at the end of this statement, so the whole script is
        // on disk before the program starts. Script and output names are fixed: a later call
        // overwrites them.
        std::ofstream(scriptFile) << script;
        std::vector<std::string> arguments = {"--headless", "--data-dir", DataDir().string(), "--script",
                                              scriptFile.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        soak::ProgramRun run(MOONBREW_PROGRAM, arguments, folder.Path() / "out.txt",
                             folder.Path() / "err.txt");
        const int exit = run.Wait();
        return {exit, soak::ReadFile(folder.Path() / "out.txt"), soak::ReadFile(folder.Path() / "err.txt")};
    }

    nlohmann::json Prefs()
    {
        const Outcome outcome = Run("dump-prefs\n");
        // An ASSERT cannot be used in a function that returns a value, so a failed start is noted
        // here and the parse below throws if the output is not JSON.
        EXPECT_EQ(outcome.exit, 0) << outcome.err;
        return nlohmann::json::parse(outcome.out);
    }

    testsupport::TempFolder folder;
};

TEST_F(ProgramTest, AStartAtAnotherSceneDoesTheOneTimeWipeSoTheNextStartKeepsItsProgress)
{
    for (const char* scene : {"1", "2"})
    {
        SCOPED_TRACE(scene);
        // Without this the second scene would find the mark left by the first and prove nothing.
        fs::remove_all(DataDir());
        ASSERT_EQ(Run("set-pref totalBerries int 5\nframes 2\n", {"--scene", scene}).exit, 0);
        const nlohmann::json prefs = Prefs();
        // Prefs starts the program again. Had the wipe been left for that start, the 5 would be
        // gone.
        EXPECT_EQ(prefs["totalBerries"]["value"], 5);
        EXPECT_EQ(prefs["isResetDone6"]["value"], 1);
    }
}

TEST_F(ProgramTest, AStoreWithoutTheWipesMarkIsWipedOnceWithALogLine)
{
    {
        // The block ends before the program is started, so the store is closed in this process by
        // the time the program opens the same file.
        Log quiet;
        quiet.SetEchoToStderr(false);
        fs::create_directories(DataDir());
        auto store = PreferenceStore::Open(PreferenceFilePath(DataDir()), quiet);
        store->SetInt("totalBerries", 7);
        store->SetString("savedInventory", "123");
    }
    const Outcome first = Run("dump-prefs\n", {"--scene", "2"});
    ASSERT_EQ(first.exit, 0) << first.err;
    const nlohmann::json wiped = nlohmann::json::parse(first.out);
    EXPECT_FALSE(wiped.contains("totalBerries"));
    EXPECT_FALSE(wiped.contains("savedInventory"));
    // The two keys are the ones set above.
    EXPECT_NE(first.err.find("wiped its 2 keys once"), std::string::npos) << first.err;

    ASSERT_EQ(Run("set-pref totalBerries int 9\n").exit, 0);
    EXPECT_EQ(Prefs()["totalBerries"]["value"], 9);
}

// The program ending in the middle of a run ends the run: the flight counts
// and its results are kept.
TEST_F(ProgramTest, QuittingInTheMiddleOfARunKeepsTheRun)
{
    const Outcome run = Run("tap\nframes 30\nquit\n", {"--scene", "2"});
    ASSERT_EQ(run.exit, 0) << run.err;
    const nlohmann::json prefs = Prefs();
    EXPECT_EQ(prefs["totalPlays"]["value"], 1);
    EXPECT_EQ(prefs["savedInventory"]["value"], "");
}

// The same script and seed on the same fresh data folder give the same
// output, the store's transaction ids included.
TEST_F(ProgramTest, AStorePurchaseDumpsTheSameForTheSameSeed)
{
    const std::string script =
        "seconds 1.2\npress Buy50BerriesButton\npress StoreBuyButton\nseconds 1\ndump-prefs\n";
    std::vector<std::string> dumps;
    for (const char* seed : {"5", "5", "6"})
    {
        fs::remove_all(DataDir());
        const Outcome run = Run(script, {"--scene", "5", "--seed", seed});
        ASSERT_EQ(run.exit, 0) << run.err;
        // Two dumps without a purchase could be equal for the wrong reason, so the purchase is
        // checked first.
        ASSERT_NE(run.out.find("deliveredPurchases"), std::string::npos) << run.out;
        dumps.push_back(run.out);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    // The third dump, from seed 6, rules out output that ignores the seed.
    EXPECT_NE(dumps[0], dumps[2]);
}

TEST_F(ProgramTest, ASecondCopyOnTheSameDataFolderRefusesToStart)
{
    const fs::path longScript = folder.Path() / "long.txt";
    // So many frames that this copy is still running when the second one is tried.
    std::ofstream(longScript) << "frames 100000000\n";
    soak::ProgramRun first(MOONBREW_PROGRAM,
                           {"--headless", "--data-dir", DataDir().string(), "--script", longScript.string()},
                           folder.Path() / "first-out.txt", folder.Path() / "first-err.txt");
    // The first copy holds the lock once its store is open: it has dumped nothing, so wait for the file.
    for (int i = 0; i < 500 && !fs::exists(PreferenceFilePath(DataDir())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const Outcome second = Run("set-pref totalBerries int 5\n");
    EXPECT_EQ(second.exit, 1);
    EXPECT_NE(second.err.find("is in use by another copy of Moonbrew"), std::string::npos) << second.err;

    // The system lets go of a killed copy's lock.
    first.Kill();
    // The next start must not begin before the killed process has really ended.
    first.Wait();
    EXPECT_EQ(Run("set-pref totalBerries int 5\n").exit, 0);
    EXPECT_EQ(Prefs()["totalBerries"]["value"], 5);
}

} // namespace
} // namespace moonbrew
