#include "KillSoak.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace moonbrew
{
namespace
{

// The real program, killed at random moments while it plays and saves: every
// next start finds the store readable, each frame's writes whole, nothing it
// had saved lost, and logs no error. moonbrew_kill_soak runs the same for a
// thousand kills.
TEST(SaveDurabilityTest, KillsAtRandomMomentsNeverTearOrLoseTheSavedGame)
{
    testsupport::TempFolder folder;
    soak::KillSoak soak(MOONBREW_PROGRAM, folder.Path(), std::random_device{}());
    soak::Counts counts;
    for (int round = 0; round < 8; ++round)
        soak.Round(counts);
    soak.Finish(counts);

    for (const std::string& problem : counts.problems)
        ADD_FAILURE() << problem;
    EXPECT_TRUE(counts.Clean());
    EXPECT_GE(counts.killed, 4) << "most rounds should end by the kill, not by themselves";
    EXPECT_GE(counts.checkedStarts, 4);
#ifndef __SANITIZE_ADDRESS__
    // Under the sanitizers the program plays some fifteen times slower, and a
    // round is killed before its first run ends; the checks above still hold.
    EXPECT_GE(counts.runsSaved, 1) << "no round lived to the end of a run, so no end of a run was tested";
#endif
}

} // namespace
} // namespace moonbrew
