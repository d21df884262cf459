// Placed sound sources: the clock's envelope, loudness for hearing, the pause draw, the save
// record and the level record, including cut and hostile records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "Sound/MWSoundGeometry.h"
#include "Sound/MWSoundRequest.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"

namespace {

// Passes a single record through a scratch file without a registry, both as a save record and as a
// level record. The load helpers hand failure back to the test, since damaged records are expected
// to fail.
class SourceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddSearchPath("");
        name = "sound_source_" + std::to_string(::getpid()) + ".bin";
    }
    void TearDown() override { std::remove(name.c_str()); }

    std::vector<uint8_t> Save(MWSoundSource& source, uint32_t version = 295)
    {
        VCFile out;
        EXPECT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
        out.version = version;
        // The call goes through the base reference, yet a clock also writes its own part, which
        // Load reads after the body.
        EXPECT_TRUE(source.Serialize(out));
        out.Close();
        return LevelBytes::ReadFile(name);
    }
    // Reads a save record back the way the registry does: the is-clock byte first.
    bool Load(const std::vector<uint8_t>& bytes, MWSoundSource& source, uint32_t version = 295)
    {
        EXPECT_TRUE(LevelBytes::WriteFile(name, bytes));
        VCFile in;
        EXPECT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        in.version = version;
        uint8_t isClock = 0;
        if (in.Serialize(&isClock, 1) != VCFileNoError) return false;
        if (!source.SerializeBody(in)) return false;
        // The cast is unchecked, so a test must pass a real clock whenever the record's first byte
        // is not 0. The clock part follows the body and has to be read in that order.
        if (isClock != 0) return static_cast<MWSoundSourceClock&>(source).SerializeClockPart(in);
        return true;
    }
    // The returned count says how much was read, and ok says whether the record was complete. A
    // short record still gives a count.
    uint32_t LoadLevelRecord(const LevelBytes& bytes, MWSoundSource& source, bool& ok)
    {
        EXPECT_TRUE(bytes.WriteFile(name));
        VCFile in;
        EXPECT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        return source.LoadRecord(in, ok);
    }

    std::string name;
};

TEST(SoundSource, NewSourceAndNewClockHoldTheirDefaults)
{
    MWSoundSource source;
    EXPECT_FALSE(source.IsClock());
    EXPECT_EQ(source.kind, 1u);
    EXPECT_EQ(source.soundId, 0xFFFFFFFFu);
    EXPECT_EQ(source.delayScale, 1);
    EXPECT_EQ(source.voiceIndex, -1);
    EXPECT_TRUE(source.points.empty());
    // None of the flags can be negative, so a sum of 0 proves that each one is 0.
    EXPECT_EQ(source.on + source.active + source.changed + source.global, 0);

    MWSoundSourceClock clock;
    EXPECT_TRUE(clock.IsClock());
    // Building a clock is enough to make it the level's clock, without any registry.
    EXPECT_EQ(MWSoundSourceClock::Level(), &clock);
    EXPECT_EQ(clock.kind, 1u);
    EXPECT_EQ(clock.soundId, 113u);
    EXPECT_EQ(clock.innerRadius, 320);
    EXPECT_EQ(clock.outerRadius, 640);
    ASSERT_EQ(clock.points.size(), 1u);
    EXPECT_EQ(clock.points[0], VCGeoPoint2D(0, 0));
    EXPECT_FALSE(clock.IsPlaying());
    // Scripts find it by its handle.
    EXPECT_EQ(MWSoundSource::FromHandle(clock.GetHandle()), &clock);
}

TEST(SoundSource, RequestPlaySwitchesOnlyAnInactiveSource)
{
    MWSoundSource source;
    source.RequestPlay();
    EXPECT_EQ(source.on, 1);
    EXPECT_EQ(source.active, 1);
    EXPECT_EQ(source.changed, 1);
    // Clears on and changed but leaves active at 1. The second request then does nothing, which
    // shows that active alone decides.
    source.on = 0;
    source.changed = 0;
    source.RequestPlay();
    EXPECT_EQ(source.on, 0);
    EXPECT_EQ(source.changed, 0);
}

