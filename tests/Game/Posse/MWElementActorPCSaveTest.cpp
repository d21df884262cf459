// The player character's save record: byte-identical re-saves with and without plans and in the
// middle of a jump, the older layout without the lock byte, a shifted marker, every cut, and
// jump paths and plan flags that a damaged file may hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "support/Elements/ActorTestSupport.h"

using namespace actortest;

namespace {

// Where the fields stand in a record without plans.
constexpr size_t kOwnPlanFlag = 73;
constexpr size_t kJointPlanFlag = 74;
constexpr size_t kJumpPathCount = 75;
constexpr size_t kNoiseAfterEmptyPath = 79;
constexpr size_t kJumpLegBytes = 14;
constexpr size_t kNoiseBytes = 28;
// The marker of a record without plans or jump path, by layout.
constexpr size_t kMarker = 113;
constexpr size_t kMarkerWithoutLock = 112;
constexpr uint32_t kLastWithoutLock = 263;

class CharacterSaveTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        brannock = NewActor<MWBrannock>();
        brannock->id = 500;
    }
    // Every saved field apart from its constructed value.
    static void Fill(MWElementActorPC& pc)
    {
        pc.abilityAvailable = {1, 0, 1, 0, 1, 1};
        pc.savedAbilities = {0, 1, 1, 0, 0, 1};
        pc.rememberedActionMode = 0x1234;
        pc.fading = 1;
        pc.visiblePart = {1, 0, 1};
        pc.plannedTargetPending = 1;
        pc.healthRegeneration = 1;
        pc.plannedTargetFlag = 1;
        pc.aimVariant = 1;
        pc.frozen = 1;
        pc.posseNumber = 4;
        pc.previewTicks = 9;
        pc.stanceKind = 3;
        pc.plannedSpecial = 2;
        pc.aimAnchor = VCGeoPoint2D(12.5f, -3.0f);
        pc.plannedTargetPoint = VCGeoPoint2D(300.0f, 200.25f);
        pc.previewPoint = VCGeoPoint2D(-1.0f, 77.0f);
        pc.plannedStepCount = 2;
        pc.footstepNoise.type = 13;
        pc.footstepNoise.sourceHidden = 1;
        pc.gauge = 650.5f;
        pc.gaugeFull = 1;
        pc.abilitiesSaved = 1;
    }
    // A plan of two steps.
    static MWSequence* Plan(int32_t command)
    {
        auto* plan = new MWSequence;
        for (uint16_t i = 1; i <= 2; ++i) {
            auto step = std::make_unique<MWSequenceElement>();
            step->command = command + i;
            step->stepIndex = i;
            step->valueA = 3;
            step->sequence = plan;
            plan->elements.push_back(std::move(step));
        }
        return plan;
    }
    // In the middle of the falling leg of a jump onto a horse, three legs to go.
    static void MidJump(MWElementActorPC& pc)
    {
        pc.mountPhase = 2;
        pc.mountTick = 3;
        pc.mountFrames = {0, 5, 4, 1, 2};
        for (int i = 0; i < 3; ++i) {
            MWElementActorPC::JumpLeg leg;
            leg.point = MWVector3D(10.0f * i, 20.0f + i, 30.5f - i);
            leg.ticks = static_cast<uint16_t>(4 - i);
            pc.mountPath.AddTail(leg);
        }
    }
    // The base's record alone (a character's own fields come before it).
    std::vector<uint8_t> SaveOf(MWElementActorPC& pc, uint32_t version = seqtest::kCurrentVersion)
    {
        return Save([&](VCFile& f) { return pc.MWElementActorPC::Serialize(f); }, version);
    }
    bool LoadInto(MWElementActorPC& pc, const std::vector<uint8_t>& bytes,
                  uint32_t version = seqtest::kCurrentVersion)
    {
        return Load(
            bytes, [&](VCFile& f) { return pc.MWElementActorPC::Serialize(f); }, version);
    }
    // A fresh character that stands for the saved one.
    MWBrannock* Fresh()
    {
        auto* pc = NewActor<MWBrannock>();
        pc->id = brannock->id;
        return pc;
    }
    static uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
    {
        return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    static uint32_t LongAt(const std::vector<uint8_t>& bytes, size_t at)
    {
        return WordAt(bytes, at) | (static_cast<uint32_t>(WordAt(bytes, at + 2)) << 16);
    }
    // The bytes with the noise record blanked: a load recomputes all of it but the type and flag.
    static std::vector<uint8_t> WithoutNoise(std::vector<uint8_t> bytes, size_t noise)
    {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(noise),
                  bytes.begin() + static_cast<std::ptrdiff_t>(noise + 16), 0);
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(noise + 20),
                  bytes.begin() + static_cast<std::ptrdiff_t>(noise + 26), 0);
        return bytes;
    }

    MWBrannock* brannock = nullptr;
};

