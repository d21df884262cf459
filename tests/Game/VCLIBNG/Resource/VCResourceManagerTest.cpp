// Resource files built byte by byte here: every record tag, on-demand reads counted,
// unloading and reloading, cut strings, duplicate ids, unknown tags, and hostile files that
// must fail through the loader's own error path.
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/RecordBytes.h"
#include "support/ResourceGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Record builders put together the bytes of one record each, ResourceFile joins them behind a file
// header, and the fixture writes the result to disk and loads it through the manager. The tests
// then look only at what the getters return, at surface sizes from the draw manager and at the
// count of deferred reads. Picture widths differ between records and indexes wherever a test must
// tell which one was loaded. A record with the kOnDemand flag registers its position at load time
// and gets its pictures when they are first asked for.
constexpr uint32_t kOnDemand = 1;

// Only states whose mask bit is set get a picture, so a reader has to follow the mask to stay in
// step with the bytes. Mask 5 with four states writes state 0 as 8 by 7 and state 2 as 6 by 5, and
// nothing for states 1 and 3. Size and colour both depend on the state, so a picture stored in the
// wrong slot shows up. Keep states at 7 or below, because state 7 would have height 0.
Bytes StateRecord(const char* tag, uint32_t id, uint32_t flags, uint32_t mask, uint32_t states)
{
    Bytes b;
    b.Tag(tag).U32(id).U32(flags).U32(mask);
    for (uint32_t i = 0; i < states; ++i)
        if (mask >> i & 1)
            b.Picture(static_cast<uint16_t>(8 - i), static_cast<uint16_t>(7 - i),
                      static_cast<uint16_t>(0x100 + i));
    return b;
}

Bytes PictureRecord(uint32_t id, uint32_t flags, uint16_t w, uint16_t h, uint16_t colour)
{
    Bytes b;
    b.Tag("PIC ").U32(id).U32(flags).Picture(w, h, colour);
    return b;
}

// Picture i is 2 + i pixels wide, so a surface's width tells which index it came from: index 2 is
// 4 wide.
Bytes PicturesRecord(uint32_t id, uint32_t flags, uint32_t count)
{
    Bytes b;
    b.Tag("PICC").U32(id).U32(flags).U32(count);
    for (uint32_t i = 0; i < count; ++i)
        b.Picture(static_cast<uint16_t>(2 + i), 2, static_cast<uint16_t>(i));
    return b;
}

// The mode, hot spot and frame time stand before the frame count, and each frame is a full picture
// record of 4 by 4 pixels.
Bytes CursorRecord(uint32_t id, uint32_t flags, uint16_t mode, uint16_t hotX, uint16_t hotY,
                   uint16_t frameTime, uint32_t frames)
{
    Bytes b;
    b.Tag("CUR ").U32(id).U32(flags).U16(mode).U16(hotX).U16(hotY).U16(frameTime).U32(frames);
    for (uint32_t i = 0; i < frames; ++i) b.Picture(4, 4, static_cast<uint16_t>(i));
    return b;
}

// Lengths are written in characters while the data takes two bytes for each, so "abc" is stored as
// length 3 followed by 6 bytes. No terminator is written; the length alone marks the end of a
// string.
Bytes TextRecord(uint32_t id, const std::vector<std::u16string>& strings)
{
    Bytes b;
    b.Tag("TEXT").U32(id).U32(0).U16(static_cast<uint16_t>(strings.size()));
    for (const auto& s : strings)
        b.U16(static_cast<uint16_t>(s.size())).Raw(s.data(), s.size() * 2);
    return b;
}

// Same shape as a text record, except that the names are single-byte, so length and byte count are
// equal.
Bytes SoundRecord(uint32_t id, const std::vector<std::string>& names)
{
    Bytes b;
    b.Tag("WAVE").U32(id).U32(0).U16(static_cast<uint16_t>(names.size()));
    for (const auto& s : names) b.U16(static_cast<uint16_t>(s.size())).Raw(s.data(), s.size());
    return b;
}

