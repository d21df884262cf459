// Selection upkeep at the start of a pass, box selection, reload, and the watch, examine and
// preview tools at its end.
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/GameSettings.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOpal.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Mouse flags of the record.
constexpr uint16_t kLeftClick = 0x01;
constexpr uint16_t kRightClick = 0x02;
// Pick types of the tools: examine, and look at an NPC's view.
constexpr int kPickExamine = 15;
constexpr int kPickInspect = 9;
// The game setting that makes the watch tool record what it inspects.
constexpr size_t kInspectionDebugOption = 3;
// The actor state of the shooting stance.
constexpr int32_t kShootingStance = 4;
// Action codes of a member reloading already.
constexpr int32_t kReloadingFirst = 136;
constexpr int32_t kReloadingLast = 138;
// The gauge the head-up display shows at most.
constexpr uint16_t kGaugeShownLimit = 1200;
// Sector kind bits of a motion area.
constexpr uint32_t kMotionAreaBits = MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges;

bool IsSelected(CursorList<MWElementActorPC*>& selection, MWElementActorPC* member)
{
    return selection.IndexOf(member, true) >= 0;
}

// Whether the member's place or its picture's bounds lie in or meet the box.
bool IsInBox(const MWElementActorPC& member, const VCGeoBoundingBox2D& box)
{
    return box.Contains(member.GetPosition()) || box.Intersects(member.GetSpriteBounds());
}

// The out-of-control flag of the member in the record's character order; null for an index
// outside it.
uint8_t* OutOfControlFlag(GameInput& record, MWElementActorPC& member)
{
    const int index = member.GetCharacterIndex();
    if (index < 0 || static_cast<size_t>(index) >= record.memberOutOfControl.size()) return nullptr;
    return &record.memberOutOfControl[static_cast<size_t>(index)];
}

// The step is allocated here and handed to the manager, with no delete on this side. Reloading and
// leaving the weapon stance both go through it with a count of 0.
void QueueSingleStep(MWSequenceManager& manager, int32_t command, MWElement* actor, int32_t count)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(1, command, actor, count, 0, MWActionCode::kFromCommand, 0);
    manager.AddSingleStep(step);
}

// Action codes that keep the member's facing while the pointer rests; the shooting ones only
// while the member shoots or shines the mirror, 77 only while it shines the mirror.
constexpr int32_t kFacingKept[] = {20, 35, 36, 44, 49, 50,  62,  67,  68,
                                   69, 72, 84, 95, 96, 136, 137, 138, 203};
constexpr int32_t kFacingKeptWhileShooting[] = {8, 17, 28, 55};
constexpr int32_t kFacingKeptWhileShining = 77;

// The code alone decides for the first list; otherwise the current command is asked too. Code 17
// keeps the facing under kShoot or kOpalShineMirror, while code 77 under kShoot does not.
bool KeepsFacing(MWElementActorPC& member, int32_t code)
{
    if (std::find(std::begin(kFacingKept), std::end(kFacingKept), code) != std::end(kFacingKept))
        return true;
    const int32_t command = member.GetCurrentCommand();
    if (std::find(std::begin(kFacingKeptWhileShooting), std::end(kFacingKeptWhileShooting), code) !=
        std::end(kFacingKeptWhileShooting))
        return command == MWStepCommand::kShoot || command == MWStepCommand::kOpalShineMirror;
    return code == kFacingKeptWhileShining && command == MWStepCommand::kOpalShineMirror;
}

} // namespace

