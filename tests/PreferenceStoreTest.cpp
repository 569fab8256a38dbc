/*
 * Checks that the preference store keeps typed values in an SQLite file, and that it still gives
 * the game a usable store when that file is damaged, locked, unwritable or gone. Writes show in
 * reads at once, while the file follows later through a writer thread: Commit hands over a frame's
 * writes, and Flush also waits until they have been tried. Tests therefore look at the file
 * through a second connection after Flush, or close the store and open it again. Trouble is judged
 * by the error lines in the fixture's log and by the damaged copies left beside the store.
 */
#include "platform/PreferenceStore.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a caller for whom that matters has to
// check for it.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller goes on. Existing content is replaced.
    std::ofstream(file, std::ios::binary) << bytes;
}

bool Mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Picks the setter that matches the type held by the variant, so tables of mixed values can be
// stored in one loop.
void Put(PreferenceStore& store, const std::string& key, const PrefValue& value)
{
    if (const auto* number = std::get_if<std::int32_t>(&value))
    {
        store.SetInt(key, *number);
        return;
    }
    if (const auto* real = std::get_if<float>(&value))
    {
        store.SetFloat(key, *real);
        return;
    }
    // String is the alternative left over here; std::get would throw for a value of another type.
    store.SetString(key, std::get<std::string>(value));
}

