/*
 * Checks how the data folder is chosen, created and locked. The fixture saves two environment
 * variables and moves into a temporary folder, so a test can change both and leave the process as
 * it found it. Cases then set the variables, ask for the folder and look at the disk. The lock
 * test uses a temporary folder of its own and relies on scopes to release its holders.
 */
#include "platform/DataDir.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

// Puts an environment variable back as it was when the test ends.
class SavedVariable
{
public:
    // The name is kept as a pointer, so it must outlive this object; the fixture passes literals.
    explicit SavedVariable(const char* name) : name(name)
    {
        if (const char* value = std::getenv(name))
        {
            // Copied at once, because a later setenv may invalidate the pointer getenv returned.
            saved = value;
        }
    }
    ~SavedVariable()
    {
        if (saved)
        {
            setenv(name, saved->c_str(), 1);
            return;
        }
        unsetenv(name);
    }
    // A nullopt unsets the variable, which is a different case from setting it to an empty string.
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
        {
            setenv(name, value->c_str(), 1);
            return;
        }
        unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

class DataDirTest : public ::testing::Test
{
protected:
    // The last fallback is relative to the working folder, so the tests work inside the temporary one.
    void SetUp() override { fs::current_path(folder.Path()); }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time folder goes.
    void TearDown() override { fs::current_path(workingFolder); }

    // Read while the fixture is constructed, before SetUp changes the working folder.
    const fs::path workingFolder = fs::current_path();
    testsupport::TempFolder folder;
    SavedVariable xdgDataHome{"XDG_DATA_HOME"};
    SavedVariable home{"HOME"};
};

TEST_F(DataDirTest, EnvironmentIsConsultedInOrderAndTheFolderIsCreated)
{
    struct Case
    {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        fs::path expected;
    };
    const std::string root = folder.Path().string();
    // The third row shows that a relative XDG_DATA_HOME is passed over in favour of HOME.
    const Case cases[] = {
        {root + "/xdg", root + "/home", root + "/xdg/moonbrew"},
        {"", root + "/home", root + "/home/.local/share/moonbrew"},
        {"relative/xdg", root + "/home", root + "/home/.local/share/moonbrew"},
        {std::nullopt, root + "/home", root + "/home/.local/share/moonbrew"},
        {std::nullopt, "", "./moonbrew-data"},
        {std::nullopt, std::nullopt, "./moonbrew-data"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.expected);
        xdgDataHome.Set(each.xdgDataHome);
        home.Set(each.home);

        const fs::path dir = ResolveDataDir(std::nullopt);

        EXPECT_EQ(dir, each.expected);
        EXPECT_TRUE(fs::is_directory(dir));
    }
}

TEST_F(DataDirTest, CommandLineValueWinsAndItsParentsAreCreated)
{
    xdgDataHome.Set(folder.Path().string() + "/xdg");
    const fs::path wanted = folder.Path() / "a" / "b" / "data";

    EXPECT_EQ(ResolveDataDir(wanted), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    // The variable was set, so its folder would exist had it been consulted and created.
    EXPECT_FALSE(fs::exists(folder.Path() / "xdg"));
}

TEST_F(DataDirTest, UnusablePathThrowsNamingIt)
{
    const fs::path file = folder.Path() / "taken";
    std::ofstream(file) << "not a folder";
    // A regular file can be neither the folder nor a parent of it.
    for (const fs::path& bad : {file, file / "inside"})
    {
        try
        {
            ResolveDataDir(bad);
            ADD_FAILURE() << "no error for " << bad;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(bad.string()), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(ResolveDataDir(fs::path()), std::runtime_error);
}

TEST(DataDirLockTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    testsupport::TempFolder folder;
    {
        const DataDirLock first(folder.Path());
        EXPECT_EQ(first.Result(), DataDirLock::Outcome::Held);
        const DataDirLock second(folder.Path());
        // Both holders live in this process, so the lock must tell holders apart, not just
        // processes.
        EXPECT_EQ(second.Result(), DataDirLock::Outcome::InUse);
    }
    // Succeeds because the block above released its lock; this temporary lets go at the end of the
    // statement.
    EXPECT_EQ(DataDirLock(folder.Path()).Result(), DataDirLock::Outcome::Held);
    const DataDirLock nowhere(folder.Path() / "missing");
    EXPECT_EQ(nowhere.Result(), DataDirLock::Outcome::Unlockable);
    EXPECT_NE(nowhere.Problem().find("moonbrew.lock"), std::string::npos) << nowhere.Problem();
}

} // namespace
} // namespace moonbrew
