/*
 * Checks how settings text becomes typed values, first through the two validators alone and then
 * through LoadSettings on real files. The fixture tests put a settings.json in a temporary folder,
 * or leave it absent, load it with a quiet log, and compare the returned values, the error lines
 * and sometimes the bytes left on disk. The rule running through them is that a bad value costs
 * only itself: it falls back to its default and adds an error, while good neighbours in the same
 * file are kept.
 */
#include "platform/Settings.h"
#include "platform/Log.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

using testsupport::Errors;
using testsupport::ReadText;

// GoogleTest builds a new fixture object per test, so each one starts with its own folder and an
// empty log, and error counts never carry over.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { log.SetEchoToStderr(false); }

    // The fixture does not create this file, so a test that writes nothing first exercises the
    // missing-file path.
    fs::path SettingsPath() const { return folder.Path() / "settings.json"; }

    testsupport::TempFolder folder;
    Log log;
};

TEST(AdGameIdTest, AcceptsExactlySevenDecimalDigits)
{
    for (const char* good : {"3581240", "0000000", "9999999"})
    {
        EXPECT_EQ(ValidateAdGameId(good), std::nullopt) << good;
    }
    // Several entries are exactly seven characters long, such as "-358124" and "0x35812", so a
    // length check alone would let them through. The last one holds seven full-width digits, which
    // are not ASCII digits and take more than seven bytes.
    const char* bad[] = {"",          "358124",   "35812400",  "abc",           "358124a",
                         " 3581240",  "3581240 ", "-358124",   "+358124",       "3581.24",
                         "35812\n40", "0x35812",  "3 581 240", "３５８１２４０"};
    for (const char* value : bad)
    {
        const std::optional<std::string> problem = ValidateAdGameId(value);
        // This has to be an ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(problem.has_value()) << "accepted '" << value << "'";
        EXPECT_NE(problem->find("exactly 7 decimal digits"), std::string::npos) << *problem;
        // Quoted with control bytes escaped, so a value cannot break the log line.
        // (Appended, not "'" + ...: GCC 12 reports a false overlap there at -O3.)
        EXPECT_NE(problem->find(std::string("'").append(Printable(value)).append("'")), std::string::npos)
            << *problem;
    }
    EXPECT_EQ(ValidateAdGameId("abc"), "ad game id must be exactly 7 decimal digits, got 'abc'");
}

TEST(AdModeTest, ParsesTheThreeLowerCaseNamesOnly)
{
    EXPECT_EQ(ParseAdMode("ready"), AdMode::Ready);
    EXPECT_EQ(ParseAdMode("none"), AdMode::None);
    EXPECT_EQ(ParseAdMode("fail"), AdMode::Fail);
    // Matching is exact: case is not folded, blanks are not trimmed, and a longer word that starts
    // with a valid name is still refused.
    for (const char* bad : {"", "Ready", "NONE", " fail", "fail ", "off", "readyy"})
    {
        EXPECT_EQ(ParseAdMode(bad), std::nullopt) << bad;
    }
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsWrittenOut)
{
    const Settings settings = LoadSettings(SettingsPath(), log);

    EXPECT_EQ(settings.adGameId, "3581240");
    EXPECT_EQ(settings.adMode, AdMode::Ready);
    ASSERT_TRUE(fs::exists(SettingsPath()));
    // Comparing parsed JSON ignores key order and whitespace, while still failing on an extra or
    // missing key.
    EXPECT_EQ(nlohmann::json::parse(ReadText(SettingsPath())),
              (nlohmann::json{{"adGameId", "3581240"}, {"ads", "ready"}, {"store", "ready"}}));
    EXPECT_TRUE(Errors(log).empty());

    const std::string written = ReadText(SettingsPath());
    // The loader must accept its own output: the second load takes the existing-file path and may
    // neither change the bytes nor log an error.
    LoadSettings(SettingsPath(), log);
    EXPECT_EQ(ReadText(SettingsPath()), written);
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(SettingsTest, GoodFileIsRead)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. Both values differ from the defaults, so a load that ignored the
    // file would fail here.
    std::ofstream(SettingsPath()) << R"({"adGameId": "1234567", "ads": "fail"})";
    const Settings settings = LoadSettings(SettingsPath(), log);

    EXPECT_EQ(settings.adGameId, "1234567");
    EXPECT_EQ(settings.adMode, AdMode::Fail);
    EXPECT_TRUE(Errors(log).empty());
}

// One file content with the values it must load as.
struct FileCase
{
    const char* content;
    const char* adGameId;
    AdMode adMode;
    // Texts the single error line must hold; none means no error is expected.
    std::vector<std::string> mentions;
};

