// The object: its level record (the machine gun's arc and ammunition, truncated records), the
// cursor, who may act on which subtype and where a click hits, the walk-and-act steps of every
// subtype now and planned (saddle, machine gun, barrel) and the steps addressed to the object.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "LevelWriter/ObjectRecord.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/ReportCollector.h"
#include "support/TestElement.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

// A sprite's layer is set to this value to put the object on no layer, whereas the helpers below
// use layer 0. Subtypes 4, 15 and 21 must then refuse a click, and subtype 3 is not walked to.
constexpr uint16_t kNoLayer = 0xFFFF;

// Builds the world in two stages. A test adds its walls first, then Object and Character finish
// the level and place elements in the yard. After a click, Queued shows the steps to be done at
// once, while FirstOf and LastTitBit show what was planned and which icon was put up for it.
class ObjectTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        level = std::make_unique<GoToLevel>();
        yard = level->Area("yard");
        island = level->Area("island");
    }
    // The reverse of SetUp: the level is released while the base fixture's state still exists.
    void TearDown() override
    {
        level.reset();
        OrderFixture::TearDown();
    }

    // Walls come first: the level is finished with the first object or character.
    void Wall(VCGeoPoint2D p0, VCGeoPoint2D p1) { level->Wall(p0, p1); }
    void Finish()
    {
        // Object and Character both call this, so repeated calls must do nothing; the flag keeps
        // the level from being finished a second time.
        if (finished) return;
        level->Finish();
        finished = true;
    }

    // An active object of the world in the yard at (200, 100), with a 10 x 10 box around it.
    MWElementObject* Object(uint32_t subtype, VCGeoPoint2D at = {200, 100})
    {
        Finish();
        // Subtype 10 needs the derived projectile class; callers still handle it through the base
        // pointer.
        auto* object = subtype == 10 ? new MWElementProjectile : new MWElementObject;
        // Choosing the subtype also sets a starting animation, for instance 7 for the saddle and
        // 123 for subtype 4. A test that needs another animation has to assign animationId after
        // this helper returns.
        object->SetSubtype(subtype);
        object->active = 1;
        object->grid = level->grid.get();
        object->sprite->SetPosition(at);
        object->sprite->Update();
        // Area, layer and bounds are assigned after Update, so these values stand whatever Update
        // derived from the position.
        object->sprite->motionArea = yard;
        object->sprite->layer = 0;
        // The bounds reach 15 units to either side, 30 x 30 in all. That is large enough to escape
        // the margin given to small boxes, so clicks are tested against exactly this box.
        object->sprite->bounds = VCGeoBoundingBox2D(at.x - 15, at.y - 15, at.x + 15, at.y + 15);
        engine->elementList.push_back(object);
        return object;
    }

    // A character in the yard at (100, 100) whose stop distance for animation a is a: every
    // row of a has its hot point a units right of the ground point.
    template <class T>
    T* Character()
    {
        Finish();
        T* character = NewOrderedActor<T>();
        character->grid = level->grid.get();
        MWSprite& sprite = *character->sprite;
        sprite.motionArea = yard;
        sprite.layer = 0;
        // A row's point counts from the sprite's top left corner, hence the subtraction. With the
        // ground point at (100, 100) and the corner at (90, 80), animation 87 gets (97, 20): in
        // the world that is (187, 100), 87 units from the ground point. The expected stop
        // distances below can therefore be read as animation numbers.
        for (uint32_t a = 0; a < MWSprite::kAnimationCount; ++a)
            for (uint16_t d = 0; d < 16; ++d)
                sprite.rows[sprite.firstRows[a] + d]->rowPoint =
                    VCGeoPoint2D(sprite.groundPoint.x - sprite.topLeft.x + static_cast<float>(a),
                                 sprite.groundPoint.y - sprite.topLeft.y);
        return character;
    }

    // The steps of the sequence the manager took last, empty when none.
    std::vector<const S*> Queued() const
    {
        // The pointers are borrowed from the manager's newest sequence and end with it. A click
        // that queues nothing leaves an older sequence in place, so a test that clicks several
        // times clears the sequences before it reads the next result.
        std::vector<const S*> steps;
        if (Manager().sequences.empty()) return steps;
        for (const auto& step : Manager().sequences.back()->elements) steps.push_back(step.get());
        return steps;
    }
    MWSequenceManager& Manager() const { return engine->sequenceManager; }
    // Passes a null sequence on as a null step, so a test can check with one assertion that
    // something was planned.
    static const S* FirstOf(const std::unique_ptr<MWSequence>& sequence)
    {
        return sequence != nullptr ? sequence->GetElementAt(0) : nullptr;
    }
    // The last icon added, before the raised copy that a run puts behind it.
    const MWTitBit::Icon* LastTitBit() const
    {
        // The result points into the engine's icon list, so read it before another icon is added.
        // The size check makes a raised icon that stands alone count as the last icon itself
        // instead of reaching before the start of the list.
        const auto& icons = engine->titBits.icons;
        if (icons.empty()) return nullptr;
        if (icons.size() > 1 && icons.back().subtype == MWTitBit::kRaisedIcon)
            return &icons[icons.size() - 2];
        return &icons.back();
    }
    // Looks at the copy that LastTitBit skips. The two together tell a planned run, which has the
    // copy, from a plan without one.
    bool LastIconRaised() const
    {
        return !engine->titBits.icons.empty() &&
               engine->titBits.icons.back().subtype == MWTitBit::kRaisedIcon;
    }

    // Owns the grid that objects and characters point to, and the areas behind yard and island;
    // those are borrowed pointers.
    std::unique_ptr<GoToLevel> level;
    MWSectorMotionArea* yard = nullptr;
    // An area that cannot be reached from the yard. Tests move an object here by changing its
    // motionArea alone; its coordinates stay the same.
    MWSectorMotionArea* island = nullptr;
    bool finished = false;
};

