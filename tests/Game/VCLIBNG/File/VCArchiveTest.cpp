// Archives: mounting valid and hostile files, exact entry names, first-mounted wins, closing.
// Hostile archives must fail through MountArchive's codes without a large allocation.
#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCFile.h"

#include "ArchiveBuilder/ArchiveWriter.h"
#include "support/FileTestFolder.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// The largest single allocation since the last reset, to prove hostile counts allocate nothing.
namespace {
std::atomic<size_t> largestAllocation{0};
}

// Both sides use malloc and free; GCC cannot see that the pair matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n)
{
    size_t seen = largestAllocation.load();
    while (n > seen && !largestAllocation.compare_exchange_weak(seen, n)) {}
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

std::string ReadEntry(const std::string& name)
{
    VCFile file;
    if (file.Open(name, VCFile::ModeRead) != 0) return "<open -1>";
    std::string out(file.GetSize(), '\0');
    const int32_t result = file.Serialize(out.data(), file.GetSize());
    return result == 0 ? out : "<error " + std::to_string(result) + ">";
}

Bytes TwoEntryArchive()
{
    ArchiveWriter writer;
    writer.Add("alpha", ArchiveWriter::Text("AAAA"));
    writer.Add("beta", ArchiveWriter::Text("BBBBBB"));
    return writer.Build();
}

} // namespace

class VCArchiveTest : public FileTestFolder {};

TEST_F(VCArchiveTest, MountsAndReadsEntries)
{
    Put("two.pak", TwoEntryArchive());
    EXPECT_EQ(MountArchive("two.pak"), 0);
    EXPECT_EQ(ReadEntry("alpha"), "AAAA");
    EXPECT_EQ(ReadEntry("beta"), "BBBBBB");
    const VCArchiveEntry* entry = FindArchiveEntry("beta");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->archiveName, "two.pak");
    EXPECT_EQ(entry->offset, 16u + 2 * 88 + 4);
    EXPECT_EQ(entry->size, 6u);

    // An empty archive mounts and adds nothing.
    Put("empty.pak", ArchiveWriter().Build());
    EXPECT_EQ(MountArchive("empty.pak"), 0);
}

// Each damaged archive is refused with its code and adds nothing to the entry table.
TEST_F(VCArchiveTest, HostileArchivesFailCleanly)
{
    const Bytes good = TwoEntryArchive();
    const size_t directoryEnd = 16 + 2 * 88;

    struct Case {
        const char* label;
        Bytes bytes;
        int32_t expected;
    };
    auto truncated = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    auto withCount = [&](Bytes b, uint32_t count) {
        ArchiveWriter::PutU32(b, ArchiveWriter::CountOffset(), count);
        return b;
    };
    Bytes noZero = good;
    noZero[6] = 'X'; // "VELARC" without its zero byte
    Bytes otherMagic = good;
    otherMagic[0] = 'W';
    Bytes shortMagic = good;
    shortMagic[5] = 0; // "VELAR"
    Bytes hundred = withCount(truncated(100), 0x02000000);

    std::vector<Case> cases = {
        {"empty file", Bytes{}, VCFileNotAnArchive},
        {"header cut after the magic", truncated(7), VCFileNotAnArchive},
        {"header cut before the count ends", truncated(15), VCFileNotAnArchive},
        {"magic without its zero byte", noZero, VCFileNotAnArchive},
        {"other magic", otherMagic, VCFileNotAnArchive},
        {"shorter magic", shortMagic, VCFileNotAnArchive},
        {"no directory at all", truncated(16), VCFileIncoherentArchive},
        {"directory cut inside a record", truncated(16 + 88 + 40), VCFileIncoherentArchive},
        {"directory cut at a record boundary", truncated(16 + 88), VCFileIncoherentArchive},
        {"count one too many", withCount(truncated(directoryEnd), 3), VCFileIncoherentArchive},
        {"count 0x02000000 in a 100-byte file", hundred, VCFileIncoherentArchive},
        {"count 0xFFFFFFFF", withCount(good, 0xFFFFFFFFu), VCFileIncoherentArchive},
        {"count 0x2E8BA2E9 (88 x count wraps 32 bits)", withCount(good, 0x2E8BA2E9u),
         VCFileIncoherentArchive},
    };
    for (const Case& c : cases) {
        Put("bad.pak", c.bytes);
        largestAllocation = 0;
        EXPECT_EQ(MountArchive("bad.pak"), c.expected) << c.label;
        EXPECT_LT(largestAllocation.load(), 1u << 20) << c.label;
        EXPECT_EQ(FindArchiveEntry("alpha"), nullptr) << c.label;
        VCFile file;
        EXPECT_EQ(file.GetErrorText(), "No error reported");
    }
    EXPECT_EQ(MountArchive("no_such.pak"), VCFileNotFound);
    EXPECT_STREQ(VCFileErrorText(MountArchive("no_such.pak")), "file not found");
    // Nothing was mounted: the good archive can still be mounted under that name.
    Put("bad.pak", good);
    EXPECT_EQ(MountArchive("bad.pak"), 0);
    EXPECT_EQ(ReadEntry("alpha"), "AAAA");
}