TEST_F(CharacterSaveTest, ReSavesAreByteIdentical)
{
    struct Case {
        const char* name;
        bool plans;
        bool jump;
    };
    for (const Case& c : {Case{"no plans", false, false}, Case{"both plans", true, false},
                          Case{"mid-jump", false, true}, Case{"all", true, true}}) {
        SCOPED_TRACE(c.name);
        MWBrannock* pc = Fresh();
        Fill(*pc);
        if (c.plans) {
            pc->SetPlannedAction(Plan(50));
            pc->SetPlannedJointAction(Plan(80));
        }
        if (c.jump) MidJump(*pc);
        pc->footstepNoise.place.x = 55.0f;
        pc->footstepNoise.range = 150;
        const std::vector<uint8_t> first = SaveOf(*pc);

        // Something to throw away: old plans and a path of the loading character.
        MWBrannock* loaded = Fresh();
        loaded->SetPlannedAction(Plan(10));
        loaded->SetPlannedJointAction(Plan(20));
        MidJump(*loaded);
        loaded->previewTotal = 3;
        ASSERT_TRUE(LoadInto(*loaded, first));
        EXPECT_EQ(loaded->abilityAvailable, pc->abilityAvailable);
        EXPECT_EQ(loaded->savedAbilities, pc->savedAbilities);
        EXPECT_EQ(loaded->visiblePart, pc->visiblePart);
        EXPECT_EQ(loaded->aimAnchor, pc->aimAnchor);
        EXPECT_EQ(loaded->plannedTargetPoint, pc->plannedTargetPoint);
        EXPECT_EQ(loaded->previewPoint, pc->previewPoint);
        EXPECT_EQ(loaded->stanceKind, 3u);
        EXPECT_EQ(loaded->plannedSpecial, 2u);
        EXPECT_FLOAT_EQ(loaded->gauge, 650.5f);
        EXPECT_EQ(loaded->abilitiesSaved, 1);
        EXPECT_EQ(loaded->previewTotal, MWElementActorPC::kPreviewLength);
        EXPECT_EQ(loaded->footstepNoise.type, 13u);
        EXPECT_EQ(loaded->footstepNoise.sourceHidden, 1);
        EXPECT_EQ(loaded->plannedAction != nullptr, c.plans);
        EXPECT_EQ(loaded->plannedJointAction != nullptr, c.plans);
        if (c.plans) {
            ASSERT_EQ(loaded->plannedAction->GetElementCount(), 2u);
            EXPECT_EQ(loaded->plannedAction->elements[1]->command, 52);
            EXPECT_EQ(loaded->plannedJointAction->elements[0]->command, 81);
        }
        EXPECT_EQ(loaded->mountPhase, c.jump ? 2 : 0);
        if (c.jump) {
            EXPECT_EQ(loaded->mountTick, 3);
            EXPECT_EQ(loaded->mountFrames, (std::array<uint16_t, 5>{0, 5, 4, 1, 2}));
            ASSERT_EQ(loaded->mountPath.GetCount(), 3u);
            EXPECT_EQ(loaded->mountPath.GetAt(2)->ticks, 2);
            EXPECT_FLOAT_EQ(loaded->mountPath.GetAt(2)->point.z, 28.5f);
        } else {
            EXPECT_TRUE(loaded->mountPath.IsEmpty());
        }

        const std::vector<uint8_t> second = SaveOf(*loaded);
        ASSERT_EQ(second.size(), first.size());
        MWBrannock* again = Fresh();
        ASSERT_TRUE(LoadInto(*again, second));
        EXPECT_EQ(SaveOf(*again), second);
        // Only the recomputed parts of the noise record may differ from the first save.
        const size_t below = SaveOf(*Fresh()).size() - (kMarker + 2);
        const size_t noise = first.size() - below - 2 - 1 - 1 - 4 - kNoiseBytes;
        EXPECT_EQ(WithoutNoise(second, noise), WithoutNoise(first, noise));
    }
}