// Builds an SQLite file directly, to stand for a file some other program or version left behind.
void WriteSqliteFile(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test carries on and is marked as
    // failed.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A real store with enough entries to span many pages, so cutting or overwriting part of it hits live data.
void WriteBigStore(const fs::path& file)
{
    // A log of its own keeps anything said while building the file out of the error counts of the
    // test.
    Log quiet;
    quiet.SetEchoToStderr(false);
    auto store = PreferenceStore::Open(file, quiet);
    for (int i = 0; i < 200; ++i)
    {
        // 200 values of 1000 bytes make about 200 KB. The letter follows from the number, so a
        // reader can check any entry by its key: entry27 holds 'b', as 27 % 26 is 1. The writes
        // are in the file once the store is destroyed at the end of the function.
        store->SetString("entry" + std::to_string(i), std::string(1000, static_cast<char>('a' + i % 26)));
    }
}

// What another program reading the file sees now: each key with its value as text. A restart after a kill
// sees the same.
std::map<std::string, std::string> OnDisk(const fs::path& file)
{
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Opened read-only so that looking at a missing file does not create it. If the open fails,
    // the result is an empty map.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* select = nullptr;
        // If the table does not exist, preparing fails and leaves the statement null, which the
        // loop condition and sqlite3_finalize both accept. The cast lets numbers be compared as
        // text, such as "12".
        sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM prefs", -1, &select, nullptr);
        while (select != nullptr && sqlite3_step(select) == SQLITE_ROW)
        {
            // SQLite gives a null pointer for a NULL value, which becomes "" here. The text
            // belongs to the statement and lasts until the next step, so it is copied into the
            // map.
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            rows[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = value ? value : "";
        }
        sqlite3_finalize(select);
    }
    // A handle is normally handed out even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return rows;
}

// Another program's connection to the store file, holding a lock on it.
class OtherProgram
{
public:
    OtherProgram(const fs::path& file, const char* lockSql)
    {
        sqlite3_open(file.c_str(), &db);
        // The SQL begins a transaction and leaves it open, so its lock lasts until Release or the
        // destructor.
        sqlite3_exec(db, lockSql, nullptr, nullptr, nullptr);
    }
    ~OtherProgram() { Release(); }
    void Release()
    {
        // A test may release the lock early and the destructor calls this again; the null handle
        // makes the second call do nothing.
        if (db == nullptr)
            return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }

private:
    sqlite3* db = nullptr;
};

// The table layout that the store accepts as its own. In the rows below, type 0 is an integer, 1 a
// float and 2 a string. The value column has no declared type, so SQLite keeps what an INSERT
// gives it, and a row can hold text under type 0.
constexpr const char* kOurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and log.
// Stores opened in the same test share both, so error counts add up over reopens.
class PreferenceStoreTest : public ::testing::Test
{
protected:
    // The log still records its lines, which Errors reads; they are just not echoed to the test
    // output.
    void SetUp() override { log.SetEchoToStderr(false); }

    fs::path StorePath() const { return folder.Path() / "preferences.sqlite3"; }
    std::unique_ptr<PreferenceStore> OpenStore() { return PreferenceStore::Open(StorePath(), log); }

    // Keeps the order in which the lines were logged, which tests with two errors rely on when
    // they index the result.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const LogLine& line : log.Lines())
        {
            if (line.level == LogLevel::Error)
            {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

    // The moved-aside copies of the store, leaving out SQLite's companion files.
    std::vector<fs::path> DamagedCopies() const
    {
        std::vector<fs::path> copies;
        // A copy keeps the store's file name, followed by ".damaged-" and an ending that differs
        // from copy to copy.
        const std::string prefix = StorePath().filename().string() + ".damaged-";
        for (const auto& entry : fs::directory_iterator(folder.Path()))
        {
            const std::string name = entry.path().filename().string();
            const bool companion =
                name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with(prefix) && !companion)
            {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }

    testsupport::TempFolder folder;
    Log log;
};

TEST_F(PreferenceStoreTest, EachTypeReadsBackAndOtherTypesGiveDefaults)
{
    auto store = PreferenceStore::InMemory(log);
    store->SetInt("coins", -42);
    store->SetFloat("volume", 0.75f);
    store->SetString("name", "Willow");

    EXPECT_EQ(store->GetInt("coins"), -42);
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
    EXPECT_EQ(store->GetString("name"), "Willow");

    // Reading as another type converts nothing: the integer -42 gives 0.0f as a float, not -42.0f.
    // Such a mismatch is also not logged as an error.
    EXPECT_EQ(store->GetFloat("coins"), 0.0f);
    EXPECT_EQ(store->GetString("coins"), "");
    EXPECT_EQ(store->GetInt("volume"), 0);
    EXPECT_EQ(store->GetString("volume"), "");
    EXPECT_EQ(store->GetInt("name"), 0);
    EXPECT_EQ(store->GetFloat("name"), 0.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, AbsentKeyGivesDefaults)
{
    auto store = OpenStore();
    store->SetInt("present", 1);

    EXPECT_FALSE(store->HasKey("absent"));
    // A mere prefix of a stored key must not match it.
    EXPECT_FALSE(store->HasKey("presen"));
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store->GetString("absent"), "");
}

TEST_F(PreferenceStoreTest, IntegerWithAFallbackGivesTheFallbackOnlyForAnAbsentKey)
{
    auto store = PreferenceStore::InMemory(log);
    store->SetInt("zero", 0);
    store->SetInt("coins", -42);
    store->SetFloat("volume", 0.75f);
    store->SetString("name", "Willow");

    EXPECT_EQ(store->GetInt("absent", 7), 7);
    // A stored zero counts as present, so the fallback of 7 is not used.
    EXPECT_EQ(store->GetInt("zero", 7), 0);
    EXPECT_EQ(store->GetInt("coins", 7), -42);
    // A key holding another type is present too, so it gives 0 and not the fallback.
    EXPECT_EQ(store->GetInt("volume", 7), 0);
    EXPECT_EQ(store->GetInt("name", 7), 0);
}

TEST_F(PreferenceStoreTest, SettingAnotherTypeReplacesTheValueDurably)
{
    {
        // The store is destroyed at the end of this block, so what is read afterwards comes from
        // the file and not from memory.
        auto store = OpenStore();
        store->SetInt("a", 5);
        store->SetString("a", "five");
        store->SetString("b", "six");
        store->SetFloat("b", 6.5f);
        store->SetFloat("c", 7.5f);
        store->SetInt("c", 7);
    }
    const auto store = OpenStore();
    const std::vector<PrefEntry> entries = store->Entries();
    // Entries come sorted by key, so indexes 0, 1 and 2 are "a", "b" and "c". The ASSERT keeps
    // those indexes in range.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, PrefType::String);
    EXPECT_EQ(store->GetString("a"), "five");
    EXPECT_EQ(store->GetInt("a"), 0);
    EXPECT_EQ(entries[1].type, PrefType::Float);
    EXPECT_EQ(store->GetFloat("b"), 6.5f);
    EXPECT_EQ(store->GetString("b"), "");
    EXPECT_EQ(entries[2].type, PrefType::Int);
    EXPECT_EQ(store->GetInt("c"), 7);
    EXPECT_EQ(store->GetFloat("c"), 0.0f);
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopenAfterManyWrites)
{
    std::string everyByte;
    for (int i = 0; i < 64 * 1024; ++i)
    {
        // Runs through the byte values 1 to 255 again and again, leaving out zero: i = 254 gives
        // 255 and i = 255 starts over at 1. This shows that text is stored whole even when it is
        // long and not valid UTF-8.
        everyByte.push_back(static_cast<char>(1 + i % 255));
    }
    // Covers the edges: an empty key, an empty value, a long value and both ends of the 32-bit
    // range. The map sorts its keys as the store does, so the two can be walked side by side
    // later.
    std::map<std::string, PrefValue> expected = {
        {"", PrefValue(std::string("empty key"))},
        {"empty", PrefValue(std::string())},
        {"long", PrefValue(everyByte)},
        {"min", PrefValue(std::numeric_limits<std::int32_t>::min())},
        {"max", PrefValue(std::numeric_limits<std::int32_t>::max())},
    };
    {
        auto store = OpenStore();
        for (const auto& [key, value] : expected)
        {
            Put(*store, key, value);
        }
        // Every key is rewritten several times, ending on a different type than it started with.
        for (int round = 0; round < 5; ++round)
        {
            for (int i = 0; i < 100; ++i)
            {
                const std::string key = "key" + std::to_string(i);
                if (round < 4)
                {
                    // Key 3 becomes 3, 1003, 2003 and 3003 in the first four rounds, then the
                    // float 3/7 in the last. Just that final value is expected, so an older write
                    // landing late would show.
                    store->SetInt(key, round * 1000 + i);
                    continue;
                }
                store->SetFloat(key, static_cast<float>(i) / 7.0f);
                expected[key] = PrefValue(static_cast<float>(i) / 7.0f);
            }
        }
    }
    const auto store = OpenStore();
    const std::vector<PrefEntry> entries = store->Entries();
    // Equal sizes are required first, or the iterator below could run past the end of the expected
    // map.
    ASSERT_EQ(entries.size(), expected.size());
    auto wanted = expected.begin();
    for (const PrefEntry& entry : entries)
    {
        EXPECT_EQ(entry.key, wanted->first);
        EXPECT_TRUE(entry.value == wanted->second) << "key '" << entry.key << "'";
        ++wanted;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, DeleteAllRemovesEverythingDurably)
{
    {
        auto store = OpenStore();
        store->SetInt("coins", 3);
        store->SetString("name", "Willow");
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("coins"));
        EXPECT_TRUE(store->Entries().empty());
        // Written after the wipe but before the store closes: the wipe must not take this later
        // value with it when both reach the file.
        store->SetInt("after", 1);
    }
    const auto store = OpenStore();
    const std::vector<PrefEntry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "after");
    EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_F(PreferenceStoreTest, EntriesAreSortedByKeyBytes)
{
    // Unsigned byte order: upper case before lower case, a prefix before its extensions, UTF-8 after ASCII.
    const std::vector<std::string> sorted = {"", "B", "a", "a\x01", "ab", "b", "\xC3\xA9t\xC3\xA9"};
    {
        auto store = OpenStore();
        // Inserted in reverse, so an implementation that returned the order of insertion would
        // fail.
        for (auto key = sorted.rbegin(); key != sorted.rend(); ++key)
        {
            store->SetInt(*key, 1);
        }
    }
    std::vector<std::string> keys;
    for (const PrefEntry& entry : OpenStore()->Entries())
    {
        keys.push_back(entry.key);
    }
    EXPECT_EQ(keys, sorted);
}

TEST_F(PreferenceStoreTest, FloatsRoundTripBitExactly)
{
    // Includes values that a short decimal text would round, both zeros, the extremes, and numbers
    // below the smallest normal float, which are easily flushed to zero.
    const std::vector<float> values = {
        0.1f,
        -0.0f,
        0.0f,
        1.0f / 3.0f,
        -2.5f,
        16777216.0f,
        123456.789f,
        3.0e38f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        1.0e-40f,
    };
    {
        auto store = OpenStore();
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            store->SetFloat(std::string("f").append(std::to_string(i)), values[i]);
        }
    }
    const auto store = OpenStore();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float back = store->GetFloat(std::string("f").append(std::to_string(i)));
        // Compares bits because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i]))
            << "stored " << values[i] << ", read back " << back;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, AFloatThatIsNotFiniteIsRefusedWithALogLine)
{
    auto store = OpenStore();
    store->SetFloat("bestScore", 120.0f);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
        store->SetFloat("bestScore", bad);
    // The refused values leave the earlier score in place. Each refusal gets its own line, so
    // three bad values give three errors.
    EXPECT_EQ(store->GetFloat("bestScore"), 120.0f);
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(PreferenceStoreTest, KeysThatLookLikeSqlAreJustKeys)
{
    // Quotes and statement endings would break SQL built by joining strings, "?1" looks like a
    // parameter, and "%" and "_" would match other keys in a LIKE search.
    const std::vector<std::string> keys = {
        "'", "\"", "''",  "key'; DROP TABLE prefs; --", "\"); DELETE FROM prefs; --", "?1", "%",
        "_", "\\", "a b",
    };
    {
        auto store = OpenStore();
        for (const std::string& key : keys)
        {
            // The value repeats its key, so two keys mixed up with each other would be noticed.
            store->SetString(key, "value of " + key);
        }
    }
    const auto store = OpenStore();
    EXPECT_EQ(store->Entries().size(), keys.size());
    for (const std::string& key : keys)
    {
        EXPECT_EQ(store->GetString(key), "value of " + key);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, EmptyFileBecomesAStoreWithoutComplaint)
{
    // SQLite takes a file of zero bytes for a new, empty database, so this must not be handled as
    // damage: no copy and no error.
    WriteBytes(StorePath(), "");
    {
        auto store = OpenStore();
        store->SetInt("coins", 4);
    }
    EXPECT_EQ(OpenStore()->GetInt("coins"), 4);
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, EachDamageKeepsItsOwnCopy)
{
    // Two damages within the same second must not share a name.
    WriteBytes(StorePath(), "first damaged file");
    // The returned store is dropped at once, so it is closed before the next line writes over the
    // fresh file it left in place.
    OpenStore();
    WriteBytes(StorePath(), "second damaged file");
    OpenStore();

    std::vector<std::string> contents;
    for (const fs::path& copy : DamagedCopies())
    {
        contents.push_back(ReadBytes(copy));
    }
    // Directory order is unspecified, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(PreferenceStoreTest, UnusableFolderFallsBackToMemoryWithOneError)
{
    WriteBytes(folder.Path() / "not-a-folder", "a file where the folder should be");
    // The parent in this path is a regular file, so neither the folder nor the store can be
    // created. Open must still return a store, one that lives in memory for the run.
    auto store = PreferenceStore::Open(folder.Path() / "not-a-folder" / "preferences.sqlite3", log);

    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 9);
    EXPECT_EQ(store->GetInt("coins"), 9);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "not-a-folder")) << Errors()[0];
    EXPECT_EQ(ReadBytes(folder.Path() / "not-a-folder"), "a file where the folder should be");
}

TEST_F(PreferenceStoreTest, FailedWriteIsLoggedAndTheValueKeptForTheRun)
{
    auto store = OpenStore();
    store->SetInt("coins", 1);
    // Takes the file away from under the open store, together with the -wal and -shm files that
    // SQLite may keep next to it. fs::remove does not fail when one of them is absent.
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        fs::remove(StorePath().string() + suffix);
    }

    store->SetInt("coins", 2);
    // The write is tried on the writer thread; without waiting here, the error might not be in the
    // log yet when it is counted.
    store->Flush();
    store->SetInt("coins", 3);
    store->Flush();

    // Memory stays the source for reads, so the latest value is there even though neither write
    // was saved.
    EXPECT_EQ(store->GetInt("coins"), 3);
    // One line for the run of failures, not one per write.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], StorePath().string())) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], "removed or moved")) << Errors()[0];
}

TEST_F(PreferenceStoreTest, AFramesWritesReachTheDiskTogetherAtItsCommit)
{
    auto store = OpenStore();
    store->SetString("savedInventory", "12");
    store->SetInt("totalBerries", 2);
    // Brings the file to a known state first, so the later comparison shows exactly what the next
    // frame adds.
    store->Flush();
    ASSERT_EQ(OnDisk(StorePath()).size(), 2u);

    // The end of a run: the inventory and the totals, in one frame.
    store->SetString("savedInventory", "1234");
    store->SetInt("totalBerries", 4);
    store->SetInt("totalPlays", 1);
    EXPECT_EQ(store->GetString("savedInventory"), "1234") << "reads see the writes at once";
    EXPECT_EQ(OnDisk(StorePath()),
              (std::map<std::string, std::string>{{"savedInventory", "12"}, {"totalBerries", "2"}}))
        << "nothing of the frame is on the disk before its end";
    // Commit closes the group and hands it over; Flush then waits, so that the file can be
    // compared right away.
    store->Commit();
    store->Flush();
    EXPECT_EQ(OnDisk(StorePath()),
              (std::map<std::string, std::string>{
                  {"savedInventory", "1234"}, {"totalBerries", "4"}, {"totalPlays", "1"}}));

    // A wipe and what follows it, in one frame.
    store->DeleteAll();
    store->SetInt("isResetDone6", 1);
    // There is no Commit here: Flush also hands over what is still pending. The older keys must
    // vanish and the new one appear together.
    store->Flush();
    EXPECT_EQ(OnDisk(StorePath()), (std::map<std::string, std::string>{{"isResetDone6", "1"}}));
    EXPECT_TRUE(Errors().empty());
}

// Waits (a while at most) for the writer thread to store `key`, as another program would see it.
std::string WhenOnDisk(const fs::path& file, const std::string& key)
{
    // Tries 1000 times with 5 ms between tries, so at least five seconds pass before it gives up.
    // The empty string then fails the caller's comparison. Polling is needed where the test must
    // not call Flush itself.
    for (int i = 0; i < 1000; ++i)
    {
        if (auto rows = OnDisk(file); rows.contains(key))
            return rows[key];
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "";
}

// The test calls neither Commit nor Flush while the store is open, so a value can reach the file
// in time just through the runtime's own calls.
TEST_F(PreferenceStoreTest, TheRuntimeHandsOverItsWritesAtEachFramesEndAndAtAFocusLoss)
{
    auto store = OpenStore();
    AudioLibrary audio;
    SilentAudioDevice device;
    Runtime runtime(log, *store, audio, device, 1);
    // An empty scene is enough to boot, and it writes no preferences of its own.
    runtime.Loader().Register(0, [](Scene&) {});
    runtime.Boot(0);

    store->SetInt("totalPlays", 1);
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(WhenOnDisk(StorePath(), "totalPlays"), "1");
    store->SetInt("gameMusic", 0);
    // No frame follows this write, so losing the focus has to hand it over by itself.
    runtime.FocusLost();
    EXPECT_EQ(WhenOnDisk(StorePath(), "gameMusic"), "0");
}

TEST_F(PreferenceStoreTest, WritesWhileAnotherProgramLocksTheStoreNeitherWaitNorGetLost)
{
    auto store = OpenStore();
    store->SetInt("totalPlays", 1);
    store->Flush();
    // BEGIN IMMEDIATE takes the write lock but still lets others read, which is why OnDisk works
    // while the store cannot save.
    OtherProgram other(StorePath(), "BEGIN IMMEDIATE");

    // Each frame hands its writes over and goes on; none of them waits for the lock.
    for (int plays = 2; plays <= 4; ++plays)
    {
        store->SetInt("totalPlays", plays);
        store->Commit();
    }
    EXPECT_EQ(store->GetInt("totalPlays"), 4);
    // Returns although the lock is still held: it waits for an attempt, not for success. The file
    // keeps 1 while memory already says 4.
    store->Flush();
    EXPECT_EQ(OnDisk(StorePath())["totalPlays"], "1");
    ASSERT_EQ(Errors().size(), 1u) << "said once";

    other.Release();
    // Nothing new is set after the release, so this shows that the unsaved writes were kept and
    // are tried again. The file goes to 4, the latest value.
    store->Flush();
    EXPECT_EQ(OnDisk(StorePath())["totalPlays"], "4");
    EXPECT_EQ(Errors().size(), 1u);
    // The recovery is logged, but not as an error, so the error count stays at one.
    EXPECT_TRUE(log.Contains("saving to the preference store '" + StorePath().string() + "' works again"));
}

// One faulty row for the test below. The name becomes part of the test's name, so it may hold
// letters and digits only.
struct BadRowCase
{
    const char* name;
    const char* row; // the values of one INSERT into prefs
    // The part of the log line that must name the key and the reason.
    const char* says;
};

class BadRowTest : public PreferenceStoreTest, public ::testing::WithParamInterface<BadRowCase>
{
};

TEST_P(BadRowTest, IsSkippedWithOneLineAndEveryOtherValueKept)
{
    // Three good rows of different types stand beside the faulty one, to show that a bad row costs
    // no other value. user_version 1 marks the schema the store can write.
    WriteSqliteFile(StorePath(),
                    (std::string(kOurTable) +
                     "INSERT INTO prefs VALUES ('totalBerries', 0, 12), ('savedInventory', 2, '123'),"
                     " ('bestScore', 1, 250.0);"
                     "INSERT INTO prefs VALUES " +
                     GetParam().row + "; PRAGMA user_version = 1;")
                        .c_str());
    {
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("totalBerries"), 12);
        EXPECT_EQ(store->GetString("savedInventory"), "123");
        EXPECT_EQ(store->GetFloat("bestScore"), 250.0f);
        EXPECT_FALSE(store->HasKey("bad"));
        // A skipped row does not make the store read-only, unlike a newer schema.
        EXPECT_TRUE(store->Saves());
        store->SetInt("totalPlays", 1);
    }
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "skipped 1 entries")) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], GetParam().says)) << Errors()[0];
    // One unusable row is not treated as damage to the file, so it stays where it is.
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(OpenStore()->GetInt("totalPlays"), 1);
}

