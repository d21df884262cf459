// The file object: search-path precedence, modes, error codes and texts, field transfers,
// seeking, and archive entries read through it.
#include "VCLIBNG/File/VCFile.h"

#include "ArchiveBuilder/ArchiveWriter.h"
#include "support/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The whole content of an opened file, or "<error N>" when it cannot be read.
std::string Content(VCFile& file)
{
    // The string is sized from GetSize before the read, so Serialize has to fill all of it.
    // Nothing here seeks back, so the file must still stand at its start; from a later position
    // the request would reach past the end and come back as an error text.
    std::string out(file.GetSize(), '\0');
    const int32_t result = file.Serialize(out.data(), file.GetSize());
    return result == 0 ? out : "<error " + std::to_string(result) + ">";
}

// Folds every outcome into one string, so a table row needs a single expected value: the content,
// "<open N>" when Open fails, or "<error N>" when the read does. A missing file gives "<open -1>".
std::string OpenAndRead(const std::string& name)
{
    VCFile file;
    const int32_t result = file.Open(name, VCFile::ModeRead);
    if (result != 0) return "<open " + std::to_string(result) + ">";
    return Content(file);
}

} // namespace

class VCFileTest : public FileTestFolder {};

TEST_F(VCFileTest, ErrorTexts)
{
    // The last three rows lie outside the codes with texts of their own: -9, -10 and the positive
    // 1 all come out as "unknown error".
    const std::pair<int32_t, const char*> cases[] = {
        {0, "No error reported"},
        {-1, "file not found"},
        {-2, "the file is not an archive file"},
        {-3, "incoherent archive structure"},
        {-4, "no file actually opened"},
        {-5, "read error"},
        {-6, "write error"},
        {-7, "seek error"},
        {-8, "not enough memory to perform the operation"},
        {-9, "unknown error"},
        {-10, "unknown error"},
        {1, "unknown error"},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(VCFileErrorText(code), text) << code;
}

// Which copy of a name a read open finds, by prefix order, loose file against archive entry.
TEST_F(VCFileTest, SearchPathPrecedence)
{
    // One row sets up loose files (path and text), archive entries (name and text) and the
    // prefixes in the order they are registered. Each copy's text says where it lies, so the
    // string read back tells which copy Open picked.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> looseFiles;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::string> prefixes;
        std::string name;
        std::string expected;
    };
    // Take "loose file beats entry": the prefix "eng\" joined to "a.txt" leads to the loose copy,
    // and the mounted entry "a.txt" is passed over. In "entry names are exact" the asked name
    // differs from the entry in case and slash, which is enough to miss it, while the last row
    // shows a loose file found despite the same differences.
    const Case cases[] = {
        {"folder before working folder",
         {{"lang/a.txt", "folder"}, {"a.txt", "work"}},
         {},
         {"lang\\", ""},
         "a.txt",
         "folder"},
        {"working folder listed first",
         {{"lang/a.txt", "folder"}, {"a.txt", "work"}},
         {},
         {"", "lang\\"},
         "a.txt",
         "work"},
        {"only under the second prefix",
         {{"eng/a.txt", "english"}},
         {},
         {"fr\\", "eng\\"},
         "a.txt",
         "english"},
        {"no prefix registered", {{"a.txt", "work"}}, {}, {}, "a.txt", "<open -1>"},
        {"nowhere", {}, {}, {"", "lang\\"}, "a.txt", "<open -1>"},
        {"loose file beats entry",
         {{"eng/a.txt", "loose"}},
         {{"a.txt", "entry"}},
         {"eng\\"},
         "a.txt",
         "loose"},
        {"entry when no loose file", {}, {{"Data\\A.txt", "entry"}}, {""}, "Data\\A.txt", "entry"},
        {"entry without any prefix", {}, {{"x.bin", "entry"}}, {}, "x.bin", "entry"},
        {"entry names are exact", {}, {{"Data\\A.txt", "entry"}}, {""}, "data/a.txt", "<open -1>"},
        {"loose names are normalised",
         {{"data/levels/level01.mwd", "level"}},
         {},
         {""},
         "Data\\Levels\\Level01.MWD",
         "level"},
    };
    for (const Case& c : cases) {
        // Prefixes and mounted archives outlive a single row, so each row starts by dropping them.
        // Without this the second row's "lang\" would be refused as a duplicate and stop the test.
        ClearSearchPaths();
        CloseAllArchives();
        // The archives are closed first because Windows does not delete a file that is still held
        // open. The children go but the folder itself stays, ready for the next Put.
        for (const auto& item : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(item.path());
        for (const auto& [path, text] : c.looseFiles) Put(path, ArchiveWriter::Text(text));
        // Rows without entries run with no archive mounted at all, so their result comes from
        // loose files alone.
        if (!c.entries.empty()) {
            ArchiveWriter writer;
            for (const auto& [name, text] : c.entries) writer.Add(name, ArchiveWriter::Text(text));
            Put("test.pak", writer.Build());
            ASSERT_EQ(MountArchive("test.pak"), 0) << c.label;
        }
        for (const std::string& prefix : c.prefixes) ASSERT_EQ(AddSearchPath(prefix), 0);
        EXPECT_EQ(OpenAndRead(c.name), c.expected) << c.label;
    }
}

TEST_F(VCFileTest, SearchPathListAndHelpers)
{
    EXPECT_EQ(AddSearchPath("lang\\"), 0);
    // A repeated prefix is reported with its own code, and that holds for the empty prefix too.
    EXPECT_EQ(AddSearchPath("lang\\"), kVCFileDuplicateSearchPath);
    EXPECT_EQ(AddSearchPath("LANG\\"), 0); // case matters for the list itself
    EXPECT_EQ(AddSearchPath(""), 0);
    EXPECT_EQ(AddSearchPath(""), kVCFileDuplicateSearchPath);

    Put("lang/here.txt", ArchiveWriter::Text("x"));
    Put("work.txt", ArchiveWriter::Text("y"));

    // On success the name is rewritten in place to prefix plus name. The backslash in the result
    // is the prefix's own, although Put made the file with a forward slash.
    std::string name = "here.txt";
    EXPECT_EQ(ResolveFilePath(name), 0);
    EXPECT_EQ(name, "lang\\here.txt");
    // This file is missing under the two folder prefixes and found under the empty one, which adds
    // nothing, so the name comes back unchanged.
    name = "work.txt";
    EXPECT_EQ(ResolveFilePath(name), 0);
    EXPECT_EQ(name, "work.txt");
    // A miss leaves the caller's string as it was, so the return value is what tells a miss from a
    // hit under the empty prefix.
    name = "missing.txt";
    EXPECT_EQ(ResolveFilePath(name), -1);
    EXPECT_EQ(name, "missing.txt");

    EXPECT_TRUE(FileExists("here.txt"));
    EXPECT_FALSE(FileExists("missing.txt"));

    // Archives are not consulted by the helpers.
    ArchiveWriter writer;
    writer.Add("packed.txt", ArchiveWriter::Text("z"));
    Put("p.pak", writer.Build());
    // The mount is asserted so that the misses below cannot be put down to an archive that was not
    // there.
    ASSERT_EQ(MountArchive("p.pak"), 0);
    EXPECT_FALSE(FileExists("packed.txt"));
    name = "packed.txt";
    EXPECT_EQ(ResolveFilePath(name), -1);

    // Removal uses the name as given, without prefixes.
    EXPECT_FALSE(RemoveFile("here.txt"));
    // The same file that FileExists found as "here.txt" has to be named with its folder to be
    // removed. Afterwards the lookup through all the prefixes misses.
    EXPECT_TRUE(RemoveFile("lang\\here.txt"));
    EXPECT_FALSE(FileExists("here.txt"));
}

// An object with no file answers -4 to every transfer; mode 3 opens nothing.
TEST_F(VCFileTest, NoFileActuallyOpened)
{
    Put("a.bin", Bytes{1, 2, 3, 4});
    AddSearchPath("");

    // An empty name stands for a row that skips Open altogether; openResult is what Open returns
    // in the others.
    struct Case {
        const char* label;
        std::string name;
        uint32_t mode;
        int32_t openResult;
    };
    // Modes 0 and 3 return 0 yet leave the object without a file, so a result of 0 does not prove
    // that something is open; IsOpen does. The write row fails because Open does not create the
    // folders on the way, and it reports the same -1 as a missing file.
    const Case cases[] = {
        {"never opened", "", 0, 0},
        {"mode 3", "a.bin", 3, 0},
        {"mode 0", "a.bin", 0, 0},
        {"failed read open", "missing.bin", VCFile::ModeRead, -1},
        {"failed write open", "no/such/folder/x.bin", VCFile::ModeWrite, -1},
    };
    for (const Case& c : cases) {
        VCFile file;
        if (!c.name.empty()) {
            EXPECT_EQ(file.Open(c.name, c.mode), c.openResult) << c.label;
            if (c.openResult != 0) {
                // This has to be checked before the transfers below, since they replace the last
                // error with -4.
                EXPECT_EQ(file.GetErrorText(), "file not found") << c.label;
            }
        }
        EXPECT_FALSE(file.IsOpen()) << c.label;
        uint32_t value = 0;
        EXPECT_EQ(file.Serialize(&value, 4), VCFileNotOpened) << c.label;
        EXPECT_EQ(file.GetErrorText(), "no file actually opened") << c.label;
        // Transfer returns a byte count, so its failure shows as 0 bytes and the reason must be
        // fetched from GetLastError. Serialize returns the code itself.
        EXPECT_EQ(file.Transfer(&value, 4, 0), 0u) << c.label;
        EXPECT_EQ(file.GetLastError(), VCFileNotOpened) << c.label;
        EXPECT_EQ(file.Seek(0, 0), VCFileNotOpened) << c.label;
        // With no file Tell gives 0, the same as at the start of an open one, so it cannot serve
        // as a test for being open.
        EXPECT_EQ(file.Tell(), 0u) << c.label;
        EXPECT_EQ(file.Close(), -1) << c.label;
    }
}

// Fields travel little-endian at their declared widths; writing and reading use one routine.
TEST_F(VCFileTest, SerializeRoundTripsFields)
{
    // The bytes within b and c differ from one another, so a swapped order or a wrong width would
    // show in the file. The fields take 1+2+4+4+4 = 15 bytes; sending them one at a time keeps the
    // struct's padding out.
    struct Record {
        uint8_t a = 0xAB;
        uint16_t b = 0x1234;
        uint32_t c = 0xDEADBEEF;
        float d = -1.5f;
        int32_t e = -2;
    };
    // The direction comes from the mode the file was opened in. Since the codes are 0 or negative,
    // the OR is 0 exactly when all five calls succeed, but a nonzero result need not be one of the
    // codes: -5 | -4 gives -1.
    auto transfer = [](VCFile& f, Record& r) {
        int32_t result = 0;
        result |= f.Serialize(&r.a, 1);
        result |= f.Serialize(&r.b, 2);
        result |= f.Serialize(&r.c, 4);
        result |= f.Serialize(&r.d, 4);
        result |= f.Serialize(&r.e, 4);
        return result;
    };

    Record written;
    {
        VCFile out;
        ASSERT_EQ(out.Open("rec.bin", VCFile::ModeWrite), 0);
        EXPECT_FALSE(out.IsReading());
        EXPECT_EQ(transfer(out, written), 0);
        EXPECT_EQ(out.Tell(), 15u);
        // Closing comes before ReadBytes so that no written byte is still waiting in a buffer when
        // the file is looked at.
        EXPECT_EQ(out.Close(), 0);
    }
    // 0x1234 is stored as 34 12, -1.5f (0xBFC00000) as 00 00 C0 BF, and -2 as FE FF FF FF.
    const Bytes expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x00,
                            0x00, 0xC0, 0xBF, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ReadBytes("rec.bin"), expected);

    // The write above worked without a prefix, but a read open finds loose files through the list,
    // so the working folder must be on it.
    AddSearchPath("");
    VCFile in;
    ASSERT_EQ(in.Open("rec.bin", VCFile::ModeRead), 0);
    EXPECT_TRUE(in.IsReading());
    EXPECT_EQ(in.GetSize(), 15u);
    // The members' defaults equal the written values, so the record is zeroed here; otherwise a
    // read that moved nothing would pass.
    Record read{0, 0, 0, 0.0f, 0};
    EXPECT_EQ(transfer(in, read), 0);
    EXPECT_EQ(read.a, written.a);
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.c, written.c);
    EXPECT_EQ(read.d, written.d);
    EXPECT_EQ(read.e, written.e);
    EXPECT_EQ(in.GetErrorText(), "No error reported");
}

