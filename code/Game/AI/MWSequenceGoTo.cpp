// The go-to builder: the steps that walk an actor through the doors, passages and lifts between
// where it stands and where it shall act, and that check at each door that it got through.
#include "AI/MWSequence.h"

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"

namespace {

// How near the actor must have come to a door's point for its check step.
constexpr uint16_t kDoorCheckDistance = 10;
// The pause before turning to a second door inside a building.
constexpr int32_t kBuildingIdleCount = 50;
// How near a rider must bring the horse to a dismount place.
constexpr float kDismountPlaceAmount = 30.0f;
// The lift state in which a rider must call the cabin first.
constexpr uint32_t kLiftAwaitingCall = 2;

bool HasKind(const MWSector* sector, uint32_t bits)
{
    return sector != nullptr && (sector->kindBits & bits) != 0;
}

// Passage steps take plain walk or run for the two passage codes, anything else as given.
int32_t PassageStyle(int32_t style)
{
    if (style == MWActionCode::kPassageWalk) return MWActionCode::kWalk;
    if (style == MWActionCode::kPassageRun) return MWActionCode::kRun;
    return style;
}

// The horse a human rides; null for anyone on foot.
MWElement* HorseOf(const MWElement* actor)
{
    if (actor == nullptr || !MWElementKind::IsHuman(actor->kind)) return nullptr;
    return static_cast<const MWElementActorHuman*>(actor)->horse;
}

// One crossing of a connection, by the side through which the route enters it.
struct Crossing {
    VCGeoPoint2D approach;
    VCGeoPoint2D exit;
    MWSectorMotionArea* next = nullptr;
    uint16_t approachLayer = 0;
};

Crossing CrossingOf(const MWConnection& connection)
{
    if (connection.searchDirection == MWConnection::kDirectionAToB)
        return {connection.pointA, connection.pointB, connection.sideB, connection.layerA};
    return {connection.pointB, connection.pointA, connection.sideA, connection.layerB};
}

// Appends the steps of one go-to to a sequence; the mounted variant keeps the rider on the
// horse until its one planned dismount.
class GoToBuilder {
public:
    GoToBuilder(MWSequence& sequence, uint16_t* counter, MWElementActor* actor, int32_t style,
                MWElement* target, float amount)
        : m_sequence(sequence), m_counter(counter), m_actor(actor), m_style(style),
          m_target(target), m_amount(amount)
    {}

    // A rider's go-to passes 0 for the approach flag: its go-to steps carry no flags.
    bool Build(const VCGeoPoint2D& startPoint, MWSector* startSector,
               const VCGeoPoint2D& destination, MWSector* destinationSector, uint8_t approachFlag,
               uint8_t checkStartOnlyElsewhere, bool mounted);

private:
    MWSequenceElement* Append()
    {
        auto* step = new MWSequenceElement();
        step->AppendTo(m_sequence);
        step->stepIndex = *m_counter;
        ++*m_counter;
        return step;
    }
    void GoTo(const VCGeoPoint2D& point, float amount, uint8_t flagA, uint8_t flagB)
    {
        MWSequenceElement* step = Append();
        step->SetPointAction(step->stepIndex, MWStepCommand::kGoTo, m_actor, point, m_style,
                             m_target, amount, flagA, flagB);
    }
    MWSequenceElement* Check(const VCGeoPoint2D& point, uint16_t distance)
    {
        MWSequenceElement* step = Append();
        step->SetPointTargetParams4(step->stepIndex, MWStepCommand::kCheck, m_actor, point, m_actor,
                                    distance, 0, 0, 0);
        return step;
    }
    void Passage(int32_t command, int32_t actionCode, MWConnection* connection, MWSector* sector)
    {
        MWSequenceElement* step = Append();
        step->SetPassage(step->stepIndex, command, m_actor, nullptr, actionCode,
                         MWActionCode::kFromCommand, connection, sector, 0);
    }
    // The horse's body at the point, pushed clear of the walls; then the ride there, the
    // dismount and the walk on foot to `walkTo`. False when no clear place exists.
    bool Dismount(const VCGeoPoint2D& at, uint16_t layer, const VCGeoPoint2D& walkTo,
                  float walkAmount);
    // The crossing of one connection, after its approach.
    bool Cross(MWConnection* connection, const Crossing& crossing);
    // The door route from the start to the destination, listed goal first; false when none.
    bool FindRoute(CursorList<MWConnection*>& route, const VCGeoPoint2D& from, MWSector* fromSector,
                   const VCGeoPoint2D& destination, MWSector* destinationSector);
    // The approach to one connection of the route: dismounted before a door, turned to it
    // inside a building, else walked to and checked. False when no dismount place exists.
    bool Approach(const Crossing& crossing, const MWConnection& connection, MWSector* current,
                  uint32_t afterStartCheck, uint8_t approachFlag);
    // The last stretch in the destination's sector, dismounting at a target first.
    bool Arrive(const VCGeoPoint2D& destination, uint8_t approachFlag);

