// Going through a door or passage: the orders of a passage step, the transit the position keeps
// while the actor is in the door, and the move into the area beyond it, with the buildings and
// lifts it leaves and enters.
#include "Elements/MWElementActor.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"

#include <array>

namespace {

// Order kinds of a passage.
constexpr int32_t kOrderStartFade = 216;
constexpr int32_t kOrderFace = 14;
// The silhouette fades over this many seconds per unit of the way through the door.
constexpr float kFadeSecondsPerUnit = 0.03f;
constexpr float kTicksPerSecond = 20.0f;
// Lift types whose gates are climbed.
constexpr uint32_t kClimbedLift = 2;
constexpr uint32_t kLadderLift = 4;

// Both the lift bit and the type must match, so lifts of other types count as no climbed lift. A
// null area gives false, because the cast of a null pointer is null.
bool IsClimbedLift(const MWSector* area)
{
    const auto* lift = dynamic_cast<const MWSectorLift*>(area);
    return lift != nullptr && (area->kindBits & MWSector::kKindLift) != 0 &&
           (lift->liftType == kClimbedLift || lift->liftType == kLadderLift);
}

// The elements a character carries through a door: Brannock his one, Olmedo one or two.
std::array<MWElement*, 2> CarriedElements(MWElementActor& actor)
{
    // Unused slots are null, so callers that touch the elements must test each one. PrepareFade
    // copes with null by itself.
    if (auto* brannock = dynamic_cast<MWBrannock*>(&actor)) return {brannock->heldActor, nullptr};
    if (auto* olmedo = dynamic_cast<MWOlmedo*>(&actor))
        return {olmedo->firstBody, actor.HasSecondCarried() ? olmedo->secondBody : nullptr};
    return {nullptr, nullptr};
}

// A character's abilities come back once it is out of a building or off a lift.
void RestoreAbilitiesOf(MWElementActor& actor)
{
    if (auto* pc = dynamic_cast<MWElementActorPC*>(&actor)) pc->RestoreAbilities();
}

// Does nothing for an actor that is not a player character, so callers need not test first.
void DisableAbilitiesOf(MWElementActor& actor)
{
    if (auto* pc = dynamic_cast<MWElementActorPC*>(&actor)) pc->DisableAbilities();
}

// `entered` is 1 when a villain goes into a building and 0 when it comes out; other actors are
// ignored.
void TellBehaviour(MWElementActor& actor, uint8_t entered)
{
    if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(&actor))
        villain->OnBuildingTransition(entered);
}

// Null or non-human elements are skipped. With `countTicks` false only the duration and the
// direction of the fade are set, and the tick counters keep their old values.
void PrepareFade(MWElement* element, float seconds, bool countTicks)
{
    auto* human = dynamic_cast<MWElementActorHuman*>(element);
    if (human == nullptr) return;
    human->fadeSeconds = seconds;
    human->fadeFalling = 0;
    if (!countTicks) return;
    // The cast cuts off fractions: 1.52 seconds give 30.4 and are stored as 30 ticks, and anything
    // under 0.05 seconds gives 0.
    human->fadeTicks = static_cast<int32_t>(seconds * kTicksPerSecond);
    human->fadeTicksLeft = human->fadeTicks;
}

} // namespace

// Clearing with a null connection leaves `transitSide` as it was, so the side means something only
// while `transitConnection` is set.
void MWElementActor::SetSpritePassage(MWConnection* connection, uint8_t side)
{
    sprite->transitConnection = connection;
    if (connection != nullptr) sprite->transitSide = side;
}

// Swaps order kinds 3 and 4 for their carrying variants, just before the order joins the step. The
// search therefore sees only orders added earlier, and a match leaves the new order as it is.
void MWElementActor::AdaptPassageOrder(MWOrder* order, const MWSequenceElement* step) const
{
    if (sprite->posture == MWPositionInterface::kPostureCarrying) {
        if (step->HasOrderOfKind(43) || step->HasOrderOfKind(269)) return;
        if (order->kind == 3)
            order->kind = 42;
        else if (order->kind == 4)
            order->kind = 230;
    } else if (sprite->posture == 13 && dynamic_cast<const MWOlmedo*>(this) != nullptr) {
        if (step->HasOrderOfKind(90)) return;
        if (order->kind == 3)
            order->kind = 89;
        else if (order->kind == 4)
            order->kind = 231;
    }
}

