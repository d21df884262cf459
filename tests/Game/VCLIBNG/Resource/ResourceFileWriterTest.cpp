// Resource files made by our resource builder, read back through the real resource manager:
// every record kind with each picture compression, records that wait to be asked for, refused
// input, UTF-8 texts, and the command on a description file.
#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/ReportCollector.h"
#include "support/ResourceGLFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture whose pixel i is first + i: every pixel tells where it came from.
ResourcePicture Counting(uint16_t width, uint16_t height, uint16_t first)
{
    ResourcePicture picture;
    picture.width = width;
    picture.height = height;
    // Widened before multiplying, as two 16-bit sizes would otherwise be multiplied as int. The
    // pixel value wraps past 0xFFFF.
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
        picture.pixels.push_back(static_cast<uint16_t>(first + i));
    return picture;
}

class ResourceFileWriterTest : public ResourceGLFixture {
protected:
    // Writing must succeed in every test that comes through here. The return value is the resource
    // manager's alone, so a test can expect a file to be written and then refused.
    bool Load(const ResourceFileWriter& writer, const std::string& name)
    {
        EXPECT_TRUE(writer.WriteFile(name));
        return resources->LoadResourceFile(name);
    }

    // The pixels of a record's picture, read back from its surface.
    std::vector<uint16_t> Pixels(uint32_t id, int32_t index)
    {
        VCSurfaceId surface = 0;
        EXPECT_TRUE(resources->GetSurface(id, index, surface)) << id << "/" << index;
        VCViewport view;
        // An empty result can't equal the pixels a test expects, so a failed lookup or lock shows
        // up in the comparison as well.
        if (surface == 0 || !draw->LockViewport(surface, view, kVCLockRead)) return {};
        std::vector<uint16_t> out;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) out.push_back(view.GetPixel(x, y));
        // A locked view has to be given back before returning, or the surface would stay locked
        // for the reads that follow.
        draw->ReleaseViewport(view);
        return out;
    }
};

TEST_F(ResourceFileWriterTest, EveryKindReadsBackWithEachCompression)
{
    // An empty text in the middle must keep its index, and the last one needs a surrogate pair,
    // two UTF-16 units for one character.
    const std::vector<std::u16string> texts = {u"Saved.", u"", u"Se\u00f1or \u2713",
                                               u"\U0001F40E rides"};
    const struct {
        const char* name;
        uint32_t compression;
    } cases[] = {
        {"plain", ResourceFileWriter::kCompressionNone},
        {"zlib", ResourceFileWriter::kCompressionZlib},
        {"bzip2", ResourceFileWriter::kCompressionBzip2},
    };
    // Set by the plain case, which therefore has to stay first in the table: the compressed files
    // are measured against it.
    size_t plainSize = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use the same record ids, so a new manager makes sure that no answer comes from
        // the file before.
        resources = std::make_unique<VCResourceManager>();
        ResourceFileWriter writer;
        writer.SetCompression(c.compression);
        // Large one-colour frames compress; the counting picture does not and stays plain.
        ASSERT_TRUE(writer.AddCursor(
            110, 2, 3, 4, 10,
            {ResourcePicture::Solid(32, 32, 0x07E0), ResourcePicture::Solid(16, 24, 0xF81F)}));
        ASSERT_TRUE(writer.AddPicture(5, Counting(7, 3, 0x100)));
        // Three sizes in one record, the middle one compressible. Each picture has to carry its
        // own size and compression for the ones after it to be found.
        ASSERT_TRUE(writer.AddPictures(
            6, {Counting(2, 2, 1), ResourcePicture::Solid(64, 8, 9), Counting(1, 5, 40)}));
        ASSERT_TRUE(writer.AddText(202, texts));
        // The empty name holds index 1, so "go.wav" must still be found at index 2.
        ASSERT_TRUE(writer.AddSounds(7, {"\\enemy\\halt.wav", "", "\\posse\\go.wav"}));
        // Records are counted, not pictures: three pictures added together are one.
        EXPECT_EQ(writer.RecordCount(), 5u);
        const std::vector<uint8_t> bytes = writer.Build();
        // Guards the four bytes read next; begin() + 4 on a shorter vector would be out of range.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VRES");
        if (c.compression == ResourceFileWriter::kCompressionNone)
            plainSize = bytes.size();
        else
            EXPECT_LT(bytes.size(), plainSize);
        ASSERT_TRUE(Load(writer, std::string(c.name) + ".res"));

        EXPECT_EQ(resources->GetCursorDrawMode(110), 2);
        EXPECT_EQ(resources->GetCursorHotSpot(110), VCGeoPoint2D(3, 4));
        EXPECT_EQ(resources->GetCursorFrameTime(110), 10);
        EXPECT_EQ(resources->GetPictureCount(110), 2u);
        EXPECT_EQ(Pixels(110, 0), std::vector<uint16_t>(32 * 32, 0x07E0));
        EXPECT_EQ(Pixels(110, 1), std::vector<uint16_t>(16 * 24, 0xF81F));
        EXPECT_EQ(Pixels(5, 0), Counting(7, 3, 0x100).pixels);
        EXPECT_EQ(resources->GetPictureCount(6), 3u);
        EXPECT_EQ(Pixels(6, 0), Counting(2, 2, 1).pixels);
        EXPECT_EQ(Pixels(6, 1), std::vector<uint16_t>(64 * 8, 9));
        EXPECT_EQ(Pixels(6, 2), Counting(1, 5, 40).pixels);
        for (uint32_t i = 0; i < texts.size(); ++i) {
            std::u16string text;
            ASSERT_TRUE(resources->GetText(202, i, text));
            EXPECT_EQ(text, texts[i]);
        }
        std::u16string none;
        // The first index past the end is refused, which sets it apart from the empty text at
        // index 1.
        EXPECT_FALSE(resources->GetText(202, static_cast<uint32_t>(texts.size()), none));
        EXPECT_EQ(resources->GetSoundCount(7), 3u);
        std::string sound;
        ASSERT_TRUE(resources->GetSound(7, 2, sound));
        EXPECT_EQ(sound, "\\posse\\go.wav");
        ASSERT_TRUE(resources->GetSound(7, 1, sound));
        EXPECT_EQ(sound, "");
    }
}

