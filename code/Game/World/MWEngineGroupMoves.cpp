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

} // namespace

void MWEngine::MoveSelectionTo(GameInput& record, const VCGeoPoint2D& destination,
                               uint32_t moveCode)
{
    std::vector<MWElementActorPC*> members;
    for (uint32_t i = 0; i < selection.GetCount() && members.size() < kMaxMovedMembers; ++i)
        if (MWElementActorPC* member = *selection.GetAt(int32_t(i))) members.push_back(member);
    const size_t count = members.size();

    MWSector* destinationSector =
        pickedSector >= 0 ? grid.GetSector(static_cast<uint16_t>(pickedSector)) : nullptr;
    const uint16_t layer = static_cast<uint16_t>(pickedLayer < 0 ? 0 : pickedLayer);
    const bool lift = HasKind(destinationSector, MWSector::kKindLift);
    const bool door = HasKind(destinationSector, MWSector::kKindDoor);

    // Formation while every member has a neighbour close by; a single member keeps its own.
    bool formation = true;
    if (count >= 2) {
        for (size_t i = 0; i < count && formation; ++i) {
            bool neighbour = false;
            for (size_t j = 0; j < count && !neighbour; ++j)
                neighbour =
                    j != i &&
                    members[i]->GetPosition().VectorFrom(members[j]->GetPosition()).Length() <
                        kNeighbourDistance;
            formation = neighbour;
        }
    }

    // The member's box shifted so that its position falls on the spot, freed from the walls.
    const auto freeBox = [&](MWElementActorPC* member, const VCGeoPoint2D& spot,
                             VCGeoPoint2D& centre) {
        VCGeoBoundingBox2D box = MemberBox(*member, lift).Plus(spot.Minus(member->GetPosition()));
        if (!grid.PushBoxOutOfLinesFacing(box, destination, layer)) return false;
        centre = box.GetCenter();
        return true;
    };
    const auto send = [&](MWElementActorPC* member, const VCGeoPoint2D& to) {
        BuildActionSequence(record, member, moveCode, member->GetPosition(),
                            member->sprite->motionArea, member->sprite->GetLayer(), to,
                            destinationSector, layer);
    };
    const auto walkLowFrom = [&](const MWElementActorPC* member) {
        if (member->sprite->posture == kLowPosture && moveCode == MWActionCode::kWalk)
            moveCode = MWActionCode::kMoveLow;
    };

    if (formation) {
        VCGeoPoint2D centre(0, 0);
        for (const MWElementActorPC* member : members) centre.AddInPlace(member->GetPosition());
        if (count > 0) centre = centre.DividedBy(static_cast<float>(count));
        for (MWElementActorPC* member : members) {
            VCGeoPoint2D spot;
            if (!freeBox(member, member->GetPosition().Plus(destination.Minus(centre)), spot)) {
                member->SayVoiceLine(kLineNoWay, 0, kNoVariant);
                continue;
            }
            walkLowFrom(member);
            send(member, spot);
            if (!door) groundMarks.AddMark(spot, layer);
        }
    } else {
        std::array<bool, kMaxMovedMembers> done{};
        std::vector<Slot> slots;
        for (size_t i = 0; i < count; ++i) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                static_cast<float>(count);
            const VCGeoVector2D offset = VCGeoVector2D(0.0f, -kCircleRadius).Rotated(angle);
            VCGeoPoint2D spot;
            if (!freeBox(members[i], destination.Plus(VCGeoPoint2D(offset.x, offset.y)), spot)) {
                members[i]->SayVoiceLine(kLineNoWay, 0, kNoVariant);
                done[i] = true;
                continue;
            }
            slots.push_back({spot, {}});
        }
        while (!slots.empty()) {
            // Each waiting member asks for its nearest slot (the earlier one of equals).
            bool asked = false;
            for (Slot& slot : slots) slot.candidates.clear();
            for (size_t i = 0; i < count; ++i) {
                if (done[i]) continue;
                const VCGeoPoint2D& at = members[i]->GetPosition();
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
            // A sweep that gives nobody a slot would repeat for ever.
            if (!asked) break;
            size_t s = 0;
            while (s < slots.size()) {
                const Slot slot = slots[s];
                if (slot.candidates.empty()) {
                    ++s;
                    continue;
                }
                if (slot.candidates.size() == 1) {
                    MWElementActorPC* member = members[slot.candidates[0].member];
                    done[slot.candidates[0].member] = true;
                    send(member, slot.point);
                    groundMarks.AddMark(slot.point, layer);
                    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
                    continue;
                }
                // Contested: the farthest gets it, the others wait for the next sweep.
                size_t winner = 0;
                for (size_t c = 1; c < slot.candidates.size(); ++c)
                    if (slot.candidates[c].distance > slot.candidates[winner].distance) winner = c;
                MWElementActorPC* member = members[slot.candidates[winner].member];
                done[slot.candidates[winner].member] = true;
                walkLowFrom(member);
                send(member, slot.point);
                if (!door) groundMarks.AddMark(slot.point, layer);
                slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
                s = 0;
            }
        }
        for (size_t i = 0; i < count; ++i)
            if (!done[i]) members[i]->SayVoiceLine(kLineNoWay, 0, kNoVariant);
    }

    if (record.planMode != 0 && (record.mouseEvents & kDoubleClick) == 0) {
        for (MWElementActorPC* member : members) {
            const int32_t posture = member->sprite->posture;
            if (posture == kNoOrderPostureA || posture == kNoOrderPostureB ||
                HasKind(member->sprite->motionArea, MWSector::kKindBuilding))
                member->DisableAbilities();
        }
    }
    record.planMode = 0;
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

        // The icon stands over the door itself, or on the ground at the spot; where no surface
        // lies under its point it stands on the ground plane there.
        const bool door = HasKind(destinationSector, MWSector::kKindDoor);
        VCGeoPoint2D at = destination;
        if (door) {
            const auto* doorSector = dynamic_cast<const MWSectorDoor*>(destinationSector);
            if (doorSector != nullptr && doorSector->connection != nullptr)
                at = doorSector->connection->middlePoint;
        }
        MWVector3D point(at.x, at.y, 0.0f);
        MWVector3D picked;
        if (grid.PickScreenPoint(picked, at, door ? kPickDoorSurface : kPickGround)) point = picked;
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
