// The registry of placed sources: stable slots, the level hunk and the save block, with cut
// and hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"

namespace {

// Holds what the tests share: a scratch file, an empty registry and helpers that pass a registry
// through real files. Registries are saved to bytes and loaded from bytes, so a test can cut or
// edit the block between the two steps.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddSearchPath("");
        // The process id keeps test processes that run at the same time in one directory from
        // overwriting each other's file. Tests within one process reuse the name in turn.
        name = "sound_registry_" + std::to_string(::getpid()) + ".bin";
    }
    void TearDown() override { std::remove(name.c_str()); }

    std::vector<uint8_t> Save(MWSoundSourceManager& from)
    {
        VCFile out;
        EXPECT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
        out.version = 295;
        EXPECT_TRUE(from.Serialize(out));
        // Closed before the same path is read back, so that the bytes returned are the whole
        // block.
        out.Close();
        return LevelBytes::ReadFile(name);
    }
    // The result of Serialize is returned rather than expected, because many callers want it to
    // fail. Only the file handling around it must succeed, even for an empty file.
    bool Load(const std::vector<uint8_t>& bytes, MWSoundSourceManager& into)
    {
        EXPECT_TRUE(LevelBytes::WriteFile(name, bytes));
        VCFile in;
        EXPECT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        in.version = 295;
        return into.Serialize(in);
    }
    // Returns the number of bytes the registry says it has read, which the tests compare with the
    // size of the hunk.
    uint32_t LoadHunk(const LevelBytes& bytes, MWSoundSourceManager& into)
    {
        EXPECT_TRUE(bytes.WriteFile(name));
        VCFile in;
        EXPECT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        return into.LoadHunk(in);
    }

    std::string name;
    MWSoundSourceManager registry{nullptr};
};

// The four sources take slots 0 to 3 in the order they are added, and the one in slot 2 is then
// removed.
TEST_F(Registry, SlotsStayStableAcrossRemovalsAndSavesKeepTheGap)
{
    auto* clock = new MWSoundSourceClock();
    auto* first = new MWSoundSource(5, 0);
    auto* middle = new MWSoundSource(6, 1);
    auto* last = new MWSoundSource(7, 2);
    // Sets on, active and changed before the source is added, so the zeros checked below must come
    // from Add.
    first->RequestPlay();
    // The cast gives all four elements one type. Without it the list would mix two pointer types
    // and the loop would not compile.
    for (MWSoundSource* source : {static_cast<MWSoundSource*>(clock), first, middle, last})
        ASSERT_TRUE(registry.Add(source));
    EXPECT_EQ(first->on, 0) << "switched off and to be evaluated";
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(first->changed, 1);

    ReportCollector reports;
    EXPECT_FALSE(registry.Add(middle));
    EXPECT_EQ(reports.Count("Sound source already managed"), 1);

    // Taken before the removal, since the pointer dangles afterwards and only the handle can still
    // be looked up.
    const uint32_t middleHandle = middle->GetHandle();
    EXPECT_TRUE(registry.Remove(middle));
    EXPECT_EQ(MWSoundSource::FromHandle(middleHandle), nullptr) << "deleted";
    // Removing null counts as success, while removing a source the registry does not hold fails.
    EXPECT_TRUE(registry.Remove(nullptr));
    // Lives on the stack, so a refused Remove must leave it alone and not delete it.
    MWSoundSource stranger;
    EXPECT_FALSE(registry.Remove(&stranger));
    EXPECT_EQ(registry.GetSlotCount(), 4u);
    EXPECT_EQ(registry.IndexOf(last), 3);
    EXPECT_EQ(registry.IndexOf(&stranger), -1);
    // An empty slot and an index past the end both give null, and these lookups together make just
    // one report.
    EXPECT_EQ(registry.GetSource(2), nullptr);
    EXPECT_EQ(registry.GetSource(3), last);
    EXPECT_EQ(registry.GetSource(4), nullptr);
    EXPECT_EQ(reports.Count("Invalid sound source ID !"), 1);

    // Slot count, then per slot: the number and record, or 0xFFFF.
    const std::vector<uint8_t> bytes = Save(registry);
    ASSERT_GE(bytes.size(), 2u);
    // The count is stored low byte first. The shift binds tighter than the or, so bytes 4 and 0
    // give 4.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 4);
    size_t gaps = 0;
    MWSoundSourceManager loaded(nullptr);
    ASSERT_TRUE(Load(bytes, loaded));
    ASSERT_EQ(loaded.GetSlotCount(), 4u);
    for (uint16_t slot = 0; slot < 4; ++slot) gaps += loaded.GetSource(slot) == nullptr;
    EXPECT_EQ(gaps, 1u);
    EXPECT_EQ(loaded.GetSource(2), nullptr);
    ASSERT_NE(loaded.GetSource(0), nullptr);
    EXPECT_TRUE(loaded.GetSource(0)->IsClock());
    // Both registries hold a clock at this point, and the one built by the load replaced the
    // earlier one as the level's clock.
    EXPECT_EQ(MWSoundSourceClock::Level(), loaded.GetSource(0)) << "the newest clock";
    EXPECT_EQ(loaded.GetSource(3)->soundId, 7u);
    // Slot 1 is the source that asked to play. Add had cleared its active flag, so the save holds
    // 0.
    EXPECT_EQ(loaded.GetSource(1)->active, 0);

    // Written again it is the same block.
    EXPECT_EQ(Save(loaded), bytes);
    // The empty slot is the u16 0xFFFF just before the last record.
    const std::vector<uint8_t> withoutLast = [&] {
        // Loads the block into its own registry and empties slot 3 as well, so that the block ends
        // with an empty slot's marker.
        MWSoundSourceManager three(nullptr);
        EXPECT_TRUE(Load(bytes, three));
        EXPECT_TRUE(three.Remove(three.GetSource(3)));
        return Save(three);
    }();
    EXPECT_EQ(withoutLast[withoutLast.size() - 2], 0xFF);
    EXPECT_EQ(withoutLast[withoutLast.size() - 1], 0xFF);
}

