// The player-character base: the six characters' identity, the level record and its byte count,
// the start actions, the posse's numbering, the shot test and the gauge.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/ReportCollector.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

constexpr const char* kNoHorse = "didn't find a horse";

class CharacterTest : public ActorFixture {
protected:
    // A horse of the world standing at the ground point.
    MWElementActorHorse* HorseAt(float x, float y)
    {
        auto* horse = NewActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(x, y));
        horse->sprite->Update();
        return horse;
    }
};

struct Identity {
    const char* name;
    std::function<MWElementActorPC*()> make;
    uint32_t kind;
    int index;
    int32_t profileId;
    // The own voice type with the short cooldown; 0 when the character has none.
    uint16_t quickLine;
};

std::vector<Identity> Identities()
{
    // The index and the profile id run together, the id being -2 minus the index: Opal, index 3,
    // has -5. The high part of kind does not follow that order, for Parson has 0x20F with index 2
    // and Hollis 0x30F with index 1.
    return {
        {"Brannock", [] { return new MWBrannock; }, 0x10F, 0, -2, 11},
        {"Hollis", [] { return new MWHollis; }, 0x30F, 1, -3, 10},
        {"Parson", [] { return new MWParson; }, 0x20F, 2, -4, 13},
        {"Opal", [] { return new MWOpal; }, 0x40F, 3, -5, 12},
        {"Olmedo", [] { return new MWOlmedo; }, 0x50F, 4, -6, 11},
        {"Fenwu", [] { return new MWFenwu; }, 0x60F, 5, -7, 0},
    };
}

TEST_F(CharacterTest, EachCharacterTakesItsProfileFirearmAndFullMagazine)
{
    ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
    // The files have to be written before the two loads, and both loads have to be done before a
    // character is made, because it takes its profile and firearm while it is constructed.
    ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
    ASSERT_TRUE(MWPsychoanalyst::Instance()->LoadProfiles());
    for (const Identity& c : Identities()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MWElementActorPC> pc(c.make());
        EXPECT_EQ(pc->kind, c.kind);
        EXPECT_EQ(pc->GetCharacterIndex(), c.index);
        ASSERT_NE(pc->profile, nullptr);
        EXPECT_EQ(pc->profile->id, c.profileId);
        MWFirearm* firearm = MWArmsTrader::Instance()->FindFirearm(pc->profile->weaponId);
        EXPECT_EQ(pc->weapon, firearm);
        ASSERT_NE(firearm, nullptr);
        EXPECT_EQ(pc->magazineSize, firearm->roundsPerLoad);
        EXPECT_EQ(pc->roundsLoaded, static_cast<int16_t>(firearm->roundsPerLoad));
        EXPECT_EQ(pc->GetAccuracy(), pc->profile->GetAttribute(6));
        EXPECT_EQ(pc->GetSecondaryAccuracy(), pc->GetAccuracy());
        // The quick remark cools down briefly, every other own line for the usual time.
        if (c.quickLine != 0) {
            EXPECT_EQ(pc->GetVoiceCooldown(c.quickLine), 12);
        }
        // This needs a line that is not the character's quick one. Type 10 serves for everyone but
        // Hollis, whose quick line it is, so he is asked for 14.
        EXPECT_EQ(pc->GetVoiceCooldown(static_cast<uint16_t>(c.quickLine == 10 ? 14 : 10)), 75);
        EXPECT_EQ(pc->GetVoiceCooldown(0xFFFF), 75);
        // Fenwu's shots only sting: every one deals the blow that makes an NPC look.
        if (c.profileId == -7) {
            for (int32_t distance : {0, 50, 5000})
                EXPECT_EQ(firearm->RollDamage(100, distance), MWFirearm::kBlowDamage);
        }
    }
}

TEST_F(CharacterTest, WithoutCataloguesACharacterStillPlays)
{
    // A catalogue lacking the records: no profile, no firearm, nothing to load.
    for (const Identity& c : Identities()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MWElementActorPC> pc(c.make());
        EXPECT_EQ(pc->profile, nullptr);
        EXPECT_EQ(pc->weapon, nullptr);
        EXPECT_EQ(pc->magazineSize, 0);
        EXPECT_EQ(pc->roundsLoaded, 0);
        EXPECT_EQ(pc->GetAccuracy(), 0);
        EXPECT_FALSE(pc->CanShoot());
    }
}