// The numbers sit just beyond what each type holds. 4294967296 is 2 to the 32nd and would become 0
// if cut to 32 bits. 1e999 is already infinite as a double, while 1e300 fits a double but not a
// float, whose limit is about 3.4e38. SQLite stores NaN as NULL, so NULL under type 1 reads as a
// float that is not finite.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadRowTest,
    ::testing::Values(BadRowCase{"UnknownType", "('bad', 7, 12)", "'bad' (an unknown type (7))"},
                      BadRowCase{"IntegerOutOfRange", "('bad', 0, 4294967296)",
                                 "'bad' (an integer out of range"},
                      BadRowCase{"WrongKind", "('bad', 0, 'twelve')", "'bad' (a value of the wrong kind)"},
                      BadRowCase{"NaN", "('bad', 1, NULL)", "'bad' (a float that is not finite)"},
                      BadRowCase{"Infinity", "('bad', 1, 1e999)", "'bad' (a float that is not finite)"},
                      BadRowCase{"BeyondAFloat", "('bad', 1, 1e300)", "'bad' (a float that is not finite)"},
                      BadRowCase{"KeyNotText", "(x'626164', 0, 1)", "(a key that is not text)"}),
    [](const ::testing::TestParamInfo<BadRowCase>& info) { return std::string(info.param.name); });