// The record count in the header is taken from the list, so it agrees with the contents unless a
// test cuts the bytes afterwards. The version and magic can be replaced to build a file that the
// loader must turn away.
Bytes ResourceFile(const std::vector<Bytes>& records, uint32_t version = 256,
                   const char* magic = "VRES")
{
    Bytes b;
    b.Tag(magic).U32(version).U32(static_cast<uint32_t>(records.size()));
    for (const Bytes& r : records) b.Append(r);
    return b;
}

class ResourceManagerTest : public ResourceGLFixture {
protected:
    std::string Put(const Bytes& file, const std::string& name = "resource_fixture.res")
    {
        return file.WriteTo(name);
    }

    // Tests that keep the default name write to the same path, so a test that needs its file to
    // stay apart passes a name of its own.
    bool Load(const Bytes& file, const std::string& name = "resource_fixture.res")
    {
        return resources->LoadResourceFile(Put(file, name));
    }

    // The starting value 0xDEAD is neither 0 nor an expected id, so a getter that reports success
    // without storing a result is not mistaken for an empty slot, which reads as 0.
    VCSurfaceId Surface(uint32_t id, int32_t index)
    {
        VCSurfaceId s = 0xDEAD;
        EXPECT_TRUE(resources->GetSurface(id, index, s)) << id << "/" << index;
        return s;
    }
};

TEST_F(ResourceManagerTest, StateRecordsKeepASlotPerState)
{
    // Each tag comes with its own number of states, which the record itself does not hold: the
    // loader has to know that BTTN has 4 and RDO has 7 to read the right number of mask bits.
    ASSERT_TRUE(Load(
        ResourceFile({StateRecord("BTTN", 10, 0, 5, 4), StateRecord("BTTN", 11, 0, 0, 4),
                      StateRecord("RDO ", 12, 0, 0x7F, 7), StateRecord("NPTF", 13, 0, 0x20, 6),
                      StateRecord("TOGL", 14, 0, 0x10, 5), StateRecord("SLID", 15, 0, 1, 6)})));
    // The count covers empty slots too: mask 5 fills two of the four, and the other two answer
    // successfully with surface 0.
    EXPECT_EQ(resources->GetPictureCount(10), 4u);
    EXPECT_NE(Surface(10, 0), 0u);
    EXPECT_EQ(Surface(10, 1), 0u);
    EXPECT_NE(Surface(10, 2), 0u);
    EXPECT_EQ(Surface(10, 3), 0u);
    VCGeoPoint2D size;
    ASSERT_TRUE(resources->GetPictureSize(10, size));
    EXPECT_EQ(size, VCGeoPoint2D(8, 7)); // state 0's picture
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(10, 2)), 6);

    EXPECT_EQ(resources->GetPictureCount(11), 4u);
    // With mask 0 there is no picture to take a size from, so the size query fails although the id
    // exists and has four slots.
    EXPECT_FALSE(resources->GetPictureSize(11, size));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Surface(11, i), 0u);

    struct Count {
        uint32_t id, states;
    };
    for (const Count c : {Count{12, 7}, Count{13, 6}, Count{14, 5}, Count{15, 6}})
        EXPECT_EQ(resources->GetPictureCount(c.id), c.states) << c.id;
    ASSERT_TRUE(resources->GetPictureSize(13, size));
    EXPECT_EQ(size, VCGeoPoint2D(3, 2)); // state 5 is the only one

    // The pixels reach the surface.
    VCViewport view;
    // State 6 was filled with colour 0x100 + 6, so reading 0x106 shows that the last picture of
    // the record landed in the last slot.
    ASSERT_TRUE(draw->LockViewport(Surface(12, 6), view, kVCLockRead));
    EXPECT_EQ(view.GetPixel(0, 0), 0x106);
    draw->ReleaseViewport(view);
}