// Sound names keep their folders below the sounds' folder; one that leads out of it fails the
// file with a report.
TEST_F(ResourceFileWriterTest, SoundNamesOutsideTheirFolderFailTheFile)
{
    // Both slashes count as separators. The third name goes down one folder and up two, so looking
    // at its first part alone would miss it; the last names a drive.
    for (const std::string name :
         {"\\..\\x.wav", "../../x.wav", "\\posse\\..\\..\\x.wav", "C:\\x.wav"}) {
        SCOPED_TRACE(name);
        resources = std::make_unique<VCResourceManager>();
        ResourceFileWriter writer;
        // The writer takes these names as they are; the check belongs to the loader.
        ASSERT_TRUE(writer.AddSounds(7, {"\\posse\\go.wav", name}));
        ReportCollector reports;
        EXPECT_FALSE(Load(writer, "outside.res"));
        EXPECT_EQ(reports.Count("leaves its folder"), 1);
        // The good name in front is not kept either: one bad name costs the whole record.
        EXPECT_EQ(resources->GetSoundCount(7), 0u);
    }
}

TEST_F(ResourceFileWriterTest, OnDemandRecordsWaitUntilAskedFor)
{
    ResourceFileWriter writer;
    ASSERT_TRUE(writer.AddPicture(20, Counting(5, 3, 7), ResourceFileWriter::kOnDemand));
    ASSERT_TRUE(writer.AddPictures(21, {Counting(2, 2, 1)}, ResourceFileWriter::kOnDemand));
    ASSERT_TRUE(Load(writer, "ondemand.res"));
    // Loading has only noted where the records are; no picture has been read yet.
    EXPECT_EQ(resources->GetDeferredReadCount(), 0u);
    EXPECT_EQ(Pixels(20, 0), Counting(5, 3, 7).pixels);
    // Asking for record 20 reads that record and leaves 21 waiting, so the count goes up by one at
    // a time.
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
    EXPECT_EQ(Pixels(21, 0), Counting(2, 2, 1).pixels);
    EXPECT_EQ(resources->GetDeferredReadCount(), 2u);
}

TEST_F(ResourceFileWriterTest, RefusedInputAddsNothing)
{
    ResourceFileWriter writer;
    ResourcePicture cut = ResourcePicture::Solid(4, 4, 1);
    // Leaves 15 pixels for a 4 x 4 picture, so size and data no longer agree.
    cut.pixels.pop_back();
    EXPECT_FALSE(writer.AddPicture(1, cut));
    // The good picture comes first, so the writer must not have added anything by the time it
    // meets the bad one.
    EXPECT_FALSE(writer.AddPictures(2, {ResourcePicture::Solid(2, 2, 1), cut}));
    EXPECT_FALSE(writer.AddCursor(3, 0, 0, 0, 0, {cut}));
    // 0x10000 is 65536, one more than a 16-bit length can hold. The limit is tried on the length
    // of a string and on the number of strings, for texts and for sounds.
    EXPECT_FALSE(writer.AddText(4, {std::u16string(0x10000, u'x')}));
    EXPECT_FALSE(writer.AddText(5, std::vector<std::u16string>(0x10000)));
    EXPECT_FALSE(writer.AddSounds(6, {std::string(0x10000, 'x')}));
    EXPECT_FALSE(writer.AddSounds(7, std::vector<std::string>(0x10000)));
    // Catches a half-added record, which a false return alone would not reveal.
    EXPECT_EQ(writer.RecordCount(), 0u);
    // An empty file is still a resource file.
    EXPECT_TRUE(Load(writer, "empty.res"));
    EXPECT_FALSE(writer.WriteFile("no/such/folder/x.res"));
}

