// The overlay drawers' own rules without a level: ground marks fading, tooltip icons added,
// replaced, aged and ordered, the beacon's cycle, and the three save blocks written, read back
// and read from hostile bytes.
#include <gtest/gtest.h>

#include <set>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/MWSaveRecord.h"
#include "VCLIBNG/File/VCFile.h"
#include "View/MWBeacon.h"
#include "View/MWGroundMark.h"
#include "View/MWTitBit.h"
#include "support/RecordBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestElement.h"
#include "support/World/LevelBytesFile.h"

namespace {

using OverlayRecordsTest = ScratchFolder;

// Writes through a serialize operation into a file at a version and gives back its bytes.
template <typename Write>
std::vector<uint8_t> Written(Write write, uint32_t version = 295)
{
    VCFile file;
    // A failed open gives an empty block, so callers that index into the bytes check the size
    // first.
    if (file.Open("block.bin", VCFile::ModeWrite) != VCFileNoError) return {};
    // The version is set before writing because the operation reads it from the file to choose the
    // layout.
    file.version = version;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(write(file));
    // Closing flushes the block to disk before the stream below reads it.
    file.Close();
    std::ifstream in("block.bin", std::ios::binary);
    Bytes bytes;
    bytes.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.data;
}

// Reads bytes back through a serialize operation at a version.
template <typename Read>
bool ReadBack(const std::vector<uint8_t>& data, Read read, uint32_t version = 295)
{
    LevelBytesFile in(data);
    // A file that does not open counts as a failed read.
    if (!in.opened) return false;
    VCFile& file = in.file;
    file.version = version;
    return read(file);
}

// A mark starts at 75 and loses 5 on each pass: 70 after the first, 5 after the fourteenth and 0
// after the fifteenth, when it is dropped from the list.
TEST_F(OverlayRecordsTest, GroundMarksFadeOverFifteenPassesAndSaveTheirStrengths)
{
    MWGroundMark marks;
    marks.AddMark(VCGeoPoint2D(10, 20), 3);
    const VCGeoBoundingBox2D view(0, 0, 100, 100);
    const VCGeoBoundingBox2D away(5000, 5000, 5100, 5100);
    for (int pass = 1; pass <= 14; ++pass) {
        // Out of view every other pass: the fade goes on all the same.
        marks.UpdateAndDraw(0, 1.0f, pass % 2 != 0 ? view : away);
        ASSERT_EQ(marks.marks.size(), 1u) << pass;
        EXPECT_EQ(marks.marks[0].strength, 75 - 5 * pass) << pass;
    }
    marks.UpdateAndDraw(0, 1.0f, view);
    EXPECT_TRUE(marks.marks.empty()) << "gone after the fifteenth pass";

    marks.AddMark(VCGeoPoint2D(10, 20), 3);
    // Negative and fractional coordinates and the largest 16-bit layer show whether the fields are
    // saved without loss.
    marks.AddMark(VCGeoPoint2D(-4.5f, 7.25f), 65535);
    marks.UpdateAndDraw(0, 1.0f, view);
    const std::vector<uint8_t> block = Written([&](VCFile& f) { return marks.Serialize(f); });
    EXPECT_EQ(block.size(), 34u);
    MWGroundMark loaded;
    // This mark must be gone after loading: reading replaces the list and does not append to it.
    loaded.AddMark(VCGeoPoint2D(1, 1), 0);
    ASSERT_TRUE(ReadBack(block, [&](VCFile& f) { return loaded.Serialize(f); }));
    ASSERT_EQ(loaded.marks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // One pass before saving left 75 - 5 = 70, so a loaded mark goes on fading from where it
        // was and does not start afresh.
        EXPECT_EQ(loaded.marks[i].strength, 70);
        EXPECT_EQ(loaded.marks[i].layer, marks.marks[i].layer);
        EXPECT_EQ(loaded.marks[i].point, marks.marks[i].point);
    }
}

// Three damaged copies are made from one good block: a wrong last byte, a count the data cannot
// fill and an end cut off by three bytes. The read must report each of them as a failure.
TEST_F(OverlayRecordsTest, HostileGroundMarkBlocksFail)
{
    MWGroundMark marks;
    marks.AddMark(VCGeoPoint2D(10, 20), 3);
    std::vector<uint8_t> block = Written([&](VCFile& f) { return marks.Serialize(f); });
    ASSERT_GE(block.size(), 4u);
    std::vector<uint8_t> shifted = block;
    shifted.at(shifted.size() - 1) = 0x76;
    std::vector<uint8_t> huge = block;
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    std::vector<uint8_t> truncated(block.begin(), block.end() - 3);
    for (const auto* bytes : {&shifted, &huge, &truncated}) {
        MWGroundMark loaded;
        EXPECT_FALSE(ReadBack(*bytes, [&](VCFile& f) { return loaded.Serialize(f); }));
    }
}

// Icons are bound in two ways, to the element they hang over and to a key, here the member. The
// steps build on one list, so each count depends on the ones before.
TEST_F(OverlayRecordsTest, IconsAreRefusedReplacedAndAgedByKind)
{
    MWTitBit icons;
    TestElement member, target;
    const MWVector3D at(50, 60, 0);
    // A number icon with the value 0 is refused, and the list stays as it was.
    EXPECT_FALSE(icons.Add(at, 0, MWTitBit::kNumber, nullptr, 0, nullptr, false, 0));
    EXPECT_TRUE(icons.icons.empty());

    // A new action icon of a key replaces every older icon of that key, whatever its kind; 28
    // and 29 go beside them.
    icons.Add(at, 0, MWTitBit::kActionIcon, &target, 5, &member, false, 0);
    icons.Add(at, 0, MWTitBit::kFocusMark, nullptr, 0, &member, false, 0);
    ASSERT_EQ(icons.icons.size(), 1u);
    EXPECT_EQ(icons.icons[0].kind, MWTitBit::kFocusMark);
    icons.Add(at, 0, MWTitBit::kActionIcon, &target, 28, &member, false, 0);
    icons.Add(at, 0, MWTitBit::kActionIcon, &target, 29, &member, true, 0);
    // The focus mark, icon 28, icon 29 and a raised copy that the true flag adds to icon 29. The
    // copy sorts 0.001 deeper, so it comes right after its original.
    ASSERT_EQ(icons.icons.size(), 4u);
    EXPECT_EQ(icons.icons[3].subtype, MWTitBit::kRaisedIcon) << "the raised copy";
    EXPECT_FLOAT_EQ(icons.icons[3].sortDepth - icons.icons[2].sortDepth, 0.001f);
    // Stars over an element take away everything bound to it.
    icons.Add(at, 0, MWTitBit::kStunStars, &target, 0, nullptr, false, 0);
    // Icons 28, 29 and the raised copy were bound to the target and go. The focus mark has no
    // element and stays, so with the stars there are two.
    ASSERT_EQ(icons.icons.size(), 2u);
    EXPECT_EQ(icons.icons[1].kind, MWTitBit::kStunStars);
    // The key finds the focus mark once and then nothing. The stars carry no key and are only
    // found through their element.
    EXPECT_TRUE(icons.RemoveFor(&member));
    EXPECT_FALSE(icons.RemoveFor(&member));
    EXPECT_TRUE(icons.RemoveForElement(&target));
    EXPECT_TRUE(icons.icons.empty());
    // Stars without an element each start at a random frame.
    std::set<uint16_t> frames;
    for (int i = 0; i < 8; ++i) {
        icons.Add(at, 0, MWTitBit::kStunStars, nullptr, 12, nullptr, false, 0);
        frames.insert(icons.icons.back().frame);
    }
    // Eight starts that all fall on one frame would mean that the frame is not random.
    EXPECT_GT(frames.size(), 1u);
    icons.icons.clear();

    // Lifetimes: a shot mark six ticks, a number 26, rising by z per tick of its counter.
    icons.Add(at, 0, MWTitBit::kShotMark, nullptr, 0, nullptr, false, 0);
    icons.Add(at, 0, MWTitBit::kNumber, nullptr, 12, nullptr, false, 0);
    // A new icon is lifted by 0.1 at once, before any tick has passed.
    EXPECT_FLOAT_EQ(icons.icons[0].point.z, 0.1f);
    int shotTicks = 0, numberTicks = 0;
    for (int tick = 1; tick <= 30; ++tick) {
        icons.UpdateAll();
        for (const MWTitBit::Icon& icon : icons.icons) {
            // Keeps the last tick after which the icon was still listed. A shot mark is last seen
            // after tick 5 and gone at tick 6, which is why 1 is added below.
            if (icon.kind == MWTitBit::kShotMark) shotTicks = tick;
            if (icon.kind == MWTitBit::kNumber) numberTicks = tick;
        }
    }
    EXPECT_EQ(shotTicks + 1, 6);
    EXPECT_EQ(numberTicks + 1, 26);
    EXPECT_TRUE(icons.icons.empty());
    // An element that goes away takes its icons along.
    {
        // The element is destroyed at the end of this block. Its icon is keyed to a member who
        // lives on, yet it must go, or it would keep a dangling pointer.
        TestElement passing;
        icons.Add(at, 0, MWTitBit::kActionIcon, &passing, 5, &member, false, 0);
    }
    EXPECT_TRUE(icons.icons.empty());
}

// The layer is compared before the depth, and a cursor remembers how far the list has been drawn,
// so later calls carry on from there.
TEST_F(OverlayRecordsTest, IconsMergeWithTheElementsByLayerThenDepth)
{
    MWTitBit icons;
    // Loose icons take y + 0.01 and the given sort layer.
    const struct {
        float y;
        int32_t layer;
    } added[] = {{300, 1}, {100, 2}, {200, 1}, {100, 1}};
    for (const auto& a : added)
        icons.Add(MWVector3D(0, a.y, 0), 0, MWTitBit::kCartPuff, nullptr, 0, nullptr, false,
                  a.layer);
    icons.PrepareDrawOrder();
    const float expectedY[] = {100, 200, 300, 100};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(icons.icons[i].sortDepth, expectedY[i] + 0.01f) << i;
        EXPECT_FLOAT_EQ(icons.icons[i].sortLayer, i < 3 ? 1.0f : 2.0f) << i;
    }
    const VCGeoBoundingBox2D view(0, 0, 800, 600);
    // Only the icon at depth 100.01 lies below 150 within layer 1, so the cursor stops at 1.
    icons.DrawUpTo(0, 1.0f, view, 150.0f, 1);
    EXPECT_EQ(icons.GetDrawCursor(), 1u);
    // The limit now passes 200.01 and 300.01. The icon left over has a depth of only 100.01, but
    // its layer 2 is above the limit of 1.
    icons.DrawUpTo(0, 1.0f, view, 1000.0f, 1);
    EXPECT_EQ(icons.GetDrawCursor(), 3u) << "the layer-2 icon waits for its layer";
    icons.DrawUpTo(0, 1.0f, view, 1e6f, 1000);
    EXPECT_EQ(icons.GetDrawCursor(), 4u);
}