TEST_F(ResourceManagerTest, OnDemandPictureIsReadOnFirstUse)
{
    ASSERT_TRUE(Load(
        ResourceFile({PictureRecord(20, kOnDemand, 5, 3, 0x1234), PictureRecord(21, 0, 2, 2, 1)})));
    // Loading alone must not count as a deferred read; the counter moves only when record 20 is
    // first asked for its surface.
    EXPECT_EQ(resources->GetDeferredReadCount(), 0u);
    const VCSurfaceId first = Surface(20, 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
    EXPECT_EQ(draw->GetSurfaceWidth(first), 5);
    // The second request has to return the same surface and leave the counter at 1, which shows
    // that the picture was kept and not read again.
    EXPECT_EQ(Surface(20, 0), first);
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
    // Record 21 was loaded with the file, so using it adds nothing to the counter.
    Surface(21, 0);
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
}

TEST_F(ResourceManagerTest, UnloadAndReload)
{
    ASSERT_TRUE(Load(ResourceFile({PicturesRecord(30, 0, 3), StateRecord("SLID", 31, 0, 3, 6),
                                   CursorRecord(32, 0, 2, 1, 1, 4, 2), TextRecord(33, {u"x"})})));
    const VCSurfaceId before = Surface(30, 2);
    resources->UnloadPictures(30);
    EXPECT_EQ(draw->GetSurfaceWidth(before), 0); // deleted
    // The count is still 3 after unloading, and by this point the record has been read back once.
    // The surface request below uses that same read, as the counter is still 1 at the end of the
    // test.
    EXPECT_EQ(resources->GetPictureCount(30), 3u);
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(30, 2)), 4);

    // Sliders, cursors and texts stay loaded.
    const VCSurfaceId slider = Surface(31, 1), cursor = Surface(32, 1);
    resources->UnloadPictures(31);
    resources->UnloadPictures(32);
    resources->UnloadPictures(33);
    // An id that was never loaded is ignored.
    resources->UnloadPictures(999);
    EXPECT_EQ(Surface(31, 1), slider);
    EXPECT_EQ(Surface(32, 1), cursor);
    EXPECT_EQ(resources->GetDeferredReadCount(), 1u);
}

TEST_F(ResourceManagerTest, CursorsTextsAndSounds)
{
    // The string is longer than the 4096 characters that are kept. The marker at index 4095 is the
    // last one that survives, so an error of one in the cut changes either the size or the final
    // character.
    std::u16string longText(5000, u'w');
    longText[4095] = u'e';
    std::u16string withZero = u"ab";
    // The zero is appended as a single character because a literal with a zero inside would end
    // there when turned into a string. The file stores all 5 characters, while the getter returns
    // only the 2 before the zero.
    withZero += u'\0';
    withZero += u"cd";
    std::string name = "fx_1";
    name += '\0';
    name += "junk";
    ASSERT_TRUE(Load(ResourceFile({CursorRecord(40, kOnDemand, 0x13, 7, 9, 4, 3),
                                   TextRecord(41, {longText, u"next", withZero}),
                                   SoundRecord(42, {"a.wav", name, std::string(4500, 's')})})));
    EXPECT_EQ(resources->GetCursorDrawMode(40), 0x13);
    EXPECT_EQ(resources->GetCursorFrameTime(40), 4);
    EXPECT_EQ(resources->GetCursorHotSpot(40), VCGeoPoint2D(7, 9));
    EXPECT_EQ(resources->GetPictureCount(40), 3u);
    EXPECT_NE(Surface(40, 2), 0u); // frames are made at once whatever the flags say
    EXPECT_EQ(resources->GetDeferredReadCount(), 0u);

    std::u16string text;
    ASSERT_TRUE(resources->GetText(41, 0, text));
    EXPECT_EQ(text.size(), 4096u);
    EXPECT_EQ(text.back(), u'e');
    // Reading "next" correctly shows that the 904 characters cut from the first string were still
    // skipped in the file; otherwise the second length would be read from the middle of the text.
    ASSERT_TRUE(resources->GetText(41, 1, text));
    EXPECT_EQ(text, u"next");
    ASSERT_TRUE(resources->GetText(41, 2, text));
    EXPECT_EQ(text, u"ab");
    EXPECT_FALSE(resources->GetText(41, 3, text));

    EXPECT_EQ(resources->GetSoundCount(42), 3u);
    std::string sound;
    ASSERT_TRUE(resources->GetSound(42, 1, sound));
    EXPECT_EQ(sound, "fx_1");
    ASSERT_TRUE(resources->GetSound(42, 2, sound));
    EXPECT_EQ(sound.size(), 4096u);
}