// Each tick advances one frame, and the level is interpolated between the table's frames: 255 at
// 92, 229 at 185, 178 at 278 and 1 at 370. The frame after that sets the level to 0 and stops the
// clock.
TEST(SoundSourceClock, EnvelopeFadesThroughItsTableAndStops)
{
    MWSoundSourceClock clock;
    clock.Start(VCGeoPoint2D(100, 50));
    EXPECT_EQ(clock.points[0], VCGeoPoint2D(100, 50));
    EXPECT_EQ(clock.innerLevel, 255);
    // Indexed by frame number, so entry 0 is never written.
    std::vector<uint16_t> levels(400, 0);
    uint32_t stoppedAt = 0;
    // Goes on well past the stop at 371, so that the frame count checked below also shows that a
    // stopped clock no longer advances.
    for (uint32_t frame = 1; frame < 400; ++frame) {
        clock.Tick();
        levels[frame] = clock.innerLevel;
        // Only the first frame found stopped is kept, as 0 stands for not stopped yet.
        if (!clock.IsPlaying() && stoppedAt == 0) stoppedAt = frame;
    }
    EXPECT_EQ(levels[1], 255);
    EXPECT_EQ(levels[91], 255);
    EXPECT_EQ(levels[92], 255);
    // (255 - 229) / (92 - 185) * (138 - 92) + 255
    EXPECT_EQ(levels[138], 242);
    EXPECT_EQ(levels[185], 229);
    EXPECT_EQ(levels[278], 178);
    EXPECT_EQ(levels[370], 1);
    EXPECT_EQ(stoppedAt, 371u);
    EXPECT_EQ(levels[371], 0);
    EXPECT_EQ(clock.frameCount, 371);

    // Started again, it restarts from frame 0 at full level.
    clock.Start(VCGeoPoint2D(7, 8));
    EXPECT_TRUE(clock.IsPlaying());
    EXPECT_EQ(clock.frameCount, 0);
    // The index names the table entry the level is heading for, so a fresh start has 1 and not 0.
    EXPECT_EQ(clock.envelopeIndex, 1);
    clock.Tick();
    EXPECT_EQ(clock.innerLevel, 255);

    clock.Stop();
    EXPECT_FALSE(clock.IsPlaying());
    EXPECT_EQ(clock.innerLevel, 0);
    // A tick after Stop has no effect, so the count stays at the 1 reached by the single tick
    // above.
    clock.Tick();
    EXPECT_EQ(clock.frameCount, 1);
}

TEST(SoundSourceClock, EqualSegmentFramesAndAnIndexPastTheTableDoNotFault)
{
    MWSoundSourceClock clock;
    clock.ticking = 1;
    // A segment of no length would make the slope divide by 40 - 40 = 0. The level is then taken
    // from the segment's start, which is 90.
    clock.startFrame = clock.endFrame = 40;
    clock.startLevel = 90;
    clock.frameCount = 10;
    clock.envelopeIndex = 2;
    clock.Tick();
    EXPECT_EQ(clock.innerLevel, 90);
    // Frame 50 lies past the segment's end at 40, so the clock must move on. Index 5 offers no
    // further segment, and the clock stops instead of reading beyond the table.
    clock.frameCount = 50;
    clock.envelopeIndex = 5;
    clock.Tick();
    EXPECT_FALSE(clock.IsPlaying());
}

// Loudness falls by one for each unit of distance and never below 0. Distances in y count about
// 1.74 times, so 100 units down cost 174.
TEST(SoundSource, LoudnessForHearingFromPointsAndSegmentFeet)
{
    MWSoundSource source;
    source.loudness = 300;
    source.points = {VCGeoPoint2D(100, 100)};
    EXPECT_EQ(source.GetLoudnessAt(100, 100, 0), 0) << "off";
    source.on = 1;
    EXPECT_EQ(source.GetLoudnessAt(100, 100, 0), 300);
    EXPECT_EQ(source.GetLoudnessAt(150, 100, 0), 250);
    // The height lifts the hearer; y distances are stretched.
    EXPECT_EQ(source.GetLoudnessAt(100, 110, 10), 300);
    EXPECT_EQ(source.GetLoudnessAt(100, 200, 0), 300 - 174);
    // 900 units away the difference would be -600, and it is held at 0.
    EXPECT_EQ(source.GetLoudnessAt(1000, 100, 0), 0);

    // Beside the middle of a long segment the foot is the nearest place.
    source.points = {VCGeoPoint2D(0, 100), VCGeoPoint2D(1000, 100)};
    EXPECT_EQ(source.GetLoudnessAt(500, 100, 0), 300);
    EXPECT_EQ(source.GetLoudnessAt(500, 150, 0), 300 - 87);

    // A global source skips the distance altogether, so the far position hears the full 300.
    source.global = 1;
    EXPECT_EQ(source.GetLoudnessAt(90000, 90000, 0), 300);
}