    MWSequence& m_sequence;
    uint16_t* m_counter;
    MWElementActor* m_actor;
    int32_t m_style;
    MWElement* m_target;
    float m_amount;
    int32_t m_passageStyle = 0;
    bool m_mounted = false;
};

bool GoToBuilder::Dismount(const VCGeoPoint2D& at, uint16_t layer, const VCGeoPoint2D& walkTo,
                           float walkAmount)
{
    const MWElement* horse = HorseOf(m_actor);
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (horse == nullptr || grid == nullptr) return false;
    VCGeoBoundingBox2D box = horse->sprite->GetCurrentPosturePosition();
    if (!box.IsValid()) return false;
    box = box.Plus(at);
    if (!grid->PushBoxOutOfLines(box, layer)) return false;
    GoTo(box.GetCenter(), kDismountPlaceAmount, 0, 0);
    MWSequenceElement* step = Append();
    step->SetCodes(step->stepIndex, MWStepCommand::kDismount, m_actor, 0, 0,
                   MWActionCode::kFromCommand, 0);
    GoTo(walkTo, walkAmount, 0, 0);
    m_mounted = false;
    return true;
}

bool GoToBuilder::Cross(MWConnection* connection, const Crossing& crossing)
{
    // Parson picks the lock and passes in one step; what lies behind is planned afresh.
    if (m_actor != nullptr && m_actor->kind == MWElementKind::kParson &&
        connection->lockedForPlayers != 0) {
        Passage(MWStepCommand::kPickLockAndPass, MWActionCode::kPickLock, connection, nullptr);
        return false;
    }
    if (HasKind(crossing.next, MWSector::kKindLift)) {
        const auto* lift = dynamic_cast<const MWSectorLift*>(crossing.next);
        if (lift != nullptr && lift->liftType == kLiftAwaitingCall) {
            MWSequenceElement* step = Append();
            step->SetPassage(step->stepIndex, MWStepCommand::kUseLift, m_actor, nullptr,
                             MWActionCode::kFromCommand, MWActionCode::kFromCommand, connection,
                             crossing.next, 0);
        }
    }
    Passage(MWStepCommand::kPassage, m_passageStyle, connection, nullptr);
    Check(crossing.exit, kDoorCheckDistance);
    return true;
}

bool GoToBuilder::Build(const VCGeoPoint2D& startPoint, MWSector* startSector,
                        const VCGeoPoint2D& destination, MWSector* destinationSector,
                        uint8_t approachFlag, uint8_t checkStartOnlyElsewhere, bool mounted)
{
    m_mounted = mounted;
    VCGeoPoint2D from = startPoint;
    MWSector* fromSector = startSector;
    // Standing in a door: start from the side the actor is on.
    if (m_actor != nullptr && m_actor->sprite->transitConnection != nullptr) {
        const MWConnection& transit = *m_actor->sprite->transitConnection;
        const bool sideB = m_actor->sprite->transitSide != 0;
        from = sideB ? transit.pointB : transit.pointA;
        fromSector = sideB ? transit.sideB : transit.sideA;
    }

    if (destinationSector != fromSector || checkStartOnlyElsewhere == 0) {
        Check(VCGeoPoint2D(0, 0), 0)->sector = fromSector;
    }
    const uint32_t afterStartCheck = m_sequence.GetElementCount();
    m_passageStyle = PassageStyle(m_style);
    if (destinationSector == fromSector) return Arrive(destination, approachFlag);

    CursorList<MWConnection*> route;
    if (!FindRoute(route, from, fromSector, destination, destinationSector)) return false;
    MWSector* current = fromSector;
    // The route is listed goal first.
    for (int32_t i = static_cast<int32_t>(route.GetCount()) - 1; i >= 0; --i) {
        MWConnection* connection = *route.GetAt(i);
        const Crossing crossing = CrossingOf(*connection);
        if (!Approach(crossing, *connection, current, afterStartCheck, approachFlag)) return false;
        if (!Cross(connection, crossing)) return true;
        current = crossing.next;
    }
    if (HasKind(destinationSector, MWSector::kKindDoor) ||
        HasKind(current, MWSector::kKindBuilding))
        return true;
    return Arrive(destination, approachFlag);
}

bool GoToBuilder::FindRoute(CursorList<MWConnection*>& route, const VCGeoPoint2D& from,
                            MWSector* fromSector, const VCGeoPoint2D& destination,
                            MWSector* destinationSector)
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return false;
    auto* fromArea = dynamic_cast<MWSectorMotionArea*>(fromSector);
    bool found = false;
    if (HasKind(destinationSector, MWSector::kKindDoor)) {
        const auto* door = dynamic_cast<const MWSectorDoor*>(destinationSector);
        found = door != nullptr &&
                grid->FindDoorRouteToConnection(route, m_actor, from, fromArea, door->connection);
    } else {
        found = grid->FindDoorRouteToPoint(route, m_actor, from, fromArea, destination,
                                           dynamic_cast<MWSectorMotionArea*>(destinationSector));
    }
    // The search never answers an empty route for two different sectors; nothing to walk.
    return found && !route.IsEmpty();
}

