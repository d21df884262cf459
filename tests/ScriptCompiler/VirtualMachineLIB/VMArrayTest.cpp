// The machine's byte blocks and the saved state of a machine: resizing, bounded copies, and
// Serialize round trips, including saved sizes that disagree with the area and cut files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"
#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"
#include "VCLIBNG/File/VCFile.h"
#include "support/ScriptTestSupport.h"

using namespace scripttest;

namespace {

std::vector<uint8_t> Contents(VMArray& a)
{
    // Copies Size() bytes starting at At(0) as one contiguous run, so a whole block can be
    // compared in one expectation.
    return std::vector<uint8_t>(a.At(0), a.At(0) + a.Size());
}

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps bytes such as 0x0A unchanged on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens it for reading.
    std::ofstream(path, std::ios::binary) << bytes;
}

class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
    }
    // The search paths outlive the fixture, so they are cleared again here to keep one test's list
    // from reaching the next.
    void TearDown() override { ClearSearchPaths(); }

    // Loads a program of one class with the given variable size, for machines to bind to.
    void LoadClass(const std::string& name, int32_t sizeOfVariables)
    {
        ProgramBuilder p;
        p.Class(name, sizeOfVariables).Function("F").Op(Q_RETURN);
        // A failed assertion leaves only this helper, not the test that called it; the test's own
        // check on BindClass then stops it.
        ASSERT_GT(LoadBytes(program, p.Write()), 0);
    }

    // Machines are built on the addresses of these two members. As fixture members they outlive
    // the machines, which are locals of the test bodies.
    SCSerialize program;
    VMArray globals;
};