// A store with a higher schema number may hold things this code does not understand, so its values
// are used but changes stay in memory.
TEST_F(PreferenceStoreTest, AFileOfANewerSchemaIsReadAndNeverWritten)
{
    WriteSqliteFile(StorePath(), (std::string(kOurTable) +
                                  "INSERT INTO prefs VALUES ('totalBerries', 0, 12), ('gems', 9, 'new kind');"
                                  "PRAGMA user_version = 2;")
                                     .c_str());
    // Taken before the store opens, so that opening, setting, flushing and closing are all covered
    // by the comparison.
    const std::string before = ReadBytes(StorePath());
    {
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("totalBerries"), 12);
        EXPECT_FALSE(store->Saves());
        store->SetInt("totalBerries", 13);
        // Flush has nowhere to write here and must return without touching the file.
        store->Flush();
        EXPECT_EQ(store->GetInt("totalBerries"), 13);
    }
    EXPECT_EQ(ReadBytes(StorePath()), before);
    EXPECT_TRUE(DamagedCopies().empty());
    const std::vector<std::string> errors = Errors();
    // The skipped row is logged first, while reading, and the refusal to save second.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Mentions(errors[0], "'gems'")) << errors[0];
    EXPECT_TRUE(Mentions(errors[1], "newer version of Moonbrew (schema 2)")) << errors[1];
    EXPECT_TRUE(Mentions(errors[1], "progress cannot be saved")) << errors[1];
}

