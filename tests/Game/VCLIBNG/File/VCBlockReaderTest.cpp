// The block reader: records taken across block edges and longer than a block, passing over
// bytes, giving back the last record, a file cut short, and the file standing right after the
// last byte taken when the reader finishes - for a loose file and an archive entry alike.
#include "VCLIBNG/File/VCBlockReader.h"

#include "ArchiveBuilder/ArchiveWriter.h"
#include "VCLIBNG/File/VCFile.h"
#include "support/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte n of the test file is n's low byte mixed with its second byte.
Bytes Counting(size_t count)
{
    Bytes bytes(count);
    for (size_t n = 0; n < count; ++n) bytes[n] = static_cast<uint8_t>(n ^ (n >> 8) * 7);
    return bytes;
}

bool SameAs(const uint8_t* got, const Bytes& want, size_t at, size_t n)
{
    return got != nullptr && std::memcmp(got, want.data() + at, n) == 0;
}

} // namespace

class VCBlockReaderTest : public FileTestFolder {};

TEST_F(VCBlockReaderTest, RecordsComeOutInOrderAndTheFileStandsAfterTheLastTaken)
{
    const size_t block = VCBlockReader::kBlockBytes;
    const Bytes content = Counting(3 * block + 123);
    Put("loose.bin", content);
    ArchiveWriter writer;
    writer.Add("Packed.bin", content);
    Put("test.pak", writer.Build());
    ASSERT_EQ(MountArchive("test.pak"), 0);
    ASSERT_EQ(AddSearchPath(""), 0);

    for (const char* name : {"loose.bin", "Packed.bin"}) {
        SCOPED_TRACE(name);
        VCFile file;
        ASSERT_EQ(file.Open(name, VCFile::ModeRead), 0);
        ASSERT_EQ(file.Seek(3, 0), 0);
        size_t at = 3;
        {
            VCBlockReader in(file);
            EXPECT_EQ(in.Left(), content.size() - 3);
            // Small records up to and across the first block's edge.
            while (at + 10 < block + 20) {
                ASSERT_TRUE(SameAs(in.Take(10), content, at, 10)) << at;
                at += 10;
            }
            // The last record given back comes out again.
            ASSERT_TRUE(in.Unread(10));
            at -= 10;
            ASSERT_TRUE(SameAs(in.Take(10), content, at, 10));
            at += 10;
            // A record longer than a block, then one passed over beyond what is in hand.
            ASSERT_TRUE(SameAs(in.Take(static_cast<uint32_t>(block + 7)), content, at, block + 7));
            at += block + 7;
            ASSERT_TRUE(in.Skip(static_cast<uint32_t>(block / 2 + 5)));
            at += block / 2 + 5;
            ASSERT_TRUE(SameAs(in.Take(4), content, at, 4));
            at += 4;
            EXPECT_NE(in.Take(0), nullptr);
            EXPECT_EQ(in.Left(), content.size() - at);
            // Past the end: nothing is taken or passed.
            EXPECT_EQ(in.Take(static_cast<uint32_t>(in.Left() + 1)), nullptr);
            EXPECT_FALSE(in.Skip(static_cast<uint32_t>(in.Left() + 1)));
            EXPECT_EQ(in.Left(), content.size() - at);
        }
        // The reader read ahead; finishing handed those bytes back.
        EXPECT_EQ(file.Tell(), at);
        uint8_t next = 0;
        ASSERT_EQ(file.Serialize(&next, 1), 0);
        EXPECT_EQ(next, content[at]);
    }
}

TEST_F(VCBlockReaderTest, AFileCutShortGivesNothingPastItsEnd)
{
    const Bytes content = Counting(50);
    Put("short.bin", content);
    ASSERT_EQ(AddSearchPath(""), 0);
    VCFile file;
    ASSERT_EQ(file.Open("short.bin", VCFile::ModeRead), 0);
    VCBlockReader in(file);
    ASSERT_TRUE(SameAs(in.Take(40), content, 0, 40));
    EXPECT_EQ(in.Take(11), nullptr);
    EXPECT_FALSE(in.Unread(41));
    ASSERT_TRUE(SameAs(in.Take(10), content, 40, 10));
    EXPECT_EQ(in.Left(), 0u);
    EXPECT_TRUE(in.Finish());
    EXPECT_EQ(file.Tell(), 50u);
}
