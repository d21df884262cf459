// The actor's save record: its byte layout (the zone distance twice), round trips whose step and
// order references the sequence manager fixes up, old versions without the order serial, and
// hostile input: truncation anywhere, a shifted marker, a huge bond path count.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "support/Elements/ActorTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace actortest;

namespace {

// The actor record's bytes before its references, and the whole record without a recorded
// sequence and bond path.
constexpr size_t kFieldBytes = 77;
constexpr size_t kRecordBytes = 106;
constexpr size_t kZoneDistanceAt = 19;
constexpr size_t kZoneDistanceAgainAt = 25;
constexpr size_t kRecordedFlagAt = 101;

class ActorSaveTest : public ActorFixture {
protected:
    // An actor with every saved field set, a current step and order of the manager, and, when
    // asked, a recorded sequence of two steps and a bond path of three points.
    ProbeActor* Filled(bool recorded, bool path)
    {
        ProbeActor* actor = NewActor();
        actor->id = 40;
        other = NewActor();
        other->id = 41;
        actor->lastOrderSerial = 1234;
        actor->actorState = 2;
        actor->actionCode = 196;
        actor->rememberedAnimation = 33;
        actor->captiveTaken = 1;
        actor->nearMarker = 1;
        actor->captivePaired = 1;
        actor->zoneDistance = 12.5f;
        actor->newOrder = 0;
        actor->actorActive = 0;
        actor->orderStatus = 3;
        actor->hitChance = 77;
        actor->moveState = -4;
        actor->noiseCountdown = 500;
        actor->noiseStrength = -7;
        actor->followGoalLayer = 2;
        actor->bondReplan = 1;
        actor->onBoard = 1;
        actor->followDistance = 6.5f;
        actor->followAttachPoint = 1;
        actor->pointFollow = 1;
        actor->followReplan = 1;
        actor->bondEntryPoint = VCGeoPoint2D(1, 2);
        actor->followedPosition = VCGeoPoint2D(3, 4);
        actor->zoneDistancePoint = VCGeoPoint2D(5, 6);
        actor->linkedActor = other;
        actor->moveTarget = other;
        actor->bondedElement = actor;
        step = RunningStep(*actor, 5, 3);
        step->AddOrder(Order(5));
        actor->currentOrder = step->orders[1].get();
        if (recorded) {
            auto* sequence = new MWSequence;
            Step(MWStepCommand::kGoTo, actor, 1)->AppendTo(*sequence);
            Step(MWStepCommand::kWait, actor, 2)->AppendTo(*sequence);
            actor->SetRecordedSequence(sequence);
        }
        if (path)
            for (float x : {10.0f, 20.0f, 30.0f}) actor->bondPath.AddPoint(VCGeoPoint2D(x, -x));
        return actor;
    }
    std::vector<uint8_t> SaveActor(MWElementActor& actor,
                                   uint32_t version = seqtest::kCurrentVersion)
    {
        return Save([&](VCFile& file) { return actor.Serialize(file); }, version);
    }
    // Loads into a fresh actor of the same id; the manager fixes the references up.
    bool LoadActor(const std::vector<uint8_t>& bytes, ProbeActor*& into,
                   uint32_t version = seqtest::kCurrentVersion)
    {
        into = NewActor();
        into->id = 40;
        const bool loaded = Load(
            bytes, [&](VCFile& file) { return into->Serialize(file); }, version);
        if (loaded)
            Manager().FixUpPointers();
        else
            Manager().ClearPendingRefs();
        return loaded;
    }