TEST_F(ResourceManagerTest, GettersCheckIdKindAndIndex)
{
    ASSERT_TRUE(Load(ResourceFile({PictureRecord(50, 0, 2, 2, 1), TextRecord(51, {u"t"}),
                                   SoundRecord(52, {"s"}), PicturesRecord(53, 0, 2)})));
    // The value 77 is set before each call so that a result of 0 must have been written by the
    // getter.
    VCSurfaceId s = 77;
    // GetSurfaceOrNone treats an index outside the record as a request for no picture and succeeds
    // with 0, where GetSurface fails for the same index. Record 53 has indexes 0 and 1, so -1 and
    // 2 lie just outside on either side.
    EXPECT_TRUE(resources->GetSurfaceOrNone(53, -1, s));
    EXPECT_EQ(s, 0u);
    s = 77;
    EXPECT_TRUE(resources->GetSurfaceOrNone(53, 2, s));
    EXPECT_EQ(s, 0u);
    EXPECT_FALSE(resources->GetSurface(53, 2, s));
    EXPECT_FALSE(resources->GetSurface(53, -1, s));

    std::u16string text;
    std::string sound;
    VCGeoPoint2D size;
    // Asking an existing id for another kind of data fails, or gives 0 from getters that have no
    // success flag. Unknown ids are answered in the same way.
    EXPECT_FALSE(resources->GetText(50, 0, text));
    EXPECT_FALSE(resources->GetSound(51, 0, sound));
    EXPECT_EQ(resources->GetSoundCount(50), 0u);
    EXPECT_EQ(resources->GetCursorDrawMode(50), 0);
    EXPECT_EQ(resources->GetCursorHotSpot(50), VCGeoPoint2D(0, 0));
    EXPECT_FALSE(resources->GetSurface(51, 0, s));
    EXPECT_EQ(resources->GetPictureCount(52), 0u);
    EXPECT_FALSE(resources->GetPictureSize(999, size));
    EXPECT_EQ(resources->GetCursorFrameTime(999), 0);
    EXPECT_EQ(resources->GetDeferredReadCount(), 0u); // no record was read for another kind

    EXPECT_TRUE(resources->AddReference(50));
    EXPECT_TRUE(resources->AddReference(50));
    EXPECT_EQ(resources->GetReferenceCount(50), 2u);
    EXPECT_FALSE(resources->AddReference(999));
}

TEST_F(ResourceManagerTest, RepeatedIdsKeepTheFirstEntry)
{
    // The widths tell the duplicates apart: 3 or 9 for id 60, and 4 or 6 for id 62. Id 60 is the
    // special case, as its first record is on demand and its second is loaded at once.
    ASSERT_TRUE(
        Load(ResourceFile({PictureRecord(60, kOnDemand, 3, 3, 1), PictureRecord(60, 0, 9, 2, 2),
                           TextRecord(61, {u"first"}), TextRecord(61, {u"second"}),
                           PictureRecord(62, 0, 4, 4, 1), PictureRecord(62, 0, 6, 6, 1)})));
    // The on-demand record stored no surfaces, so the later record's are the ones kept.
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(60, 0)), 9);
    std::u16string text;
    ASSERT_TRUE(resources->GetText(61, 0, text));
    EXPECT_EQ(text, u"first");
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(62, 0)), 4);
    // After unloading, the first stored position (the on-demand record) is read again.
    resources->UnloadPictures(60);
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(60, 0)), 3);
}