TEST(ResourceFileWriterTextTest, Utf8Table)
{
    // Good sequences join their payload bits: C3 B1 gives 3 * 64 + 0x31 = 0xF1. In the bad ones
    // each offending byte becomes its own U+FFFD, so a cut E2 9C gives two and a surrogate in
    // three bytes gives three. Decoding then goes on with the next byte, as the "z" after the
    // stray one shows.
    const struct {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"ascii", "Saved.", u"Saved."},
        {"two bytes", "Se\xc3\xb1or", u"Se\u00f1or"},
        {"three bytes", "\xe2\x9c\x93", u"\u2713"},
        {"four bytes", "\xf0\x9f\x90\x8e", u"\U0001F40E"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"cut sequence", "a\xe2\x9c", u"a\uFFFD\uFFFD"},
        {"overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past the last code point", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourceFileWriter::FromUtf8(c.in), c.out);
    }
}

// The command on a description: what it wrote reads back; a bad description writes nothing.
TEST_F(ResourceFileWriterTest, CommandBuildsFromADescription)
{
    {
        // The inner block closes the file, and so flushes it, before the command reads it.
        std::ofstream description("cursors.txt");
        // The first line ends in CR LF and the others in LF, so both must be accepted. The cursor
        // line gives id, draw mode, hot spot and frame time. A second colour on a frame draws a
        // border. "ondemand" applies to the record opened above it. After "line" a single space is
        // dropped and the rest is kept, so the second text begins with two spaces, and "line"
        // alone gives an empty one.
        description << "# cursors and texts\r\n"
                       "compression zlib\n"
                       "cursor 258 1 2 3 0x10\n"
                       "frame 8 8 0xF800 0xFFFF\n"
                       "frame 8 8 0x001F\n"
                       "picture 7 3 2 0x1234\n"
                       "pictures 8\n"
                       "ondemand\n"
                       "frame 2 1 5\n"
                       "text 202\n"
                       "line Game saved.\n"
                       "line   two spaces\n"
                       "line\n"
                       "line Se\xc3\xb1or\n"
                       "sounds 9\n"
                       "line \\enemy\\halt.wav\n";
    }
    const std::string command = std::string(MW_RESOURCE_BUILDER) + " cursors.txt built.res";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(resources->LoadResourceFile("built.res"));
    EXPECT_EQ(resources->GetCursorDrawMode(258), 1);
    EXPECT_EQ(resources->GetCursorHotSpot(258), VCGeoPoint2D(2, 3));
    // 0x10 in the description: numbers may be hexadecimal.
    EXPECT_EQ(resources->GetCursorFrameTime(258), 16);
    const std::vector<uint16_t> framed = Pixels(258, 0);
    // Guards the indexes below. In a picture 8 wide, 0 and 63 are opposite corners on the border,
    // while 9 is row 1, column 1, the first pixel inside it.
    ASSERT_EQ(framed.size(), 64u);
    EXPECT_EQ(framed[0], 0xFFFF);
    EXPECT_EQ(framed[9], 0xF800);
    EXPECT_EQ(framed[63], 0xFFFF);
    EXPECT_EQ(Pixels(258, 1), std::vector<uint16_t>(64, 0x001F));
    EXPECT_EQ(Pixels(7, 0), std::vector<uint16_t>(6, 0x1234));
    // The cursor and picture 7 have been read by now without adding to the count; only picture 8
    // was marked to wait.
    EXPECT_EQ(resources->GetDeferredReadCount(), 0u);
    EXPECT_EQ(Pixels(8, 0), std::vector<uint16_t>(2, 5));
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
    const std::u16string want[] = {u"Game saved.", u"  two spaces", u"", u"Se\u00f1or"};
    for (uint32_t i = 0; i < 4; ++i) {
        std::u16string text;
        ASSERT_TRUE(resources->GetText(202, i, text));
        EXPECT_EQ(text, want[i]);
    }
    std::string sound;
    ASSERT_TRUE(resources->GetSound(9, 0, sound));
    EXPECT_EQ(sound, "\\enemy\\halt.wav");
    EXPECT_EQ(resources->GetSoundCount(9), 1u);

    // In order: a frame without a record, a cursor with too few numbers, a frame under a text
    // record, a width of zero, an unknown compression, an unknown word, and a record without an
    // id.
    for (const char* bad : {"frame 2 2 1\n", "cursor 1 2 3\n", "text 5\nframe 1 1 1\n",
                            "picture 1 0 4 1\n", "compression lzma\n", "sprite 4\n", "sounds\n"}) {
        SCOPED_TRACE(bad);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the command runs.
        std::ofstream("bad.txt") << bad;
        // Clears away any earlier output, or the check that no file was written could find an old
        // one. It doesn't matter if there is none to remove.
        std::remove("bad.res");
        // The complaint on stderr is expected, so it is kept out of the test's output.
        const std::string run = std::string(MW_RESOURCE_BUILDER) + " bad.txt bad.res 2>/dev/null";
        EXPECT_NE(std::system(run.c_str()), 0);
        EXPECT_FALSE(std::ifstream("bad.res").good());
    }
    // Without arguments the command must also report failure through its exit status.
    const std::string usage = std::string(MW_RESOURCE_BUILDER) + " 2>/dev/null";
    EXPECT_NE(std::system(usage.c_str()), 0);
}

} // namespace