// Health and gauge are stored by position in kPosseBits, but the out-of-control flag by character
// index, so the two must not be swapped. A slot without a member keeps what the record held
// before. Members out of control also leave the selection here.
void MWEngine::FillPosseInput(GameInput& record)
{
    for (size_t slot = 0; slot < std::size(kPosseBits); ++slot) {
        MWElementActorPC* member = GetMember(kPosseBits[slot]);
        if (member == nullptr) continue;
        // Clamped before the cast: a health of -5 would otherwise turn into 65531.
        record.memberHealth[slot] = static_cast<uint16_t>(std::max<int16_t>(member->health, 0));
        const bool outOfControl = member->actorActive == 0;
        if (uint8_t* flag = OutOfControlFlag(record, *member)) *flag = outOfControl ? 1 : 0;
        // A negative or broken gauge shows empty.
        const float gauge = member->gauge;
        // The limit is tested first, so the cast only sees values that fit: 1500 gives 1200 and
        // 37.9 gives 37. A NaN fails both comparisons and ends as 0.
        record.memberGauge[slot] = gauge >= float(kGaugeShownLimit) ? kGaugeShownLimit
                                   : gauge > 0.0f                   ? static_cast<uint16_t>(gauge)
                                                                    : 0;
        if (!outOfControl) continue;
        const int32_t at = selection.IndexOf(member, true);
        if (at >= 0) selection.RemoveAt(at);
    }
}

// Answers whether some selected member's rounds differ from the magazine size, not whether a step
// was queued: a member already reloading still makes it true.
bool MWEngine::ReloadSelection()
{
    bool needed = false;
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        if (static_cast<uint16_t>(member->roundsLoaded) == member->magazineSize) continue;
        needed = true;
        const int32_t code = member->GetActionCode();
        // Asking again during a reload must not queue a second one for the same member.
        if (code >= kReloadingFirst && code <= kReloadingLast) continue;
        QueueSingleStep(sequenceManager, MWStepCommand::kReload, member, 0);
    }
    return needed;
}

// Extends the selection without clearing it first. The result counts the eligible members in the
// box, including those that were selected before. It relies on the out-of-control flags that
// FillPosseInput puts into the record.
uint32_t MWEngine::AddMembersInBox(GameInput& record, const VCGeoBoundingBox2D& box)
{
    uint32_t added = 0;
    for (uint16_t bit : kPosseBits) {
        MWElementActorPC* member = GetMember(bit);
        if (member == nullptr || member->health <= 0 || member->stunned != 0) continue;
        const uint8_t* outOfControl = OutOfControlFlag(record, *member);
        // A member without a flag in the record counts as under control.
        if (outOfControl != nullptr && *outOfControl != 0) continue;
        if (!IsInBox(*member, box)) continue;
        member->SayVoiceLine(0, 0, 255);
        // Shown at once at full strength, whatever fade it was in.
        member->fading = 0;
        member->fadeFalling = 1;
        member->fadeSeconds = 1.0f;
        // A second entry would make every walk over the selection handle the member twice.
        if (!IsSelected(selection, member)) selection.AddTail(member);
        ++added;
    }
    if (added >= 2) {
        boxSelectedGroup = 1;
        SyncShootingMode();
    } else {
        // With one member counted the selection holds at least that member, so entry 0 exists.
        // With none counted the action mode stays as it was.
        if (added == 1) currentActionMode = (*selection.GetAt(0))->rememberedActionMode;
        boxSelectedGroup = 0;
    }
    return added;
}

// Health and control are not asked here, so a member who is down can still be taken out by the
// box. The result is 0 however many were removed.
uint32_t MWEngine::RemoveMembersInBox(GameInput&, const VCGeoBoundingBox2D& box)
{
    for (uint16_t bit : kPosseBits) {
        MWElementActorPC* member = GetMember(bit);
        if (member == nullptr || !IsInBox(*member, box)) continue;
        const int32_t at = selection.IndexOf(member, true);
        if (at < 0) continue;
        // AddMembersInBox reads this mode back when a box catches a single member, so the member
        // returns with the mode it was left in.
        member->rememberedActionMode = currentActionMode;
        selection.RemoveAt(at);
    }
    boxSelectedGroup = 0;
    return 0;
}