// ---------------------------------------------------------------------------------------------
// The level record

class ObjectRecordTest : public ObjectTest {
protected:
    // Puts a small sprite file on disk under the name that Record uses, since loading a level
    // record also loads the sprite it names. The paths are relative to the working directory.
    void SetUp() override
    {
        ObjectTest::SetUp();
        std::filesystem::create_directories("data/characters");
        std::filesystem::create_directories("data/configuration");
        SpriteFile file;
        file.frameWidth = 12;
        file.frameHeight = 8;
        file.pictures = {SolidSpritePicture(12, 8, 0x1234)};
        SpriteFileProfile profile;
        profile.name = "thing";
        // The profile has rows for these three animations alone. Record asks for 123 and the
        // placed object below for 0; a record that names any other animation would find no row
        // here.
        for (uint16_t animation : {0, 7, 123}) {
            SpriteFileRow row;
            row.animation = animation;
            row.frames = {{0, 1, 0, 0, 0, 0}};
            profile.rows.push_back(row);
        }
        file.profiles = {profile};
        ASSERT_TRUE(WriteSpriteFile(file).WriteFile("data/characters/thing.mwf"));
    }
    // A complete record that tests adapt. The count of 4 is what an ordinary object must end up
    // with as its quantity, while a machine gun must ignore it.
    static ObjectRecord Record(uint32_t subtype)
    {
        ObjectRecord record;
        record.subtype = subtype;
        record.sprite.fileName = "thing";
        record.sprite.profileName = "thing";
        record.sprite.left = 300;
        record.sprite.top = 200;
        record.sprite.animation = 123;
        record.count = 4;
        return record;
    }
    // The rifle is written in both cases, so without the machine gun the catalogue still loads and
    // just the search for the gun's id fails. The trader is reached through a shared instance, so
    // a test that loads a gun calls this first with the catalogue it wants.
    void LoadGuns(bool withMachineGun)
    {
        CatalogueWriter::WeaponRecord machineGun;
        machineGun.id = MWArmsTrader::kMachineGunId;
        machineGun.roundsPerLoad = 250;
        CatalogueWriter::WeaponRecord rifle;
        rifle.id = 3;
        std::vector<CatalogueWriter::WeaponRecord> records{rifle};
        if (withMachineGun) records.push_back(machineGun);
        ASSERT_TRUE(
            CatalogueWriter::WeaponsFileBytes(records).WriteFile(CatalogueWriter::kWeaponsPath));
        ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
    }
};

// An arc whose maximum lies below its minimum is stored with 16 added to the maximum: 14 to 2
// becomes 14 to 18. Directions 0, 1 and 2 then count as 16, 17 and 18 and fall inside.
TEST_F(ObjectRecordTest, TheMachineGunsArcWrapsAndATurnOutsideGoesToTheNearerEnd)
{
    LoadGuns(true);
    ObjectRecord record = Record(ObjectRecord::kMachineGunSubtype);
    record.directionMinimum = 14;
    record.directionMaximum = 2;
    record.sprite.objectDirection = 5;
    // Differs from the catalogue's 250 so that the quantity shows which of the two was used.
    record.count = 999;
    MWElementObject gun;
    gun.SetSubtype(12);
    LevelBytesFile in(record.Write().Data());
    ASSERT_EQ(gun.LoadFromLevel(in.file), record.Size());
    EXPECT_EQ(gun.directionMinimum, 14);
    EXPECT_EQ(gun.directionMaximum, 18);
    EXPECT_EQ(gun.homeDirection, 5);
    EXPECT_EQ(gun.quantity, 250) << "the catalogue's ammunition, not the record's count";

    struct Case {
        uint16_t asked;
        bool allowed;
        uint16_t after;
    };
    // The distance to an end is a plain difference, not one measured round the circle, and it uses
    // the maximum as the record gave it, 2 rather than 18. For 13 that is 11 against 1, so the
    // minimum 14 wins; for 3 it is 1 against 11, so 2 wins. A tie goes to the minimum.
    const Case cases[] = {
        {14, true, 14},
        {15, true, 15},
        {0, true, 0},
        {1, true, 1},
        {2, true, 2},
        {13, false, 14},
        {3, false, 2},
        // |2 - 8| is not below |14 - 8|: the minimum.
        {8, false, 14},
        // |2 - 5| = 3 is below |14 - 5| = 9.
        {5, false, 2},
    };
    for (const Case& c : cases) {
        // IsDirectionAllowed takes the direction by reference and replaces a refused one with the
        // nearer end, so it gets a copy and the table keeps the question.
        uint16_t direction = c.asked;
        EXPECT_EQ(gun.IsDirectionAllowed(direction), c.allowed) << c.asked;
        EXPECT_EQ(direction, c.after) << c.asked;
    }
}

