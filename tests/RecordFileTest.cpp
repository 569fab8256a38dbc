/*
 * Runs RecordFile against real files in a temporary folder: writing and reading back, a missing
 * file, damaged files and a damaged file that can't be moved. The fixture gives each test its own
 * folder and log, and the tests judge the outcome by the folder's contents, the logged errors and
 * Writable(). A damaged record must survive under another name or, failing that, block later
 * writes.
 */
#include "platform/RecordFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "TempFolder.h"
#include "TestFiles.h"
#include "platform/Log.h"

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::Errors;
using testsupport::ReadText;
using testsupport::TempFolder;

class RecordFileTest : public ::testing::Test
{
protected:
    TempFolder folder;
    Log log;
    // Nothing creates the "store" folder up front, so the first Write of a record has to manage
    // without it; WriteRaw makes it for the other tests.
    fs::path path = folder.Path() / "store" / "record.json";

    void WriteRaw(const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::vector<fs::path> FolderEntries() const
    {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            entries.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted to make comparisons by index
        // possible.
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_F(RecordFileTest, WriteThenReadGivesTheRecordAndLeavesNoTemporaryFile)
{
    RecordFile record(path, "store record", log);
    ASSERT_TRUE(record.Write(json{{"purchases", 2}}));
    ASSERT_TRUE(record.Write(json{{"purchases", 3}}));

    json seen;
    // A second RecordFile does the reading, so the 3 must come from disk and not from the object
    // that wrote it.
    EXPECT_TRUE(RecordFile(path, "store record", log).Read([&](const json& root) { seen = root; }));
    EXPECT_EQ(seen["purchases"], 3);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"record.json"});
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(RecordFileTest, MissingRecordReadsAsNoneWithoutComplaint)
{
    RecordFile record(path, "store record", log);
    EXPECT_FALSE(record.Read([](const json&) { FAIL() << "nothing to parse"; }));
    EXPECT_TRUE(record.Writable());
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(RecordFileTest, EachDamagedCopyIsKeptAsideWithOneLogLine)
{
    // Not JSON at all, and JSON the reader rejects.
    const std::vector<std::string> damaged = {"{not json", R"({"purchases": "many"})"};
    // Only the second text gets as far as this; the first already fails as JSON. Throwing
    // RecordDamage is how a reader rejects well-formed JSON.
    const auto parse = [](const json& root)
    {
        if (!root["purchases"].is_number_integer())
            throw RecordDamage{"\"purchases\" must be a whole number"};
    };
    for (const std::string& text : damaged)
    {
        WriteRaw(text);
        RecordFile record(path, "store record", log);
        EXPECT_FALSE(record.Read(parse));
        EXPECT_TRUE(record.Writable());
    }
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), damaged.size());
    EXPECT_NE(errors[0].find("store record '" + path.string() + "' is damaged (not valid JSON"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("\"purchases\" must be a whole number"), std::string::npos) << errors[1];

    const auto entries = FolderEntries();
    ASSERT_EQ(entries.size(), damaged.size());
    // Comparing by index also requires the names of the kept copies to sort in the order in which
    // they were made.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_TRUE(entries[i].string().starts_with("record.json.damaged-")) << entries[i];
        EXPECT_EQ(ReadText(path.parent_path() / entries[i]), damaged[i]);
    }
}

TEST_F(RecordFileTest, DamagedFileThatCannotBeMovedIsNeverOverwritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may rename inside a read-only folder";
    WriteRaw("{not json");
    // Without write permission on the folder the file can still be read but not renamed.
    fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    RecordFile record(path, "store record", log);
    const bool read = record.Read([](const json&) {});
    // Restored before the checks, so that Write below is refused because of the earlier failure
    // and not because of the folder's permissions.
    fs::permissions(path.parent_path(), fs::perms::owner_all);
    EXPECT_FALSE(read);
    EXPECT_FALSE(record.Writable());
    EXPECT_FALSE(record.Write(json{{"purchases", 1}}));
    EXPECT_EQ(ReadText(path), "{not json");
}

} // namespace
} // namespace moonbrew
