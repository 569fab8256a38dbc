#pragma once

// Kills the real program (SIGKILL) at random moments while the journey is
// played, run after run, and saves, and checks after every kill what the next start finds:
// a readable store, no frame's writes torn, nothing saved lost, and a start
// without a single error line. The durability test runs a few rounds of it;
// the soak tool (moonbrew_kill_soak) a thousand.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace moonbrew::soak
{

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One start of the program: standard output and standard error go to files,
// standard input is empty.
class ProgramRun
{
public:
    ProgramRun(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& outFile,
               const fs::path& errFile)
    {
        std::vector<std::string> words = {program.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun()
    {
        if (pid > 0 && !status)
        {
            kill(pid, SIGKILL);
            Wait();
        }
    }

    bool Started() const { return pid > 0; }
    void Kill() const { kill(pid, SIGKILL); }
    // The exit code, or 128 + the signal that ended it.
    int Wait()
    {
        if (!status)
        {
            int raw = 0;
            while (waitpid(pid, &raw, 0) < 0 && errno == EINTR)
            {
            }
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return *status;
    }
    // True once it has ended, without waiting.
    bool Ended()
    {
        if (status)
            return true;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid)
            return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
    }

private:
    pid_t pid = -1;
    std::optional<int> status;
};

struct Counts
{
    int rounds = 0;
    int killed = 0;                    // rounds ended by the kill (the rest ran to their end first)
    int checkedStarts = 0;             // starts that read the store and dumped it before their own kill
    int runsSaved = 0;                 // runs the last start found in the store
    int tornFrames = 0;                // a start found some of one frame's writes without the rest
    int lostValues = 0;                // a start found less than an earlier start had found
    int damagedStores = 0;             // a store moved aside as damaged
    int uncleanStarts = 0;             // a start that logged an error line, or failed
    std::vector<std::string> problems; // the first few, described

    bool Clean() const { return tornFrames + lostValues + damagedStores + uncleanStarts == 0; }
};

// What the saved game holds, as far as the soak looks.
struct Saved
{
    std::string inventory;
    std::int64_t berries = 0;
    std::int64_t rare = 0;
    std::int64_t distance = 0;
    std::int64_t plays = 0;
    std::int64_t ads = 0;
    double best = 0;
};

inline std::int64_t IntOf(const nlohmann::json& dump, const char* key)
{
    return dump.contains(key) ? dump[key]["value"].get<std::int64_t>() : 0;
}

inline Saved ReadDump(const nlohmann::json& dump)
{
    Saved saved;
    if (dump.contains("savedInventory"))
        saved.inventory = dump["savedInventory"]["value"].get<std::string>();
    saved.berries = IntOf(dump, "totalBerries");
    saved.rare = IntOf(dump, "totalRareBerries");
    saved.distance = IntOf(dump, "totalDistance");
    saved.plays = IntOf(dump, "totalPlays");
    saved.ads = IntOf(dump, "totalAdsWatched");
    if (dump.contains("bestScore") && dump["bestScore"]["value"].is_number())
        saved.best = dump["bestScore"]["value"].get<double>();
    return saved;
}

class KillSoak
{
public:
    KillSoak(fs::path program, fs::path folder, std::uint64_t seed)
        : program(std::move(program)), folder(std::move(folder)), random(seed)
    {
        fs::create_directories(this->folder);
        dataDir = this->folder / "data";
        script = this->folder / "play.txt";
        // The first line shows what the start found; then runs, one after
        // another, each ended by the crash that saves it: the tap starts the
        // run, the witch glides down into the brambles in about two seconds.
        // Then the rewarded video is watched: its end saves the count and the
        // rare berry in one frame, and closing the reward box the totals.
        std::ofstream out(script);
        out << "dump-prefs\n";
        // Far more runs than a round lasts, so that even an idle, fast
        // machine is still playing when the kill comes.
        for (int run = 0; run < 2000; ++run)
            out << "load 2\nseconds 0.3\ntap\nseconds 3.5\npress WatchAdButton\nseconds 5.2\n"
                   "press AdCloseButton\nframes 2\npress CloseRewardButton\nframes 2\n";
        out << "quit\n";
    }

    // One round: a start, a kill at a random moment, and the checks.
    void Round(Counts& counts)
    {
        ++counts.rounds;
        const fs::path outFile = folder / "out.txt";
        const fs::path errFile = folder / "err.txt";
        ProgramRun run(program,
                       {"--headless", "--data-dir", dataDir.string(), "--seed", std::to_string(random()),
                        "--scene", "2", "--ads", "ready", "--script", script.string()},
                       outFile, errFile);
        if (!run.Started())
        {
            Problem(counts, counts.uncleanStarts, "the program did not start");
            return;
        }
        // A run of the journey takes a few hundredths of a second here, so most
        // rounds see several end and save.
        std::uniform_int_distribution<int> delay(20, 1500);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(random));
        while (std::chrono::steady_clock::now() < until && !run.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool ended = run.Ended();
        run.Kill();
        const int status = run.Wait();
        if (!ended)
            ++counts.killed;
        else if (status != 0)
            Problem(counts, counts.uncleanStarts,
                    "a round ended by itself with status " + std::to_string(status));

        const std::string errors = ReadFile(errFile);
        if (errors.find(": error: ") != std::string::npos)
            Problem(counts, counts.uncleanStarts,
                    "a start logged: " + errors.substr(errors.find(": error: ")));
        // A round killed before the program made its data folder has nothing to look at.
        std::error_code noFolder;
        for (const auto& entry : fs::directory_iterator(dataDir, noFolder))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            {
                Problem(counts, counts.damagedStores, "damaged store moved aside: " + entry.path().string());
                fs::remove(entry.path());
            }

        const std::string out = ReadFile(outFile);
        const std::size_t end = out.find('\n');
        if (end == std::string::npos)
            return; // killed before it had read the store: the next start checks it
        ++counts.checkedStarts;
        Check(counts, ReadDump(nlohmann::json::parse(out.substr(0, end))));
    }

    // The last start's view, after the rounds.
    void Finish(Counts& counts) { counts.runsSaved = static_cast<int>(last.plays); }

private:
    static void Problem(Counts& counts, int& count, const std::string& what)
    {
        ++count;
        if (counts.problems.size() < 10)
            counts.problems.push_back(what);
    }

    void Check(Counts& counts, const Saved& now)
    {
        // The end of a run saves its berries with the totals; a watched video
        // its count with its rare berry; closing the reward box adds that berry
        // to the totals. So the inventory holds the berries the totals count,
        // and the same number more of rare ones, which grows by at most one a
        // kill (a kill with the reward box open keeps the berry, not the
        // totals); and it holds a rare berry for every video counted.
        std::int64_t berries = 0, rare = 0;
        for (const char c : now.inventory)
        {
            berries += c >= '1' && c <= '6';
            rare += c == '4' || c == '5';
        }
        const std::int64_t open = berries - now.berries;
        std::ostringstream state;
        state << "inventory " << now.inventory.size() << " codes (" << berries << " berries, " << rare
              << " rare), totals " << now.berries << " berries, " << now.rare << " rare, " << now.ads
              << " ads, " << now.distance << " m, " << now.plays << " plays";
        const bool whole = (open == lastOpen || open == lastOpen + 1) && rare - now.rare == open &&
                           rare >= now.ads && now.distance % 10 == 0 && now.best <= now.distance;
        lastOpen = open;
        // A tear stays in the store, so only the start that first finds one counts it.
        if (!whole && lastWhole)
            Problem(counts, counts.tornFrames, "torn: " + state.str());
        lastWhole = whole;
        if (now.plays < last.plays || now.berries < last.berries || now.distance < last.distance ||
            now.ads < last.ads || now.inventory.compare(0, last.inventory.size(), last.inventory) != 0)
            Problem(counts, counts.lostValues,
                    "lost: " + state.str() + "; " + std::to_string(last.plays) + " plays before");
        last = now;
    }

    fs::path program;
    fs::path folder;
    fs::path dataDir;
    fs::path script;
    std::mt19937_64 random;
    Saved last;
    bool lastWhole = true;
    std::int64_t lastOpen = 0;
};

} // namespace moonbrew::soak