// The record still carries a count of 4, so a quantity of 0 proves that the count is no substitute
// when the catalogue lacks the weapon.
TEST_F(ObjectRecordTest, AMachineGunWithoutItsCatalogueWeaponHasNoAmmunition)
{
    LoadGuns(false);
    ObjectRecord record = Record(ObjectRecord::kMachineGunSubtype);
    record.directionMinimum = 3;
    record.directionMaximum = 9;
    MWElementObject gun;
    gun.SetSubtype(12);
    LevelBytesFile in(record.Write().Data());
    ASSERT_EQ(gun.LoadFromLevel(in.file), record.Size());
    EXPECT_EQ(gun.quantity, 0);
    EXPECT_EQ(gun.directionMaximum, 9) << "an arc that does not wrap is kept";
}

// A held object must load as inactive with its owner's index, a placed one as active with 0xFFFF
// for the owner. The placed record asks for animation 0 because subtype 3 starts with 123 anyway,
// so taking the record's value becomes visible.
TEST_F(ObjectRecordTest, ARecordGivesActivityOwnerCountAndAnimation)
{
    ObjectRecord held = Record(3);
    held.sprite.held = 1;
    held.sprite.owner = 7;
    ObjectRecord placed = Record(3);
    placed.sprite.owner = 0xFFFF;
    placed.sprite.animation = 0;
    struct Case {
        const char* name;
        // A reference, so both records have to outlive the loop over the cases.
        const ObjectRecord& record;
        uint8_t active;
        uint16_t owner;
        uint32_t animation;
    };
    for (const Case& c : {Case{"held", held, 0, 7, MWElementObject::kDefaultAnimation},
                          Case{"placed", placed, 1, 0xFFFF, 0}}) {
        SCOPED_TRACE(c.name);
        MWElementObject object;
        object.SetSubtype(3);
        LevelBytesFile in(c.record.Write().Data());
        ASSERT_EQ(object.LoadFromLevel(in.file), c.record.Size());
        EXPECT_EQ(object.active, c.active);
        EXPECT_EQ(object.ownerIndex, c.owner);
        EXPECT_EQ(object.quantity, 4);
        EXPECT_EQ(object.animationId, c.animation);
    }
}