TEST_F(CharacterTest, ConstructedState)
{
    // The setting is read while a character is constructed and then kept. It is 1 only for the
    // first of the two, and by the time they are asked it is 0 again, yet the first still answers
    // true.
    GameSettings::Current().healthRegeneration = 1;
    MWBrannock regenerating;
    GameSettings::Current().healthRegeneration = 0;
    MWHollis plain;
    EXPECT_TRUE(regenerating.GetSettingFlag());
    EXPECT_FALSE(plain.GetSettingFlag());
    EXPECT_EQ(plain.health, 100);
    EXPECT_EQ(plain.abilityAvailable, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(plain.voiceId, 0xFFFF);
    EXPECT_EQ(plain.footstepNoise.type, 10u);
    EXPECT_EQ(plain.colour1, VCDrawManager::MakeColor(165, 255, 82));
    EXPECT_EQ(plain.colour3, plain.colour1);
    EXPECT_EQ(plain.GetIndex(), MWElement::kNoIndex);
    plain.posseNumber = 3;
    EXPECT_EQ(plain.GetIndex(), 3);
    // The default cursor request names the character, in its own record.
    MWElementEvent* cursor = plain.GetDefaultCursorEvent();
    EXPECT_EQ(cursor, &plain.cursorEvent);
    // The two records are separate, so asking for the cursor does not overwrite what stands in
    // eventRecord.
    EXPECT_NE(cursor, &plain.eventRecord);
    EXPECT_EQ(cursor->cursorId, 111);
    EXPECT_EQ(cursor->element, &plain);
    plain.sprite->posture = 11;
    EXPECT_TRUE(plain.IsCarrying());
    plain.sprite->posture = 12;
    EXPECT_FALSE(plain.IsCarrying());
}

TEST_F(CharacterTest, RandomAnswersStayInTheirRanges)
{
    MWOpal opal;
    bool heads = false;
    bool tails = false;
    // With a fair coin the chance that 500 throws all fall on one side is 2 to the power of -499,
    // so the check after the loop does not fail by bad luck.
    for (int i = 0; i < 500; ++i) {
        const int delay = opal.RandomIdleDelay();
        EXPECT_GE(delay, 50);
        EXPECT_LE(delay, 175);
        (opal.CoinFlip() ? heads : tails) = true;
    }
    EXPECT_TRUE(heads && tails);
}

TEST_F(CharacterTest, ShotTestByStance)
{
    auto* parson = NewActor<MWParson>();
    auto* gun = new MWElementObject;
    engine->elementList.push_back(gun);
    struct Case {
        uint32_t stance;
        int16_t rounds;
        int16_t second;
        uint16_t gunCount;
        bool withGun;
        uint8_t full;
        bool canShoot;
    };
    // Columns are stance, loaded rounds, second firearm's rounds, gun quantity, gun present, gauge
    // full, answer. Stances 0 and 1 need a loaded round; in stance 2 the 5 in the other two counts
    // does not make up for a missing one. Stance 3 goes by the second firearm alone. Stance 4
    // needs the gun and a quantity above 0. A full gauge stops the shot in stances 1 and 3 but not
    // in 4. Stance 5 refuses even with everything loaded.
    const Case cases[] = {
        {0, 3, 0, 0, false, 0, true},  {1, 3, 0, 0, false, 0, true}, {2, 0, 5, 5, true, 0, false},
        {1, 3, 0, 0, false, 1, false}, {3, 0, 2, 0, false, 0, true}, {3, 5, 0, 0, false, 0, false},
        {3, 0, 2, 0, false, 1, false}, {4, 0, 0, 7, true, 1, true},  {4, 5, 5, 0, true, 0, false},
        {4, 5, 5, 7, false, 0, false}, {5, 5, 5, 7, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stance " << c.stance << " rounds " << c.rounds);
        parson->stanceKind = c.stance;
        parson->roundsLoaded = c.rounds;
        parson->secondFirearmRounds = c.second;
        gun->quantity = c.gunCount;
        parson->gun = c.withGun ? gun : nullptr;
        parson->gaugeFull = c.full;
        EXPECT_EQ(parson->CanShoot(), c.canShoot);
    }
    // Only Parson raises a second firearm.
    auto* brannock = NewActor<MWBrannock>();
    // In stance 3 the six rounds of the main firearm do not count, just as with {3, 5, 0, ...} in
    // the table above.
    brannock->stanceKind = 3;
    brannock->roundsLoaded = 6;
    EXPECT_FALSE(brannock->CanShoot());
}

TEST_F(CharacterTest, GaugeShownAtMost1200)
{
    MWOlmedo olmedo;
    // The value is cut down, not rounded: 99.9 shows as 99. The limit applies to the answer alone;
    // the gauge itself may stand at 5000.
    for (const auto& [gauge, shown] : std::vector<std::pair<float, int>>{
             {0.0f, 0}, {99.9f, 99}, {1200.0f, 1200}, {1200.5f, 1200}, {5000.0f, 1200}}) {
        olmedo.gauge = gauge;
        EXPECT_EQ(olmedo.GetGaugeValue(), shown) << gauge;
    }
    olmedo.gaugeFull = 1;
    EXPECT_TRUE(olmedo.IsGaugeFull());
}

// ---------------------------------------------------------------------------------------------
// The level record.

class CharacterLevelTest : public CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        ASSERT_TRUE(charactertest::WriteCharacterSprite());
    }
    // Loads the bytes, followed by a few of the next record; the consumed count, and where the
    // file stands.
    static uint32_t Load(MWElementActorPC& pc, const LevelBytes& record, uint32_t* position)
    {
        LevelBytes bytes = record;
        // These four bytes stand for the start of the next record. A load that reads too far finds
        // bytes there and is not stopped by the end of the file, so the mistake shows as a
        // position beyond the record's size.
        bytes.U32(0xDEADBEEF);
        LevelBytesFile in(bytes.Data());
        EXPECT_TRUE(in.opened);
        const uint32_t consumed = pc.LoadFromLevel(in.file);
        if (position != nullptr) *position = in.file.Tell();
        return consumed;
    }
};

