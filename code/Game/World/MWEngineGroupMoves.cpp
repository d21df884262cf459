// Group moves: the selection sent to a point of the ground, each member to a free spot of its
// own next to it, walked there along a found route or stored as a planned walk.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWHollis.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// The posse has six members; a longer selection list is corrupt and only its head is moved.
constexpr size_t kMaxMovedMembers = 6;
// Members standing closer than this to another keep their formation.
constexpr float kNeighbourDistance = 70.0f;
// The circle's radius round the clicked point.
constexpr float kCircleRadius = 23.0f;

constexpr int32_t kLowPosture = 2;
// Postures in which a member takes no order: a planned move locks its abilities.
constexpr int32_t kNoOrderPostureA = 4;
constexpr int32_t kNoOrderPostureB = 9;
// Hollis's walk while he lays a gunpowder trail.
constexpr uint32_t kTrailLayingWalk = 64;

constexpr uint16_t kLineOrdered = 1;
constexpr uint16_t kLineNoWay = 5;
constexpr uint8_t kNoVariant = 255;

constexpr uint16_t kDoubleClick = 0x08;

// The planned walk's icon: a tooltip icon with the walk's picture.
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kIconDoor = 7;
constexpr uint16_t kIconRun = 24;
constexpr uint16_t kIconWalk = 25;
// Surfaces the icon's point is picked on: over a door, on the ground.
constexpr uint32_t kPickDoorSurface = 8;
constexpr uint32_t kPickGround = 4;

bool HasKind(const MWSector* sector, uint32_t bits)
{
    return sector != nullptr && (sector->kindBits & bits) != 0;
}

// The box that must find room at the destination: a rider's horse, a member going onto a lift
// standing, otherwise the member as it is.
VCGeoBoundingBox2D MemberBox(const MWElementActorPC& member, bool liftDestination)
{
    if (member.horse != nullptr && member.horse->sprite != nullptr)
        return member.horse->sprite->GetBoundingBox();
    if (liftDestination)
        return member.sprite->GetPostureRect(MWPositionInterface::kPostureStanding)
            .Plus(member.sprite->GetPosition());
    return member.sprite->GetBoundingBox();
}

// One destination of the circle and the members that want it in the current sweep.
struct Slot {
    struct Candidate {
        size_t member;
        float distance;
    };
    VCGeoPoint2D point;
    std::vector<Candidate> candidates;
};

// One group move: the members, where they go and how each is sent there.
class GroupMove {
public:
    GroupMove(MWEngine& engine, GameInput& record, const VCGeoPoint2D& destination,
              uint32_t moveCode)
        : m_engine(engine), m_record(record), m_destination(destination), m_moveCode(moveCode)
    {
        auto& selection = engine.selection;
        for (uint32_t i = 0; i < selection.GetCount() && m_members.size() < kMaxMovedMembers; ++i)
            if (MWElementActorPC* member = *selection.GetAt(int32_t(i)))
                m_members.push_back(member);
        m_sector = engine.pickedSector >= 0
                       ? engine.grid.GetSector(static_cast<uint16_t>(engine.pickedSector))
                       : nullptr;
        m_layer = static_cast<uint16_t>(engine.pickedLayer < 0 ? 0 : engine.pickedLayer);
        m_lift = HasKind(m_sector, MWSector::kKindLift);
        m_door = HasKind(m_sector, MWSector::kKindDoor);
    }

    void Run()
    {
        if (KeepsFormation())
            MoveInFormation();
        else
            MoveRoundThePoint();
        LockPlannedAbilities();
        m_record.planMode = 0;
    }

private:
    // Formation while every member has a neighbour close by; a single member keeps its own.
    bool KeepsFormation() const
    {
        const size_t count = m_members.size();
        if (count < 2) return true;
        for (size_t i = 0; i < count; ++i) {
            bool neighbour = false;
            for (size_t j = 0; j < count && !neighbour; ++j)
                neighbour =
                    j != i &&
                    m_members[i]->GetPosition().VectorFrom(m_members[j]->GetPosition()).Length() <
                        kNeighbourDistance;
            if (!neighbour) return false;
        }
        return true;
    }

    // The member's box shifted so that its position falls on the spot, freed from the walls.
    bool FreeBox(MWElementActorPC* member, const VCGeoPoint2D& spot, VCGeoPoint2D& centre) const
    {
        VCGeoBoundingBox2D box = MemberBox(*member, m_lift).Plus(spot.Minus(member->GetPosition()));
        if (!m_engine.grid.PushBoxOutOfLinesFacing(box, m_destination, m_layer)) return false;
        centre = box.GetCenter();
        return true;
    }