TEST_F(Registry, DamagedSaveBlocksFailWithoutLeaks)
{
    // Add takes ownership when it succeeds, so nothing here deletes the source.
    registry.Add(new MWSoundSourceClock());
    auto* plain = new MWSoundSource(3, 1);
    // Two points make some of the cuts below fall inside the point list.
    plain->points = {VCGeoPoint2D(1, 2), VCGeoPoint2D(3, 4)};
    registry.Add(plain);
    const std::vector<uint8_t> bytes = Save(registry);
    ReportCollector reports;
    // Runs from an empty file to one byte short. The full length is left out because it loads.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MWSoundSourceManager loaded(nullptr);
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), loaded))
            << cut;
    }

    // Slot 0 must hold the clock: empty or a plain source fails the block.
    LevelBytes emptyFirst;
    // A count of one slot, followed by the marker of an empty slot.
    emptyFirst.U16(1).U16(0xFFFF);
    MWSoundSourceManager loaded(nullptr);
    EXPECT_FALSE(Load(emptyFirst.bytes, loaded));
    MWSoundSourceManager plainFirst(nullptr);
    plainFirst.Add(new MWSoundSource(3, 1));
    // Saving a registry without a clock succeeds, as Save itself expects. The rule is enforced on
    // loading.
    EXPECT_FALSE(Load(Save(plainFirst), loaded));
    // At least two, because the collector was already listening during the cuts above, which may
    // report the same.
    EXPECT_GE(reports.Count("no clock in slot 0"), 2);
    // An empty block is no level yet.
    MWSoundSourceManager none(nullptr);
    EXPECT_TRUE(Load(Save(none), loaded));
    EXPECT_EQ(loaded.GetSlotCount(), 0u);
}

TEST_F(Registry, LevelHunkAppendsItsRecordsAfterTheClock)
{
    ASSERT_TRUE(registry.Add(new MWSoundSourceClock()));
    LevelBytes hunk;
    hunk.U32(7).U16(2);
    // Sound 40, active, kind 1, global, altitude 3. A global record ends here, after 8 bytes.
    hunk.U32(40).U8(1).U8(1).U8(1).U8(3);
    // Sound 41, inactive, kind 0, not global, radii 10 and 100, then one point at (5, 6).
    hunk.U32(41).U8(0).U8(0).U8(0).U16(10).U16(100).U16(1).U16(5).U16(6);
    // The same record goes on with levels 255 and 0, loudness 12 and altitude 0.
    hunk.U16(255).U16(0).U16(12).U8(0);
    EXPECT_EQ(LoadHunk(hunk, registry), hunk.Size());
    ASSERT_EQ(registry.GetSlotCount(), 3u);
    EXPECT_TRUE(registry.GetSource(0)->IsClock());
    EXPECT_EQ(registry.GetSource(1)->soundId, 40u);
    EXPECT_EQ(registry.GetSource(1)->active, 1);
    EXPECT_EQ(registry.GetSource(1)->on, 0) << "until the level sounds start";
    EXPECT_EQ(registry.GetSource(2)->points[0], VCGeoPoint2D(5, 6));

    ReportCollector reports;
    LevelBytes otherVersion;
    otherVersion.U32(6).U16(0);
    MWSoundSourceManager other(nullptr);
    // The 6 is the size of the header, 4 bytes of version and 2 of count, and only by chance
    // equals the version.
    EXPECT_EQ(LoadHunk(otherVersion, other), 6u);
    EXPECT_EQ(reports.Count("Invalid sound hunk version 6."), 1);

    // Cut anywhere, the count is short and nothing leaks.
    for (size_t cut = 0; cut < hunk.Size(); ++cut) {
        LevelBytes part;
        part.Append(hunk.Prefix(cut));
        MWSoundSourceManager partial(nullptr);
        EXPECT_LT(LoadHunk(part, partial), hunk.Size()) << cut;
    }
    // A count far beyond the bytes reads what is there.
    LevelBytes greedy;
    // The header announces 65535 records but one global record of 8 bytes follows. Loading stops
    // there and adds no slot for the records that are absent.
    greedy.U32(7).U16(65535).U32(1).U8(0).U8(1).U8(1).U8(0);
    MWSoundSourceManager many(nullptr);
    EXPECT_EQ(LoadHunk(greedy, many), greedy.Size());
    EXPECT_EQ(many.GetSlotCount(), 1u);
}

TEST_F(Registry, TheSlotBeyondTheSavesCountIsRefused)
{
    ReportCollector reports;
    // The limit is 65535, the most a two-byte count can hold. Slot numbers then end at 65534, so
    // none of them equals the 0xFFFF that marks an empty slot.
    for (uint32_t i = 0; i < MWSoundSourceManager::kMaxSlots; ++i)
        ASSERT_TRUE(registry.Add(new MWSoundSource(1, 1)));
    auto* extra = new MWSoundSource(1, 1);
    EXPECT_FALSE(registry.Add(extra));
    // A refused source still belongs to the caller.
    delete extra;
    EXPECT_EQ(reports.Count("Too many sound sources"), 1);
    EXPECT_EQ(registry.GetSlotCount(), 65535u);
}

} // namespace