// Either ends the step at once, when there is no connection or it refuses the actor, or fills it
// with the orders of the passage. The move to the other area is not done here but in
// PassThroughConnection.
void MWElementActor::StartPassage(MWSequenceElement* step)
{
    MWConnection* connection = step->connection;
    if (connection == nullptr) {
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return;
    }
    const MWConnection& c = *connection;
    // The side the actor starts on (0 side A, 1 side B) and the direction it passes in.
    const bool onA = sprite->motionArea == c.sideA;
    // Any area other than side A counts as side B, so the actor must stand in one of the two areas
    // for the direction to be right.
    const uint8_t side = onA ? 0 : 1;
    const uint8_t direction = onA ? MWConnection::kDirectionAToB : MWConnection::kDirectionBToA;
    // A passage is walked without avoiding other bodies; its last move turns avoidance on again.
    sprite->straightLineCheck = 0;
    sprite->avoidanceEnabled = 0;
    sprite->avoiding = 0;
    if (c.doorPicture != nullptr) c.doorPicture->Update();
    if (!c.CanPass(direction, this)) {
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return;
    }
    // Set only after CanPass has agreed, so a refused passage never overwrites the transit stored
    // in the sprite.
    SetSpritePassage(connection, side);

    const auto action = static_cast<uint32_t>(step->actionCode);
    const auto approach = static_cast<int32_t>(c.GetApproachCode(direction, action));
    const auto pass = static_cast<int32_t>(c.GetPassAnimation(direction, action));
    // The kind is adapted before the order is added, and the pointer is returned so that the
    // caller can still fill in `value`.
    const auto add = [&](int32_t kind, const VCGeoPoint2D& point, uint8_t first, uint8_t second) {
        auto* order = new MWOrder;
        order->kind = kind;
        order->point = point;
        order->flagB = first;
        order->flagC = second;
        AdaptPassageOrder(order, step);
        step->AddOrder(order);
        return order;
    };
    const bool player = MWElementKind::IsPlayerCharacter(kind);
    const bool door =
        c.kind == MWConnection::kKindBuilding || c.kind == MWConnection::kKindBuildingNoCivilians;

    // Going from side B onto a climbed lift needs a third order, the climb itself, and returns
    // before any door or fade handling. The test has already proved that side A is a lift, so the
    // cast below cannot give null.
    if (c.kind == MWConnection::kKindLiftGate4 && !onA && IsClimbedLift(c.sideA)) {
        const auto* lift = dynamic_cast<const MWSectorLift*>(c.sideA);
        add(approach, c.middlePoint, 1, 1);
        add(pass, c.pointA, 1, 1);
        add(ClimbMoveCodeFor(lift->liftType, step->actionCode, false), c.pointA, 1, 1);
        return;
    }
    // The last flag is 0 only when a building door is entered from side A; every other approach
    // passes 1.
    add(approach, c.middlePoint, 0, door && onA ? 0 : 1);
    // Only player characters fade at building doors. The order lasts as long as the way from the
    // near point to the middle: 40 units give 1.2 seconds.
    if (door && player) {
        const VCGeoPoint2D& near = onA ? c.pointA : c.pointB;
        add(kOrderStartFade, VCGeoPoint2D(), 0, 1)->value =
            kFadeSecondsPerUnit * c.middlePoint.VectorFrom(near).Length();
    }
    add(pass, onA ? c.pointB : c.pointA, 0, 1);
    if (c.kind == MWConnection::kKindBuildingNoCivilians && !onA) add(kOrderFace, c.pointA, 1, 1);

    if (door && player) {
        // This time runs from where the actor stands now, not from the near point as in the order
        // above. At 50 units it is 1.5 seconds; carried elements also get 30 ticks to count down,
        // while the actor gets the seconds alone.
        const float seconds =
            kFadeSecondsPerUnit * c.middlePoint.VectorFrom(sprite->groundPoint).Length();
        PrepareFade(this, seconds, false);
        for (MWElement* carried : CarriedElements(*this)) PrepareFade(carried, seconds, true);
    }
}

