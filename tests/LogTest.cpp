/*
 * Checks a log that sends each message to up to three places: a list in memory, standard error
 * and, when given a path, a file. The tests read each one back through Lines and Contains, gtest's
 * stderr capture, or FileLines. Most turn the echo off right after construction, which keeps the
 * test output quiet but cannot silence what the constructor itself reports.
 */
#include "platform/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

std::vector<std::string> FileLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

TEST(LogTest, StandardErrorLinesCarryLevelAndTextOnly)
{
    Log log;
    ::testing::internal::CaptureStderr();
    log.Info("scene loaded");
    log.Error("missing image 'moon.svg'");
    log.SetEchoToStderr(false);
    log.Info("not echoed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "moonbrew: info: scene loaded\nmoonbrew: error: missing image 'moon.svg'\n");
}

TEST(LogTest, FileLinesCarryATimestampAndAreAppended)
{
    const testsupport::TempFolder folder;
    const auto file = folder.Path() / "not" / "yet" / "there" / "moonbrew.log";
    {
        // The inner scope destroys this log before the next one opens the same file, so finding
        // both lines later proves that opening appends instead of truncating. The three parent
        // folders do not exist yet, so the log has to create them.
        Log log(file);
        log.SetEchoToStderr(false);
        log.Info("first run");
    }
    {
        Log log(file);
        log.SetEchoToStderr(false);
        log.Error("second run");
    }
    const std::vector<std::string> lines = FileLines(file);
    ASSERT_EQ(lines.size(), 2u);
    // Ends with a space and has no level, which each pattern adds. regex_match must cover the
    // whole line, so extra text at either end would fail.
    const std::string stamp = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "info: first run"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "error: second run"))) << lines[1];
}

TEST(LogTest, NewlinesInATextBecomeSpacesSoALineStaysALine)
{
    const testsupport::TempFolder folder;
    Log log(folder.Path() / "moonbrew.log");
    log.SetEchoToStderr(false);
    // Each control character is replaced by its own space, so "\r\n" turns into two spaces, as the
    // expected text below shows.
    log.Info("one\ntwo\r\nthree");

    EXPECT_TRUE(log.Contains("one two  three"));
    EXPECT_EQ(FileLines(folder.Path() / "moonbrew.log").size(), 1u);
}

TEST(LogTest, ContainsMatchesWholeTextsOnly)
{
    Log log;
    log.SetEchoToStderr(false);
    log.Info("run ended");
    EXPECT_TRUE(log.Contains("run ended"));
    EXPECT_FALSE(log.Contains("run"));
    EXPECT_FALSE(log.Contains("run ended "));
}

TEST(LogTest, KeepsOnlyTheLatestThousandLines)
{
    Log log;
    log.SetEchoToStderr(false);
    // Logs 0 to 1004, which is 5 over the limit of 1000; the oldest five, 0 to 4, are dropped and
    // "5" becomes the front.
    for (int i = 0; i < 1005; ++i)
    {
        log.Info(std::to_string(i));
    }
    ASSERT_EQ(log.Lines().size(), 1000u);
    EXPECT_EQ(log.Lines().front().text, "5");
    EXPECT_EQ(log.Lines().back().text, "1004");
}

TEST(LogTest, UnopenableFileGivesOneErrorAndLoggingGoesOn)
{
    const testsupport::TempFolder folder;
    ::testing::internal::CaptureStderr();
    // Capturing starts before this line because the error is echoed during construction, when the
    // echo is still on.
    Log log(folder.Path()); // a folder cannot be opened as the log file
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    log.SetEchoToStderr(false);
    log.Info("still logging");

    // One line is the error from opening and the other is the message logged afterwards.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(echoed.find(folder.Path().string()), std::string::npos) << echoed;
    EXPECT_TRUE(log.Contains("still logging"));
}

} // namespace
} // namespace moonbrew
