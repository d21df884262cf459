// The stream file layer: path normalisation, the stdio-style calls, the integer parser and
// the formatted reader, on files written by the test itself.
#include "Platform/RwFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Fixture for the tests that need real files. The directory is relative to the working directory
// and has one fixed name, so two runs from the same place would delete each other's files. Its
// name is lower case because paths given to the layer are lowered before use, and on a
// case-sensitive file system they must still lead here.
class RwFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what a run that stopped before TearDown may have left; a missing directory is no
        // error for remove_all.
        fs::remove_all(kDir);
        fs::create_directories(kDir);
    }
    void TearDown() override { fs::remove_all(kDir); }

    // Writes raw bytes with the runtime library, so the layer under test only reads.
    static std::string Make(const std::string& name, const std::string& bytes)
    {
        // The name is used as given, with its case kept, and any directory in it must already
        // exist.
        const std::string path = std::string(kDir) + "/" + name;
        // Binary mode keeps newlines as single bytes, so the offsets expected from RwTell hold on
        // each platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    static constexpr const char* kDir = "rwfile_scratch";
};

TEST(RwNormalisePathTest, SlashesAndCase)
{
    // Backslashes turn into slashes in all paths, but lowering depends on the path. The one with
    // the directory Quarryton in that exact spelling keeps its case, drive letter included, while
    // the one with quarryton in lower case is lowered throughout.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Data\\Levels\\Level01.MWD", "data/levels/level01.mwd"},
        {"C:\\Users\\player\\AppData\\Roaming\\Quarryton\\Marshwind\\language.dat",
         "C:/Users/player/AppData/Roaming/Quarryton/Marshwind/language.dat"},
        {"/home/Player/.local/share/quarryton/X.DAT", "/home/player/.local/share/quarryton/x.dat"},
        {"\xC3\x89T\xC3\xA9.TXT", "\xC3\x89t\xC3\xA9.txt"}, // only A to Z change
        {"", ""},
    };
    for (const Case& c : cases) {
        const char* got = RwNormalisePath(c.in);
        ASSERT_NE(got, nullptr) << c.in;
        EXPECT_STREQ(got, c.out);
    }
}

TEST(RwNormalisePathTest, LengthLimit)
{
    // With its terminator this path exactly fills the buffer. One character more gives null, which
    // RwOpen passes on as a null handle and RwRemove as 0, so a long path is refused and not cut
    // to the name of another file.
    const std::string longest(kRwPathBufferSize - 1, 'A');
    ASSERT_NE(RwNormalisePath(longest.c_str()), nullptr);
    EXPECT_EQ(std::string(RwNormalisePath(longest.c_str())),
              std::string(kRwPathBufferSize - 1, 'a'));
    const std::string tooLong(kRwPathBufferSize, 'a');
    EXPECT_EQ(RwNormalisePath(tooLong.c_str()), nullptr);
    EXPECT_EQ(RwOpen(tooLong.c_str(), "rb"), nullptr);
    EXPECT_EQ(RwRemove(tooLong.c_str()), 0);
}

TEST_F(RwFileTest, OpenNormalisesExceptInPreferences)
{
    Make("level01.mwd", "abc");
    // The file on disk is level01.mwd, so on a case-sensitive file system this opens only if both
    // the slash and the letters were changed.
    RwFile* f = RwOpen("RWFILE_SCRATCH\\Level01.MWD", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RwSize(f), 3);
    EXPECT_EQ(RwClose(f), 0);

    fs::create_directories(std::string(kDir) + "/Quarryton");
    Make("Quarryton/Lang.DAT", "x");
    // Had the path been lowered, this would look for quarryton/lang.dat, which does not exist.
    f = RwOpen("rwfile_scratch\\Quarryton\\Lang.DAT", "rb");
    ASSERT_NE(f, nullptr);
    RwClose(f);
    // The null expected here needs a file system that tells case apart; elsewhere lang.dat would
    // find Lang.DAT.
    EXPECT_EQ(RwOpen("rwfile_scratch\\Quarryton\\lang.dat", "rb"), nullptr);
    EXPECT_EQ(RwOpen("rwfile_scratch/missing.bin", "rb"), nullptr);
}