// Brings the selection to one common mode. If all are in the shooting stance the mode becomes 1;
// otherwise those in the stance are told to leave it and the mode becomes 0. With states 4, 4 and
// 0, two steps are queued. An empty selection counts as not mixed and gives mode 1.
void MWEngine::SyncShootingMode()
{
    bool mixed = false;
    for (uint32_t i = 0; i < selection.GetCount() && !mixed; ++i)
        mixed = (*selection.GetAt(int32_t(i)))->actorState != kShootingStance;
    if (!mixed) {
        currentActionMode = 1;
        return;
    }
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        if (member->actorState == kShootingStance)
            QueueSingleStep(sequenceManager, MWStepCommand::kLeaveWeaponStance, member, 0);
    }
    currentActionMode = 0;
}

// The examine tool runs first and independently of the watch tool. With the watch tool on, a pass
// without a left click inspects elements, and a left click places or switches off the beacon; a
// right click is handled after either. The result is true on every path.
bool MWEngine::RunWatchAndExamineTools(GameInput& record, const VCGeoPoint2D& point)
{
    // Both tools ask every element from the one drawn on top down, so the bottom-most one that
    // accepts has the last word.
    if (record.examineMode != 0) {
        if (record.mouseEvents == 0) {
            for (size_t i = elementList.size(); i-- > 0;) {
                MWElement* element = elementList[i];
                if (element != nullptr && element->CanPerformAction(point, nullptr, kPickExamine))
                    FocusOnElement(element);
            }
        }
        if ((record.mouseEvents & kRightClick) != 0) record.examineMode = 0;
    }
    if (record.watchMode == 0) {
        // Cleared here because the update at the end is not reached while the tool is off.
        beacon.hovered = 0;
        return true;
    }
    if ((record.mouseEvents & kLeftClick) == 0) {
        const bool debug = GameSettings::Current().debugOptions[kInspectionDebugOption] == 1;
        bool lastStillThere = false;
        for (size_t i = elementList.size(); i-- > 0;) {
            MWElement* element = elementList[i];
            if (element == nullptr || !element->CanPerformAction(point, nullptr, kPickInspect))
                continue;
            // After a right click dismissed the view, the element under the pointer must not be
            // picked again at once. While suspended, the loop only checks whether that element
            // still accepts the point; when it no longer does, the suspension ends and the next
            // pass inspects again.
            if (inspectionSuspended != 0) {
                lastStillThere = lastStillThere || element == lastInspectedElement;
                continue;
            }
            viewConeElement = element;
            // The inspection debug strikes what the tool inspects, marking it for the debug view.
            if (debug) {
                debugInspectedElement = element;
                StrikeElement(element);
            }
        }
        if (inspectionSuspended != 0 && !lastStillThere) inspectionSuspended = 0;
    } else {
        MWSector* sector = nullptr;
        int16_t layer = -1;
        const int32_t found = record.modifierHeld != 0
                                  ? grid.FindSectorAtBelow(point, sector, layer)
                                  : grid.FindSectorAt(point, sector, layer);
        // Sector and layer are set together, both to -1 on a miss, so that they never describe
        // different picks.
        pickedSector = found >= 0 ? found : -1;
        pickedLayer = found >= 0 ? layer : int16_t(-1);
        // Both kind bits are required; a sector with just one of them switches the beacon off. The
        // latch is left alone then, so the tool stays on for another click.
        if (found < 0 || sector == nullptr ||
            (sector->kindBits & kMotionAreaBits) != kMotionAreaBits) {
            beacon.SetActive(false);
        } else {
            auto* area = dynamic_cast<MWSectorMotionArea*>(sector);
            MWSightObstacle* obstacle = area != nullptr ? area->FindObstacleAt(point) : nullptr;
            float h = 0.0f;
            if (obstacle != nullptr) {
                const MWTriangle3D& top = obstacle->topTriangle;
                // A plane rising one to one with y is seen edge on: it stands at the ground.
                const float divisor = 1.0f - top.b;
                // The clicked point shows a spot raised by h, whose ground y is point.y + h.
                // Putting that into h = a*x + b*(y + h) + c and solving for h gives this quotient.
                // With a = 0, b = 0.5, c = 10 and y = 100, h is 60 / 0.5 = 120, and indeed 0.5 *
                // 220 + 10 = 120.
                if (divisor != 0.0f) h = (top.a * point.x + top.b * point.y + top.c) / divisor;
                if (!std::isfinite(h)) h = 0.0f;
            }
            beacon.Place(MWVector3D(point.x, point.y + h, h), static_cast<uint16_t>(layer),
                         obstacle);
            beacon.SetActive(true);
            // A latched tool serves for one successful placement; without the latch it stays on.
            if (record.watchLatched != 0) {
                record.watchMode = 0;
                record.watchLatched = 0;
            }
        }
    }
    if ((record.mouseEvents & kRightClick) != 0) {
        // One right click does one thing: it removes a beacon near the pointer, else releases the
        // latch, else dismisses the inspected view.
        if (beacon.active != 0 && beacon.IsNear(point)) {
            beacon.SetActive(false);
        } else if (record.watchLatched != 0) {
            record.watchLatched = 0;
        } else {
            // Remembered before it is cleared, since the suspension compares against this element.
            lastInspectedElement = viewConeElement;
            viewConeElement = nullptr;
            inspectionSuspended = 1;
        }
    }
    // Worked out last, so that it reflects a beacon placed or switched off in this same pass.
    beacon.hovered = beacon.active != 0 && beacon.IsNear(point) ? 1 : 0;
    return true;
}