TEST_F(SettingsTest, BadContentIsLoggedReplacedByDefaultsAndLeftInTheFile)
{
    // An empty file is an error, but an empty object is not, since absent keys simply mean
    // defaults. The truncated second row contains a good id, yet broken JSON yields nothing, so
    // the default id is expected. In the later rows one value is bad and the other survives: an id
    // of "abc" still leaves the mode at None. The unquoted 1234567 has the right digits but the
    // wrong JSON type.
    const std::vector<FileCase> cases = {
        {"", "3581240", AdMode::Ready, {"not valid JSON"}},
        {"{\"adGameId\": \"1234567\",", "3581240", AdMode::Ready, {"not valid JSON"}},
        {"adGameId=1234567", "3581240", AdMode::Ready, {"not valid JSON"}},
        {"[\"1234567\"]", "3581240", AdMode::Ready, {"JSON object"}},
        {"{}", "3581240", AdMode::Ready, {}},
        {"{\"adGameId\": \"abc\", \"ads\": \"none\"}",
         "3581240",
         AdMode::None,
         {"7 decimal digits", "'abc'"}},
        {"{\"adGameId\": 1234567, \"ads\": \"none\"}", "3581240", AdMode::None, {"adGameId", "string"}},
        {"{\"adGameId\": \"7654321\", \"ads\": \"sometimes\"}",
         "7654321",
         AdMode::Ready,
         {"ads", "sometimes"}},
        {"{\"adGameId\": \"7654321\", \"ads\": false}", "7654321", AdMode::Ready, {"ads", "false"}},
    };
    for (const FileCase& fileCase : cases)
    {
        SCOPED_TRACE(fileCase.content);
        std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc) << fileCase.content;
        // A log per case keeps the count below to the errors of this file alone.
        Log caseLog;
        caseLog.SetEchoToStderr(false);

        const Settings settings = LoadSettings(SettingsPath(), caseLog);

        EXPECT_EQ(settings.adGameId, fileCase.adGameId);
        EXPECT_EQ(settings.adMode, fileCase.adMode);
        // Loading must not overwrite a file it could not fully use.
        EXPECT_EQ(ReadText(SettingsPath()), fileCase.content);
        const std::vector<std::string> errors = Errors(caseLog);
        // Stops the test before errors[0] is read from an empty vector.
        ASSERT_EQ(errors.size(), fileCase.mentions.empty() ? 0u : 1u);
        for (const std::string& part : fileCase.mentions)
        {
            EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
        }
        if (!errors.empty())
        {
            EXPECT_NE(errors[0].find(SettingsPath().string()), std::string::npos) << errors[0];
        }
    }
}

TEST_F(SettingsTest, AFileFarLargerThanSettingsIsRefusedUnread)
{
    std::ofstream(SettingsPath()) << R"({"adGameId": "7654321"})";
    // Growing the file keeps the valid id at its start, so getting the default below shows that
    // the content was not used. The size is 300 * 1024 * 1024 = 314572800, the number the error
    // line must quote.
    fs::resize_file(SettingsPath(), 300u * 1024 * 1024); // sparse: no time to make, much to read
    const Settings settings = LoadSettings(SettingsPath(), log);

    EXPECT_EQ(settings.adGameId, "3581240");
    ASSERT_EQ(Errors(log).size(), 1u);
    EXPECT_NE(Errors(log)[0].find("314572800 bytes"), std::string::npos) << Errors(log)[0];
    EXPECT_EQ(fs::file_size(SettingsPath()), 300u * 1024 * 1024);
}

TEST_F(SettingsTest, AGarbageFileIsQuotedEscapedInTheLog)
{
    struct Case
    {
        std::string content;
        const char* quoted;
    };
    // The escape style depends on where the byte is met. A raw ESC breaks the JSON and is reported
    // as U+001B, while the one written as a JSON escape parses well, reaches the id check and is
    // quoted as \x1B.
    const std::vector<Case> cases = {
        {"\xff\xfe\x01garbage\r\n", "\\xFF"},
        {"{\"ads\": \xc3\x28}", "\\xC3"},
        {"\x1b[2Jgarbage", "U+001B"},
        {"{\"adGameId\": \"\\u001b[31m\"}", "\\x1B[31m"},
    };
    for (const auto& [content, quoted] : cases)
    {
        std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc) << content;
        Log caseLog;
        caseLog.SetEchoToStderr(false);
        LoadSettings(SettingsPath(), caseLog);
        ASSERT_EQ(Errors(caseLog).size(), 1u);
        const std::string line = Errors(caseLog)[0];
        EXPECT_TRUE(IsValidUtf8(line)) << line;
        // Where char is signed, bytes from 0x80 up are negative, so without the c >= 0 test valid
        // UTF-8 text would count as control characters.
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < 0x20; })) << line;
        EXPECT_NE(line.find(quoted), std::string::npos) << line;
    }
}

TEST_F(SettingsTest, EachBadValueGetsItsOwnLine)
{
    // Both values are wrong in well-formed JSON, so each is judged separately, unlike a syntax
    // error, which gives a single line for the whole file.
    std::ofstream(SettingsPath()) << R"({"adGameId": "12", "ads": "maybe"})";
    const Settings settings = LoadSettings(SettingsPath(), log);

    EXPECT_EQ(settings.adGameId, "3581240");
    EXPECT_EQ(settings.adMode, AdMode::Ready);
    EXPECT_EQ(Errors(log).size(), 2u);
}

TEST_F(SettingsTest, StoreModeIsReadAndABadOneKeepsTheDefault)
{
    struct StoreCase
    {
        const char* content;
        StoreMode mode;
        bool error;
    };
    // The first two rows differ from the default and so prove the value is read. "Empty" fails on
    // its capital and 2 on its type, and both fall back to Ready with an error.
    for (const StoreCase& c : {StoreCase{R"({"store": "unavailable"})", StoreMode::Unavailable, false},
                               StoreCase{R"({"store": "empty"})", StoreMode::Empty, false},
                               StoreCase{R"({"store": "ready"})", StoreMode::Ready, false},
                               StoreCase{R"({"store": "Empty"})", StoreMode::Ready, true},
                               StoreCase{R"({"store": 2})", StoreMode::Ready, true}})
    {
        SCOPED_TRACE(c.content);
        std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc) << c.content;
        Log caseLog;
        caseLog.SetEchoToStderr(false);
        EXPECT_EQ(LoadSettings(SettingsPath(), caseLog).storeMode, c.mode);
        const std::vector<std::string> errors = Errors(caseLog);
        ASSERT_EQ(errors.size(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_NE(errors[0].find("\"store\""), std::string::npos) << errors[0];
        }
    }
}

} // namespace
} // namespace moonbrew