TEST_F(ResourceManagerTest, WrongFilesAreRefused)
{
    // A wrong version, a wrong magic and a missing file each fail before anything is registered,
    // so id 70 stays unknown. A file with a correct header and no records is valid.
    EXPECT_FALSE(Load(ResourceFile({PictureRecord(70, 0, 2, 2, 1)}, 255)));
    EXPECT_FALSE(Load(ResourceFile({PictureRecord(70, 0, 2, 2, 1)}, 256, "VRSE")));
    EXPECT_FALSE(resources->LoadResourceFile("no_such_file.res"));
    VCSurfaceId s;
    EXPECT_FALSE(resources->GetSurface(70, 0, s));
    EXPECT_TRUE(Load(ResourceFile({})));
}

TEST_F(ResourceManagerTest, UnknownTagStopsButEarlierRecordsStayReadable)
{
    // Records carry no total length, so there is no way to step over one whose tag is unknown.
    // Loading ends there, and record 82 behind it is not registered.
    Bytes unknown;
    unknown.Tag("XXXX").U32(81).U32(0);
    ASSERT_FALSE(Load(ResourceFile({PictureRecord(80, kOnDemand, 3, 2, 5), unknown,
                                    PictureRecord(82, 0, 2, 2, 1)}),
                      "resource_failed.res"));
    // The failed file stays open for the record that points into it.
    EXPECT_EQ(draw->GetSurfaceWidth(Surface(80, 0)), 3);
    VCSurfaceId s;
    EXPECT_FALSE(resources->GetSurface(82, 0, s));
}

TEST_F(ResourceManagerTest, TruncatedAndHostileFilesFailCleanly)
{
    const Bytes full = ResourceFile(
        {StateRecord("BTTN", 90, 0, 5, 4), PicturesRecord(91, kOnDemand, 2),
         CursorRecord(92, 0, 1, 0, 0, 1, 1), TextRecord(93, {u"abc"}), SoundRecord(94, {"x"})});
    // Every shorter prefix is tried, from the empty file up to one missing byte. The header still
    // promises five records, so each cut has to fail wherever it falls. A new manager per cut
    // keeps records from an earlier prefix out of the result.
    for (size_t cut = 0; cut < full.data.size(); ++cut) {
        Bytes part;
        part.Raw(full.data.data(), cut);
        VCResourceManager fresh;
        EXPECT_FALSE(fresh.LoadResourceFile(Put(part, "resource_cut.res"))) << "cut at " << cut;
    }
    ASSERT_TRUE(Load(full));

    // Each record below claims far more than the file holds: about four thousand million pictures
    // or two thousand million frames with one present, a 65535 by 65535 picture without pixels,
    // and 65535 strings where the first has a length but no text. Loading must return false
    // without trusting those counts for its allocations or loops.
    Bytes hugePictures;
    hugePictures.Tag("PICC").U32(95).U32(0).U32(0xFFFFFFFF).Picture(2, 2, 0);
    Bytes hugeFrames;
    hugeFrames.Tag("CUR ")
        .U32(96)
        .U32(0)
        .U16(1)
        .U16(0)
        .U16(0)
        .U16(1)
        .U32(0x7FFFFFFF)
        .Picture(2, 2, 0);
    Bytes hugePicture;
    hugePicture.Tag("PIC ").U32(97).U32(0).U16(0xFFFF).U16(0xFFFF).U32(0).U32(0xFFFFFFFF);
    Bytes hugeText;
    hugeText.Tag("TEXT").U32(98).U32(0).U16(0xFFFF).U16(0xFFFF);
    for (const Bytes& record : {hugePictures, hugeFrames, hugePicture, hugeText}) {
        VCResourceManager fresh;
        EXPECT_FALSE(fresh.LoadResourceFile(Put(ResourceFile({record}), "resource_hostile.res")));
    }
}

} // namespace