TEST_F(PreferenceStoreTest, AnIntegrityComplaintWithEveryRowReadableCarriesEveryValue)
{
    // An index that no longer matches its table: the check complains, every row still reads.
    WriteSqliteFile(StorePath(),
                    (std::string(kOurTable) +
                     "CREATE INDEX byType ON prefs(type);"
                     "INSERT INTO prefs VALUES ('totalBerries', 0, 12), ('savedInventory', 2, '123');"
                     "PRAGMA user_version = 1; PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_master SET sql = 'CREATE INDEX byType ON prefs(value)'"
                     " WHERE name = 'byType';")
                        .c_str());
    {
        // The UPDATE changed the index's definition but not its contents, so index and table
        // disagree while the rows themselves are intact.
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("totalBerries"), 12);
        EXPECT_EQ(store->GetString("savedInventory"), "123");
    }
    // The file is replaced even though it could be read in full, since its structure can no longer
    // be relied on. The copy keeps the original.
    EXPECT_EQ(DamagedCopies().size(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "integrity check failed")) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], "carried its 2 readable values")) << Errors()[0];
    // Opened once more to show that the carried values were written to the new file and were not
    // just held in memory.
    EXPECT_EQ(OpenStore()->GetString("savedInventory"), "123");
}

TEST_F(PreferenceStoreTest, AStoreLockedByAnotherProgramAtTheStartIsReadAndPlayedInMemory)
{
    {
        auto store = OpenStore();
        store->SetInt("totalBerries", 12);
    }
    // This lock is in place before the store opens, unlike the one taken in the middle of a run
    // above. The store then reads what it can and gives up saving for the whole run.
    OtherProgram other(StorePath(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT * FROM prefs;");
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("totalBerries"), 12);
    EXPECT_FALSE(store->Saves());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "progress cannot be saved in this run")) << Errors()[0];
    // Being locked is not damage, so the other program's file must not be moved.
    EXPECT_TRUE(DamagedCopies().empty());
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeReadOrWrittenIsReportedAsSuchAndLeftAlone)
{
    // Root can read and write whatever the permission bits say, so the failures expected below
    // would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    {
        auto store = OpenStore();
        store->SetInt("totalBerries", 12);
    }
    // First stage: the file can be read but not written, so its value is used and saving is off.
    fs::permissions(StorePath(), fs::perms::owner_read);
    {
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("totalBerries"), 12);
        EXPECT_FALSE(store->Saves());
    }
    // Second stage: the file cannot even be read, so the store starts without the value.
    fs::permissions(StorePath(), fs::perms::none);
    EXPECT_FALSE(OpenStore()->HasKey("totalBerries"));
    // Access is given back so that the last line can show that the value outlived both stages.
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);

    const std::vector<std::string> errors = Errors();
    // One error for each of the two failed openings, in that order.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Mentions(errors[0], "cannot write")) << errors[0];
    EXPECT_TRUE(Mentions(errors[1], "Permission denied")) << errors[1];
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(OpenStore()->GetInt("totalBerries"), 12);
}