    void Send(MWElementActorPC* member, const VCGeoPoint2D& to)
    {
        m_engine.BuildActionSequence(m_record, member, m_moveCode, member->GetPosition(),
                                     member->sprite->motionArea, member->sprite->GetLayer(), to,
                                     m_sector, m_layer);
    }

    // A member walking low makes the rest of the move a low one too.
    void WalkLowFrom(const MWElementActorPC* member)
    {
        if (member->sprite->posture == kLowPosture && m_moveCode == MWActionCode::kWalk)
            m_moveCode = MWActionCode::kMoveLow;
    }

    // Low walk, the move and, unless a door is the goal, the ground mark.
    void SendMarked(MWElementActorPC* member, const VCGeoPoint2D& to)
    {
        WalkLowFrom(member);
        Send(member, to);
        if (!m_door) m_engine.groundMarks.AddMark(to, m_layer);
    }

    // The formation moved as a whole by the centre's offset to the point.
    void MoveInFormation()
    {
        VCGeoPoint2D centre(0, 0);
        for (const MWElementActorPC* member : m_members) centre.AddInPlace(member->GetPosition());
        if (!m_members.empty()) centre = centre.DividedBy(static_cast<float>(m_members.size()));
        for (MWElementActorPC* member : m_members) {
            VCGeoPoint2D spot;
            if (!FreeBox(member, member->GetPosition().Plus(m_destination.Minus(centre)), spot)) {
                member->SayVoiceLine(kLineNoWay, 0, kNoVariant);
                continue;
            }
            SendMarked(member, spot);
        }
    }

    // Spots on a circle round the point, shared out in sweeps.
    void MoveRoundThePoint()
    {
        std::vector<Slot> slots = CircleSlots();
        while (!slots.empty()) {
            // A sweep that gives nobody a slot would repeat for ever.
            if (!AskNearestSlots(slots)) break;
            ShareOut(slots);
        }
        for (size_t i = 0; i < m_members.size(); ++i)
            if (!m_done[i]) m_members[i]->SayVoiceLine(kLineNoWay, 0, kNoVariant);
    }

    std::vector<Slot> CircleSlots()
    {
        const size_t count = m_members.size();
        std::vector<Slot> slots;
        for (size_t i = 0; i < count; ++i) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                static_cast<float>(count);
            const VCGeoVector2D offset = VCGeoVector2D(0.0f, -kCircleRadius).Rotated(angle);
            VCGeoPoint2D spot;
            if (!FreeBox(m_members[i], m_destination.Plus(VCGeoPoint2D(offset.x, offset.y)),
                         spot)) {
                m_members[i]->SayVoiceLine(kLineNoWay, 0, kNoVariant);
                m_done[i] = true;
                continue;
            }
            slots.push_back({spot, {}});
        }
        return slots;
    }

    // Each waiting member asks for its nearest slot (the earlier one of equals); false when
    // none asked.
    bool AskNearestSlots(std::vector<Slot>& slots) const
    {
        bool asked = false;
        for (Slot& slot : slots) slot.candidates.clear();
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (m_done[i]) continue;
            const VCGeoPoint2D& at = m_members[i]->GetPosition();
            size_t nearest = slots.size();
            float nearestDistance = 0.0f;
            for (size_t s = 0; s < slots.size(); ++s) {
                const float distance = slots[s].point.VectorFrom(at).Length();
                if (std::isnan(distance)) continue;
                if (nearest == slots.size() || distance < nearestDistance) {
                    nearest = s;
                    nearestDistance = distance;
                }
            }
            if (nearest == slots.size()) continue;
            slots[nearest].candidates.push_back({i, nearestDistance});
            asked = true;
        }
        return asked;
    }

    // A slot asked for once goes to its member; a contested one to the farthest, the others
    // waiting for the next sweep.
    void ShareOut(std::vector<Slot>& slots)
    {
        size_t s = 0;
        while (s < slots.size()) {
            const Slot slot = slots[s];
            if (slot.candidates.empty()) {
                ++s;
                continue;
            }
            if (slot.candidates.size() == 1) {
                MWElementActorPC* member = m_members[slot.candidates[0].member];
                m_done[slot.candidates[0].member] = true;
                Send(member, slot.point);
                m_engine.groundMarks.AddMark(slot.point, m_layer);
                slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
                continue;
            }
            size_t winner = 0;
            for (size_t c = 1; c < slot.candidates.size(); ++c)
                if (slot.candidates[c].distance > slot.candidates[winner].distance) winner = c;
            m_done[slot.candidates[winner].member] = true;
            SendMarked(m_members[slot.candidates[winner].member], slot.point);
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
            s = 0;
        }
    }

    // A planned move locks the abilities of members that could take no order meanwhile.
    void LockPlannedAbilities()
    {
        if (m_record.planMode == 0 || (m_record.mouseEvents & kDoubleClick) != 0) return;
        for (MWElementActorPC* member : m_members) {
            const int32_t posture = member->sprite->posture;
            if (posture == kNoOrderPostureA || posture == kNoOrderPostureB ||
                HasKind(member->sprite->motionArea, MWSector::kKindBuilding))
                member->DisableAbilities();
        }
    }

    MWEngine& m_engine;
    GameInput& m_record;
    const VCGeoPoint2D m_destination;
    uint32_t m_moveCode;
    std::vector<MWElementActorPC*> m_members;
    std::array<bool, kMaxMovedMembers> m_done{};
    MWSector* m_sector = nullptr;
    uint16_t m_layer = 0;
    bool m_lift = false;
    bool m_door = false;
};

} // namespace