void MWEngine::UpdateSelectionPreview(GameInput& record, const VCGeoPoint2D& point)
{
    if (record.planMode != 0 || selection.IsEmpty()) return;
    const uint16_t mode = currentActionMode;
    const bool shooting = mode == 1 || mode == 10 || mode == 29 || mode == 30;
    // Modes 16, 19 and 20 count only together with a certain action of their character, who may be
    // absent and is tested for null first. The act cursor lets any mode through.
    const bool previewed =
        shooting || mode == 24 ||
        (mode == 16 && brannock != nullptr && brannock->GetActionCode() == 181) ||
        (mode == 19 && opal != nullptr && opal->GetActionCode() == 77) ||
        (mode == 20 && opal != nullptr && opal->GetActionCode() != 72) ||
        cursorId == MWCursorIds::kAct;
    if (!previewed) return;
    // Mode 23 gets this far only through the act cursor. Entry 0 exists because an empty selection
    // returned above.
    if (mode == 23 && (*selection.GetAt(0))->carriedElement != nullptr) return;

    if (shooting && record.pointerOverPanel == 0) {
        // The worst member decides the figure shown: penalties of 10, 40 and 25 give 40. Over a
        // panel the old figure stays.
        uint16_t largest = 0;
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            MWElementActorPC* member = *selection.GetAt(int32_t(i));
            largest =
                std::max(largest, member->GetRangePenalty(nullptr, point, mode, maskFlag != 0));
        }
        rangePercent = largest;
    }
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        const int32_t code = member->GetActionCode();
        // These two codes follow the pointer even while it moves. They are also in kFacingKept, so
        // the loop for the resting pointer passes over them.
        if (code == 67 || code == 68) member->TurnTowards(point);
    }
    // While the pointer rests, the idle members face it.
    if (!(point == lastWorldPoint)) return;
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        if (KeepsFacing(*member, member->GetActionCode())) continue;
        // A member with a destination is left to face its own way.
        if (record.pointerOverPanel != 0 || member->HasDestination()) continue;
        member->TurnTowards(point);
    }
}

void MWEngine::ToggleInspectionDebug()
{
    uint8_t& option = GameSettings::Current().debugOptions[kInspectionDebugOption];
    // Any value other than 0 switches off, and switching on stores exactly 1, the value the watch
    // tool compares with.
    option = option != 0 ? 0 : 1;
}

bool MWEngine::IsInspectionDebugOn() const
{
    return GameSettings::Current().debugOptions[kInspectionDebugOption] != 0;
}