    ProbeActor* other = nullptr;
    S* step = nullptr;
};

TEST_F(ActorSaveTest, TheRecordWritesTheZoneDistanceTwice)
{
    ProbeActor* actor = Filled(false, false);
    const std::vector<uint8_t> bytes = SaveActor(*actor);
    ASSERT_GT(bytes.size(), kRecordBytes);
    float first = 0.0f;
    float second = 0.0f;
    std::memcpy(&first, &bytes[kZoneDistanceAt], 4);
    std::memcpy(&second, &bytes[kZoneDistanceAgainAt], 4);
    EXPECT_FLOAT_EQ(first, 12.5f);
    EXPECT_FLOAT_EQ(second, 12.5f);
    // The references: linked, followed and bonded element by id.
    int32_t ids[3];
    std::memcpy(ids, &bytes[kFieldBytes], sizeof ids);
    EXPECT_EQ(ids[0], 41);
    EXPECT_EQ(ids[1], 41);
    EXPECT_EQ(ids[2], 40);
    EXPECT_EQ(bytes[kRecordedFlagAt], 0);
    EXPECT_EQ(bytes[kRecordBytes - 2], 0x77);
    EXPECT_EQ(bytes[kRecordBytes - 1], 0x77);
    // Without the order serial in the old versions.
    for (uint32_t version : {0x100u, 0x101u})
        EXPECT_EQ(SaveActor(*actor, version).size() + 4, SaveActor(*actor, 258).size()) << version;
}

TEST_F(ActorSaveTest, RoundTripsKeepEveryFieldAndFixUpStepAndOrder)
{
    for (uint32_t version : {257u, 258u, seqtest::kCurrentVersion}) {
        SCOPED_TRACE(version);
        ProbeActor* actor = Filled(true, true);
        const std::vector<uint8_t> bytes = SaveActor(*actor, version);
        ProbeActor* loaded = nullptr;
        ASSERT_TRUE(LoadActor(bytes, loaded, version));
        EXPECT_EQ(loaded->lastOrderSerial, version == 257u ? -1 : 1234);
        EXPECT_EQ(loaded->actorState, 2);
        EXPECT_EQ(loaded->actionCode, 196);
        EXPECT_EQ(loaded->rememberedAnimation, 33);
        EXPECT_EQ(loaded->captiveTaken, 1);
        EXPECT_EQ(loaded->nearMarker, 1);
        EXPECT_EQ(loaded->captivePaired, 1);
        EXPECT_FLOAT_EQ(loaded->zoneDistance, 12.5f);
        EXPECT_EQ(loaded->newOrder, 0);
        EXPECT_EQ(loaded->actorActive, 0);
        EXPECT_EQ(loaded->orderStatus, 3);
        EXPECT_EQ(loaded->hitChance, 77);
        EXPECT_EQ(loaded->moveState, -4);
        EXPECT_EQ(loaded->noiseCountdown, 500);
        EXPECT_EQ(loaded->noiseStrength, -7);
        EXPECT_EQ(loaded->followGoalLayer, 2);
        EXPECT_EQ(loaded->bondReplan, 1);
        EXPECT_EQ(loaded->onBoard, 1);
        EXPECT_FLOAT_EQ(loaded->followDistance, 6.5f);
        EXPECT_EQ(loaded->followAttachPoint, 1);
        EXPECT_EQ(loaded->pointFollow, 1);
        EXPECT_EQ(loaded->followReplan, 1);
        EXPECT_EQ(loaded->bondEntryPoint, VCGeoPoint2D(1, 2));
        EXPECT_EQ(loaded->followedPosition, VCGeoPoint2D(3, 4));
        EXPECT_EQ(loaded->zoneDistancePoint, VCGeoPoint2D(5, 6));
        EXPECT_EQ(loaded->linkedActor, other);
        EXPECT_EQ(loaded->moveTarget, other);
        // Id 40 names the first actor of that id in the world.
        EXPECT_EQ(loaded->bondedElement, actor);
        EXPECT_EQ(loaded->currentStep, step);
        EXPECT_EQ(loaded->currentOrder, step->orders[1].get());
        ASSERT_NE(loaded->recordedSequence, nullptr);
        ASSERT_EQ(loaded->recordedSequence->GetElementCount(), 2u);
        EXPECT_EQ(loaded->recordedSequence->GetElementAt(1)->command, MWStepCommand::kWait);
        EXPECT_EQ(loaded->recordedSequence->GetElementAt(0)->next,
                  loaded->recordedSequence->GetElementAt(1));
        ASSERT_EQ(loaded->bondPath.GetPointCount(), 3);
        EXPECT_EQ(*loaded->bondPath.GetPoint(2), VCGeoPoint2D(30, -30));
        // The next round's actors take the ids.
        actor->id = other->id = loaded->id = 0;
    }
}

TEST_F(ActorSaveTest, LoadingReplacesTheRecordedSequenceAndAppendsToTheBondPath)
{
    const std::vector<uint8_t> bytes = SaveActor(*Filled(false, true));
    ProbeActor* loaded = NewActor();
    loaded->id = 40;
    loaded->SetRecordedSequence(new MWSequence);
    loaded->bondPath.AddPoint(VCGeoPoint2D(99, 99));
    ASSERT_TRUE(Load(bytes, [&](VCFile& file) { return loaded->Serialize(file); }));
    Manager().FixUpPointers();
    EXPECT_EQ(loaded->recordedSequence, nullptr);
    EXPECT_EQ(loaded->bondPath.GetPointCount(), 4);
}

TEST_F(ActorSaveTest, EveryTruncationFailsCleanly)
{
    const std::vector<uint8_t> bytes = SaveActor(*Filled(true, true));
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        ProbeActor* loaded = nullptr;
        EXPECT_FALSE(LoadActor({bytes.begin(), bytes.begin() + static_cast<long>(length)}, loaded));
    }
}

TEST_F(ActorSaveTest, AShiftedMarkerOrAHugeBondPathFails)
{
    // Without a recorded sequence and path: the marker closes the actor's record.
    std::vector<uint8_t> bytes = SaveActor(*Filled(false, false));
    std::vector<uint8_t> shifted = bytes;
    shifted[kRecordBytes - 1] ^= 0xFF;
    ProbeActor* loaded = nullptr;
    EXPECT_FALSE(LoadActor(shifted, loaded));

    std::vector<uint8_t> huge = bytes;
    huge[kRecordBytes - 4] = 0xFF;
    huge[kRecordBytes - 3] = 0xFF;
    EXPECT_FALSE(LoadActor(huge, loaded));
    EXPECT_EQ(loaded->bondPath.GetPointCount(), 0);
}

TEST_F(ActorSaveTest, AFailedRecordedSequenceLeavesNone)
{
    std::vector<uint8_t> bytes = SaveActor(*Filled(true, false));
    // The sequence's step count, after its flag and five leading fields (1 + 2 + 2 + 2 + 4).
    const size_t countAt = kRecordedFlagAt + 1 + 11;
    bytes[countAt] = 0xFF;
    bytes[countAt + 1] = 0xFF;
    ProbeActor* loaded = NewActor();
    loaded->id = 40;
    loaded->SetRecordedSequence(new MWSequence);
    EXPECT_FALSE(Load(bytes, [&](VCFile& file) { return loaded->Serialize(file); }));
    Manager().ClearPendingRefs();
    EXPECT_EQ(loaded->recordedSequence, nullptr);
}

} // namespace
