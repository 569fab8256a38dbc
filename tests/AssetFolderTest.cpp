// Where the program finds its art and font: MOONBREW_ASSETS, the installed
// folder beside the program, or the source tree it was built from.

#include "platform/Renderer.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

TEST(AssetFolderTest, VariableThenInstalledFolderWithArtThenSourceTree)
{
    testsupport::TempFolder prefix;
    const fs::path program = prefix.Path() / "bin";
    const fs::path installed = program / ".." / "share" / "moonbrew";
    const fs::path empty = prefix.Path() / "share" / "empty";
    fs::create_directories(installed / "art");
    fs::create_directories(empty);
    const fs::path source = "/src/moonbrew/assets";
    const fs::path installedFolder = (prefix.Path() / "share" / "moonbrew").lexically_normal();

    const struct
    {
        const char* variable;
        fs::path installed;
        fs::path expected;
    } cases[] = {
        {nullptr, installed, installedFolder},
        {"", installed, installedFolder},
        {"/my/assets", installed, "/my/assets"},
        {"/my/assets", {}, "/my/assets"},
        {nullptr, empty, source},                     // a folder without art is not an installation
        {nullptr, prefix.Path() / "missing", source}, // a program run where it was built
        {nullptr, {}, source},                        // SDL could not tell where the program is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + ", " + c.installed.string());
        EXPECT_EQ(ChooseAssetFolder(c.variable, c.installed, source), c.expected);
    }
}

TEST(AssetFolderTest, BuiltProgramFindsTheSourceTreesArt)
{
    // The tests run from the build folder, where nothing is installed beside them.
    unsetenv("MOONBREW_ASSETS");
    EXPECT_EQ(AssetFolder(), fs::path(MOONBREW_ASSET_DIR));
    EXPECT_TRUE(fs::exists(AssetFolder() / "art" / "witch_fly_1.svg"));
}

} // namespace
} // namespace moonbrew