TEST_F(RwFileTest, ReadWriteSeekTell)
{
    RwFile* f = RwOpen("rwfile_scratch/data.bin", "wb");
    ASSERT_NE(f, nullptr);
    const uint16_t words[3] = {1, 2, 3};
    // The result counts elements, not bytes: three elements of 2 bytes return 3 and move the
    // position to 6.
    EXPECT_EQ(RwWrite(words, 2, 3, f), 3);
    EXPECT_EQ(RwTell(f), 6);
    EXPECT_EQ(RwClose(f), 0);

    f = RwOpen("rwfile_scratch/data.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RwSize(f), 6);
    uint32_t pair[2] = {};
    // Six bytes hold one whole 4-byte element: the partial one is not counted.
    EXPECT_EQ(RwRead(pair, 4, 2, f), 1);
    // The third argument is the origin: 0 for the start, 1 for the current position, 2 for the
    // end. Offset 2 skips the first word, so the next read gives 2.
    EXPECT_EQ(RwSeek(f, 2, 0), 0);
    uint16_t w = 0;
    EXPECT_EQ(RwRead(&w, 2, 1, f), 1);
    EXPECT_EQ(w, 2);
    // Two back from the end of 6 bytes is 4, and one back from there is 3.
    EXPECT_EQ(RwSeek(f, -2, 2), 0);
    EXPECT_EQ(RwTell(f), 4);
    EXPECT_EQ(RwSeek(f, -1, 1), 0);
    EXPECT_EQ(RwTell(f), 3);
    EXPECT_EQ(RwSeek(f, -100, 0), -1); // the stream refuses
    EXPECT_EQ(RwSeek(f, 0, 7), -1);    // no such origin
    // Elements of size zero are an empty request that returns 0, not an error with -1.
    EXPECT_EQ(RwRead(&w, 0, 5, f), 0);
    EXPECT_EQ(RwClose(f), 0);
}

TEST_F(RwFileTest, OversizedRequestsAreRefusedNotWrapped)
{
    Make("small.bin", "abcd");
    RwFile* f = RwOpen("rwfile_scratch/small.bin", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4];
    // The product is 2^32, which would wrap to 0 in 32 bits, and SIZE_MAX times 2 wraps even in
    // size_t. Refusal has to come before any transfer, as the buffer holds 4 bytes and the
    // position must still be 0 afterwards.
    EXPECT_EQ(RwRead(buffer, 0x10000, 0x10000, f), -1);
    EXPECT_EQ(RwRead(buffer, SIZE_MAX, 2, f), -1);
    EXPECT_EQ(RwWrite(buffer, 0x10000, 0x10000, f), -1);
    EXPECT_EQ(RwTell(f), 0);
    RwClose(f);
}

TEST(RwFileNoHandleTest, EveryCallAnswersItsValue)
{
    char b[4];
    int32_t v = 7;
    // The answers differ by call: a read without a handle gives -1, but a write gives 0. RwEof
    // answers 1, so a loop that runs until the end of the file stops at once when the open failed.
    EXPECT_EQ(RwClose(nullptr), -1);
    EXPECT_EQ(RwRead(b, 1, 4, nullptr), -1);
    EXPECT_EQ(RwWrite(b, 1, 4, nullptr), 0);
    EXPECT_EQ(RwSeek(nullptr, 0, 0), -1);
    EXPECT_EQ(RwTell(nullptr), 0);
    EXPECT_EQ(RwSize(nullptr), 0);
    EXPECT_EQ(RwEof(nullptr), 1);
    EXPECT_EQ(RwScanf(nullptr, "%d", &v), 0);
    EXPECT_EQ(v, 7);
}

TEST_F(RwFileTest, EofProbesWithoutMoving)
{
    Make("empty.bin", "");
    RwFile* f = RwOpen("rwfile_scratch/empty.bin", "rb");
    ASSERT_NE(f, nullptr);
    // The end is reported before any read was tried, unlike feof, which needs a failed read first.
    EXPECT_EQ(RwEof(f), 1);
    RwClose(f);

    Make("two.bin", "ab");
    f = RwOpen("rwfile_scratch/two.bin", "rb");
    ASSERT_NE(f, nullptr);
    RwSeek(f, 1, 0);
    EXPECT_EQ(RwEof(f), 0);
    EXPECT_EQ(RwTell(f), 1);
    char c = 0;
    EXPECT_EQ(RwRead(&c, 1, 1, f), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(RwEof(f), 1);
    RwClose(f);
}

TEST_F(RwFileTest, RemoveDeletesNormalisedPath)
{
    Make("gone.txt", "x");
    // Success is 1 and failure 0, the reverse of std::remove.
    EXPECT_EQ(RwRemove("RwFile_Scratch\\GONE.txt"), 1);
    EXPECT_FALSE(fs::exists(std::string(kDir) + "/gone.txt"));
    EXPECT_EQ(RwRemove("rwfile_scratch/gone.txt"), 0);
}

TEST(RwParseIntegerTest, Table)
{
    // A 0x prefix overrides the base, so 0x1A in base 10 is 26. In base 16 a point joins two
    // halves: 1.8 is 1 * 65536 + 8 = 65544, while in base 10 the point just ends the number. Signs
    // are not accepted, and a letter directly after the digits fails the whole field, as in 1x.
    struct Case {
        const char* text;
        int base;
        int32_t value;
        int consumed;
    } cases[] = {
        {"0x1A", 10, 26, 4},
        {"1A", 10, 0, 0},
        {"12,34", 10, 12, 2},
        {"0x1.8", 10, 65544, 5},
        {"1.8", 16, 65544, 3},
        {"", 10, 0, 0},
        {"-5", 10, 0, 0},
        {"42 rest", 10, 42, 2},
        {"7.5", 10, 7, 1},
        {"777", 8, 511, 3},
        {"8", 8, 0, 0},
        {"1011", 2, 11, 4},
        {"ffffffff", 16, -1, 8},
        {"4294967296", 10, 0, 10},            // wraps modulo 2^32
        {"1.2.3", 16, 0, 0},                  // a second point fails the dotted form
        {"12345678901234567890.1", 16, 0, 0}, // integer part longer than 19 characters
        {"1x", 10, 0, 0},
        {"5", 1, 0, 0}, // no such base
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that a failed parse stores 0 and does not leave the old value.
        int32_t value = 99;
        EXPECT_EQ(RwParseInteger(&value, c.text, c.base), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(RwParseInteger(nullptr, "1", 10), 0);
}

TEST_F(RwFileTest, ScanfIntegersAndLiterals)
{
    Make("quads.txt", "nbOfQuads 17\nnext line");
    RwFile* f = RwOpen("rwfile_scratch/quads.txt", "rb");
    ASSERT_NE(f, nullptr);
    int32_t n = 0;
    EXPECT_EQ(RwScanf(f, "nbOfQuads %d\n", &n), 1);
    EXPECT_EQ(n, 17);
    // The text up to 17 is 12 characters and the newline in the format takes the 13th, so the next
    // scan starts at the second line.
    EXPECT_EQ(RwTell(f), 13);
    RwClose(f);

    // The count covers stored fields, so a field skipped with %*d is left out. Input of blanks
    // alone stores nothing and gives 0, whereas a field that is present but malformed counts.
    // Widths split digits, so %3d%d reads 123456 as 123 and 456.
    struct Case {
        const char* input;
        const char* format;
        int count;
        int32_t a, b;
    } cases[] = {
        {"3,4", "%d,%d", 2, 3, 4},
        {"12x 5", "%d %d", 2, 0, 5}, // the field that does not parse stores 0 and counts
        {"ff 17", "%x %o", 2, 255, 15},
        {"101 9", "%b %u", 2, 5, 9},
        {"123456", "%3d%d", 2, 123, 456},
        {"7 x", "%d y%d", 1, 7, 0}, // literal mismatch stops quietly
        {"  ", "%d%d", 0, 0, 0},
        {"5 6", "%*d %d", 1, 6, 0},
    };
    for (const Case& c : cases) {
        Make("in.txt", c.input);
        f = RwOpen("rwfile_scratch/in.txt", "rb");
        ASSERT_NE(f, nullptr);
        int32_t a = 0, b = 0;
        EXPECT_EQ(RwScanf(f, c.format, &a, &b), c.count) << c.input;
        EXPECT_EQ(a, c.a) << c.input;
        EXPECT_EQ(b, c.b) << c.input;
        RwClose(f);
    }
}

TEST_F(RwFileTest, ScanfFloats)
{
    // A minus sign is not parsed: -1.5 stores 0, counts as one field and leaves the position at 0,
    // so the count alone does not prove progress. The 1.05 row guards the zero after the point,
    // and in 3. the point is consumed too.
    struct Case {
        const char* input;
        float value;
        int32_t tell;
    } cases[] = {
        {"1.25", 1.25f, 4}, {"7", 7.0f, 1},     {"-1.5", 0.0f, 0},
        {"1.05", 1.05f, 4}, {"2.5 x", 2.5f, 3}, {"3.", 3.0f, 2},
    };
    for (const Case& c : cases) {
        Make("f.txt", c.input);
        RwFile* f = RwOpen("rwfile_scratch/f.txt", "rb");
        ASSERT_NE(f, nullptr);
        float v = -9.0f;
        EXPECT_EQ(RwScanf(f, "%f", &v), 1) << c.input;
        EXPECT_EQ(v, c.value) << c.input;
        EXPECT_EQ(RwTell(f), c.tell) << c.input;
        RwClose(f);
    }
}

TEST_F(RwFileTest, ScanfTextConversions)
{
    Make("t.txt", "abc def~ rest");
    RwFile* f = RwOpen("rwfile_scratch/t.txt", "rb");
    ASSERT_NE(f, nullptr);
    char text[32] = {};
    EXPECT_EQ(RwScanf(f, "%[^~]~", text), 1);
    EXPECT_STREQ(text, "abc def");
    // Seven characters go into the text and the literal after the set takes the tilde, giving 8.
    EXPECT_EQ(RwTell(f), 8);
    char word[8] = {};
    EXPECT_EQ(RwScanf(f, "%s", word), 1);
    EXPECT_STREQ(word, "rest");
    RwClose(f);

    Make("c.txt", " xyz");
    f = RwOpen("rwfile_scratch/c.txt", "rb");
    ASSERT_NE(f, nullptr);
    // A discarded character moves the position but does not count. Blanks are not skipped for %c,
    // so it is the leading space that goes.
    EXPECT_EQ(RwScanf(f, "%*c"), 0);
    EXPECT_EQ(RwTell(f), 1);
    char two[3] = {};
    EXPECT_EQ(RwScanf(f, "%2c", two), 1);
    EXPECT_STREQ(two, "xy");
    char set[4] = {};
    EXPECT_EQ(RwScanf(f, "%[abc]", set), 0); // empty run: matching failure
    // The failed scan before this left z unread. A closing bracket placed first belongs to the set
    // and does not end it.
    EXPECT_EQ(RwScanf(f, "%[]z]", set), 1);
    EXPECT_STREQ(set, "z");
    RwClose(f);

    // Widths take exactly that many characters, blanks included for %s.
    Make("w.txt", "ab cdef ghi");
    f = RwOpen("rwfile_scratch/w.txt", "rb");
    ASSERT_NE(f, nullptr);
    char first[8] = {}, second[8] = {};
    EXPECT_EQ(RwScanf(f, "%4s%2[defg]", first, second), 2);
    EXPECT_STREQ(first, "ab c");
    EXPECT_STREQ(second, "de");
    EXPECT_EQ(RwTell(f), 6);
    RwClose(f);
}

TEST_F(RwFileTest, ScanfNeverWritesPastItsDestination)
{
    Make("long.txt", "abcdefghijklmnop qrstuvwxyz~ ABCDEFGH");
    RwFile* f = RwOpen("rwfile_scratch/long.txt", "rb");
    ASSERT_NE(f, nullptr);
    // The guard directly follows the text, as char arrays need no padding, so a write of up to 4
    // bytes too many shows up in it.
    struct Guarded {
        char text[5];
        char guard[4];
    } g{};
    std::memset(g.guard, 'G', sizeof g.guard);
    // The format has no width, so the limit comes from the destination's own size: four characters
    // and a terminator.
    EXPECT_EQ(RwScanf(f, "%s", g.text), 1);
    EXPECT_STREQ(g.text, "abcd");
    EXPECT_EQ(RwTell(f), 16); // the whole field is consumed
    EXPECT_EQ(RwScanf(f, "%[^~]~", g.text), 1);
    EXPECT_STREQ(g.text, " qrs");
    EXPECT_EQ(RwScanf(f, "%8c", g.text), 1);
    EXPECT_STREQ(g.text, " ABC");
    EXPECT_EQ(std::string(g.guard, 4), "GGGG");

    // Destinations that run out or are of the wrong kind stop the scan instead.
    RwSeek(f, 0, 0);
    char one[4];
    // The second %s has no destination left, so the count stays at 1.
    EXPECT_EQ(RwScanf(f, "%s %s", one), 1);
    RwSeek(f, 0, 0);
    int32_t n = 5;
    EXPECT_EQ(RwScanf(f, "%s", &n), 0);
    EXPECT_EQ(n, 5);
    std::span<char> none;
    EXPECT_EQ(RwScanf(f, "%s", none), 1); // a zero-sized buffer receives nothing
    RwSeek(f, 0, 0);
    EXPECT_EQ(RwScanf(f, "%f", static_cast<float*>(nullptr)), 0);
    EXPECT_EQ(RwScanf(f, "%d", static_cast<int32_t*>(nullptr)), 0);
    RwClose(f);
}

TEST_F(RwFileTest, ZeroByteCannotStallAReadLoop)
{
    // The length is given because the text contains zero bytes. Eleven takes the 10 characters and
    // the literal's own terminator, so the file also ends in a zero byte.
    Make("nul.txt", std::string("ab\0cd\0\0 ef", 11));
    RwFile* f = RwOpen("rwfile_scratch/nul.txt", "rb");
    ASSERT_NE(f, nullptr);
    std::string seen;
    int rounds = 0;
    // The limit of 50 rounds turns a scan that never advances into a failed test and not a hang.
    while (!RwEof(f) && rounds < 50) {
        char word[16] = {};
        if (RwScanf(f, "%s", word) == 1) seen += std::string(word) + "|";
        ++rounds;
    }
    EXPECT_LT(rounds, 50);
    EXPECT_EQ(seen, "ab|cd|ef|");
    RwClose(f);
}

TEST_F(RwFileTest, ScanfWindowIsBounded)
{
    // A field longer than the window is cut at the window; the next call goes on from there.
    Make("big.txt", std::string(3000, '7') + " 5");
    RwFile* f = RwOpen("rwfile_scratch/big.txt", "rb");
    ASSERT_NE(f, nullptr);
    int32_t v = 0;
    EXPECT_EQ(RwScanf(f, "%d", &v), 1);
    EXPECT_EQ(RwTell(f), static_cast<int32_t>(kRwScanWindowSize - 1));
    char text[8];
    // The width asks for 2000 characters, yet the position advances by kRwScanWindowSize - 1
    // again, and the 8-byte destination does not limit how much is consumed.
    EXPECT_EQ(RwScanf(f, "%2000c", text), 1);
    EXPECT_EQ(RwTell(f), static_cast<int32_t>(2 * (kRwScanWindowSize - 1)));
    RwClose(f);
}

} // namespace