TEST(VMArrayTest, ResizeKeepsOrClearsAndEmpties)
{
    VMArray a;
    EXPECT_EQ(a.Size(), 0);
    a.Resize(4, false);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(a.CopyIn(0, bytes, 4));
    // Growing with true keeps the four old bytes and zeroes the four new ones.
    a.Resize(8, true);
    EXPECT_EQ(Contents(a), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    a.Resize(2, true);
    EXPECT_EQ(Contents(a), (std::vector<uint8_t>{1, 2}));
    // With false nothing is carried over: the 1 and 2 that would still fit are zeroed too.
    a.Resize(6, false);
    EXPECT_EQ(Contents(a), std::vector<uint8_t>(6, 0));
    a.Resize(0, true);
    EXPECT_EQ(a.Size(), 0);
    // A negative size ends as an empty block, the same as zero.
    a.Resize(-5, true);
    EXPECT_EQ(a.Size(), 0);
}

TEST(VMArrayTest, CopyInRefusesWhatDoesNotFit)
{
    VMArray a;
    a.Resize(8, false);
    const uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(a.CopyIn(4, bytes, 4));
    // Offset 5 plus 4 bytes ends at 9, one past the block. The copy is refused as a whole: the
    // final comparison shows no partial write.
    EXPECT_FALSE(a.CopyIn(5, bytes, 4));
    EXPECT_FALSE(a.CopyIn(-1, bytes, 2));
    EXPECT_FALSE(a.CopyIn(0, bytes, -1));
    // Offset plus length exceeds the signed 32-bit range here, so a bounds check that simply added
    // them could wrap and accept the copy.
    EXPECT_FALSE(a.CopyIn(0x7FFFFFFF, bytes, 8));
    EXPECT_EQ(Contents(a), (std::vector<uint8_t>{0, 0, 0, 0, 9, 9, 9, 9}));
}

TEST_F(SavedStateTest, MachineStateRoundTripsByteForByte)
{
    LoadClass("Saved", 12);
    VMCore saved(&program, &globals);
    ASSERT_TRUE(saved.BindClass("Saved"));
    // The values include 0x0A, 0 and 0xFF, which text-mode writing or string handling could change
    // or cut short.
    const uint8_t vars[12] = {1, 2, 3, 4, 0x7E, 0x0A, 0, 0xFF, 9, 8, 7, 6};
    ASSERT_TRUE(saved.ObjectVariables().CopyIn(0, vars, 12));
    {
        VCFile out;
        ASSERT_EQ(out.Open("machine_state.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(saved.Serialize(out));
        // The file must be closed before FileBytes reads it, or buffered bytes could be absent.
        out.Close();
    }
    const std::string first = FileBytes("machine_state.bin");
    // 4-byte size and 12 bytes of variables, then the empty globals block's size.
    ASSERT_EQ(first.size(), 4u + 12u + 4u);
    // 0x0C is 12, stored low byte first. The explicit length 4 keeps the zero bytes, at which the
    // literal would otherwise end.
    EXPECT_EQ(first.substr(0, 4), std::string("\x0C\0\0\0", 4));

    VMCore loaded(&program, &globals);
    ASSERT_TRUE(loaded.BindClass("Saved"));
    {
        VCFile in;
        ASSERT_EQ(in.Open("machine_state.bin", VCFile::ModeRead), 0);
        EXPECT_TRUE(loaded.Serialize(in));
    }
    EXPECT_EQ(Contents(loaded.ObjectVariables()), std::vector<uint8_t>(vars, vars + 12));
    {
        // No Close call here: the end of this scope has to finish the file before it is read back
        // below.
        VCFile out;
        ASSERT_EQ(out.Open("machine_state_again.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(loaded.Serialize(out));
    }
    EXPECT_EQ(FileBytes("machine_state_again.bin"), first);
}

TEST_F(SavedStateTest, StoredSizeThatDisagreesNeverOverrunsTheArea)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::vector<uint8_t>
            area; // the 8-byte area after the load (it starts as 0xAA); empty: not checked
    };
    // Each string is a stored size, low byte first, then data. With size 16 against an 8-byte
    // area, the first 8 bytes are loaded and the result is false; with size 2, only two bytes
    // change. The size 0x7FFFFFFF has just 8 bytes behind it, and these still arrive before the
    // load fails.
    const Case cases[] = {
        {"same size",
         std::string("\x08\0\0\0", 4) + "ABCDEFGH" + std::string("\0\0\0\0", 4),
         true,
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"larger",
         std::string("\x10\0\0\0", 4) + "0123456789abcdef" + std::string("\0\0\0\0", 4),
         false,
         {'0', '1', '2', '3', '4', '5', '6', '7'}},
        {"smaller",
         std::string("\x02\0\0\0", 4) + "xy" + std::string("\0\0\0\0", 4),
         false,
         {'x', 'y', 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"hostile size",
         std::string("\xFF\xFF\xFF\x7F", 4) + "12345678",
         false,
         {'1', '2', '3', '4', '5', '6', '7', '8'}},
        {"negative size", std::string("\xFF\xFF\xFF\xFF", 4), false, std::vector<uint8_t>(8, 0xAA)},
        {"cut in the data", std::string("\x08\0\0\0", 4) + "ABC", false, {}},
        {"cut in the size", std::string("\x08\0", 2), false, std::vector<uint8_t>(8, 0xAA)},
    };
    for (const Case& c : cases) {
        WriteFileBytes("area_case.bin", c.bytes);
        VMArray area;
        area.Resize(8, false);
        // The 0xAA fill tells bytes the load left alone from bytes it set, which zeroes would not.
        const std::vector<uint8_t> fill(8, 0xAA);
        area.CopyIn(0, fill.data(), 8);
        VCFile in;
        ASSERT_EQ(in.Open("area_case.bin", VCFile::ModeRead), 0);
        EXPECT_EQ(area.Serialize(in), c.ok) << c.what;
        // The area keeps the size it had before the load; the stored size does not resize it.
        EXPECT_EQ(area.Size(), 8) << c.what;
        if (!c.area.empty()) {
            EXPECT_EQ(Contents(area), c.area) << c.what;
        }
    }
    // After a larger stored area the file stays in step: the globals block that follows reads.
    WriteFileBytes("area_case.bin",
                   std::string("\x10\0\0\0", 4) + "0123456789abcdef" + std::string("\0\0\0\0", 4));
    LoadClass("Eight", 8);
    VMCore machine(&program, &globals);
    ASSERT_TRUE(machine.BindClass("Eight"));
    VCFile in;
    ASSERT_EQ(in.Open("area_case.bin", VCFile::ModeRead), 0);
    EXPECT_FALSE(machine.Serialize(in));
    // 4 bytes of size, 16 of data and 4 for the globals size make 24: the 8 bytes that did not fit
    // were passed over, not left to be read as the globals block.
    EXPECT_EQ(in.Tell(), 24u);
    EXPECT_EQ(globals.Size(), 0);
}

TEST_F(SavedStateTest, UnopenedFileFails)
{
    VMArray area;
    area.Resize(4, false);
    // This file was never opened, so it can be neither read nor written, and Serialize has to
    // report that.
    VCFile none;
    EXPECT_FALSE(area.Serialize(none));
}

} // namespace
