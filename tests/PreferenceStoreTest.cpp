#include "platform/PreferenceStore.h"
#include "platform/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

bool Mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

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
    store.SetString(key, std::get<std::string>(value));
}

// Builds an SQLite file directly, to stand for a file some other program or version left behind.
void WriteSqliteFile(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A real store with enough entries to span many pages, so cutting or overwriting part of it hits live data.
void WriteBigStore(const fs::path& file)
{
    Log quiet;
    quiet.SetEchoToStderr(false);
    auto store = PreferenceStore::Open(file, quiet);
    for (int i = 0; i < 200; ++i)
    {
        store->SetString("entry" + std::to_string(i), std::string(1000, static_cast<char>('a' + i % 26)));
    }
}

class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { log.SetEchoToStderr(false); }

    fs::path StorePath() const { return folder.Path() / "preferences.sqlite3"; }
    std::unique_ptr<PreferenceStore> OpenStore() { return PreferenceStore::Open(StorePath(), log); }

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
    EXPECT_FALSE(store->HasKey("presen"));
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store->GetString("absent"), "");
}

TEST_F(PreferenceStoreTest, SettingAnotherTypeReplacesTheValueDurably)
{
    {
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
        everyByte.push_back(static_cast<char>(1 + i % 255));
    }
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
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
    };
    {
        auto store = OpenStore();
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            store->SetFloat("f" + std::to_string(i), values[i]);
        }
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    const auto store = OpenStore();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float back = store->GetFloat("f" + std::to_string(i));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i]))
            << "stored " << values[i] << ", read back " << back;
    }
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, KeysThatLookLikeSqlAreJustKeys)
{
    const std::vector<std::string> keys = {
        "'", "\"", "''",  "key'; DROP TABLE prefs; --", "\"); DELETE FROM prefs; --", "?1", "%",
        "_", "\\", "a b",
    };
    {
        auto store = OpenStore();
        for (const std::string& key : keys)
        {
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
    OpenStore();
    WriteBytes(StorePath(), "second damaged file");
    OpenStore();

    std::vector<std::string> contents;
    for (const fs::path& copy : DamagedCopies())
    {
        contents.push_back(ReadBytes(copy));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(PreferenceStoreTest, UnusableFolderFallsBackToMemoryWithOneError)
{
    WriteBytes(folder.Path() / "not-a-folder", "a file where the folder should be");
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
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        fs::remove(StorePath().string() + suffix);
    }

    store->SetInt("coins", 2);

    EXPECT_EQ(store->GetInt("coins"), 2);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "coins")) << Errors()[0];
}

TEST_F(PreferenceStoreTest, BatchIsStoredTogetherDurably)
{
    {
        auto store = OpenStore();
        store->SetInt("inventory", 4);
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

TEST_F(PreferenceStoreTest, FailedBatchIsLoggedOnceAndKeptForTheRun)
{
    auto store = OpenStore();
    store->SetInt("coins", 1);
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        fs::remove(StorePath().string() + suffix);
    }

    EXPECT_FALSE(store->SetBatch({{"coins", PrefValue(std::int32_t{2})}, {"gems", PrefValue(std::int32_t{3})}}));

    EXPECT_EQ(store->GetInt("coins"), 2);
    EXPECT_EQ(store->GetInt("gems"), 3);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], "coins") && Mentions(Errors()[0], "gems")) << Errors()[0];
}

struct DamageCase
{
    const char* name;
    std::function<void(const fs::path&)> make;
};

class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedStoreTest, IsMovedAsideLoggedAndReplacedByAFreshStore)
{
    GetParam().make(StorePath());
    const std::string damagedBytes = ReadBytes(StorePath());
    ASSERT_FALSE(damagedBytes.empty());
    {
        auto store = OpenStore();
        EXPECT_TRUE(store->Entries().empty());
        store->SetInt("coins", 12);
    }

    const std::vector<fs::path> copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ReadBytes(copies[0]) == damagedBytes) << "the moved-aside file lost its bytes";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Mentions(Errors()[0], StorePath().string())) << Errors()[0];
    EXPECT_TRUE(Mentions(Errors()[0], copies[0].string())) << Errors()[0];
    EXPECT_EQ(OpenStore()->GetInt("coins"), 12);
    EXPECT_EQ(Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"RandomBytes",
                   [](const fs::path& file)
                   {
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
                       WriteSqliteFile(file, "CREATE TABLE scores (name TEXT, points INTEGER);"
                                             "INSERT INTO scores VALUES ('Willow', 10);");
                   }},
        DamageCase{"PrefsTableOfWrongShape",
                   [](const fs::path& file)
                   {
                       WriteSqliteFile(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);"
                                             "PRAGMA user_version = 1;");
                   }},
        DamageCase{"LaterSchemaVersion",
                   [](const fs::path& file)
                   {
                       WriteSqliteFile(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
                                             " type INTEGER NOT NULL, value);"
                                             "PRAGMA user_version = 2;");
                   }},
        DamageCase{"UnknownTypeCode",
                   [](const fs::path& file)
                   {
                       WriteSqliteFile(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
                                             " type INTEGER NOT NULL, value);"
                                             "INSERT INTO prefs VALUES ('coins', 7, 12);"
                                             "PRAGMA user_version = 1;");
                   }},
        DamageCase{"Truncated",
                   [](const fs::path& file)
                   {
                       WriteBigStore(file);
                       fs::resize_file(file, fs::file_size(file) / 2);
                   }},
        DamageCase{"OverwrittenPages",
                   [](const fs::path& file)
                   {
                       WriteBigStore(file);
                       std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
                       bytes.seekp(static_cast<std::streamoff>(fs::file_size(file) / 3));
                       bytes << std::string(8192, '\xA5');
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace moonbrew