TEST_F(PreferenceStoreTest, BatchIsStoredTogetherDurably)
{
    {
        auto store = OpenStore();
        store->SetInt("inventory", 4);
        // The batch also turns "inventory" from an integer into a string, so the type has to
        // change along with the value.
        EXPECT_TRUE(store->SetBatch({{"inventory", PrefValue(std::string("12010"))},
                                     {"delivered", PrefValue(std::string("a b"))},
                                     {"count", PrefValue(std::int32_t{2})}}));
        EXPECT_EQ(store->GetString("inventory"), "12010");
    }
    const auto store = OpenStore();
    EXPECT_EQ(store->GetString("inventory"), "12010");
    EXPECT_EQ(store->GetString("delivered"), "a b");
    EXPECT_EQ(store->GetInt("count"), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, FailedBatchIsReportedLoggedAndKeptForTheRun)
{
    auto store = OpenStore();
    store->SetInt("coins", 1);
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        fs::remove(StorePath().string() + suffix);
    }

    // The result comes back from the call itself, whereas a failed SetInt shows up in the log
    // after a Flush.
    EXPECT_FALSE(
        store->SetBatch({{"coins", PrefValue(std::int32_t{2})}, {"gems", PrefValue(std::int32_t{3})}}));

    EXPECT_EQ(store->GetInt("coins"), 2);
    EXPECT_EQ(store->GetInt("gems"), 3);
    // The two values of the batch share a single error line.
    EXPECT_EQ(Errors().size(), 1u);
}