void MWEngine::MoveSelectionTo(GameInput& record, const VCGeoPoint2D& destination,
                               uint32_t moveCode)
{
    GroupMove(*this, record, destination, moveCode).Run();
}

bool MWEngine::BuildActionSequence(GameInput& record, MWElementActorPC* member, uint32_t moveCode,
                                   const VCGeoPoint2D& start, MWSector* startSector,
                                   uint16_t startLayer, const VCGeoPoint2D& destination,
                                   MWSector* destinationSector, uint16_t destinationLayer)
{
    if (member == nullptr) return false;
    if (member->kind == MWElementKind::kHollis) {
        const auto* hollis = dynamic_cast<const MWHollis*>(member);
        if (hollis != nullptr && hollis->layingPowder == 1) moveCode = kTrailLayingWalk;
    }
    const auto code = static_cast<int32_t>(moveCode);

    if (record.planMode != 0) {
        auto* walk = new MWSequenceElement;
        walk->SetPointArea(1, MWStepCommand::kApproach, member, destination, destinationLayer,
                           destinationSector, code, 0.0f);
        auto* arrival = new MWSequenceElement;
        arrival->SetCodes(1, MWStepCommand::kArrival, member, 0, 0, MWActionCode::kFromCommand, 0);
        member->SetPlannedJointAction(MWSequence::WithStep(arrival));
        member->SetPlannedAction(MWSequence::WithStep(walk));

        // The icon stands over the door itself, or on the ground at the spot: on the surface
        // seen there, or on the ground plane where the ray meets none.
        const bool door = HasKind(destinationSector, MWSector::kKindDoor);
        VCGeoPoint2D at = destination;
        if (door) {
            const auto* doorSector = dynamic_cast<const MWSectorDoor*>(destinationSector);
            if (doorSector != nullptr && doorSector->connection != nullptr)
                at = doorSector->connection->middlePoint;
        }
        MWVector3D point;
        grid.PickScreenPoint(point, at, door ? kPickDoorSurface : kPickGround);
        const bool running = code == MWActionCode::kRun;
        const uint16_t icon = door ? kIconDoor : (running ? kIconRun : kIconWalk);
        titBits.Add(point, destinationLayer, kPlanIconKind, nullptr, icon, member, door && running,
                    0);
        return false;
    }

    auto* sequence = new MWSequence;
    uint16_t counter = 1;
    if (!sequence->BuildGoTo(&counter, member, code, start, startSector, startLayer, destination,
                             destinationSector, destinationLayer, nullptr, 0.0f, 0, 0)) {
        member->SayVoiceLine(kLineNoWay, 0, kNoVariant);
        delete sequence;
        return false;
    }
    // The arrival step: the member completes it at once and reports that it is there.
    auto* arrival = new MWSequenceElement;
    arrival->SetCodes(counter, MWStepCommand::kArrival, member, 0, 0, MWActionCode::kFromCommand,
                      0);
    arrival->AppendTo(*sequence);
    sequenceManager.AddSequence(sequence);
    member->SayVoiceLine(kLineOrdered, 0, kNoVariant);
    return true;
}