// Write and append use the name exactly as given: no search prefix is applied.
TEST_F(VCFileTest, WriteAndAppendIgnoreSearchPaths)
{
    AddSearchPath("sub\\");
    // The folder exists so that a prefixed write would succeed and be caught by the last check,
    // not fail for want of a folder.
    std::filesystem::create_directories("sub");
    const uint8_t one[2] = {1, 2};
    const uint8_t two[1] = {3};
    // The second pass replaces the first one's content: the file holds two bytes afterwards, not
    // four, which is why the append ends in 1, 2, 3.
    for (uint32_t mode : {VCFile::ModeWrite, VCFile::ModeWriteAlt}) {
        VCFile out;
        ASSERT_EQ(out.Open("out.bin", mode), 0);
        // Serialize takes a mutable pointer because the same call fills the buffer when reading,
        // hence the cast.
        EXPECT_EQ(out.Serialize(const_cast<uint8_t*>(one), 2), 0);
    }
    {
        VCFile app;
        ASSERT_EQ(app.Open("out.bin", VCFile::ModeAppend), 0);
        EXPECT_EQ(app.Serialize(const_cast<uint8_t*>(two), 1), 0);
    }
    EXPECT_EQ(ReadBytes("out.bin"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists("sub/out.bin"));
}

// A short read fails. An archive entry keeps its position, so the next read starts there again;
// a loose file's stream has moved on over what it read, and Tell shows that.
TEST_F(VCFileTest, ShortReadsFailAndOnlyEntriesKeepTheirPosition)
{
    Put("six.bin", Bytes{1, 2, 3, 4, 5, 6});
    ArchiveWriter writer;
    writer.Add("six", Bytes{1, 2, 3, 4, 5, 6});
    // The nines lie behind "six" so that a read running over its end would pick up a value that
    // "six" does not hold.
    writer.Add("next", Bytes{9, 9, 9, 9});
    Put("a.pak", writer.Build());
    ASSERT_EQ(MountArchive("a.pak"), 0);
    AddSearchPath("");

    struct Case {
        const char* name;
        uint32_t tellAfterShortRead;
        int32_t nextRead; // of the last two bytes
    };
    // After four of six bytes, a request for four more finds two. The loose stream uses them up,
    // so Tell gives 6 and a two-byte read then fails. The entry stays at 4, and that read yields 5
    // and 6, or 0x0605 as a little-endian value.
    const Case cases[] = {
        {"six.bin", 6, VCFileReadError},
        {"six", 4, 0},
    };
    for (const Case& c : cases) {
        VCFile file;
        ASSERT_EQ(file.Open(c.name, VCFile::ModeRead), 0) << c.name;
        uint32_t value = 0;
        ASSERT_EQ(file.Serialize(&value, 4), 0) << c.name;
        EXPECT_EQ(file.Tell(), 4u) << c.name;
        EXPECT_EQ(file.Serialize(&value, 4), VCFileReadError) << c.name;
        EXPECT_EQ(file.GetErrorText(), "read error") << c.name;
        EXPECT_EQ(file.Tell(), c.tellAfterShortRead) << c.name;
        uint16_t tail = 0;
        EXPECT_EQ(file.Serialize(&tail, 2), c.nextRead) << c.name;
        if (c.nextRead == 0) {
            EXPECT_EQ(tail, 0x0605) << c.name;
        }
        // A partial transfer is no error and moves what there is.
        ASSERT_EQ(file.Seek(3, 0), 0) << c.name;
        // From offset 3 the bytes 4, 5 and 6 are left, so three of the eight asked for are moved.
        // The zeroed buffer shows where the transfer stopped, and the earlier read error is no
        // longer reported.
        uint8_t buffer[8] = {};
        EXPECT_EQ(file.Transfer(buffer, 8, 0), 3u) << c.name;
        EXPECT_EQ(file.GetLastError(), 0) << c.name;
        EXPECT_EQ(buffer[0], 4) << c.name;
        EXPECT_EQ(buffer[2], 6) << c.name;
        EXPECT_EQ(buffer[3], 0) << c.name; // never the next entry's bytes
        EXPECT_EQ(file.Tell(), 6u) << c.name;
    }
}

// Seeking inside an entry: every origin, and requests outside the entry refused.
TEST_F(VCFileTest, SeekAndTellInsideEntries)
{
    ArchiveWriter writer;
    writer.Add("before", Bytes{0xEE, 0xEE});
    // Each byte equals its own offset, so the byte read after a seek names the position it came
    // from.
    writer.Add("ten", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    writer.Add("after", Bytes{0xDD, 0xDD});
    Put("s.pak", writer.Build());
    ASSERT_EQ(MountArchive("s.pak"), 0);

    struct Case {
        int32_t start;
        int32_t offset;
        int32_t origin;
        int32_t result;
        uint32_t position; // after the seek
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. The end
    // itself is a valid target, one past it is not: from 8, moving 3 on would reach 11 in a
    // ten-byte entry, so the seek is refused and the position stays 8.
    const Case cases[] = {
        {0, 0, 2, 0, 10}, // the end: Tell gives the entry size
        {0, 4, 0, 0, 4},
        {5, 2, 1, 0, 7},
        {5, -5, 1, 0, 0},
        {0, -3, 2, 0, 7},
        {3, -1, 0, VCFileSeekError, 3}, // before the entry
        {3, 11, 0, VCFileSeekError, 3}, // past its end
        {8, 3, 1, VCFileSeekError, 8},
        {0, 1, 2, VCFileSeekError, 0},
        {2, 0, 7, VCFileSeekError, 2}, // no such origin
    };
    for (const Case& c : cases) {
        VCFile file;
        ASSERT_EQ(file.Open("ten", VCFile::ModeRead), 0);
        EXPECT_TRUE(file.IsArchiveEntry());
        ASSERT_EQ(file.Seek(c.start, 0), 0);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result)
            << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(file.Tell(), c.position) << c.start << " " << c.offset << " " << c.origin;
        uint8_t byte = 0xFF;
        // Reading one byte checks the real position and not just what Tell reports, which matters
        // most after a refused seek. At 10 nothing is left, so the read fails although seeking
        // there was allowed.
        if (c.position < 10) {
            EXPECT_EQ(file.Serialize(&byte, 1), 0);
            EXPECT_EQ(byte, c.position);
        } else {
            EXPECT_EQ(file.Serialize(&byte, 1), VCFileReadError);
        }
    }
}

TEST_F(VCFileTest, LooseFileSeek)
{
    Put("l.bin", Bytes{0, 1, 2, 3, 4, 5, 6, 7});
    AddSearchPath("");
    VCFile file;
    ASSERT_EQ(file.Open("l.bin", VCFile::ModeRead), 0);
    EXPECT_EQ(file.Seek(0, 2), 0);
    EXPECT_EQ(file.Tell(), 8u);
    // The offset counts back from the end just reached, 8 - 3 = 5, and the refused seek below
    // leaves that position alone.
    EXPECT_EQ(file.Seek(-3, 1), 0);
    EXPECT_EQ(file.Tell(), 5u);
    EXPECT_EQ(file.Seek(-1, 0), VCFileSeekError);
    EXPECT_EQ(file.GetErrorText(), "seek error");
    EXPECT_EQ(file.Tell(), 5u);
}

// Entries of one archive share its stream; each keeps its own position.
TEST_F(VCFileTest, InterleavedEntryReads)
{
    Bytes first, second;
    // The first entry runs from 0 to 63 and the second from 200 down to 137. The ranges do not
    // meet, so a byte taken from the wrong entry cannot match.
    for (int i = 0; i < 64; ++i) {
        first.push_back(static_cast<uint8_t>(i));
        second.push_back(static_cast<uint8_t>(200 - i));
    }
    ArchiveWriter writer;
    writer.Add("first", first);
    writer.Add("second", second);
    Put("i.pak", writer.Build());
    ASSERT_EQ(MountArchive("i.pak"), 0);

    VCFile a, b;
    ASSERT_EQ(a.Open("first", VCFile::ModeRead), 0);
    ASSERT_EQ(b.Open("second", VCFile::ModeRead), 0);
    // Taking turns makes the shared stream jump between the entries on each call, so a read that
    // trusted the stream's last place would return the other entry's bytes.
    for (int i = 0; i < 64; i += 4) {
        uint8_t fromA[4], fromB[4];
        ASSERT_EQ(a.Serialize(fromA, 4), 0);
        ASSERT_EQ(b.Serialize(fromB, 4), 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(fromA[k], first[i + k]);
            EXPECT_EQ(fromB[k], second[i + k]);
        }
    }
    // Closing one entry leaves the archive readable through the others.
    EXPECT_EQ(a.Close(), 0);
    // The first object had read its entry to the end; a new one on the same name starts at 0
    // again.
    VCFile c;
    ASSERT_EQ(c.Open("first", VCFile::ModeRead), 0);
    EXPECT_EQ(Content(c), std::string(first.begin(), first.end()));
}

// Opening an object again lets go of the earlier file: it is closed (and flushed) at once.
TEST_F(VCFileTest, OpenAgainClosesTheEarlierFile)
{
    ArchiveWriter writer;
    writer.Add("entry", ArchiveWriter::Text("packed"));
    Put("o.pak", writer.Build());
    ASSERT_EQ(MountArchive("o.pak"), 0);
    Put("loose.txt", ArchiveWriter::Text("loose"));
    AddSearchPath("");

    // One object goes through a written file, an entry, a loose file and a failed open, without a
    // Close in between.
    VCFile file;
    ASSERT_EQ(file.Open("first.bin", VCFile::ModeWrite), 0);
    uint8_t bytes[3] = {7, 8, 9};
    ASSERT_EQ(file.Serialize(bytes, 3), 0);
    // This open has to finish the written file first, since the next line reads that file back
    // from disk.
    ASSERT_EQ(file.Open("entry", VCFile::ModeRead), 0);
    EXPECT_EQ(ReadBytes("first.bin"), (Bytes{7, 8, 9}));
    EXPECT_TRUE(file.IsArchiveEntry());
    EXPECT_EQ(Content(file), "packed");

    ASSERT_EQ(file.Open("loose.txt", VCFile::ModeRead), 0);
    EXPECT_FALSE(file.IsArchiveEntry());
    EXPECT_EQ(Content(file), "loose");

    // A failed open also lets go of the file held before, so the object ends up empty and not
    // still on loose.txt.
    EXPECT_EQ(file.Open("missing", VCFile::ModeRead), -1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Serialize(bytes, 1), VCFileNotOpened);
}

// A reader still on an entry when the archives close keeps reading its own bytes.
TEST_F(VCFileTest, EntryOutlivesCloseAllArchives)
{
    ArchiveWriter writer;
    writer.Add("keep", ArchiveWriter::Text("abcdefgh"));
    Put("k.pak", writer.Build());
    ASSERT_EQ(MountArchive("k.pak"), 0);

    VCFile file;
    ASSERT_EQ(file.Open("keep", VCFile::ModeRead), 0);
    char part[4];
    ASSERT_EQ(file.Serialize(part, 4), 0);
    // Closing reports success even though an entry is still in use, and the reader keeps its
    // position, so the next four bytes are "efgh".
    EXPECT_EQ(CloseAllArchives(), 0);
    ASSERT_EQ(file.Serialize(part, 4), 0);
    EXPECT_EQ(std::string(part, 4), "efgh");
    // The answer is a read error at the end of the eight bytes, not -4: the object still counts as
    // open.
    EXPECT_EQ(file.Serialize(part, 1), VCFileReadError);

    VCFile late;
    // The name itself is gone from the lookup, so a new open misses while the earlier reader goes
    // on working.
    EXPECT_EQ(late.Open("keep", VCFile::ModeRead), -1);
}
