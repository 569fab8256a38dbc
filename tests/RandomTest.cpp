/*
 * Draws many numbers from Random and checks their bounds, their spread and their repeatability.
 * Ranges are half open, and one without room for a value yields its lower bound. The seeds are
 * fixed, so the statistical checks see the same draws at each run and do not fail now and then by
 * chance.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

struct RangeCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int lower;
    int upper;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.lower << ", " << c.upper << ")";
}

// The chi-square value a fair die with `bins` faces exceeds only once in a
// thousand throws of the whole sample (Wilson and Hilferty's approximation).
double ChiSquareLimit(int bins)
{
    // Worked for two bins: k is 1 and a is 2/9, so the cube of 1 - 0.222 + 3.09 * 0.471 gives a
    // limit of about 11.16.
    const double k = bins - 1;
    const double z = 3.09;
    const double a = 2.0 / (9.0 * k);
    return k * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

class UniformRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(UniformRangeTest, RangeDrawsEveryValueFromLowerToBelowUpperEvenly)
{
    const RangeCase& c = GetParam();
    Random random(2024);
    // The difference must fit in an int, so the ranges listed for this test are narrow. The whole
    // int range has its own test.
    const int span = c.upper - c.lower;
    const int perValue = 400;
    std::vector<int> counts(static_cast<size_t>(span), 0);
    // Each value is expected 400 times: a coin is thrown 800 times, a die 2400 times.
    for (int i = 0; i < span * perValue; ++i)
    {
        const int v = random.Range(c.lower, c.upper);
        ASSERT_GE(v, c.lower);
        ASSERT_LT(v, c.upper);
        ++counts[static_cast<size_t>(v - c.lower)];
    }
    double chiSquare = 0;
    for (const int n : counts)
        chiSquare += (n - perValue) * (n - perValue) / static_cast<double>(perValue);
    EXPECT_LT(chiSquare, ChiSquareLimit(span));
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_GT(counts[i], 0) << "never drew " << c.lower + static_cast<int>(i);
}

INSTANTIATE_TEST_SUITE_P(Ranges, UniformRangeTest,
                         ::testing::Values(RangeCase{"Coin", 0, 2}, RangeCase{"Die", 1, 7},
                                           RangeCase{"TenFromZero", 0, 10}, RangeCase{"AroundZero", -5, 5},
                                           RangeCase{"AllNegative", -1000, -990}, RangeCase{"Wide", 3, 200},
                                           RangeCase{"TopOfInt", INT_MAX - 4, INT_MAX},
                                           RangeCase{"BottomOfInt", INT_MIN, INT_MIN + 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomTest, WholeIntRangeStaysInsideAndReachesBothHalves)
{
    Random random(5);
    int negative = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const int v = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative += v < 0 ? 1 : 0;
    }
    // About 5000 of the 10000 draws should be negative, with a standard deviation of 50, so the
    // bounds lie six deviations away.
    EXPECT_GT(negative, 4700);
    EXPECT_LT(negative, 5300);
}

TEST(RandomTest, EmptyOrSingleValueRangeYieldsLower)
{
    // For the last pair the difference of the bounds does not fit in an int.
    const RangeCase cases[] = {{"Single", 5, 6},
                               {"Empty", 5, 5},
                               {"Reversed", 5, 4},
                               {"ReversedAcrossZero", 3, -3},
                               {"EmptyAtTop", INT_MAX, INT_MAX},
                               {"SingleAtTop", INT_MAX - 1, INT_MAX},
                               {"EmptyAtBottom", INT_MIN, INT_MIN},
                               {"ReversedFromTop", INT_MAX, INT_MIN}};
    Random random(9);
    for (const RangeCase& c : cases)
    {
        EXPECT_EQ(random.Range(c.lower, c.upper), c.lower) << c.name;
    }
}

std::vector<int> Draws(Random& random, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(random.Range(0, 1000000));
    return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence)
{
    Random a(77);
    Random b(77);
    Random other(78);
    const std::vector<int> first = Draws(a, 200);

    EXPECT_EQ(first, Draws(b, 200));
    EXPECT_NE(first, Draws(other, 200));
    // The generator has moved on by 200 draws, so only a real return to the start repeats them.
    a.Reseed(77);
    EXPECT_EQ(first, Draws(a, 200));
}

TEST(RandomTest, ValueLiesFromZeroToBelowOne)
{
    Random random(3);
    double sum = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
    }
    // The mean of 10000 even draws strays by about 0.003, well within 0.02.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

} // namespace
} // namespace moonbrew