// One way to spoil a store file. make gets the path and must leave a file there that is not empty.
struct DamageCase
{
    const char* name;
    std::function<void(const fs::path&)> make;
};

class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedStoreTest, IsMovedAsideLoggedAndReplacedByAFreshStoreWithItsReadableValues)
{
    GetParam().make(StorePath());
    // Read before the store opens, as opening moves the file and puts a new one in its place.
    const std::string damagedBytes = ReadBytes(StorePath());
    ASSERT_FALSE(damagedBytes.empty());
    // How many entries survive depends on the damage, so the number is taken from the opened store
    // and then compared with the log line.
    std::size_t carried = 0;
    {
        auto store = OpenStore();
        // Whatever could be read is carried over as it was (only the big store's entries exist to be read).
        for (const PrefEntry& entry : store->Entries())
        {
            // The damaged files without such entries must carry nothing over; a stray row from
            // them would fail here.
            ASSERT_TRUE(entry.key.starts_with("entry")) << entry.key;
            const int i = std::stoi(entry.key.substr(5));
            // Works the letter out from the key again: "entry27" gives 27, and 27 % 26 = 1 gives
            // 'b'. A value that is only partly right fails.
            EXPECT_EQ(std::get<std::string>(entry.value), std::string(1000, static_cast<char>('a' + i % 26)));
        }
        carried = store->Entries().size();
        store->SetInt("coins", 12);
    }