// `side` is the side the actor comes from, as StartPassage stores it: 0 leads to side B, anything
// else to side A. Leaving is handled before entering, so going straight from one closed area into
// another ends with the entering state.
void MWElementActor::PassThroughConnection(MWConnection* connection, uint8_t side)
{
    if (connection == nullptr) return;
    const MWConnection& c = *connection;
    // Read before the sprite's area is overwritten below, since the leaving steps need the old
    // one.
    MWSector* const from = sprite->motionArea;
    const bool leftBuilding = from != nullptr && (from->kindBits & MWSector::kKindBuilding) != 0;

    // Leaving.
    if (!leftBuilding) {
        auto* lift = dynamic_cast<MWSectorLift*>(from);
        if (lift != nullptr && IsClimbedLift(from)) {
            // The kind of gate decides which of the lift's two rider entries is told that this
            // actor is gone.
            if (c.kind == MWConnection::kKindLiftGate4)
                lift->RegisterRiderEntry5(this, false);
            else
                lift->RegisterRiderEntry4(this, false);
            RestoreAbilitiesOf(*this);
        }
    } else {
        TellBehaviour(*this, 0);
        RestoreAbilitiesOf(*this);
        // Undoes the 0 set on entering: an actor is inactive for as long as it is inside a
        // building, and so is what it carries.
        active = 1;
        auto* building = dynamic_cast<MWSectorBuilding*>(from);
        if (sprite->posture == MWPositionInterface::kPostureCarrying) {
            for (MWElement* carried : CarriedElements(*this)) {
                if (carried == nullptr) continue;
                if (building != nullptr) building->RemoveActor(carried);
                carried->active = 1;
            }
        }
        if (building != nullptr) building->RemoveActor(this);
    }

    // Into the area beyond.
    if (side != 0) {
        sprite->layer = c.layerA;
        sprite->motionArea = c.sideA;
    } else {
        sprite->layer = c.layerB;
        sprite->motionArea = c.sideB;
        // Coming out of a building on side B, the view area is taken from the obstacle found at
        // the door's outer point.
        if (leftBuilding && c.sideB != nullptr)
            sprite->SetViewAreaAndProjection(c.sideB->FindObstacleAt(c.pointB));
        sprite->Update();
    }
    // An actor following a target at an attach point has changed area, so its route is marked for
    // planning again.
    if (moveTarget != nullptr && followAttachPoint != 0) followReplan = 1;
    // Ends the transit begun in StartPassage; from here on the sprite is no longer in the door.
    sprite->transitConnection = nullptr;

    // Entering.
    MWSector* const to = sprite->motionArea;
    // Reached after the leaving steps, so the abilities they restored are taken away again here if
    // the new area is a building.
    if (to != nullptr && (to->kindBits & MWSector::kKindBuilding) != 0) {
        TellBehaviour(*this, 1);
        DisableAbilitiesOf(*this);
        active = 0;
        auto* building = dynamic_cast<MWSectorBuilding*>(to);
        for (MWElement* carried : CarriedElements(*this)) {
            if (carried == nullptr) continue;
            if (building != nullptr) building->AddActor(carried);
            carried->active = 0;
        }
        if (building != nullptr) building->AddActor(this);
    }
    // Types 2 and 4 put the actor into climbing postures 4 and 9 and take its abilities until it
    // leaves the lift. Other lifts change neither.
    if (to != nullptr && (to->kindBits & MWSector::kKindLift) != 0) {
        const auto* lift = dynamic_cast<const MWSectorLift*>(to);
        const uint32_t type = lift != nullptr ? lift->liftType : 0;
        if (type == kClimbedLift) SetPostureAndState(4, 0);
        if (type == kLadderLift) SetPostureAndState(9, 0);
        if (type == kClimbedLift || type == kLadderLift) DisableAbilitiesOf(*this);
    }
    if (c.doorPicture != nullptr) c.doorPicture->Update();
}
