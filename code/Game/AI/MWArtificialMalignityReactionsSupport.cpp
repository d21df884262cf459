// What the hostile reactions run on: the reaction for each event code, the hostile pause and
// random delay, the route points' copy and the questions whether the NPC is engaged, on duty or
// at a usable target.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWOrder.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>

namespace {

// The animation of operating a gun, and the order under which the gun must be active.
constexpr size_t kOperateAnimation = 68;
constexpr int32_t kOrderManGun = 67;
// The NPC operates an object from nearer than this.
constexpr float kUsableReach = 20.0f;

bool LiesDeadHere(const MWElementActorNPC* npc)
{
    return npc != nullptr && npc->sprite != nullptr &&
           npc->sprite->posture == MWPositionInterface::kPostureDead;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The reactions by event code.

void MWArtificialMalignity::DispatchEvent(const MWAIEvent& event)
{
    // The reactions by event code; the states' handlers choose which codes come here.
    switch (event.code) {
    case 0:
        if (state == 6 || state == 9 || state == 10)
            OnActorNoticedWhileBusy(event.element);
        else
            OnActorNoticed(event.element);
        break;
    case 1: EngageActor(event.element); break;
    case 3: OnStimulus(event); break;
    case 4:
        if (state == 3 && event.element != nullptr) RegroupSearchParty(event.element, true);
        break;
    case 6:
        if (state == 6) CallForHelp(event.value);
        break;
    case 8:
        if (state == 9 || behaviourCode == 163 || behaviourCode == 164 || behaviourCode == 168)
            PlanCombat();
        else if (state == 3 && behaviourCode == 67)
            ShareOutHorses();
        break;
    case 10: OnBodyFound(event.element); break;
    case 11: OnObjectNoticed(event.element); break;
    case 12: OnComradeMet(event.element); break;
    case 14: OnSightingReported(event.element, event.location); break;
    case 22: OnVillainsAlerted(); break;
    case 27: OnPartnerSeen(event.element); break;
    case 29: OnStrayHorseSeen(event.element); break;
    case 31: OnPowderTrailSeen(); break;
    case 32: OnAttacked(event.element); break;
    case 35: OnOpalAlarm(event.element); break;
    case 37: StartGuarding(event.element); break;
    case 39: OnCalledForHelp(); break;
    case 43: OnHailed(event.element); break;
    case 44: OnToldOfPlace(event.location, event.stamp, event.element); break;
    case 46: OnShownPlace(event.element, event.location); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Questions the base and the other NPCs ask.

bool MWArtificialMalignity::IsEngaged()
{
    if (LiesDeadHere(owner)) return false;
    if ((state >= 1 && state <= 5) || state == 7) return true;
    return state == 10 && behaviourCode != 175 && behaviourCode != 176 && behaviourCode != 178;
}

bool MWArtificialMalignity::IsOnDuty()
{
    if (LiesDeadHere(owner)) return false;
    return state == 1 || state == 2 || state == 6 || state == 7;
}

bool MWArtificialMalignity::IsAtUsableTarget()
{
    if (operatedObject == nullptr || owner == nullptr || owner->sprite == nullptr ||
        operatedObject->sprite == nullptr)
        return false;
    const VCGeoVector2D d =
        operatedObject->sprite->GetPosition().VectorFrom(owner->sprite->GetPosition());
    if (!(std::sqrt(d.SquaredLength()) < kUsableReach)) return false;
    const std::vector<uint16_t>& rows = owner->sprite->firstRows;
    if (rows.size() <= kOperateAnimation || rows[kOperateAnimation] == MWSprite::kNoRow)
        return false;
    // Free: nobody else operates it.
    const MWElementObject* object = MWElementObject::FromElement(operatedObject);
    if (object != nullptr && object->user != nullptr && object->user != owner) return false;
    if (owner->currentOrder != nullptr && owner->currentOrder->kind == kOrderManGun)
        return operatedObject->active != 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pauses and delays.

void MWArtificialMalignity::WaitReaction(uint16_t bound, uint8_t secondDraw)
{
    uint16_t delay = 0;
    if (owner != nullptr && owner->enteredSector != nullptr) {
        // Inside, the occupants ahead of the NPC go first.
        delay = static_cast<uint16_t>(bound / 2 + 10 * buildingOccupant);
    } else {
        AddTraitVote(50, 1);
        AddTraitVote(60, 1);
        AddTraitVote(-10, 3);
        delay = RandomReactionDelay(1, bound);
        if (secondDraw != 0) {
            AddTraitVote(-70, 1);
            delay = std::min(delay, RandomReactionDelay(1, bound));
        }
    }
    StartReactionTimer(delay);
    if (owner != nullptr) owner->InterruptActions();
}

uint16_t MWArtificialMalignity::RandomReactionDelay(int32_t type, uint16_t bound)
{
    const auto top = static_cast<int16_t>(std::min<uint16_t>(bound, 0x7FFF));
    return static_cast<uint16_t>(std::max<int16_t>(RandomByVote(type, 0, top), 0));
}

void MWArtificialMalignity::CopyLocationList(CursorList<MWLocation*>& list, uint16_t value)
{
    routePoints.DeleteAllPayloads();
    routePoints.RemoveAll();
    const int32_t count = static_cast<int32_t>(list.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const MWLocation* place = *list.GetAt(i);
        if (place != nullptr) routePoints.AddTail(new MWLocation(*place));
    }
    routeStartDelay = value;
}
