// The window's size and full-screen state kept in settings.json: read at the
// start, written when the window closes, with the rest of the file left alone.

#include "platform/Log.h"
#include "platform/Settings.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::Errors;
using testsupport::ReadText;

// Gives each test a temporary folder of its own, so no settings file carries over from one to the
// next.
class WindowPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { log.SetEchoToStderr(false); }

    // Only builds the path. Nothing is there until a test writes it, which the test for a missing
    // file depends on.
    fs::path File() const { return folder.Path() / "settings.json"; }
    void Write(const std::string& text) const
    {
        // Binary mode keeps line ends as given, so the text can be compared byte for byte later.
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before it is read.
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;
    }

    testsupport::TempFolder folder;
    Log log;
};

struct ReadCase
{
    // Raw JSON text, so a case can hold values of the wrong type or range that a settings object
    // could not express.
    const char* content;
    WindowPlacement expected;
    // Texts the single error line must hold; none means no error is expected.
    std::vector<std::string> mentions;
};

TEST_F(WindowPlacementTest, IsReadWithEachBadValueReplacedByItsDefault)
{
    // Widths from 320 and heights from 180 are accepted, both up to 16384, ends included. A bad
    // value falls back alone: width 319 becomes 1280 while the height of 900 beside it stays. A
    // missing key takes its default without an error.
    const std::vector<ReadCase> cases = {
        {R"({"ads": "none"})", {1280, 720, false}, {}},
        {R"({"windowWidth": 1600, "windowHeight": 900, "fullscreen": true})", {1600, 900, true}, {}},
        {R"({"windowWidth": 320, "windowHeight": 16384})", {320, 16384, false}, {}},
        {R"({"windowWidth": 16384, "windowHeight": 180})", {16384, 180, false}, {}},
        {R"({"windowWidth": 319, "windowHeight": 900})", {1280, 900, false}, {"windowWidth", "319"}},
        {R"({"windowWidth": 900, "windowHeight": 179})", {900, 720, false}, {"windowHeight", "179"}},
        {R"({"windowWidth": 1600, "windowHeight": 16385})", {1600, 720, false}, {"windowHeight", "16385"}},
        {R"({"windowWidth": -1600})", {1280, 720, false}, {"windowWidth", "-1600"}},
        {R"({"windowWidth": 1600.5})", {1280, 720, false}, {"windowWidth", "1600.5"}},
        {R"({"windowWidth": "1600"})", {1280, 720, false}, {"windowWidth", "\"1600\""}},
        {R"({"windowWidth": 99999999999999999999})", {1280, 720, false}, {"windowWidth"}},
        {R"({"fullscreen": 1, "windowWidth": 800})", {800, 720, false}, {"fullscreen", "true or false"}},
        {R"({"fullscreen": "yes"})", {1280, 720, false}, {"fullscreen", "\"yes\""}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        Write(c.content);
        // A log for each case keeps the errors of earlier rows out of the count.
        Log caseLog;
        caseLog.SetEchoToStderr(false);

        const Settings settings = LoadSettings(File(), caseLog);

        EXPECT_EQ(settings.window, c.expected);
        // Reading must not repair the file: a bad value stays as the user wrote it.
        EXPECT_EQ(ReadText(File()), c.content);
        const std::vector<std::string> errors = Errors(caseLog);
        // Has to stop the test on a mismatch, since the loop below reads errors[0]. For a case
        // without mentions that loop does not run, so an empty list is never indexed.
        ASSERT_EQ(errors.size(), c.mentions.empty() ? 0u : 1u);
        for (const std::string& part : c.mentions)
            EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
    }
}

TEST_F(WindowPlacementTest, SavedPlacementComesBackAndEverythingElseStays)
{
    // Covers three kinds of key: "note", which must survive though it is no placement value,
    // "fullscreen", which is replaced, and the two sizes, which are added.
    Write(R"({"adGameId": "1234567", "ads": "fail", "note": "mine", "fullscreen": true})");

    SaveWindowPlacement(File(), {1500, 800, false}, log);

    // Compares parsed values, so key order and spacing may change but no key may be lost or added.
    EXPECT_EQ(json::parse(ReadText(File())), (json{{"adGameId", "1234567"},
                                                   {"ads", "fail"},
                                                   {"note", "mine"},
                                                   {"windowWidth", 1500},
                                                   {"windowHeight", 800},
                                                   {"fullscreen", false}}));
    const Settings settings = LoadSettings(File(), log);
    EXPECT_EQ(settings.window, (WindowPlacement{1500, 800, false}));
    EXPECT_EQ(settings.adGameId, "1234567");
    EXPECT_EQ(settings.adMode, AdMode::Fail);
    EXPECT_TRUE(Errors(log).empty());
    // Saving must leave no temporary file of this name beside the settings.
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
}

TEST_F(WindowPlacementTest, MissingFileIsWrittenWithTheDefaultsBesideThePlacement)
{
    // No file is written first, so saving has to create it. The other settings are compared with a
    // default Settings object, so the test holds when the defaults change.
    SaveWindowPlacement(File(), {1920, 1080, true}, log);

    const Settings settings = LoadSettings(File(), log);
    EXPECT_EQ(settings.window, (WindowPlacement{1920, 1080, true}));
    EXPECT_EQ(settings.adGameId, Settings{}.adGameId);
    EXPECT_EQ(settings.adMode, Settings{}.adMode);
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(WindowPlacementTest, FileThatIsNotAJsonObjectIsNeverWrittenOver)
{
    // The first text is an object cut off before its end. The second is valid JSON but an array,
    // so a successful parse alone is not enough to allow writing.
    for (const char* content : {"{\"adGameId\": \"1234567\",", "[1280, 720]", ""})
    {
        SCOPED_TRACE(content);
        Write(content);
        Log caseLog;
        caseLog.SetEchoToStderr(false);

        SaveWindowPlacement(File(), {1500, 800, true}, caseLog);

        EXPECT_EQ(ReadText(File()), content);
        const std::vector<std::string> errors = Errors(caseLog);
        // Exactly one error, which has to name the file and say that the placement was not kept,
        // as the caller gets no other sign here.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("not kept"), std::string::npos) << errors[0];
    }
}

} // namespace
} // namespace moonbrew