TEST_F(CharacterSaveTest, LayoutOfTheNoiseRecordAndTheMarker)
{
    Fill(*brannock);
    brannock->footstepNoise.place.x = 1.5f;
    brannock->footstepNoise.place.layer = 7;
    brannock->footstepNoise.range = 0x0203;
    brannock->footstepNoise.height = 0x0405;
    brannock->footstepNoise.posseIndex = 4;
    const std::vector<uint8_t> bytes = SaveOf(*brannock);
    EXPECT_EQ(bytes[kOwnPlanFlag], 0);
    EXPECT_EQ(bytes[kJointPlanFlag], 0);
    EXPECT_EQ(LongAt(bytes, kJumpPathCount), 0u);
    const size_t noise = kNoiseAfterEmptyPath;
    float x = 0;
    std::memcpy(&x, &bytes[noise], 4);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(LongAt(bytes, noise + 8), 0u) << "no area pointer";
    EXPECT_EQ(WordAt(bytes, noise + 12), 7);
    EXPECT_EQ(WordAt(bytes, noise + 14), 0) << "padding";
    EXPECT_EQ(LongAt(bytes, noise + 16), 13u);
    EXPECT_EQ(WordAt(bytes, noise + 20), 0x0203);
    EXPECT_EQ(WordAt(bytes, noise + 22), 0x0405);
    EXPECT_EQ(WordAt(bytes, noise + 24), 4);
    EXPECT_EQ(bytes[noise + 26], 1);
    EXPECT_EQ(bytes[noise + 27], 0);
    EXPECT_EQ(WordAt(bytes, kMarker), 0x7777);
    EXPECT_EQ(kMarker, noise + kNoiseBytes + 4 + 1 + 1);

    // A load keeps the type and the flag; the rest is recomputed from the restored character,
    // which stands still on layer 0 as posse member 4.
    MWBrannock* loaded = Fresh();
    ASSERT_TRUE(LoadInto(*loaded, bytes));
    EXPECT_EQ(loaded->footstepNoise.type, 13u);
    EXPECT_EQ(loaded->footstepNoise.sourceHidden, 1);
    EXPECT_EQ(loaded->footstepNoise.place.layer, 0);
    EXPECT_EQ(loaded->footstepNoise.place.x, loaded->sprite->groundPoint.x);
    EXPECT_EQ(loaded->footstepNoise.range, 15) << "standing still";
    EXPECT_EQ(loaded->footstepNoise.height, 0);
    EXPECT_EQ(loaded->footstepNoise.posseIndex, 4);

    // Walking on a ground the noise table lacks keeps the radius the character had: the saved one.
    brannock->actionCode = 3;
    brannock->sprite->projectionValue = 9;
    brannock->UpdateFootstepNoise();
    ASSERT_EQ(brannock->footstepNoise.range, 0x0203);
    MWBrannock* walker = Fresh();
    ASSERT_TRUE(LoadInto(*walker, SaveOf(*brannock)));
    ASSERT_EQ(walker->GetActionCode(), 3);
    EXPECT_EQ(walker->footstepNoise.range, 0x0203);
    EXPECT_EQ(SaveOf(*walker), SaveOf(*brannock)) << "a re-save is the same";
}