// The draw runs from 0 to 32767 and maps onto the range from minimum to maximum, both included.
// Half way, 16384 gives 20 + 60 * 16384 / 32767, which is 50.
TEST(SoundSource, PauseDrawSpansTheDelays)
{
    MWSoundSource source;
    source.minimumDelay = 20;
    source.maximumDelay = 80;
    // The scale of 3 does not multiply the result, but a scale of 0 below turns the pause into 0.
    source.delayScale = 3;
    EXPECT_EQ(source.DrawPause(0), 20);
    EXPECT_EQ(source.DrawPause(32767), 80);
    EXPECT_EQ(source.DrawPause(16384), 50);
    source.delayScale = 0;
    EXPECT_EQ(source.DrawPause(32767), 0);
}

TEST_F(SourceFile, SaveRecordsRoundTripForSourcesAndClocks)
{
    // The first argument is the sound id and the second the kind.
    MWSoundSource source(42, 2);
    source.altitude = 2;
    source.innerRadius = 10;
    source.outerRadius = 500;
    source.loudness = 77;
    source.innerLevel = 200;
    source.outerLevel = 30;
    source.minimumDelay = 5;
    source.maximumDelay = 9;
    source.delayScale = 2;
    source.countdown = 4;
    source.RequestPlay();
    // The fraction in 1.5 shows that save records hold points as floats, 8 bytes each, while level
    // records use whole numbers of two bytes.
    source.points = {VCGeoPoint2D(1.5f, 2), VCGeoPoint2D(300, 400)};
    const std::vector<uint8_t> bytes = Save(source);
    // Clock byte, 3 bytes, 4, 1, 10, 8, 3, 2, 16 of points, the marker.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 1 + 10 + 8 + 3 + 2 + 16 + 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0x77);

    MWSoundSource back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(back.kind, 2u);
    EXPECT_EQ(back.altitude, 2);
    EXPECT_EQ(back.soundId, 42u);
    EXPECT_EQ(back.loudness, 77);
    EXPECT_EQ(back.outerRadius, 500);
    EXPECT_EQ(back.countdown, 4);
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back.points, source.points);

    MWSoundSourceClock clock;
    clock.Start(VCGeoPoint2D(3, 4));
    // 100 ticks carry the clock past frame 92 into its second segment, which ends at 185. The
    // values read back therefore differ from those of a fresh clock.
    for (int i = 0; i < 100; ++i) clock.Tick();
    const std::vector<uint8_t> clockBytes = Save(clock);
    EXPECT_EQ(clockBytes[0], 1);
    MWSoundSourceClock clockBack;
    ASSERT_TRUE(Load(clockBytes, clockBack));
    EXPECT_EQ(clockBack.frameCount, 100);
    EXPECT_EQ(clockBack.envelopeIndex, clock.envelopeIndex);
    EXPECT_EQ(clockBack.endFrame, 185);
    EXPECT_TRUE(clockBack.IsPlaying());
    // One more tick on both clocks shows that the segment's start and end were restored too,
    // because the next level is worked out from them.
    clock.Tick();
    clockBack.Tick();
    EXPECT_EQ(clockBack.innerLevel, clock.innerLevel);
}

