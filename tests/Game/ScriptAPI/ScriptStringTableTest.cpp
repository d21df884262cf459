// The level's script strings: lines of the .stf file as our writer makes them, and the files it
// never makes (no last line feed, carriage returns, zero bytes, over-long lines, none at all).
#include "ScriptAPI/ScriptStringTable.h"

#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes small string files to one scratch path, loads them with LoadScriptStrings and compares
// the whole resulting table. The table is static and each load appends to it, so entries would
// leak from one test into the next; SetUp and TearDown both clear it. The search paths are shared
// in the same way and are reset with it.
class ScriptStringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        ScriptStringTable::Clear();
    }
    void TearDown() override
    {
        std::remove(kPath);
        ScriptStringTable::Clear();
        ClearSearchPaths();
    }
    static constexpr const char* kPath = "script_strings_test.stf";
};

// Copies by the string's length, so a zero byte inside it survives. The zero-byte case passes 9 to
// std::string for the same reason: from the bare literal the text would stop after "ab".
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(ScriptStringTableTest, LinesOfTheFile)
{
    // Longer than the 4,095-byte limit by 905 bytes. Those must be dropped up to the line feed, or
    // they would turn up as a string of their own before "next".
    const std::string longLine(5000, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"our writer",
         ScriptStringsWriter::Bytes({"Howdy", "", "Partner"}),
         {"Howdy", "", "Partner"}},
        {"no last line feed", Text("A\nB"), {"A"}},
        {"carriage return kept", Text("A\r\nB\r\n"), {"A\r", "B\r"}},
        {"empty file", {}, {}},
        {"zero byte ends the string", Text(std::string("ab\0cd\nef\n", 9)), {"ab", "ef"}},
        {"line over 4,095 bytes is cut",
         Text(longLine + "\nnext\n"),
         {std::string(4095, 'x'), "next"}},
        {"line of exactly 4,095 bytes",
         Text(std::string(4095, 'y') + "\n"),
         {std::string(4095, 'y')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the test on a failed write, since the load would otherwise read the previous
        // case's file.
        ASSERT_TRUE(LevelBytes::WriteFile(kPath, c.bytes));
        ScriptStringTable::Clear();
        EXPECT_TRUE(LoadScriptStrings(kPath));
        EXPECT_EQ(ScriptStringTable::Strings(), c.strings);
    }
}

TEST_F(ScriptStringTableTest, LoadsAppendUntilTheTableIsCleared)
{
    ASSERT_TRUE(ScriptStringsWriter::Write(kPath, {"one"}));
    EXPECT_TRUE(LoadScriptStrings(kPath));
    EXPECT_TRUE(LoadScriptStrings(kPath));
    EXPECT_EQ(ScriptStringTable::Strings(), (std::vector<std::string>{"one", "one"}));
}

TEST_F(ScriptStringTableTest, MissingFileIsReportedAndLeavesTheTable)
{
    // Strings() gives access to the table itself, so an entry can be planted without a file.
    ScriptStringTable::Strings() = {"kept"};
    ReportCollector reports;
    EXPECT_FALSE(LoadScriptStrings("levels\\no_such_level.stf"));
    EXPECT_EQ(ScriptStringTable::Strings(), std::vector<std::string>{"kept"});
    EXPECT_EQ(reports.Count("Unable to read string for the script, unable to open the file"), 1);
}

} // namespace