// A refused archive is reported with its name and the reason; a missing one is not refused.
TEST_F(VCArchiveTest, RefusedArchivesAreReported)
{
    Bytes count = TwoEntryArchive();
    ArchiveWriter::PutU32(count, ArchiveWriter::CountOffset(), 0xFFFFFFFFu);
    struct Case {
        Bytes bytes;
        const char* report; // nullptr: no report
    };
    const Case cases[] = {
        {Bytes{'V', 'E', 'L'},
         "MountArchive: Refused archive bad.pak: the file is not an archive file.\n"},
        {count, "MountArchive: Refused archive bad.pak: incoherent archive structure.\n"},
        {TwoEntryArchive(), nullptr},
    };
    for (const Case& c : cases) {
        ReportCollector reports;
        Put("bad.pak", c.bytes);
        MountArchive("bad.pak");
        MountArchive("no_such.pak");
        const auto seen = reports.Reports();
        ASSERT_EQ(seen.size(), c.report ? 1u : 0u) << reports.Texts();
        if (c.report) {
            EXPECT_EQ(seen[0].text, c.report);
            EXPECT_EQ(seen[0].level, 0);
        }
        CloseAllArchives();
    }
}

// Entries whose data lies (partly) outside the file mount, and fail on reading.
TEST_F(VCArchiveTest, EntriesPastTheEndFailOnRead)
{
    ArchiveWriter writer;
    writer.Add("fine", ArchiveWriter::Text("ok"));
    writer.Add("long", ArchiveWriter::Text("xyz"));
    writer.Add("far", ArchiveWriter::Text("q"));
    writer.Add("huge", ArchiveWriter::Text("w"));
    writer.Add("wraps", ArchiveWriter::Text("v"));
    Bytes bytes = writer.Build();
    ArchiveWriter::PutU32(bytes, ArchiveWriter::DataSizeField(1), 1000);      // size past the end
    ArchiveWriter::PutU32(bytes, ArchiveWriter::DataOffsetField(2), 5000000); // offset past the end
    ArchiveWriter::PutU32(bytes, ArchiveWriter::DataOffsetField(3),
                          0x90000000u); // beyond 32-bit signed
    ArchiveWriter::PutU32(bytes, ArchiveWriter::DataOffsetField(4),
                          0xFFFFFFF0u); // offset + size wraps
    ArchiveWriter::PutU32(bytes, ArchiveWriter::DataSizeField(4), 0x20);
    Put("past.pak", bytes);
    ASSERT_EQ(MountArchive("past.pak"), 0);

    EXPECT_EQ(ReadEntry("fine"), "ok");
    // A partial transfer gets what the file holds: "long" runs on to the file's last byte.
    const std::pair<const char*, uint32_t> cases[] = {
        {"long", 6}, {"far", 0}, {"huge", 0}, {"wraps", 0}};
    for (const auto& [name, available] : cases) {
        VCFile file;
        ASSERT_EQ(file.Open(name, VCFile::ModeRead), 0) << name;
        std::vector<uint8_t> buffer(file.GetSize());
        EXPECT_EQ(file.Serialize(buffer.data(), file.GetSize()), VCFileReadError) << name;
        EXPECT_EQ(file.Tell(), 0u) << name;
        EXPECT_EQ(file.Transfer(buffer.data(), file.GetSize(), 0), available) << name;
        EXPECT_EQ(file.Tell(), available) << name;
    }
}