TEST_F(CharacterLevelTest, ByteCountCoversTheSkippedRunAndTheStartAction)
{
    // An empty run and one of 5 bytes. The start action lies behind the run, so a misread length
    // would spoil the value 42 as well as the count.
    for (uint16_t skipped : {0, 5}) {
        SCOPED_TRACE(skipped);
        const CharacterRecord record = charactertest::Character(120, 80, 42, skipped);
        MWBrannock brannock;
        uint32_t position = 0;
        const uint32_t consumed = Load(brannock, record.Write(), &position);
        EXPECT_EQ(consumed, record.Size());
        EXPECT_EQ(position, consumed);
        EXPECT_EQ(brannock.startAction, 42u);
    }
}

TEST_F(CharacterLevelTest, ACutOrOverlongRecordReadsNothing)
{
    const CharacterRecord record = charactertest::Character(120, 80, 7, 5);
    const LevelBytes whole = record.Write();
    // The sprite part's own cuts are the sprite's tests; every cut in the character's part.
    const uint32_t spriteBytes = record.Size() - 2 - 5 - 2;
    for (uint32_t cut = spriteBytes; cut < whole.Size(); ++cut) {
        SCOPED_TRACE(cut);
        MWHollis hollis;
        LevelBytes part;
        part.Append(whole.Prefix(cut));
        LevelBytesFile in(part.Data());
        EXPECT_EQ(hollis.LoadFromLevel(in.file), 0u);
    }
    // A skipped run longer than the bytes left.
    CharacterRecord lying = charactertest::Character(120, 80);
    LevelBytes bytes = lying.Write();
    std::vector<uint8_t> data = bytes.Data();
    // Two bytes of 0xFF make the length 65535 in either byte order, far more than the few bytes
    // behind it. The offset was worked out for the other record but fits here, as the run comes
    // after the sprite part.
    data[spriteBytes] = 0xFF;
    data[spriteBytes + 1] = 0xFF;
    LevelBytesFile in(data);
    MWFenwu fenwu;
    EXPECT_EQ(fenwu.LoadFromLevel(in.file), 0u);
}