// A cut record must return 0 as the number of bytes read, wherever the cut lies. The report is
// demanded for the longer cuts alone; for the cut after four bytes the test leaves open whether
// one appears.
TEST_F(ObjectRecordTest, ACutRecordReadsNothingAndIsReported)
{
    LoadGuns(true);
    for (uint32_t subtype : {3u, 12u}) {
        SCOPED_TRACE(subtype);
        ObjectRecord record = Record(subtype);
        const LevelBytes whole = record.Write();
        // Inside the sprite part's placement, inside the count, inside the gun's arc.
        std::vector<size_t> cuts = {whole.Size() - (subtype == 12 ? 5 : 3),
                                    whole.Size() - (subtype == 12 ? 6 : 1), 4};
        // The arc ends the machine gun's record and is absent from other subtypes, so this cut
        // exists for the gun alone.
        if (subtype == 12) cuts.push_back(whole.Size() - 1);
        for (size_t cut : cuts) {
            // A new collector for each cut, so a report from an earlier cut cannot satisfy the
            // count.
            ReportCollector reports;
            MWElementObject object;
            object.SetSubtype(subtype);
            LevelBytesFile in(whole.Prefix(cut));
            EXPECT_EQ(object.LoadFromLevel(in.file), 0u) << cut;
            if (cut > 4) {
                EXPECT_EQ(reports.Count("Serialize failed reason is"), 1) << cut;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Cursor and who may act

TEST_F(ObjectTest, TheCursorIsTheDaggersTheBarrelsOrTheObjectsInOneRecord)
{
    // The calls return the same record and overwrite it, as the last comparison proves. An id must
    // therefore be read before the next object is asked, which is why 179 is checked before the
    // barrel's call.
    MWElementEvent* first = Object(8)->GetCursorEvent(nullptr);
    EXPECT_EQ(first->cursorId, 179);
    EXPECT_EQ(Object(18)->GetCursorEvent(nullptr)->cursorId, 254);
    MWElementEvent* last = Object(2)->GetCursorEvent(nullptr);
    EXPECT_EQ(last->cursorId, 116);
    EXPECT_EQ(first, last);
}

// One short side is enough to grow the box in both directions. The 15 x 30 box at (100, 200) takes
// clicks from (95, 195) to (120, 235), edges included, while the 20 x 20 box keeps its own edges.
// Parson and subtype 3 are a pair that may act, so position alone decides.
TEST_F(ObjectTest, SmallBoxesAreGrownByFiveOnEverySide)
{
    auto* parson = Character<MWParson>();
    MWElementObject* object = Object(3);
    struct Case {
        float width, height;
        bool grown;
    };
    for (const Case& c : {Case{15, 30, true}, Case{30, 15, true}, Case{20, 20, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        object->sprite->bounds = VCGeoBoundingBox2D(100, 200, 100 + c.width, 200 + c.height);
        const float margin = c.grown ? 5.0f : 0.0f;
        const VCGeoPoint2D corners[] = {{100 - margin, 200 - margin},
                                        {100 + c.width + margin, 200 + c.height + margin}};
        for (const VCGeoPoint2D& p : corners) EXPECT_TRUE(object->CanPerformAction(p, parson, 1));
        // Each point lies half a unit beyond one side while its other coordinate stays inside the
        // box, so a failure names the side that is wrong.
        const VCGeoPoint2D outside[] = {{100 - margin - 0.5f, 210},
                                        {100 + c.width + margin + 0.5f, 210},
                                        {105, 200 - margin - 0.5f},
                                        {105, 200 + c.height + margin + 0.5f}};
        for (const VCGeoPoint2D& p : outside) EXPECT_FALSE(object->CanPerformAction(p, parson, 1));
    }
}

// The order of this array is the order of the letters in "BPHOLF" and is also used by fixed index
// at the end of the test: 0 is Brannock, 1 Parson, 2 Hollis, 3 Opal, 4 Olmedo and 5 Fenwu.
// Reordering one without the other would check the wrong people.
TEST_F(ObjectTest, EachSubtypeLetsItsCharactersActUnderItsConditions)
{
    MWElementActorPC* characters[] = {Character<MWBrannock>(), Character<MWParson>(),
                                      Character<MWHollis>(),   Character<MWOpal>(),
                                      Character<MWOlmedo>(),   Character<MWFenwu>()};
    // Who may use each subtype (B Brannock, P Parson, H Hollis, O Opal, L Olmedo, F Fenwu) in
    // the state where the subtype allows it, and a state that refuses everyone.
    struct Case {
        uint32_t subtype;
        const char* users;
        uint32_t animation;
        // Makes one change to an object that has just accepted its users, so the refusal can be
        // put down to that change. It alters the object and must run after the accepting checks.
        std::function<void(MWElementObject&)> refuse;
    };
    const auto onNoLayer = [](MWElementObject& o) { o.sprite->layer = kNoLayer; };
    const auto animation = [](uint32_t a) {
        return [a](MWElementObject& o) { o.animationId = a; };
    };
    const auto inactive = [](MWElementObject& o) { o.active = 0; };
    // For subtype 12, Hollis and Olmedo may act in animation 0 and nobody may in 123. Where no
    // users are listed everyone is refused from the start, so the last column proves nothing new
    // there.
    const Case cases[] = {
        {1, "L", 123, inactive},
        {2, "B", 123, inactive},
        {3, "P", 123, inactive},
        {4, "O", 123, onNoLayer},
        {5, "H", 123, animation(122)},
        {6, "", 123, inactive},
        {7, "H", 7, [](MWElementObject& o) { o.sprite->posture = 14; }},
        {8, "B", 123, animation(7)},
        {9, "", 123, inactive},
        {10, "", 123, inactive},
        {11, "B", 21, animation(0)},
        {12, "HL", 0, animation(123)},
        {13, "", 123, inactive},
        {14, "", 123, inactive},
        {15, "L", 123, onNoLayer},
        {16, "P", 123, inactive},
        {17, "H", 123, inactive},
        {18, "F", 123, inactive},
        {19, "F", 123, inactive},
        {20, "P", 123, inactive},
        {21, "F", 123, onNoLayer},
        {22, "P", 123, inactive},
        {23, "L", 123, inactive},
    };
    const std::string letters = "BPHOLF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        MWElementObject* object = Object(c.subtype);
        object->animationId = c.animation;
        // The objects of all cases lie on the same spot, which does no harm because each one is
        // asked directly and no search by position takes place.
        const VCGeoPoint2D at = object->sprite->groundPoint;
        for (size_t i = 0; i < 6; ++i) {
            const bool user = std::string(c.users).find(letters[i]) != std::string::npos;
            for (int type : {1, 2})
                EXPECT_EQ(object->CanPerformAction(at, characters[i], type), user)
                    << letters[i] << " type " << type;
        }
        c.refuse(*object);
        for (MWElementActorPC* character : characters)
            EXPECT_FALSE(object->CanPerformAction(at, character, 1));
    }
    // Olmedo in the gun's resting animation too; a saddle lying in 1 and 7 too.
    MWElementObject* gun = Object(12);
    gun->animationId = 7;
    EXPECT_TRUE(gun->CanPerformAction(gun->sprite->groundPoint, characters[4], 1));
    EXPECT_FALSE(gun->CanPerformAction(gun->sprite->groundPoint, characters[2], 1));
    MWElementObject* saddle = Object(11);
    for (uint32_t a : {1u, 7u, 21u}) {
        saddle->animationId = a;
        EXPECT_TRUE(saddle->CanPerformAction(saddle->sprite->groundPoint, characters[0], 2));
    }
    // Type 3 takes an armed explosive and the falling flask, type 12 peanuts; others nothing.
    MWElementObject* charge = Object(5);
    // Parson may not use subtype 5 through types 1 and 2, so his success after arming comes from
    // the armed flag and not from the table above. Asking before and after shows that the flag
    // makes the difference.
    EXPECT_FALSE(charge->CanPerformAction(charge->sprite->groundPoint, characters[1], 3));
    charge->armed = 1;
    EXPECT_TRUE(charge->CanPerformAction(charge->sprite->groundPoint, characters[1], 3));
    MWElementObject* flask = Object(10);
    EXPECT_TRUE(flask->CanPerformAction(flask->sprite->groundPoint, characters[3], 3));
    MWElementObject* peanuts = Object(13);
    EXPECT_TRUE(peanuts->CanPerformAction(peanuts->sprite->groundPoint, characters[0], 12));
    EXPECT_FALSE(peanuts->CanPerformAction(peanuts->sprite->groundPoint, characters[0], 3));
    EXPECT_FALSE(Object(3)->CanPerformAction({200, 100}, characters[1], 4));
    EXPECT_FALSE(Object(3)->CanPerformAction({200, 100}, nullptr, 1));
}

// ---------------------------------------------------------------------------------------------
// Walk and act

TEST_F(ObjectTest, EachSubtypeSendsItsCharacterToItsStopDistanceWithItsCommand)
{
    auto* brannock = Character<MWBrannock>();
    auto* parson = Character<MWParson>();
    auto* hollis = Character<MWHollis>();
    auto* opal = Character<MWOpal>();
    auto* olmedo = Character<MWOlmedo>();
    auto* fenwu = Character<MWFenwu>();
    struct Case {
        uint32_t subtype;
        MWElementActorPC* character;
        float stop;
        // The stop distance of the planned approach. It differs from the immediate walk for
        // subtypes 19 and 21, where the walk stops 39 away but the plan has 0.
        float planStop;
        int32_t command;
        uint16_t icon;
    };
    // The barrel's stop is the length of the character's animation 99: three steps of 4.
    const Case cases[] = {
        {1, olmedo, 87, 87, 66, 22},   {2, brannock, 38, 38, 91, 22},
        {3, parson, 52, 52, 121, 22},  {4, opal, 41, 41, 109, 22},
        {5, hollis, 63, 63, 104, 22},  {7, hollis, 61, 61, 101, 22},
        {8, brannock, 40, 40, 95, 22}, {11, brannock, 40, 40, 96, 22},
        {15, olmedo, 87, 87, 130, 22}, {16, parson, 41, 41, 124, 22},
        {17, hollis, 61, 61, 106, 22}, {18, fenwu, 12, 12, 145, 33},
        {19, fenwu, 39, 0, 143, 22},   {20, parson, 41, 41, 125, 22},
        {21, fenwu, 39, 0, 144, 22},   {22, parson, 41, 41, 126, 22},
        {23, olmedo, 87, 87, 132, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        MWElementObject* object = Object(c.subtype);
        object->animationId = c.subtype == 11 ? 7 : object->animationId;
        // Without this, a click that queued nothing would be judged by the previous case's steps.
        Manager().sequences.clear();
        GameInput now;
        // Plan mode is off and the flags are 0, so this is a single click to be carried out at
        // once.
        object->PerformAction(now, {}, 0, c.character);
        const std::vector<const S*> steps = Queued();
        ASSERT_GE(steps.size(), 2u);
        // Taken from the end because the sequence may begin with other steps. The walk must come
        // directly before the act, which the step indices confirm below.
        const S* walk = steps[steps.size() - 2];
        const S* act = steps.back();
        EXPECT_EQ(walk->target, object);
        EXPECT_EQ(walk->actionCode, 3);
        EXPECT_FLOAT_EQ(walk->amount, c.stop);
        // Nothing in the way: the approach point is the object's anchor.
        EXPECT_EQ(walk->point, object->sprite->groundPoint);
        EXPECT_EQ(act->command, c.command);
        EXPECT_EQ(act->actor, c.character);
        EXPECT_EQ(act->target, object);
        EXPECT_EQ(act->stepIndex, walk->stepIndex + 1);
        EXPECT_EQ(c.character->lastVoiceLine, 1);

        GameInput plan;
        // The click must use plan mode up: a reset to 0 means that the plan was accepted, while a
        // refused click leaves the 1 in place.
        plan.planMode = 1;
        object->PerformAction(plan, {}, 0x8, c.character);
        EXPECT_EQ(plan.planMode, 0);
        // A plan is kept in two parts: plannedAction holds the approach and plannedJointAction the
        // act that follows it. Both must name the object, or the character would arrive and act on
        // something else.
        const S* go = FirstOf(c.character->plannedAction);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->command, MWStepCommand::kApproach);
        EXPECT_EQ(go->target, object);
        EXPECT_EQ(go->actionCode, 5) << "a double click plans a run";
        EXPECT_FLOAT_EQ(go->amount, c.planStop);
        const S* then = FirstOf(c.character->plannedJointAction);
        ASSERT_NE(then, nullptr);
        EXPECT_EQ(then->command, c.command);
        EXPECT_EQ(then->target, object);
        ASSERT_NE(LastTitBit(), nullptr);
        EXPECT_EQ(LastTitBit()->kind, 2u);
        EXPECT_EQ(LastTitBit()->element, object);
        EXPECT_EQ(LastTitBit()->subtype, c.icon);
        EXPECT_EQ(LastTitBit()->key, c.character);
        EXPECT_TRUE(LastIconRaised());
    }
}

// For these five subtypes a planning click must change nothing, so plan mode stays on. The second
// half takes subtype 17, which Hollis does walk to on a single click: with the double click flag
// and no plan mode, no new steps are queued and he says nothing.
TEST_F(ObjectTest, ItemsNobodyWalksToAndADoubleClickThatOnlyRuns)
{
    auto* hollis = Character<MWHollis>();
    for (uint32_t subtype : {6u, 9u, 10u, 13u, 14u}) {
        GameInput plan;
        plan.planMode = 1;
        Object(subtype)->PerformAction(plan, {}, 0, hollis);
        EXPECT_EQ(plan.planMode, 1) << subtype;
        EXPECT_EQ(hollis->plannedAction, nullptr) << subtype;
    }
    GameInput now;
    Object(17)->PerformAction(now, {}, 0x8, hollis);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(hollis->voiceLineCount, 0u);
}

TEST_F(ObjectTest, AnObjectOnNoLayerOrInAWallIsNotWalkedToAndLeavesPlanModeSet)
{
    // Between two walls closer than the character's body is wide: no place to stand.
    Wall({300, 50}, {300, 150});
    // The object at x = 305 is 5 units from either wall. The walls have to stand before Character
    // is called, because that finishes the level.
    Wall({310, 150}, {310, 50});
    auto* parson = Character<MWParson>();
    MWElementObject* loose = Object(3);
    loose->sprite->layer = kNoLayer;
    MWElementObject* walled = Object(16, {305, 100});
    for (MWElementObject* object : {loose, walled}) {
        GameInput plan;
        plan.planMode = 1;
        object->PerformAction(plan, {}, 0, parson);
        EXPECT_EQ(plan.planMode, 1);
        EXPECT_EQ(parson->plannedAction, nullptr);
        GameInput now;
        object->PerformAction(now, {}, 0, parson);
        EXPECT_TRUE(Queued().empty());
    }
    EXPECT_TRUE(engine->titBits.icons.empty());
}

TEST_F(ObjectTest, AnUnreachableObjectOnlyMakesTheCharacterSayNoWay)
{
    auto* parson = Character<MWParson>();
    MWElementObject* object = Object(3);
    object->sprite->motionArea = island;
    GameInput now;
    object->PerformAction(now, {}, 0, parson);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(parson->lastVoiceLine, 5);
}

TEST_F(ObjectTest, ASaddleOnTheGroundIsTakenFromWhereItsLyingRowPutsIt)
{
    auto* brannock = Character<MWBrannock>();
    MWElementObject* saddle = Object(11);
    spritetest::GiveActionRows(*saddle->sprite);
    MWSprite& sprite = *saddle->sprite;
    sprite.direction = 3;
    // The sprite still shows the row of animation 7 while animationId becomes 1 below. The walk
    // depends on the shift between the two rows' points: (6, 4) less (2, 1) is (4, 3), so the
    // target is (196, 97).
    sprite.currentRow = static_cast<uint16_t>(sprite.firstRows[7] + 3);
    sprite.rows[sprite.currentRow]->rowPoint = VCGeoPoint2D(2, 1);
    sprite.rows[sprite.firstRows[1] + 3]->rowPoint = VCGeoPoint2D(6, 4);
    saddle->animationId = 1;

    GameInput now;
    saddle->PerformAction(now, {}, 0, brannock);
    const std::vector<const S*> steps = Queued();
    ASSERT_GE(steps.size(), 2u);
    const S* walk = steps[steps.size() - 2];
    EXPECT_EQ(walk->point, VCGeoPoint2D(200 - 4, 100 - 3));
    // No stop distance is left, since the shifted point is already the exact place to stand.
    EXPECT_FLOAT_EQ(walk->amount, 0.0f);
    EXPECT_EQ(steps.back()->command, 96);

    GameInput plan;
    plan.planMode = 1;
    saddle->PerformAction(plan, {}, 0, brannock);
    // The plan keeps a distance instead of a shifted point: the length from the lying row's point
    // to the corner, taken relative to the ground point. With the corner at (-10, -8) from the
    // ground point this gives (-16, -12), a length of 20.
    const VCGeoVector2D reach(sprite.topLeft.x - sprite.groundPoint.x - 6,
                              sprite.topLeft.y - sprite.groundPoint.y - 4);
    ASSERT_NE(FirstOf(brannock->plannedAction), nullptr);
    EXPECT_FLOAT_EQ(FirstOf(brannock->plannedAction)->amount, reach.Length());
}

TEST_F(ObjectTest, FenwuInsideTheBarrelOnlyClimbsOut)
{
    auto* fenwu = Character<MWFenwu>();
    MWElementObject* barrel = Object(18);
    // Marks Fenwu as inside the barrel. The same click that otherwise gives a walk and command 145
    // must now give the single step 146, as there is nowhere to walk.
    fenwu->mergedElement = barrel;
    GameInput now;
    barrel->PerformAction(now, {}, 0, fenwu);
    const std::vector<const S*> steps = Queued();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->command, 146);
    EXPECT_EQ(steps[0]->target, barrel);

    GameInput plan;
    plan.planMode = 1;
    // Even with the double click flag there is no approach to run, so 146 itself is the planned
    // action and its icon gets no raised copy.
    barrel->PerformAction(plan, {}, 0x8, fenwu);
    EXPECT_EQ(plan.planMode, 0);
    ASSERT_NE(FirstOf(fenwu->plannedAction), nullptr);
    EXPECT_EQ(FirstOf(fenwu->plannedAction)->command, 146);
    ASSERT_NE(LastTitBit(), nullptr);
    EXPECT_EQ(LastTitBit()->subtype, 33);
    EXPECT_FALSE(LastIconRaised());
}

// The gunner stands at a point taken from the gun's row for its current direction, or for the home
// direction when the first is blocked. Walls fix which one is free, so BlockFront must come before
// Gun or Character finishes the level.
class MachineGunTest : public ObjectTest {
protected:
    // A gun at (200, 100) facing 4, placed facing 12, whose firing rows lie 20 below it
    // (direction 4) and 20 above it (direction 12).
    MWElementObject* Gun()
    {
        MWElementObject* gun = Object(12);
        gun->animationId = 0;
        spritetest::GiveActionRows(*gun->sprite);
        MWSprite& sprite = *gun->sprite;
        // The ground point measured from the sprite's corner, as row points are. Adding or
        // subtracting 20 gives firing points at (200, 120) and (200, 80) in the world.
        const VCGeoPoint2D anchor(sprite.groundPoint.x - sprite.topLeft.x,
                                  sprite.groundPoint.y - sprite.topLeft.y);
        sprite.rows[sprite.firstRows[0] + 4]->rowPoint = VCGeoPoint2D(anchor.x, anchor.y + 20);
        sprite.rows[sprite.firstRows[0] + 12]->rowPoint = VCGeoPoint2D(anchor.x, anchor.y - 20);
        sprite.direction = 4;
        gun->homeDirection = 12;
        return gun;
    }
    // Clicks once for now and once as a plan, and expects both to lead to (200, y) with the given
    // command. Here y is 120 for the front point and 80 for the home point.
    void RunGunner(MWElementObject* gun, MWElementActorPC* character, int32_t command, float y);
    // A wall across the firing point of direction 4.
    void BlockFront() { Wall({180, 120}, {220, 120}); }
    // A click of Hollis on a gun that lies on the island, out of his reach, its front blocked
    // or not.
    void ClickUnreachable(bool blocked)
    {
        if (blocked) BlockFront();
        MWElementObject* gun = Gun();
        gun->sprite->motionArea = island;
        auto* hollis = Character<MWHollis>();
        ReportCollector reports;
        GameInput now;
        gun->PerformAction(now, {}, 0, hollis);
        EXPECT_TRUE(Queued().empty());
        EXPECT_EQ(hollis->lastVoiceLine, 5);
        // The report belongs to the home point: it must appear when the front is blocked and that
        // point fails too, not when the front point alone is out of reach. The coordinates in it
        // are the gun's own, not those of the firing point.
        EXPECT_EQ(reports.Count("HALT STEHENBLEIBEN ! Gattling is not reachable (200.000000,"
                                "100.000000) !"),
                  blocked ? 1 : 0);
    }
};

void MachineGunTest::RunGunner(MWElementObject* gun, MWElementActorPC* character, int32_t command,
                               float y)
{
    // The helper may run twice on one gun, as it does for Hollis and then Olmedo, so the first
    // gunner's steps have to go.
    Manager().sequences.clear();
    GameInput now;
    gun->PerformAction(now, {}, 0, character);
    const std::vector<const S*> steps = Queued();
    ASSERT_GE(steps.size(), 2u);
    const S* walk = steps[steps.size() - 2];
    EXPECT_EQ(walk->point, VCGeoPoint2D(200, y));
    // The walk leads to a bare point with a stop distance of 0. The gun appears just in the act
    // that follows, and the planned approach has to name the yard as its sector.
    EXPECT_EQ(walk->target, nullptr);
    EXPECT_FLOAT_EQ(walk->amount, 0.0f);
    EXPECT_EQ(steps.back()->command, command);
    EXPECT_EQ(steps.back()->target, gun);

    GameInput plan;
    plan.planMode = 1;
    gun->PerformAction(plan, {}, 0, character);
    const S* go = FirstOf(character->plannedAction);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->command, MWStepCommand::kApproach);
    EXPECT_EQ(go->target, nullptr);
    EXPECT_EQ(go->point, VCGeoPoint2D(200, y));
    EXPECT_EQ(go->sector, yard);
    EXPECT_EQ(FirstOf(character->plannedJointAction)->command, command);
    EXPECT_EQ(plan.planMode, 0);
}

TEST_F(MachineGunTest, HollisAndOlmedoWalkToTheFiringPointInFrontWithoutATarget)
{
    MWElementObject* gun = Gun();
    RunGunner(gun, Character<MWHollis>(), 61, 120);
    RunGunner(gun, Character<MWOlmedo>(), 129, 120);
}

TEST_F(MachineGunTest, AWallInFrontSendsTheGunnerToTheHomeDirectionsPoint)
{
    BlockFront();
    RunGunner(Gun(), Character<MWHollis>(), 61, 80);
}

TEST_F(MachineGunTest, AnUnreachableHomePointIsReportedAndOnlyTheVoiceLineFollows)
{
    ClickUnreachable(true);
}

TEST_F(MachineGunTest, AnUnreachableFrontPointOnlyMakesTheGunnerSayNoWay)
{
    ClickUnreachable(false);
}

// With someone in the first carrying slot, a click for now is dropped without steps or a voice
// line, so Olmedo does not even refuse aloud. A plan is still accepted.
TEST_F(MachineGunTest, OlmedoCarryingSomeoneMayOnlyPlanTheGun)
{
    MWElementObject* gun = Gun();
    auto* olmedo = Character<MWOlmedo>();
    TestElement body;
    olmedo->carried[0] = &body;
    GameInput now;
    gun->PerformAction(now, {}, 0, olmedo);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(olmedo->voiceLineCount, 0u);
    GameInput plan;
    plan.planMode = 1;
    gun->PerformAction(plan, {}, 0, olmedo);
    EXPECT_NE(olmedo->plannedAction, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Steps addressed to the object

TEST_F(ObjectTest, StepsAddressedToTheObjectAreReleasedOrFinished)
{
    // A refused step must end in state 5, an accepted one stays in 0. Command 47 shows that the
    // subtype decides: 7 takes it and changes to animation 33, 5 takes it and keeps 123, and 3
    // refuses it.
    struct Case {
        uint32_t subtype;
        int32_t command;
        bool accepted;
        uint32_t animation;
    };
    const Case cases[] = {
        {7, 17, true, 125}, {3, 17, true, 125},  {7, 47, true, 33}, {7, 49, true, 33},
        {5, 47, true, 123}, {3, 47, false, 123}, {7, 69, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subtype << " / " << c.command);
        MWElementObject* object = Object(c.subtype);
        S* step = OwnedStep(c.command, object);
        EXPECT_EQ(object->AcceptSequence(step), c.accepted);
        EXPECT_EQ(step->state, c.accepted ? 0 : 5);
        EXPECT_EQ(object->animationId, c.animation);
    }
}

// The flask starts at height 40. Its destination must have height 0 and the same x, so it drops
// without drifting along that axis.
TEST_F(ObjectTest, ADroppedFlaskFallsToTheFloorBelowIt)
{
    MWElementObject* flask = Object(10);
    flask->sprite->worldPoint = MWVector3D(200, 60, 40);
    S* step = OwnedStep(47, flask);
    EXPECT_TRUE(flask->AcceptSequence(step));
    EXPECT_EQ(flask->animationId, 129u);
    EXPECT_EQ(flask->sprite->destinationWorldPoint.z, 0.0f);
    EXPECT_EQ(flask->sprite->destinationWorldPoint.x, 200.0f);
}

TEST_F(ObjectTest, SubtypeAndCopyGiveTheirAnimationsAndAppearance)
{
    MWElementObject* saddle = Object(11);
    EXPECT_EQ(saddle->animationId, 7u);
    EXPECT_FALSE(saddle->IsOnHorse());
    saddle->SetAnimationId(18);
    EXPECT_TRUE(saddle->IsOnHorse());
    EXPECT_EQ(Object(4)->animationId, 123u);

    MWElementObject* stock = Object(15);
    // Values set on the source alone, so finding them on the copy proves that they were taken
    // over.
    stock->typeCode = 0x110D;
    stock->sprite->frameWidth = 9;
    MWElementProjectile thrown;
    EXPECT_TRUE(thrown.CopyAppearance(true, stock));
    EXPECT_EQ(thrown.subtype, 15u);
    EXPECT_EQ(thrown.typeCode, 0x110D);
    EXPECT_EQ(thrown.active, 1);
    EXPECT_EQ(thrown.appearanceSource, stock);
    EXPECT_EQ(thrown.sprite->frameWidth, 9);
    // A copy is possible just while the projectile has no subtype, and the first call gave it 15.
    // The refused call names another source and passes false, yet the active flag and the source
    // keep their first values.
    EXPECT_FALSE(thrown.CopyAppearance(false, Object(3))) << "it has a subtype now";
    EXPECT_EQ(thrown.active, 1);
    EXPECT_EQ(thrown.appearanceSource, stock);
}

} // namespace