// A name filling all 80 bytes without a zero byte is read as those 80 bytes, nothing more.
TEST_F(VCArchiveTest, FullLengthNames)
{
    const std::string eighty(80, 'n');
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Add(eighty, ArchiveWriter::Text("full")));
    ASSERT_TRUE(writer.Add("x", ArchiveWriter::Text("next")));
    EXPECT_FALSE(writer.Add(eighty + "n", ArchiveWriter::Text("too long")));
    Put("names.pak", writer.Build());
    ASSERT_EQ(MountArchive("names.pak"), 0);
    EXPECT_EQ(ReadEntry(eighty), "full");
    EXPECT_EQ(ReadEntry("x"), "next");
}

TEST_F(VCArchiveTest, EntryNamesAreExact)
{
    ArchiveWriter writer;
    writer.Add("Data\\Sounds\\Shot.WAV", ArchiveWriter::Text("bang"));
    Put("n.pak", writer.Build());
    ASSERT_EQ(MountArchive("n.pak"), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\Sounds\\Shot.WAV", "bang"},    {"data\\sounds\\shot.wav", "<open -1>"},
        {"Data/Sounds/Shot.WAV", "<open -1>"}, {"Data\\Sounds\\Shot.WAV ", "<open -1>"},
        {"Data\\Sounds\\Shot", "<open -1>"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ReadEntry(name), expected) << name;
}

// Among entries of one name the archive mounted first wins; closing removes the name once.
TEST_F(VCArchiveTest, FirstMountedWinsAndCloseEmptiesTheTable)
{
    ArchiveWriter one, two;
    one.Add("shared", ArchiveWriter::Text("one"));
    one.Add("only1", ArchiveWriter::Text("1"));
    two.Add("shared", ArchiveWriter::Text("two"));
    two.Add("only2", ArchiveWriter::Text("2"));
    Put("one.pak", one.Build());
    Put("two.pak", two.Build());
    ASSERT_EQ(MountArchive("two.pak"), 0);
    ASSERT_EQ(MountArchive("one.pak"), 0);
    EXPECT_EQ(ReadEntry("shared"), "two");
    EXPECT_EQ(ReadEntry("only1"), "1");
    EXPECT_EQ(ReadEntry("only2"), "2");

    EXPECT_EQ(CloseAllArchives(), 0);
    for (const char* name : {"shared", "only1", "only2"}) {
        EXPECT_EQ(FindArchiveEntry(name), nullptr) << name;
        EXPECT_EQ(ReadEntry(name), "<open -1>") << name;
    }
    EXPECT_EQ(CloseAllArchives(), 0);

    // A loose file of an entry's name is read instead once the archives are gone, and before.
    Put("only1", ArchiveWriter::Text("loose"));
    AddSearchPath("");
    EXPECT_EQ(ReadEntry("only1"), "loose");
    ASSERT_EQ(MountArchive("one.pak"), 0);
    EXPECT_EQ(ReadEntry("only1"), "loose");
}

// Mounting the same archive twice keeps its first record and opens no second stream.
TEST_F(VCArchiveTest, MountingTwiceIsHarmless)
{
    Put("twice.pak", TwoEntryArchive());
    ASSERT_EQ(MountArchive("twice.pak"), 0);
    const VCArchiveEntry* first = FindArchiveEntry("alpha");
    ASSERT_NE(first, nullptr);
    const auto stream = first->stream;
    EXPECT_EQ(MountArchive("twice.pak"), 0);
    EXPECT_EQ(FindArchiveEntry("alpha")->stream, stream);
    // The mount table and the entry table hold the stream, and so does our copy.
    EXPECT_EQ(stream.use_count(), 4);
    EXPECT_EQ(CloseAllArchives(), 0);
    EXPECT_EQ(stream.use_count(), 1);
}
