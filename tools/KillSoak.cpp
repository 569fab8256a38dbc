// moonbrew_kill_soak [KILLS] [SEED] [PROGRAM]: kills the program (build/moonbrew
// by default) with SIGKILL at KILLS random moments (1000 by default) while it
// plays and saves, checks every next start, and prints the counts. Exit code 0
// when nothing was torn, lost or damaged and every start was clean.

#include "KillSoak.h"

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    using namespace moonbrew::soak;
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
    const fs::path folder = fs::temp_directory_path() / ("moonbrew-kill-soak-" + std::to_string(getpid()));
    const fs::path program = argc > 3 ? fs::path(argv[3]) : fs::path(MOONBREW_PROGRAM);
    KillSoak soak(program, folder, seed);
    Counts counts;
    for (int round = 0; round < kills; ++round)
    {
        soak.Round(counts);
        if ((round + 1) % 100 == 0)
            std::cerr << "kill-soak: " << round + 1 << " rounds\n";
    }
    soak.Finish(counts);
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::cout << "seed            " << seed << "\n"
              << "rounds          " << counts.rounds << "\n"
              << "killed          " << counts.killed << "\n"
              << "starts checked  " << counts.checkedStarts << "\n"
              << "runs saved      " << counts.runsSaved << "\n"
              << "torn frames     " << counts.tornFrames << "\n"
              << "lost values     " << counts.lostValues << "\n"
              << "damaged stores  " << counts.damagedStores << "\n"
              << "unclean starts  " << counts.uncleanStarts << "\n";
    for (const std::string& problem : counts.problems)
        std::cout << "  " << problem << "\n";
    return counts.Clean() ? 0 : 1;
}
