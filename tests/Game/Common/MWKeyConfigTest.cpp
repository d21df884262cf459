// Key sets: the record both ways, short, long and unmarked records, the predefined files.
#include "Common/MWKeyConfig.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/Flow/KeySetTestSupport.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

namespace {

using keysettest::KeySetRecord;

// Reads and writes key set records and checks codes, set index and file position afterwards. A
// record is a 16-bit count, that many 16-bit codes and, if the marker is present, four more bytes
// that cover the marker and the set index. The object holds 31 codes whatever the count says:
// extra ones are skipped and missing ones become 0, which means unbound. Predefined sets are
// loaded by number from the configuration folder, and the constructor already tries the first one.
class KeyConfigTest : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        std::filesystem::create_directories("data/configuration");
    }

    // Reads one record from the bytes; gives the file position after it.
    uint32_t Read(MWKeyConfig& keys, const Bytes& bytes)
    {
        bytes.WriteTo("record.bin");
        VCFile file;
        // This has to be EXPECT: the ASSERT macros return without a value, which does not compile
        // in a function that returns one.
        EXPECT_EQ(file.Open("record.bin", VCFile::ModeRead), 0);
        EXPECT_TRUE(keys.Serialize(file));
        return file.Tell();
    }
};

// Consecutive values make each code reveal its position: with first = 100, code 9 is 109 and code
// 30 is 130.
std::vector<uint16_t> Codes(size_t n, uint16_t first)
{
    std::vector<uint16_t> codes(n);
    std::iota(codes.begin(), codes.end(), first);
    return codes;
}

TEST_F(KeyConfigTest, RecordsOfEveryLength)
{
    // The end position proves what was consumed. With 33 codes all 66 bytes are passed although
    // only 31 are kept. Without a marker the two bytes read in its place are given back, so 0x1234
    // is still unread at 2 + 20.
    struct Case {
        const char* what;
        Bytes bytes;
        uint16_t lastCode; // code 30 afterwards
        uint16_t code9;    // code 9 afterwards
        uint16_t setIndex;
        uint32_t endPosition; // where the file stands after the record
    } cases[] = {
        {"31 codes with marker", KeySetRecord(Codes(31, 100), true, 3), 130, 109, 3, 2 + 62 + 4},
        {"33 codes: the last two are skipped", KeySetRecord(Codes(33, 100), true, 1), 130, 109, 1,
         2 + 66 + 4},
        {"10 codes without marker: the rest unbound, position back at the value read",
         KeySetRecord(Codes(10, 100), false).U16(0x1234), 0, 109, 0, 2 + 20},
        {"10 codes at the end of the file", KeySetRecord(Codes(10, 100), false), 0, 109, 0, 2 + 20},
        {"a count past the end of the file", KeySetRecord(Codes(3, 100), false, 0, 500), 0, 0, 0,
         2 + 6},
        {"empty file", Bytes(), 0, 0, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        MWKeyConfig keys;
        // With 7 in every slot beforehand, a 0 afterwards shows that the load cleared the slot and
        // did not merely skip it.
        keys.codes.fill(7);
        const uint32_t end = Read(keys, c.bytes);
        EXPECT_EQ(keys.codes[30], c.lastCode);
        EXPECT_EQ(keys.codes[9], c.code9);
        EXPECT_EQ(keys.setIndex, c.setIndex);
        EXPECT_EQ(end, c.endPosition);
    }
}

TEST_F(KeyConfigTest, WriteReadWriteGivesTheSameBytes)
{
    MWKeyConfig keys;
    // The codes run from 0x100 to 0x15A, all different and all wider than one byte, so a swapped
    // or truncated code changes the result.
    for (uint16_t i = 0; i < 31; ++i) keys.GetKey(i) = static_cast<uint16_t>(0x100 + i * 3);
    keys.setIndex = 1;
    {
        VCFile file;
        ASSERT_EQ(file.Open("out.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(keys.Serialize(file));
    }
    MWKeyConfig back;
    Bytes written;
    {
        std::ifstream in("out.bin", std::ios::binary);
        written.data.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Comparing with an independently built record catches a mistake that writing and reading
    // share, which a round trip alone would hide.
    EXPECT_EQ(
        written.data,
        KeySetRecord(std::vector<uint16_t>(keys.codes.begin(), keys.codes.end()), true, 1).data);
    Read(back, written);
    EXPECT_EQ(back.codes, keys.codes);
    EXPECT_EQ(back.setIndex, 1);
    MWKeyConfig copy;
    copy.CopyFrom(back);
    EXPECT_EQ(copy.codes, keys.codes);
    EXPECT_EQ(copy.setIndex, 1);
}

TEST_F(KeyConfigTest, FindKeyGivesTheLowestAction)
{
    MWKeyConfig keys;
    keys.codes.fill(0);
    keys.codes[3] = 0x1E;
    keys.codes[8] = 0x1E;
    // Binding action 0 makes action 1 the lowest one with code 0, so the search for 0 below cannot
    // pass by returning a plain 0.
    keys.codes[0] = 0x10;
    EXPECT_EQ(keys.FindKey(0x1E), 3);
    EXPECT_EQ(keys.FindKey(0), 1); // the first unbound action
    EXPECT_EQ(keys.FindKey(0x99), MWKeyConfig::kNotFound);
}

TEST_F(KeyConfigTest, PredefinedSetsNameTheirFileWhateverItHolds)
{
    KeySetRecord(Codes(31, 200), true, 1).WriteTo("data/configuration/keyset2.cfg");
    // The collector must exist before the key set, because the constructor itself reports the
    // missing file.
    ReportCollector reports;
    MWKeyConfig keys; // keyset1.cfg is missing
    EXPECT_EQ(reports.Count("Unable to locate file Data\\Configuration\\keyset1.cfg"), 1);
    EXPECT_EQ(keys.setIndex, 2);
    keys.codes.fill(5);
    keys.LoadKeySet(1);
    // The record stores index 1, but a predefined load sets the index to its argument plus 2:
    // LoadKeySet(1) gives 3 and LoadKeySet(0) gives 2, even when the file is missing.
    EXPECT_EQ(keys.setIndex, 3);
    EXPECT_EQ(keys.codes[0], 200);
    EXPECT_EQ(keys.codes[30], 230);
    keys.LoadKeySet(0);
    EXPECT_EQ(keys.setIndex, 2);
    EXPECT_EQ(keys.codes[0], 200); // kept: the file is missing
    // One report comes from the constructor and one from LoadKeySet(0).
    EXPECT_EQ(reports.Count("keyset1.cfg"), 2);
}

} // namespace