// The version matters only when reading: below a certain version the altitude byte is not
// expected, but writing includes it whatever the version.
TEST_F(SourceFile, OldSavesLackTheAltitudeAndDamagedRecordsFail)
{
    MWSoundSource source(9, 1);
    source.altitude = 3;
    source.points = {VCGeoPoint2D(1, 1)};
    const std::vector<uint8_t> old = Save(source, 260);
    EXPECT_EQ(old.size(), Save(source).size()) << "written whole in any version";
    std::vector<uint8_t> withoutAltitude = old;
    // Byte 0 is the clock flag and byte 1 the kind, so byte 2 is the altitude. Removing it gives
    // the layout that version 260 expects.
    withoutAltitude.erase(withoutAltitude.begin() + 2);
    MWSoundSource back;
    ASSERT_TRUE(Load(withoutAltitude, back, 260));
    EXPECT_EQ(back.altitude, 0);
    EXPECT_EQ(back.soundId, 9u);

    ReportCollector reports;
    std::vector<uint8_t> shifted = old;
    // Spoils the last byte of the closing marker. All fields before it read well, so only the
    // marker check can refuse the record.
    shifted[shifted.size() - 1] = 0x66;
    MWSoundSource damaged;
    EXPECT_FALSE(Load(shifted, damaged));
    EXPECT_EQ(reports.Count("Read error: File has shifted."), 1);
    // A cut of 1 leaves just the clock byte, and the last one lacks a single byte of the marker.
    for (size_t cut = 1; cut < old.size(); ++cut) {
        MWSoundSource truncated;
        EXPECT_FALSE(Load(std::vector<uint8_t>(old.begin(), old.begin() + cut), truncated))
            << cut;
    }
    // A point count the file cannot hold takes no room.
    std::vector<uint8_t> huge = old;
    // The point count sits at offset 1 + 2 + 4 + 1 + 10 + 8 + 3 = 29. Setting both bytes claims
    // 65535 points, or 524280 bytes, in a file of 41, and the list must stay empty rather than
    // grow first.
    huge[29] = 0xFF;
    huge[30] = 0xFF;
    MWSoundSource greedy;
    EXPECT_FALSE(Load(huge, greedy));
    EXPECT_TRUE(greedy.points.empty());

    // A delay maximum below the minimum is taken as the minimum.
    MWSoundSource delays(1, 2);
    // The pair is written as it stands, 50 and 10, and the correction is made on reading.
    delays.minimumDelay = 50;
    delays.maximumDelay = 10;
    MWSoundSource delaysBack;
    ASSERT_TRUE(Load(Save(delays), delaysBack));
    EXPECT_EQ(delaysBack.maximumDelay, 50);
}

TEST_F(SourceFile, ClockRecordWithAnIndexPastItsTableFails)
{
    MWSoundSourceClock clock;
    // Saving does not check the index, so Save succeeds and the load has to refuse it.
    clock.envelopeIndex = 900;
    std::vector<uint8_t> bytes = Save(clock);
    ReportCollector reports;
    MWSoundSourceClock back;
    EXPECT_FALSE(Load(bytes, back));
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);
    // Index 5 is where a clock stands once its table is used up, so it has to load although no
    // segment is left.
    clock.envelopeIndex = 5;
    MWSoundSourceClock ended;
    EXPECT_TRUE(Load(Save(clock), ended)) << "a clock that ran through its table";
}