bool GoToBuilder::Approach(const Crossing& crossing, const MWConnection& connection,
                           MWSector* current, uint32_t afterStartCheck, uint8_t approachFlag)
{
    if (m_mounted && connection.kind != MWConnection::kKindDefault &&
        connection.kind != MWConnection::kKindGate) {
        if (!Dismount(crossing.approach, crossing.approachLayer, crossing.approach, 0.0f))
            return false;
        Check(crossing.approach, kDoorCheckDistance);
        return true;
    }
    if (!HasKind(current, MWSector::kKindBuilding)) {
        GoTo(crossing.approach, 0.0f, approachFlag, 0);
        Check(crossing.approach, kDoorCheckDistance);
        return true;
    }
    // Inside a building the actor does not walk to the door but turns to it.
    if (m_sequence.GetElementCount() != afterStartCheck) {
        MWSequenceElement* idle = Append();
        idle->SetCodes(idle->stepIndex, MWStepCommand::kWait, m_actor, kBuildingIdleCount, 0,
                       MWActionCode::kFromCommand, 0);
    }
    MWSequenceElement* turn = Append();
    const VCGeoVector2D facing = crossing.exit.VectorFrom(crossing.approach);
    turn->SetPointTargetParams4(turn->stepIndex, MWStepCommand::kTurnAtPoint, m_actor,
                                crossing.approach, nullptr,
                                static_cast<uint16_t>(facing.GetDirection16(1.0f)), 0, 0, 0);
    turn->sector = current;
    return true;
}

bool GoToBuilder::Arrive(const VCGeoPoint2D& destination, uint8_t approachFlag)
{
    if (m_mounted && m_target != nullptr)
        return Dismount(m_target->GetPosition(), m_target->sprite->GetLayer(),
                        m_target->GetPosition(), m_amount);
    GoTo(destination, m_amount, 0, approachFlag);
    return true;
}

} // namespace

bool MWSequence::BuildGoTo(uint16_t* stepCounter, MWElementActor* actor, int32_t style,
                           const VCGeoPoint2D& startPoint, MWSector* startSector,
                           uint16_t startLayer, const VCGeoPoint2D& destination,
                           MWSector* destinationSector, uint16_t destinationLayer,
                           MWElement* target, float amount, uint8_t approachFlag,
                           uint8_t checkStartOnlyElsewhere)
{
    if (HorseOf(actor) != nullptr)
        return BuildGoToMounted(stepCounter, actor, style, startPoint, startSector, startLayer,
                                destination, destinationSector, destinationLayer, target, amount,
                                checkStartOnlyElsewhere);
    // The layers are the sectors' own: the door search and the placing read them there.
    (void)startLayer;
    (void)destinationLayer;
    GoToBuilder builder(*this, stepCounter, actor, style, target, amount);
    return builder.Build(startPoint, startSector, destination, destinationSector, approachFlag,
                         checkStartOnlyElsewhere, false);
}

bool MWSequence::BuildGoToMounted(uint16_t* stepCounter, MWElementActor* actor, int32_t style,
                                  const VCGeoPoint2D& startPoint, MWSector* startSector,
                                  uint16_t startLayer, const VCGeoPoint2D& destination,
                                  MWSector* destinationSector, uint16_t destinationLayer,
                                  MWElement* target, float amount, uint8_t checkStartOnlyElsewhere)
{
    (void)startLayer;
    (void)destinationLayer;
    GoToBuilder builder(*this, stepCounter, actor, style, target, amount);
    return builder.Build(startPoint, startSector, destination, destinationSector, 0,
                         checkStartOnlyElsewhere, true);
}
