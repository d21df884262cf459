// Save records of connections, door polygons, lifts, seek points, siesta points and combat points:
// exact bytes, round trips, a shifted marker and a cut at every byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "World/MWConnection.h"
#include "World/MWHidePoint.h"
#include "World/MWHotCorner.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "support/World/WorldModelTestFile.h"

namespace {

// One save record: how to make an object with a known state, its bytes, how to save or load it
// and how to read its state back for comparison.
struct RecordCase {
    // Labels every failure message, and the round trip test also compares it with "connection" to
    // pick out that one record, so renaming that case breaks its expected state.
    const char* name;
    // Set on the file for saving and loading alike. Only the two lift cases use a value other than
    // 0, because the lift's layout depends on it.
    uint32_t version;
    // Appends the exact saved form. The marker and cut tests load from these bytes too, so they
    // don't depend on saving.
    std::function<void(LevelBytes&)> expectedBytes;
    // With filled false the object stays as its default constructor left it, ready to be loaded
    // into.
    std::function<std::shared_ptr<void>(bool filled)> make;
    // One function for both directions: the file passed in decides whether it saves or loads. The
    // pointer must come from the same case's make, since it is cast back without a check.
    std::function<bool(void*, VCFile&)> serialize;
    std::function<std::vector<uint32_t>(void*)> state;
    // True when the record ends in the 16-bit marker 0x7777, which a load must verify.
    bool hasMarker;
};

// Wraps functions typed on T into the untyped ones of RecordCase, so records of unrelated classes
// fit in one vector. T needs a default constructor, because make builds it without arguments.
template <typename T>
RecordCase Case(const char* name, uint32_t version, std::function<void(LevelBytes&)> bytes,
                std::function<void(T&)> fill, std::function<bool(T&, VCFile&)> serialize,
                std::function<std::vector<uint32_t>(T&)> state, bool hasMarker = true)
{
    // The values must follow the order in which RecordCase declares its members.
    return {name,
            version,
            std::move(bytes),
            [fill](bool filled) {
                auto object = std::make_shared<T>();
                if (filled) fill(*object);
                // The void pointer shares ownership with the typed one and keeps its deleter, so T
                // is still destroyed properly.
                return std::static_pointer_cast<void>(object);
            },
            [serialize](void* object, VCFile& file) {
                return serialize(*static_cast<T*>(object), file);
            },
            [state](void* object) { return state(*static_cast<T*>(object)); },
            hasMarker};
}

// Seek points and combat points have no default constructor of their own.
struct SeekPoint : MWSeekPoint {
    SeekPoint() : MWSeekPoint(MWLocation(), 0) {}
};

std::vector<RecordCase> Cases()
{
    return {
        Case<MWConnection>(
            "connection", 0,
            [](LevelBytes& b) {
                // 13 bytes: five flags, two 16-bit authorisations, two more flags and the marker.
                // The two zeros are closedToHostiles and refreshRequest, which the fill below
                // leaves alone.
                b.U8(1).U8(0).U8(1).U8(1).U8(1).U16(0x0021).U16(0x0004).U8(1).U8(0).U16(0x7777);
            },
            [](MWConnection& c) {
                c.lockedForPlayers = 1;
                c.closedToCivilians = 1;
                c.lockPickable = 1;
                c.authorisationOn = 1;
                c.authorisationAToB = 0x21;
                c.authorisationBToA = 4;
                c.wagonDoor = 1;
                c.usable = 0; // not saved
            },
            [](MWConnection& c, VCFile& f) { return c.Serialize(f); },
            [](MWConnection& c) {
                // usable has to stay last: the round trip test replaces the final entry of this
                // list for the connection.
                return std::vector<uint32_t>{c.lockedForPlayers,  c.closedToHostiles,
                                             c.closedToCivilians, c.lockPickable,
                                             c.authorisationOn,   c.authorisationAToB,
                                             c.authorisationBToA, c.wagonDoor,
                                             c.refreshRequest,    c.usable};
            }),
        Case<MWSectorDoor>(
            "door polygon", 0, [](LevelBytes& b) { b.U8(0); },
            [](MWSectorDoor& d) { d.active = 0; },
            [](MWSectorDoor& d, VCFile& f) { return d.Serialize(f); },
            [](MWSectorDoor& d) { return std::vector<uint32_t>{d.active}; }, false),
        Case<MWSectorLift>(
            "lift, version 283", 283, [](LevelBytes& b) { b.U16(3).U8(1).U8(0).U32(42); },
            [](MWSectorLift& l) {
                l.playerRiders = 2; // not in saves before 284
                l.riders = 3;
                l.calledFrom5 = 1;
                l.departureDelay = 42;
            },
            [](MWSectorLift& l, VCFile& f) { return l.Serialize(f); },
            [](MWSectorLift& l) {
                // playerRiders is left out because this version doesn't store it: the saved lift
                // holds 2, but a loaded one could not get that back.
                return std::vector<uint32_t>{l.riders, l.calledFrom5, l.calledFrom4,
                                             l.departureDelay};
            },
            false),
        Case<MWSectorLift>(
            "lift, version 284", 284, [](LevelBytes& b) { b.U16(2).U16(3).U8(0).U8(1).U32(100); },
            [](MWSectorLift& l) {
                // The two counts differ, and the flags are the reverse of the version 283 case, so
                // fields written in swapped order show up in the bytes.
                l.playerRiders = 2;
                l.riders = 3;
                l.calledFrom4 = 1;
                l.departureDelay = 100;
            },
            [](MWSectorLift& l, VCFile& f) { return l.Serialize(f); },
            [](MWSectorLift& l) {
                return std::vector<uint32_t>{l.playerRiders, l.riders, l.calledFrom5, l.calledFrom4,
                                             l.departureDelay};
            },
            false),
        Case<SeekPoint>(
            "seek point state", 0, [](LevelBytes& b) { b.U32(123456).U8(77).U8(1).U16(0x7777); },
            [](SeekPoint& s) {
                // Larger than 65535, so a time stamp cut to 16 bits would not survive the round
                // trip.
                s.timeStamp = 123456;
                s.weight = 77;
                s.flag = 1;
            },
            [](SeekPoint& s, VCFile& f) { return s.SerializeState(f); },
            [](SeekPoint& s) {
                return std::vector<uint32_t>{s.timeStamp, s.weight, s.flag};
            }),
        Case<MWSiestaPoint>(
            "siesta point", 0, [](LevelBytes& b) { b.U8(1).U16(0x7777); },
            [](MWSiestaPoint& s) { s.occupied = 1; },
            [](MWSiestaPoint& s, VCFile& f) { return s.Serialize(f); },
            [](MWSiestaPoint& s) { return std::vector<uint32_t>{s.occupied}; }),
        Case<MWHotCorner>(
            "hot corner", 0, [](LevelBytes& b) { b.U8(1).U16(0x7777); },
            [](MWHotCorner& c) { c.inUse = 1; },
            [](MWHotCorner& c, VCFile& f) { return c.Serialize(f); },
            [](MWHotCorner& c) { return std::vector<uint32_t>{c.inUse}; }),
        Case<MWHidePoint>(
            "hide point", 0, [](LevelBytes& b) { b.U8(1).U16(0x7777); },
            [](MWHidePoint& c) { c.inUse = 1; },
            [](MWHidePoint& c, VCFile& f) { return c.Serialize(f); },
            [](MWHidePoint& c) { return std::vector<uint32_t>{c.inUse}; }),
    };
}

} // namespace