    const std::vector<fs::path> copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
    EXPECT_TRUE(ReadBytes(copies[0]) == damagedBytes) << "the moved-aside file lost its bytes";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], StorePath().string())) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], copies[0].string())) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], "carried its " + std::to_string(carried) + " readable values"))
        << Errors()[0];
    const auto reopened = OpenStore();
    EXPECT_EQ(reopened->GetInt("coins"), 12);
    // The carried values plus "coins".
    EXPECT_EQ(reopened->Entries().size(), carried + 1);
    // Reopening adds no error, so the replacement is a sound store and does not get moved aside in
    // turn.
    EXPECT_EQ(Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStoreTest,
    ::testing::Values(DamageCase{"RandomBytes",
                                 [](const fs::path& file)
                                 {
                                     // The fixed seed gives the same bytes on each run, so a
                                     // failure can be repeated.
                                     std::mt19937 random(7);
                                     std::string bytes;
                                     for (int i = 0; i < 8192; ++i)
                                     {
                                         bytes.push_back(static_cast<char>(random()));
                                     }
                                     WriteBytes(file, bytes);
                                 }},
                      DamageCase{"Text",
                                 [](const fs::path& file)
                                 {
                                     WriteBytes(file, "{\"coins\": 12}\n");
                                 }},
                      DamageCase{"ForeignTable",
                                 [](const fs::path& file)
                                 {
                                     // A valid SQLite file without a prefs table is handled as
                                     // damage too, and its rows are not carried over.
                                     WriteSqliteFile(file, "CREATE TABLE scores (name TEXT, points INTEGER);"
                                                           "INSERT INTO scores VALUES ('Willow', 10);");
                                 }},
                      DamageCase{"PrefsTableOfWrongShape",
                                 [](const fs::path& file)
                                 {
                                     // The table name and schema number are right but the type
                                     // column is absent, so checking those two alone would not be
                                     // enough.
                                     WriteSqliteFile(file,
                                                     "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);"
                                                     "PRAGMA user_version = 1;");
                                 }},
                      DamageCase{"Truncated",
                                 [](const fs::path& file)
                                 {
                                     WriteBigStore(file);
                                     // The first half still begins with a valid SQLite header, so
                                     // the file looks like a database until the absent pages are
                                     // needed.
                                     fs::resize_file(file, fs::file_size(file) / 2);
                                 }},
                      DamageCase{"OverwrittenPages",
                                 [](const fs::path& file)
                                 {
                                     WriteBigStore(file);
                                     // Opening for both input and output keeps the content; output
                                     // alone would empty the file first.
                                     std::fstream bytes(file,
                                                        std::ios::binary | std::ios::in | std::ios::out);
                                     bytes.seekp(static_cast<std::streamoff>(fs::file_size(file) / 3));
                                     // 8192 bytes is the size of two pages at SQLite's default of
                                     // 4096. Starting a third of the way in leaves the header and
                                     // the end of the file intact.
                                     bytes << std::string(8192, '\xA5');
                                 }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace moonbrew