TEST_F(OverlayRecordsTest, IconBlocksAtEachVersionReadBack)
{
    MWTitBit icons;
    icons.Add(MWVector3D(1, 2, 3), 4, MWTitBit::kCartPuff, nullptr, 0, nullptr, false, 7);
    icons.Add(MWVector3D(5, 6, 7), 8, MWTitBit::kNumber, nullptr, 9, nullptr, false, 0);
    icons.Add(MWVector3D(9, 10, 11), 0xFFFF, MWTitBit::kActionIcon, nullptr, 12, nullptr, false, 2);
    const struct {
        uint32_t version;
        // Older versions store less: 12 bytes fewer at 273, or 4 for each of the three icons, and
        // another 18 at 262, or 6 for each.
        size_t bytes;
    } versions[] = {{295, 132}, {273, 120}, {262, 102}};
    for (const auto& v : versions) {
        const auto block = Written([&](VCFile& f) { return icons.Serialize(f); }, v.version);
        EXPECT_EQ(block.size(), v.bytes) << v.version;
        MWTitBit loaded;
        ASSERT_TRUE(ReadBack(
            block, [&](VCFile& f) { return loaded.Serialize(f); }, v.version))
            << v.version;
        ASSERT_EQ(loaded.icons.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded.icons[i].kind, icons.icons[i].kind);
            EXPECT_EQ(loaded.icons[i].subtype, icons.icons[i].subtype);
            EXPECT_EQ(loaded.icons[i].point.z, icons.icons[i].point.z);
            EXPECT_EQ(loaded.icons[i].sortDepth, icons.icons[i].sortDepth) << v.version;
        }
        // This icon was added with layer 0xFFFF and reads back as 0.
        EXPECT_EQ(loaded.icons[2].layer, 0);
        // The sort layer is compared only at the newest of the three versions.
        if (v.version == 295) {
            EXPECT_EQ(loaded.icons[0].sortLayer, 7.0f);
        }
    }

    // Hostile: a count beyond the bytes, a kind or profile past the tables, a shifted end.
    const auto block = Written([&](VCFile& f) { return icons.Serialize(f); });
    std::vector<uint8_t> huge = block;
    huge[0] = huge[1] = huge[2] = 0xFF;
    std::vector<uint8_t> kind = block;
    // The icon count fills the first four bytes, so byte 4 begins the first icon with its kind.
    kind[4] = 8;
    std::vector<uint8_t> profile = block;
    profile[4 + 8] = 11;
    std::vector<uint8_t> shifted = block;
    shifted.back() = 0;
    for (const auto* bytes : {&huge, &kind, &profile, &shifted}) {
        MWTitBit loaded;
        EXPECT_FALSE(ReadBack(*bytes, [&](VCFile& f) { return loaded.Serialize(f); }));
        // A failed read leaves the list empty, without the icons read before the bad one.
        EXPECT_TRUE(loaded.icons.empty());
    }
}

