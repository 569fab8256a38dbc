/*
 * Checks that an argument list is turned into settings or refused with an explanation. The good
 * table gives a list and a function that edits a default CommandLine into the expected result; the
 * test parses the list and compares the two field by field. The bad table gives a list and a piece
 * of text the error must contain, and the parser must then return no value. Both tables share a
 * helper that quotes the arguments for failure output. A last test looks up option names in the
 * usage text.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

using Args = std::vector<std::string>;

// Quotes the arguments one by one so that a value with a space still reads as one argument:
// --data-dir with /tmp/moon brew prints as '--data-dir' '/tmp/moon brew'. An empty list gives an
// empty string.
std::string Joined(const Args& args)
{
    std::string out;
    // The separating space depends on out having text already. The quotes alone add two
    // characters, so that holds from the second argument on.
    for (const std::string& a : args)
        out += (out.empty() ? "" : " ") + ("'" + a + "'");
    return out;
}

// A list that must parse. Fields that expect leaves alone must come out at their defaults.
struct GoodCase
{
    Args args;
    std::function<void(CommandLine&)> expect; // what differs from the defaults
};

// GoogleTest finds this overload through the namespace of the type and uses it in failure
// messages, where it would otherwise print raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << Joined(c.args);
}

// Parsing needs no set-up, so the fixture exists just to carry the row type of the table.
class GoodCommandLineTest : public ::testing::TestWithParam<GoodCase>
{
};

TEST_P(GoodCommandLineTest, ArgumentsAreUnderstood)
{
    const GoodCase& c = GetParam();
    // Starting from the defaults means a row also proves that its option leaves the other compared
    // fields alone. A new field of CommandLine needs its own comparison below to be covered.
    CommandLine expected;
    // A null function stands for plain defaults. The check is needed because calling an empty
    // std::function throws.
    if (c.expect)
        c.expect(expected);
    std::string error;

    const auto line = ParseCommandLine(c.args, error);

    // This must be an ASSERT: the lines below dereference line, which is undefined on an empty
    // optional.
    ASSERT_TRUE(line.has_value()) << error;
    // A successful parse must leave the error text empty, so a message cannot accompany a valid
    // result.
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(line->headless, expected.headless);
    EXPECT_EQ(line->help, expected.help);
    EXPECT_EQ(line->version, expected.version);
    EXPECT_EQ(line->dataDir, expected.dataDir);
    EXPECT_EQ(line->seed, expected.seed);
    EXPECT_EQ(line->scene, expected.scene);
    EXPECT_EQ(line->script, expected.script);
    EXPECT_EQ(line->fullscreen, expected.fullscreen);
    EXPECT_EQ(line->autopilot, expected.autopilot);
    EXPECT_EQ(line->ads, expected.ads);
    EXPECT_EQ(line->adGameId, expected.adGameId);
    EXPECT_EQ(line->store, expected.store);
}

// The rows cover the options one at a time, then repeated, opposed and combined ones. Rows with a
// null function expect the defaults, so the row for --scene 0 also fixes the default scene at 0.
INSTANTIATE_TEST_SUITE_P(Lists, GoodCommandLineTest,
                         ::testing::Values(GoodCase{{}, nullptr},
                                           GoodCase{{"--headless"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.headless = true;
                                                    }},
                                           GoodCase{{"--headless", "--script", "run.txt"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.headless = true;
                                                        l.script = "run.txt";
                                                    }},
                                           GoodCase{{"--script", "-", "--headless"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The script is named before --headless here. The
                                                        // parser therefore cannot refuse --script on sight
                                                        // for lack of --headless; that rule can be judged
                                                        // only once the whole list is known.
                                                        l.headless = true;
                                                        l.script = "-";
                                                    }},
                                           GoodCase{{"--fullscreen"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.fullscreen = true;
                                                    }},
                                           GoodCase{{"--fullscreen", "--windowed"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The two options write the same field and the later
                                                        // one wins. False must come from --windowed undoing
                                                        // --fullscreen, and the mirrored row below shows
                                                        // that the order decides, not the option.
                                                        l.fullscreen = false;
                                                    }},
                                           GoodCase{{"--version"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.version = true;
                                                    }},
                                           GoodCase{{"--windowed", "--fullscreen"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.fullscreen = true;
                                                    }},
                                           GoodCase{{"--seed", "0"},
                                                    [](CommandLine& l)
                                                    {
                                                        // Zero is a valid seed. It is spelled out, unlike in
                                                        // the row for --scene 0, so the row holds whatever
                                                        // the default seed is.
                                                        l.seed = 0;
                                                    }},
                                           GoodCase{{"--seed", "18446744073709551615"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The largest value of an unsigned 64-bit integer,
                                                        // 2^64 - 1. One more, 18446744073709551616, is in
                                                        // the table of refused lists, so the two rows pin
                                                        // the limit from both sides.
                                                        l.seed = 18446744073709551615ULL;
                                                    }},
                                           GoodCase{{"--scene", "0"}, nullptr},
                                           GoodCase{{"--scene", "5"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.scene = 5;
                                                    }},
                                           // The game, not the command line, knows its scenes.
                                           GoodCase{{"--scene", "6"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.scene = 6;
                                                    }},
                                           GoodCase{{"--data-dir", "/tmp/moon brew"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The space must survive: an argument is taken as a
                                                        // whole and not split again.
                                                        l.dataDir = "/tmp/moon brew";
                                                    }},
                                           GoodCase{{"--store", "unavailable"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.store = StoreMode::Unavailable;
                                                    }},
                                           GoodCase{{"--store", "empty"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.store = StoreMode::Empty;
                                                    }},
                                           GoodCase{{"--ads", "ready"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.ads = AdMode::Ready;
                                                    }},
                                           GoodCase{{"--ads", "none"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.ads = AdMode::None;
                                                    }},
                                           GoodCase{{"--ads", "fail"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.ads = AdMode::Fail;
                                                    }},
                                           GoodCase{{"--ad-game-id", "0123456"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The id is kept as text, which preserves the
                                                        // leading zero; as a number it would turn into
                                                        // 123456. Seven digits are accepted, while the
                                                        // refused rows try six, eight and a letter among
                                                        // seven.
                                                        l.adGameId = "0123456";
                                                    }},
                                           GoodCase{{"--autopilot"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.autopilot = true;
                                                    }},
                                           GoodCase{{"--help"},
                                                    [](CommandLine& l)
                                                    {
                                                        l.help = true;
                                                    }},
                                           GoodCase{{"-h"},
                                                    [](CommandLine& l)
                                                    {
                                                        // The short form sets the same field as --help.
                                                        l.help = true;
                                                    }},
                                           GoodCase{{"--seed", "1", "--seed", "2"},
                                                    [](CommandLine& l)
                                                    {
                                                        // A repeated option is not an error; the last value
                                                        // replaces the earlier one.
                                                        l.seed = 2;
                                                    }},
                                           GoodCase{{"--headless", "--autopilot", "--seed", "7", "--scene",
                                                     "2", "--data-dir", "d", "--ads", "none"},
                                                    [](CommandLine& l)
                                                    {
                                                        // Flags and options with values are mixed here, so a
                                                        // value wrongly read as an option, or an option
                                                        // swallowed as a value, would shift everything after
                                                        // it.
                                                        l.headless = true;
                                                        l.autopilot = true;
                                                        l.seed = 7;
                                                        l.scene = 2;
                                                        l.dataDir = "d";
                                                        l.ads = AdMode::None;
                                                    }}));

// A list that must be refused, with the text that tells the user which argument was at fault.
struct BadCase
{
    Args args;
    std::string message; // the error contains this
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << Joined(c.args);
}

class BadCommandLineTest : public ::testing::TestWithParam<BadCase>
{
};

// Checks the refusal and its explanation together, so a list refused for a different reason than
// the row intends still fails.
TEST_P(BadCommandLineTest, BadArgumentIsRefusedWithAMessageNamingIt)
{
    const BadCase& c = GetParam();
    std::string error;

    const auto line = ParseCommandLine(c.args, error);

    EXPECT_FALSE(line.has_value());
    // The search is for a part of the message, so its wording can change around the quoted
    // argument. A row must give non-empty text, since an empty string is found in any message.
    EXPECT_NE(error.find(c.message), std::string::npos) << "error: " << error;
}

// The rows fall into unknown words, options at the end of the list without their value, malformed
// numbers, values outside a fixed set, and --script without --headless. Signs are refused even in
// +5, trailing letters are not dropped from 12abc, and Ready fails because the modes are
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadCommandLineTest,
    ::testing::Values(
        BadCase{{"--bogus"}, "'--bogus'"}, BadCase{{"headless"}, "'headless'"},
        BadCase{{"--headless", "extra"}, "'extra'"}, BadCase{{"--seed"}, "--seed needs a value"},
        BadCase{{"--seed", "-1"}, "'-1'"}, BadCase{{"--seed", "+5"}, "'+5'"},
        BadCase{{"--seed", "12abc"}, "'12abc'"}, BadCase{{"--seed", ""}, "--seed"},
        BadCase{{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
        BadCase{{"--scene"}, "--scene needs a value"}, BadCase{{"--scene", "-1"}, "'-1'"},
        BadCase{{"--scene", "two"}, "'two'"}, BadCase{{"--script", "run.txt"}, "--script needs --headless"},
        BadCase{{"--headless", "--script"}, "--script needs a value"},
        BadCase{{"--data-dir", ""}, "--data-dir"}, BadCase{{"--data-dir"}, "--data-dir needs a value"},
        BadCase{{"--ads", "maybe"}, "'maybe'"}, BadCase{{"--ads", "Ready"}, "'Ready'"},
        BadCase{{"--ads"}, "--ads needs a value"}, BadCase{{"--ad-game-id", "123456"}, "123456"},
        BadCase{{"--ad-game-id", "12345678"}, "12345678"}, BadCase{{"--ad-game-id", "12a4567"}, "12a4567"},
        BadCase{{"--store", "closed"}, "'closed'"}, BadCase{{"--store"}, "--store needs a value"}));

// Guards against an option that works but is missing from the help text.
TEST(CommandLineTest, UsageNamesEveryOption)
{
    const std::string usage = UsageText();
    // The list is kept by hand, so an option added to the parser must be added here as well. The
    // name is streamed into the failure to tell which one was not found.
    for (const char* option : {"--windowed", "--fullscreen", "--headless", "--script", "--data-dir", "--seed",
                               "--scene", "--autopilot", "--ads", "--ad-game-id", "--version", "--store"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
} // namespace moonbrew
