// The cursor of each of Brannock's and Parson's modes over a person it can act on, over the
// open ground and out of reach, planning or not; and the distance shown beside the second
// firearm's cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWParson.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A person (or a posse member) that answers every action type over its body.
template <class Base>
class CursorTarget : public Base {
public:
    // Ignores who is acting and which action is asked for, so one target serves the close combat,
    // dagger, heal and firearm rows alike. Only the point decides.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int) override
    {
        // The edges count as inside. The box is the sprite's own, so the target has to be placed
        // and its sprite updated before a hover asks; At does both.
        const VCGeoBoundingBox2D& box = this->sprite->GetBoundingBox();
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class ModeCursorsTest : public GroundOrderFixture {
protected:
    // The base set-up comes first because the members are created on its engine. Brannock stands
    // at (100, 100) and Parson at (120, 300), and the ranges in the tests are measured from these
    // places.
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        brannock = Selected(100, 100);
        engine->brannock = brannock;
        parson = NewActor<Member<MWParson>>();
        parson->sprite->SetPosition(VCGeoPoint2D(120, 300));
        parson->sprite->Update();
        parson->sprite->motionArea = yard;
        engine->parson = parson;
        engine->previewProjectile = std::make_unique<MWElementProjectile>();
        engine->previewProjectile->grid = &engine->grid;
        // With 400 the yard point (180, 330), about 67 from Parson, is in range, and (540, 620),
        // about 528 from him, is not. Changing this range or Parson's place can turn the expected
        // cursors round.
        secondFirearm.range = 400;
        parson->secondFirearm = &secondFirearm;
        // Both stand still.
        for (MWElementActor* member :
             {static_cast<MWElementActor*>(brannock), static_cast<MWElementActor*>(parson)})
            member->sprite->targetPoint = VCGeoPoint2D();
    }
    // Parson holds only the address of a firearm that is a value member of this fixture. The
    // pointer is taken away before the base tears down, so nothing there can reach the firearm
    // through him.
    void TearDown() override
    {
        parson->secondFirearm = nullptr;
        GroundOrderFixture::TearDown();
    }
    // Places a target of any actor type in the yard. The sprite is updated after the move and
    // before the motion area is set by hand; On and CanPerformAction then read its bounding box.
    template <class T>
    CursorTarget<T>* At(float x, float y)
    {
        auto* target = NewActor<CursorTarget<T>>();
        target->sprite->SetPosition(VCGeoPoint2D(x, y));
        target->sprite->Update();
        target->sprite->motionArea = yard;
        return target;
    }
    // Gives the middle of the body's box, a point that CanPerformAction accepts. It is not the
    // position the target was placed at, so distances to it must be worked out from the returned
    // point.
    static VCGeoPoint2D On(const MWElement& target)
    {
        return target.sprite->GetBoundingBox().GetCenter();
    }
    Member<>* brannock = nullptr;
    Member<MWParson>* parson = nullptr;
    MWFirearm secondFirearm;
};

// Calls the hover methods directly through member pointers, row by row, on one shared engine.
// Whatever a hover may read or leave behind therefore has to be set again at the top of the loop.
TEST_F(ModeCursorsTest, EachModeShowsItsOwnCursors)
{
    auto* villain = At<MWElementActorNPCVillain>(300, 200);
    auto* patient = At<Member<MWHollis>>(200, 420);
    // The patient joins the posse list as well as standing under the pointer, so that the heal
    // rows point at a member of the posse and not just at a body.
    engine->posseList.AddTail(patient);
    const VCGeoPoint2D onVillain = On(*villain);
    const VCGeoPoint2D onPatient = On(*patient);
    const VCGeoPoint2D ground(180, 330);   // open ground near both
    const VCGeoPoint2D far(540, 620);      // open ground beyond every reach
    const VCGeoPoint2D noSector(590, 500); // between the yard and the house
    const VCGeoPoint2D doorway(590, 120);  // the house's door sector
    using Hover = void (MWEngine::*)(GameInput&, const VCGeoPoint2D&);
    enum Who {
        kBrannock,
        kParson
    };
    // One hover call and the cursor it must leave. The planning field goes into the record's plan
    // mode, and the pointer is used both as the argument and as the engine's remembered points.
    struct Case {
        const char* what;
        Hover hover;
        Who first;
        uint32_t subtype; // the preview projectile's, as the mode's entry sets it
        uint8_t planning;
        VCGeoPoint2D pointer;
        uint16_t cursor;
    };
    // Where a row is repeated with planning set, the difference is the range: the second firearm
    // at the far point gives 180 when acting but 117 when planned, and the flask 163 against 162.
    // The dagger and heal rows keep the same cursor either way.
    const Case cases[] = {
        {"close combat on a person", &MWEngine::HoverCloseCombatMode, kBrannock, 0, 0, onVillain,
         124},
        {"close combat on nobody", &MWEngine::HoverCloseCombatMode, kBrannock, 0, 0, ground, 125},
        {"stab a person", &MWEngine::HoverDaggerMode, kBrannock, 0, 0, onVillain, 130},
        {"stab nobody", &MWEngine::HoverDaggerMode, kBrannock, 0, 0, ground, 131},
        {"dagger at a person", &MWEngine::HoverDaggerThrowMode, kBrannock, 8, 0, onVillain, 177},
        {"dagger at nobody", &MWEngine::HoverDaggerThrowMode, kBrannock, 8, 0, ground, 178},
        {"dagger planned at a person", &MWEngine::HoverDaggerThrowMode, kBrannock, 8, 1, onVillain,
         177},
        {"dagger planned at nobody", &MWEngine::HoverDaggerThrowMode, kBrannock, 8, 1, ground, 178},
        {"heal a member", &MWEngine::HoverHealMode, kParson, 0, 0, onPatient, 160},
        {"heal a member, planned", &MWEngine::HoverHealMode, kParson, 0, 1, onPatient, 160},
        {"heal nobody", &MWEngine::HoverHealMode, kParson, 0, 0, ground, 161},
        {"second firearm at a person", &MWEngine::HoverSecondFirearmMode, kParson, 0, 0, onVillain,
         117},
        {"second firearm at the ground", &MWEngine::HoverSecondFirearmMode, kParson, 0, 0, ground,
         117},
        {"second firearm out of range", &MWEngine::HoverSecondFirearmMode, kParson, 0, 0, far, 180},
        {"second firearm planned, out of range", &MWEngine::HoverSecondFirearmMode, kParson, 0, 1,
         far, 117},
        {"object on the ground", &MWEngine::HoverParsonPlaceMode, kParson, 0, 0, ground, 136},
        {"object outside every sector", &MWEngine::HoverParsonPlaceMode, kParson, 0, 0, noSector,
         137},
        {"object in a doorway", &MWEngine::HoverParsonPlaceMode, kParson, 0, 0, doorway, 137},
        {"flask in range", &MWEngine::HoverParsonThrowMode, kParson, 9, 0, ground, 162},
        {"flask out of range", &MWEngine::HoverParsonThrowMode, kParson, 9, 0, far, 163},
        {"flask planned out of range", &MWEngine::HoverParsonThrowMode, kParson, 9, 1, far, 162},
        {"level flask", &MWEngine::HoverLevelVectorMode, kParson, 10, 0, ground, 164},
        {"level flask planned", &MWEngine::HoverLevelVectorMode, kParson, 10, 1, far, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is rebuilt for each row, so the member whose mode is tested is the one and
        // only selected member.
        engine->selection.RemoveAll();
        engine->selection.AddTail(c.first == kBrannock ? static_cast<MWElementActorPC*>(brannock)
                                                       : parson);
        record.planMode = c.planning;
        engine->previewProjectile->SetSubtype(c.subtype);
        engine->previewShown = 0;
        // Two still passes, with both remembered points equal to the pointer, make the pointer
        // count as resting. The level flask needs this: with one pass it leaves the cursor alone,
        // as the next test shows.
        engine->stillPasses = 2;
        engine->lastWorldPoint = engine->throwPreviewPoint = c.pointer;
        // No row expects 0, so a hover that sets nothing fails here and cannot pass on the cursor
        // of the row before, which matters where neighbours share a number such as 117.
        engine->cursorId = 0;
        (engine.get()->*c.hover)(record, c.pointer);
        EXPECT_EQ(engine->cursorId, c.cursor);
    }
}

TEST_F(ModeCursorsTest, TheLevelFlaskLeavesTheCursorWhileThePointerMoves)
{
    engine->selection.AddTail(parson);
    engine->previewProjectile->SetSubtype(10);
    engine->stillPasses = 1;
    // 42 is an arbitrary mark, different from the 164 this mode shows for a resting pointer.
    // Finding it unchanged proves that the hover wrote no cursor at all.
    engine->cursorId = 42;
    engine->HoverLevelVectorMode(record, VCGeoPoint2D(180, 330));
    EXPECT_EQ(engine->cursorId, 42);
}

TEST_F(ModeCursorsTest, TheSecondFirearmShowsTheDistanceToThePointerWhileItCanHit)
{
    auto* villain = At<MWElementActorNPCVillain>(300, 200);
    engine->selection.AddTail(parson);
    struct Case {
        const char* what;
        VCGeoPoint2D pointer;
        bool hits;
    } const cases[] = {
        {"a person", On(*villain), true},
        {"the ground", VCGeoPoint2D(180, 330), true},
        {"out of range", VCGeoPoint2D(540, 620), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative value can be neither a distance nor the 1000 of a pointer out of range, so
        // each row proves that the hover wrote the field itself.
        record.cursorDistance = -1.0f;
        engine->HoverSecondFirearmMode(record, c.pointer);
        // For the ground row the vector is (60, 30), so about 67.1 is expected. The last row is
        // about 528 away, past the range of 400, and expects the fixed 1000 instead of its true
        // distance.
        const VCGeoVector2D v = c.pointer.VectorFrom(parson->GetPosition());
        // The flat distance from Parson to the pointer itself, not to the person's feet.
        EXPECT_FLOAT_EQ(record.cursorDistance, c.hits ? std::sqrt(v.x * v.x + v.y * v.y) : 1000.0f);
    }
}

} // namespace