// The fields present depend on the record: kind 2 adds two delays and a scale, and a global record
// leaves out radii, points, levels and loudness.
TEST_F(SourceFile, LevelRecordsReadTheirKindsAndCapLevels)
{
    // A kind-2 placed source with two points and levels above a byte.
    LevelBytes placed;
    // Sound 120, active, kind 2, delays 30 and 10, scale 4, not global.
    placed.U32(120).U8(1).U8(2).U16(30).U16(10).U16(4).U8(0);
    // Radii 50 and 400, a count of two, then the points (10, 20) and (65000, 30).
    placed.U16(50).U16(400).U16(2).U16(10).U16(20).U16(65000).U16(30);
    // Levels 256 and 100, loudness 90, altitude 1.
    placed.U16(256).U16(100).U16(90).U8(1);
    MWSoundSource source;
    bool ok = false;
    EXPECT_EQ(LoadLevelRecord(placed, source, ok), placed.Size());
    EXPECT_TRUE(ok);
    EXPECT_EQ(source.soundId, 120u);
    EXPECT_EQ(source.active, 1);
    EXPECT_EQ(source.kind, 2u);
    EXPECT_EQ(source.minimumDelay, 30);
    EXPECT_EQ(source.maximumDelay, 30) << "below the minimum";
    EXPECT_EQ(source.delayScale, 4);
    EXPECT_EQ(source.innerRadius, 50);
    EXPECT_EQ(source.outerRadius, 400);
    ASSERT_EQ(source.points.size(), 2u);
    // Coordinates are unsigned. Read as signed, 65000 would become -536.
    EXPECT_EQ(source.points[1], VCGeoPoint2D(65000, 30));
    // 256 is capped to 255. Cutting it down to one byte would have given 0 and a silent source.
    EXPECT_EQ(source.innerLevel, 255);
    EXPECT_EQ(source.outerLevel, 100);
    EXPECT_EQ(source.loudness, 90);
    EXPECT_EQ(source.altitude, 1);

    // A global one carries no place.
    LevelBytes global;
    global.U32(7).U8(0).U8(1).U8(1).U8(3);
    MWSoundSource everywhere;
    // 4 bytes of id and 4 single bytes, with the altitude directly after the global flag.
    EXPECT_EQ(LoadLevelRecord(global, everywhere, ok), 8u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(everywhere.global, 1);
    EXPECT_EQ(everywhere.altitude, 3);

    for (size_t cut = 0; cut < placed.Size(); ++cut) {
        LevelBytes shortRecord;
        shortRecord.Append(placed.Prefix(cut));
        MWSoundSource partial;
        // Starts as true, so the false checked below must have been set by the call.
        bool partialOk = true;
        EXPECT_LE(LoadLevelRecord(shortRecord, partial, partialOk), cut);
        EXPECT_FALSE(partialOk) << cut;
    }
}

// One altitude is at full gain for each zoom: 2 at zoom 0.5, 1 at zoom 1 and 0 at zoom 2. Each
// step away from it halves the gain, and altitude 3 stays at 1 for every zoom tested.
TEST(SoundSourceGeometry, AltitudeScalesWithTheZoom)
{
    struct Case {
        float zoom;
        float gains[4];
    };
    MWSoundGeometry geometry;
    for (const Case& c : {Case{0.5f, {0.25f, 0.5f, 1.0f, 1.0f}}, Case{1.0f, {0.5f, 1.0f, 0.5f, 1.0f}},
                          Case{2.0f, {1.0f, 0.5f, 0.25f, 1.0f}}}) {
        geometry.SetZoom(c.zoom);
        for (uint8_t altitude = 0; altitude < 4; ++altitude)
            EXPECT_FLOAT_EQ(geometry.AltitudeGain(1.0f, altitude), c.gains[altitude])
                << c.zoom << " " << int(altitude);
    }
    ReportCollector reports;
    // Altitudes end at 3. Anything above must give silence and a report instead of an index past
    // the gains.
    EXPECT_EQ(geometry.AltitudeGain(1.0f, 4), 0.0f);
    EXPECT_EQ(reports.Count("Unknown altitude for sound source !"), 1);
}

// Evaluates one source against a listener at the origin. The ramp runs from 255 at distance 200 to
// 0 at 800, so a level can be read directly from the distance.
class SourceGeometry : public ::testing::Test {
protected:
    SourceGeometry()
    {
        source.innerRadius = 200;
        source.outerRadius = 800;
        source.innerLevel = 255;
        source.outerLevel = 0;
        // Altitude 3 has gain 1 at each zoom, which keeps the zoom out of the expected volumes.
        source.altitude = 3;
    }
    bool Evaluate()
    {
        // A fresh request each time, so no volume, pan or depth is left from the evaluation
        // before. The source is not reset and keeps values such as lastPan.
        request = MWSoundRequest();
        request.kind = MWSoundRequest::kSource;
        return geometry.EvaluateSource(source, request);
    }

    MWSoundGeometry geometry;
    MWSoundSource source;
    MWSoundRequest request;
};

TEST_F(SourceGeometry, OnePointRampsItsLevelAndPan)
{
    source.points = {VCGeoPoint2D(100, 0)};
    ASSERT_TRUE(Evaluate());
    EXPECT_FLOAT_EQ(request.volume, 1.0f);
    EXPECT_EQ(request.pan, 0.0f) << "inside the inner radius";
    EXPECT_EQ(request.depth, 0.0f);

    // (500 - 200) / 600 is half way along the ramp, so both volume and pan come to 0.5.
    source.points = {VCGeoPoint2D(500, 0)};
    ASSERT_TRUE(Evaluate());
    EXPECT_FLOAT_EQ(request.volume, 0.5f);
    EXPECT_FLOAT_EQ(request.pan, 0.5f);
    EXPECT_FLOAT_EQ(source.lastPan, 0.5f);

    source.points = {VCGeoPoint2D(-500, 0)};
    // The factor halves the volume from 0.5 to 0.25 but leaves the pan alone, which only changes
    // sign with the side.
    geometry.fxFactor = 0.5f;
    ASSERT_TRUE(Evaluate());
    EXPECT_FLOAT_EQ(request.volume, 0.25f);
    EXPECT_FLOAT_EQ(request.pan, -0.5f);

    source.points = {VCGeoPoint2D(0, 500)};
    // Set back to 1, because geometry lives through the whole test and a factor left at 0.5 would
    // affect the next result.
    geometry.fxFactor = 1.0f;
    EXPECT_FALSE(Evaluate()) << "500 level units down are 872 away";
    EXPECT_EQ(request.volume, 0.0f);
}

TEST_F(SourceGeometry, APolylineIsAsLoudAsItsNearestFoot)
{
    // Narrows the inner radius to 100, so the ramp is 700 long and the foot lies on it.
    source.innerRadius = 100;
    // Both ends are more than 1000 away and beyond the outer radius of 800. Only the foot at (0,
    // 100) can be heard.
    source.points = {VCGeoPoint2D(-1000, 100), VCGeoPoint2D(1000, 100)};
    ASSERT_TRUE(Evaluate());
    // The stretch in y makes the foot about 174 away, which gives a level of about 1 - 74 / 700 =
    // 0.89.
    const float foot = 100.0f * MWSoundGeometry::kIsometric;
    const float level = 1.0f - (foot - 100.0f) / 700.0f;
    EXPECT_NEAR(request.volume, level, 1e-5f);
    EXPECT_NEAR(source.nearestPoint.x, 0.0f, 1e-3f);
    EXPECT_NEAR(source.nearestPoint.y, 100.0f, 1e-3f);
    // Only the foot is within reach: its level times its ramps.
    EXPECT_EQ(request.pan, 0.0f);
    EXPECT_NEAR(request.depth, level * (foot - 100.0f) / 700.0f, 1e-5f);

    // Within the inner radius of one point: pan and depth are 0 exactly.
    source.points = {VCGeoPoint2D(300, 300), VCGeoPoint2D(50, 0), VCGeoPoint2D(-700, 0)};
    ASSERT_TRUE(Evaluate());
    EXPECT_EQ(request.pan, 0.0f);
    EXPECT_EQ(request.depth, 0.0f);
    EXPECT_FLOAT_EQ(request.volume, 1.0f);
}

TEST_F(SourceGeometry, AGlobalSourceIsAudibleEvenSilent)
{
    source.global = 1;
    source.altitude = 0;
    // Altitude 0 has gain 1 at zoom 2, so the expected volume is still 1.
    geometry.SetZoom(2.0f);
    ASSERT_TRUE(Evaluate());
    EXPECT_FLOAT_EQ(request.volume, 1.0f);
    EXPECT_EQ(request.pan, 0.0f);
    geometry.fxFactor = 0.0f;
    // A placed source out of reach returns false, but a global one stays audible at volume 0.
    EXPECT_TRUE(Evaluate());
    EXPECT_EQ(request.volume, 0.0f);
    // Equal radii divide by nothing.
    source.global = 0;
    geometry.fxFactor = 1.0f;
    // The ramp has length 300 - 300 = 0. A point at exactly 300 counts as inside and gives full
    // volume, while the one at 301 is already out of reach.
    source.innerRadius = source.outerRadius = 300;
    source.altitude = 3;
    source.points = {VCGeoPoint2D(300, 0), VCGeoPoint2D(301, 0)};
    ASSERT_TRUE(Evaluate());
    EXPECT_FLOAT_EQ(request.volume, 1.0f);
}

} // namespace