// ---------------------------------------------------------------------------------------------
// Start actions and numbering.

TEST_F(CharacterTest, StartActions)
{
    struct Case {
        uint32_t start;
        int32_t posture;
        int32_t action;
    };
    // The start number becomes the action code in each case; among these, only 7 also changes the
    // posture, to 2.
    for (const Case& c : {Case{0, 0, 0}, Case{7, 2, 7}, Case{42, 0, 42}, Case{5, 0, 5}}) {
        SCOPED_TRACE(c.start);
        auto* pc = NewActor<MWOpal>();
        pc->startAction = c.start;
        pc->RunSpecialAction();
        EXPECT_EQ(pc->sprite->posture, c.posture);
        EXPECT_EQ(pc->actionCode, c.action);
        EXPECT_EQ(pc->horse, nullptr);
    }
}

TEST_F(CharacterTest, StartOnTheNearestFreeHorse)
{
    auto* rider = NewActor<MWBrannock>();
    auto* taken = HorseAt(110, 100);
    // Having a rider takes this horse out of the choice, though it is only 10 away and the nearest
    // of the four.
    taken->rider = NewActor<MWParson>();
    auto* farther = HorseAt(400, 100);
    auto* nearer = HorseAt(300, 100);
    // The character stands at (100, 100), so this horse is 200 away, the same as the one at 300.
    // It was created later, and an equal distance does not replace a horse already found.
    auto* tie = HorseAt(-100, 100);
    ReportCollector reports;
    rider->startAction = 16;
    rider->RunSpecialAction();
    EXPECT_EQ(reports.Count(kNoHorse), 0);
    EXPECT_EQ(rider->horse, nearer);
    // Both ends of the link have to be set. With the rider's side alone, the horse would still
    // look free to the next character that starts mounted.
    EXPECT_EQ(nearer->rider, rider);
    EXPECT_EQ(rider->actionCode, 16);
    EXPECT_EQ(farther->rider, nullptr);
    EXPECT_EQ(tie->rider, nullptr) << "the first found of two at the same distance";
}

TEST_F(CharacterTest, StartOnAHorseWithoutAFreeOneStaysOnFoot)
{
    auto* rider = NewActor<MWBrannock>();
    auto* taken = HorseAt(150, 100);
    taken->rider = NewActor<MWParson>();
    // Beyond reach, and one whose distance past the 16-bit range would wrap to a near one.
    HorseAt(100 + 54321, 100);
    // This one is 65546 away. Cut to 16 bits that is 10, which would make it the nearest horse of
    // all.
    HorseAt(100 + 65536 + 10, 100);
    ReportCollector reports;
    rider->startAction = 16;
    rider->RunSpecialAction();
    EXPECT_EQ(rider->horse, nullptr);
    EXPECT_EQ(rider->actionCode, 0);
    ASSERT_EQ(reports.Count(kNoHorse), 1);
    EXPECT_EQ(reports.Count("Hero on (100, 100) didn't find a horse !"), 1);
}

TEST_F(CharacterTest, PosseNumberedInListOrderBeforeTheStartActions)
{
    CursorList<MWElementActorPC*> posse;
    auto* fenwu = NewActor<MWFenwu>();
    auto* brannock = NewActor<MWBrannock>();
    auto* opal = NewActor<MWOpal>();
    posse.AddTail(fenwu);
    // The empty entry is passed over but still uses up number 1, so Brannock gets 2 and Opal 3.
    posse.AddTail(nullptr);
    posse.AddTail(brannock);
    posse.AddTail(opal);
    // Numbers follow the place in the list, not the character's fixed index: Fenwu, whose index is
    // 5, comes first here and gets 0.
    MWElementActorPC::NumberPosse(posse);
    EXPECT_EQ(fenwu->posseNumber, 0);
    EXPECT_EQ(brannock->posseNumber, 2);
    EXPECT_EQ(opal->posseNumber, 3);
    EXPECT_EQ(opal->GetIndex(), 3);
}

} // namespace