TEST(WorldSaveRecord, EachRecordWritesItsFieldsInOrderAndReadsThemBack)
{
    for (const RecordCase& c : Cases()) {
        WorldModelTestFile scratch;
        LevelBytes expected;
        c.expectedBytes(expected);
        auto saved = c.make(true);
        // A failed assertion leaves the whole test, so the cases after it are not run.
        ASSERT_TRUE(c.serialize(saved.get(), scratch.Writing(c.version))) << c.name;
        const std::vector<uint8_t> bytes = scratch.Written();
        EXPECT_EQ(bytes, expected.bytes) << c.name;

        // Starts from defaults, so the values set by fill can only arrive through the bytes.
        auto loaded = c.make(false);
        ASSERT_TRUE(c.serialize(loaded.get(), scratch.Reading(bytes, c.version))) << c.name;
        std::vector<uint32_t> wanted = c.state(saved.get());
        std::vector<uint32_t> got = c.state(loaded.get());
        if (std::string(c.name) == "connection") {
            // The usable byte is not saved: the loaded connection keeps its own.
            wanted.back() = 1;
        }
        EXPECT_EQ(got, wanted) << c.name;

        // Saved again, the same bytes.
        ASSERT_TRUE(c.serialize(loaded.get(), scratch.Writing(c.version))) << c.name;
        EXPECT_EQ(scratch.Written(), bytes) << c.name;
    }
}

TEST(WorldSaveRecord, AShiftedMarkerFailsTheLoad)
{
    for (const RecordCase& c : Cases()) {
        // Without a marker the changed byte would be ordinary data, such as part of the lift's
        // departureDelay, and the load could succeed. For the one-byte door record, size() - 2
        // would also wrap round and index outside the vector.
        if (!c.hasMarker) continue;
        LevelBytes expected;
        c.expectedBytes(expected);
        std::vector<uint8_t> bytes = expected.bytes;
        // The marker is the last two bytes, low byte first, so this turns 0x77 into 0x76.
        bytes[bytes.size() - 2] ^= 0x01; // 0x7776
        WorldModelTestFile scratch;
        auto loaded = c.make(false);
        EXPECT_FALSE(c.serialize(loaded.get(), scratch.Reading(bytes, c.version))) << c.name;
    }
}

TEST(WorldSaveRecord, ARecordCutAnywhereFailsTheLoad)
{
    for (const RecordCase& c : Cases()) {
        LevelBytes expected;
        c.expectedBytes(expected);
        // Runs from an empty file to one byte short; the full length is excluded because it loads.
        // The door's single byte gives just the empty file.
        for (size_t cut = 0; cut < expected.Size(); ++cut) {
            WorldModelTestFile scratch;
            // A new object for each cut, so nothing a failed load already read carries over to the
            // next.
            auto loaded = c.make(false);
            EXPECT_FALSE(
                c.serialize(loaded.get(), scratch.Reading(expected.Prefix(cut), c.version)))
                << c.name << " cut at " << cut;
        }
    }
}

TEST(WorldSaveRecord, AFileThatIsNotOpenFailsTheSave)
{
    for (const RecordCase& c : Cases()) {
        VCFile closed;
        // The version is set even though the file was never opened, so each case takes the same
        // layout as in the other tests.
        closed.version = c.version;
        auto saved = c.make(true);
        EXPECT_FALSE(c.serialize(saved.get(), closed)) << c.name;
    }
}