// The cursor walks the list in both directions and wraps at its ends, while the cycle number
// counts from 1 and is 0 for an empty list.
TEST_F(OverlayRecordsTest, BeaconCyclesItsListAndClampsALoadedCursor)
{
    MWBeacon beacon;
    EXPECT_EQ(beacon.NextElement(), nullptr);
    EXPECT_EQ(beacon.PreviousElement(), nullptr);
    EXPECT_EQ(beacon.GetCycleNumber(), 0u);
    beacon.Place(MWVector3D(100, 200, 0), 2, nullptr);
    EXPECT_EQ(beacon.active, 1);
    // The beacon stands at x 100: a distance of 39 is near and 40 is not, so the limit itself is
    // excluded.
    EXPECT_TRUE(beacon.IsNear(VCGeoPoint2D(139, 200)));
    EXPECT_FALSE(beacon.IsNear(VCGeoPoint2D(140, 200)));
    EXPECT_EQ(beacon.GetPosition(), VCGeoPoint2D(100, 200));

    TestElement a, b, c;
    beacon.humans = {&a, &b, &c};
    // As after c joined: cursor at the last index.
    beacon.cursor = 2;
    beacon.current = 2;
    // From index 2 one step back is index 1, which is b with cycle number 2.
    EXPECT_EQ(beacon.PreviousElement(), &b);
    EXPECT_EQ(beacon.GetCycleNumber(), 2u);
    EXPECT_EQ(beacon.NextElement(), &c);
    EXPECT_EQ(beacon.NextElement(), &a) << "wraps to the first";
    EXPECT_EQ(beacon.GetCycleNumber(), 1u);
    // Stepping back from the first element wraps to the last.
    EXPECT_EQ(beacon.PreviousElement(), &c);

    // Without a world the three ids name nobody on reading: the list loads empty and the
    // cursor, corrupted to 50 and 60, is clamped to it.
    auto block = Written([&](VCFile& f) { return beacon.Serialize(f); });
    ASSERT_GT(block.size(), 21u);
    block[5] = 50;
    block[7] = 60;
    MWBeacon loaded;
    ASSERT_TRUE(ReadBack(block, [&](VCFile& f) { return loaded.Serialize(f); }));
    EXPECT_EQ(loaded.active, 1);
    EXPECT_TRUE(loaded.humans.empty());
    EXPECT_EQ(loaded.cursor, 0);
    EXPECT_EQ(loaded.current, 0);
    EXPECT_EQ(loaded.GetCycleNumber(), 0u);
    EXPECT_EQ(loaded.PreviousElement(), nullptr);

    std::vector<uint8_t> shifted = block;
    shifted.back() = 1;
    std::vector<uint8_t> huge = block;
    // A list count of all ones, far more than the block holds, must make the read fail.
    huge[9] = huge[10] = huge[11] = huge[12] = 0xFF;
    for (const auto* bytes : {&shifted, &huge}) {
        MWBeacon hostile;
        EXPECT_FALSE(ReadBack(*bytes, [&](VCFile& f) { return hostile.Serialize(f); }));
    }

    beacon.SetActive(false);
    // Switching the beacon off also empties its list, so the three pointers are not kept.
    EXPECT_TRUE(beacon.humans.empty());
    EXPECT_EQ(beacon.GetCycleNumber(), 0u);
}

} // namespace