TEST_F(CharacterSaveTest, OlderSavesHaveNoLockByte)
{
    for (uint32_t version : {256u, 260u, kLastWithoutLock}) {
        SCOPED_TRACE(version);
        MWBrannock* pc = Fresh();
        Fill(*pc);
        const std::vector<uint8_t> bytes = SaveOf(*pc, version);
        EXPECT_EQ(WordAt(bytes, kMarkerWithoutLock), 0x7777);
        MWBrannock* loaded = Fresh();
        ASSERT_TRUE(LoadInto(*loaded, bytes, version));
        EXPECT_EQ(loaded->abilitiesSaved, 0) << "kept as constructed";
        EXPECT_FLOAT_EQ(loaded->gauge, 650.5f);
        EXPECT_EQ(SaveOf(*loaded, version).size(), bytes.size());
    }
    Fill(*brannock);
    EXPECT_EQ(WordAt(SaveOf(*brannock, kLastWithoutLock + 1), kMarker), 0x7777);
}

TEST_F(CharacterSaveTest, AShiftedMarkerFailsTheLoad)
{
    Fill(*brannock);
    std::vector<uint8_t> bytes = SaveOf(*brannock);
    bytes[kMarker] ^= 0x01;
    EXPECT_FALSE(LoadInto(*Fresh(), bytes));
}

TEST_F(CharacterSaveTest, EveryCutFails)
{
    Fill(*brannock);
    brannock->SetPlannedAction(Plan(50));
    brannock->SetPlannedJointAction(Plan(80));
    MidJump(*brannock);
    const std::vector<uint8_t> bytes = SaveOf(*brannock);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        MWBrannock* loaded = Fresh();
        EXPECT_FALSE(LoadInto(*loaded, std::vector<uint8_t>(bytes.begin(),
                                                            bytes.begin() +
                                                                static_cast<std::ptrdiff_t>(cut))));
        // Nothing half-read stays behind.
        EXPECT_LE(loaded->mountPath.GetCount(), 3u);
    }
}

TEST_F(CharacterSaveTest, DamagedCountsAndFlagsFail)
{
    Fill(*brannock);
    const std::vector<uint8_t> good = SaveOf(*brannock);
    auto patched = [&](size_t at, std::vector<uint8_t> values) {
        std::vector<uint8_t> bytes = good;
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // 51 legs even with their bytes present, a count no file holds, and more legs than bytes.
    std::vector<uint8_t> fiftyOne = patched(kJumpPathCount, {51, 0, 0, 0});
    fiftyOne.insert(fiftyOne.begin() + kJumpPathCount + 4, 51 * kJumpLegBytes, 0);
    EXPECT_FALSE(LoadInto(*Fresh(), fiftyOne));
    EXPECT_FALSE(LoadInto(*Fresh(), patched(kJumpPathCount, {0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_FALSE(LoadInto(*Fresh(), patched(kJumpPathCount, {20, 0, 0, 0})));
    // A plan flag other than 0 or 1.
    EXPECT_FALSE(LoadInto(*Fresh(), patched(kOwnPlanFlag, {2})));
    EXPECT_FALSE(LoadInto(*Fresh(), patched(kJointPlanFlag, {0xFF})));

    // The longest jump path is read. The noise record is current, as after a tick, so that the
    // one a load recomputes is the same.
    MWBrannock* pc = Fresh();
    Fill(*pc);
    pc->UpdateFootstepNoise();
    for (uint32_t i = 0; i < MWElementActorPC::kMaxJumpLegs; ++i)
        pc->mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1.0f, 2.0f, 3.0f), 4});
    const std::vector<uint8_t> fifty = SaveOf(*pc);
    MWBrannock* loaded = Fresh();
    ASSERT_TRUE(LoadInto(*loaded, fifty));
    EXPECT_EQ(loaded->mountPath.GetCount(), MWElementActorPC::kMaxJumpLegs);
    EXPECT_EQ(SaveOf(*loaded), fifty);
}

} // namespace
