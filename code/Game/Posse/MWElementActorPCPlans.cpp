// Planned actions (kept in advance, run or cancelled later) and the ability lock.
#include "Posse/MWElementActorPC.h"

#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWFenwu.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

namespace {

constexpr int32_t kShotCommand = 50;
constexpr int32_t kAfterShotCommand = 75;
constexpr int32_t kFromStanceAction = 185;
// Number of shot plans chained for a kBrannock character before SetPlannedAction reports the plan
// complete.
constexpr uint16_t kFullShotChain = 3;
// Postures and the area flag under which the abilities are locked.
constexpr int32_t kHitPosture = 9;
constexpr int32_t kKnockedPosture = 4;
constexpr uint32_t kBuildingAreaFlag = 0x2000;
// Compared with actorState, whereas kKnockedPosture, also 4, is compared with sprite->posture; the
// two are not interchangeable.
constexpr int32_t kAimingState = 4;
constexpr int32_t kCrouchPosture = 5;

// Guards the static_casts to MWElementActorPC in CopyPlans. The low four bits must all be set, so
// a kind ending in 0x1F passes and 0x17 does not; null gives false.
bool IsPlayerCharacterKind(const MWElement* element)
{
    return element != nullptr && (element->kind & 0xF) == 0xF;
}

} // namespace

void MWElementActorPC::RestoreAbilities()
{
    // Without a saved set the copy below would overwrite the current abilities with stale values.
    // Clearing the flag afterwards makes a second call do nothing.
    if (abilitiesSaved == 0) return;
    abilityAvailable = savedAbilities;
    abilitiesSaved = 0;
}

bool MWElementActorPC::IsActionLocked() const
{
    const int32_t posture = sprite->posture;
    const MWSector* area = sprite->motionArea;
    return posture == kHitPosture || posture == kKnockedPosture ||
           (area != nullptr && (area->kindBits & kBuildingAreaFlag) != 0);
}

// Applies the lock only in one direction: when the character is not locked, nothing is restored
// here, which is left to RestoreAbilities.
bool MWElementActorPC::CheckActionLock()
{
    if (!IsActionLocked()) return false;
    DisableAbilities();
    return true;
}

// Returns a borrowed pointer so that the caller can renumber the copy; the step itself belongs to
// the sequence it was appended to.
MWSequenceElement* MWElementActorPC::AppendCopy(const MWSequenceElement& step,
                                                MWSequence& sequence)
{
    auto* copy = new MWSequenceElement;
    step.CopyTo(*copy);
    // The copy belongs to its new sequence alone: no link may lead back into the source.
    copy->next = nullptr;
    copy->waiting = nullptr;
    copy->AppendTo(sequence);
    return copy;
}

// Takes ownership of the sequence and returns true once the plan is complete. Shots of a kBrannock
// character accumulate: the first two calls return false with plannedStepCount at 1 and 2, the
// third returns true at 3, and a fourth starts a new chain at 1. Any other sequence, null
// included, replaces the plan and sets the count to 0.
bool MWElementActorPC::SetPlannedAction(MWSequence* sequence)
{
    std::unique_ptr<MWSequence> incoming(sequence);
    if (kind == MWElementKind::kBrannock && incoming != nullptr) {
        const MWSequenceElement* first = incoming->GetElementAt(0);
        if (first != nullptr && first->command == kShotCommand) {
            if (plannedStepCount >= kFullShotChain) {
                plannedAction = std::move(incoming);
                plannedStepCount = 1;
                return false;
            }
            // A count of 0 means that a stored plan is not a shot chain, so it is replaced rather
            // than extended.
            if (plannedAction == nullptr || plannedStepCount == 0) {
                plannedAction = std::move(incoming);
            } else {
                const uint32_t base = plannedAction->GetElementCount();
                uint32_t i = 0;
                for (const auto& step : incoming->elements) {
                    MWSequenceElement* copy = AppendCopy(*step, *plannedAction);
                    // Numbering continues after the steps already stored: with base 2, the first
                    // appended step gets index 3. The base is read before the loop because
                    // appending changes the count.
                    copy->stepIndex = uint16_t(base + i + 1);
                    ++i;
                }
            }
            if (++plannedStepCount < kFullShotChain) return false;
            CheckActionLock();
            return true;
        }
        plannedAction = std::move(incoming);
        plannedStepCount = 0;
        CheckActionLock();
        return true;
    }
    plannedAction = std::move(incoming);
    plannedStepCount = 0;
    CheckActionLock();
    return true;
}

void MWElementActorPC::SetPlannedJointAction(MWSequence* sequence)
{
    plannedJointAction.reset(sequence);
}

void MWElementActorPC::SetPlannedTarget(const VCGeoPoint2D& point, uint16_t value, uint8_t flag)
{
    plannedTargetValue = value;
    plannedTargetPending = 1;
    plannedTargetPoint = point;
    plannedTargetFlag = flag;
}

void MWElementActorPC::RemoveTitBits()
{
    if (MWEngine* engine = MWEngine::Instance()) engine->titBits.RemoveFor(this);
}

void MWElementActorPC::ClearPlannedAction()
{
    RemoveTitBits();
    plannedSpecial = 0;
    // Passing null deletes the plan and zeroes the shot count, but still runs the lock check, so
    // cancelling can also disable the abilities.
    SetPlannedAction(nullptr);
    plannedJointAction.reset();
}

// Builds copies so that a refusal leaves the stored plans intact. On false the outputs may be
// partly filled and must be discarded; on true, own is non-null but may be empty.
bool MWElementActorPC::CopyPlans(std::unique_ptr<MWSequence>& own,
                                 std::unique_ptr<MWSequence>& joint)
{
    if (plannedJointAction != nullptr) {
        joint = std::make_unique<MWSequence>();
        for (const auto& step : plannedJointAction->elements) {
            if (IsPlayerCharacterKind(step->actor) &&
                !static_cast<MWElementActorPC*>(step->actor)->CanActOnTarget(step.get(), false))
                return false;
            AppendCopy(*step, *joint);
        }
    }
    own = std::make_unique<MWSequence>();
    if (plannedAction == nullptr) return true;
    uint16_t skipped = 0;
    for (const auto& step : plannedAction->elements) {
        MWElement* actor = step->actor;
        if (IsPlayerCharacterKind(actor)) {
            if (!static_cast<MWElementActorPC*>(actor)->CanActOnTarget(step.get(), false)) {
                // A refused shot is dropped instead of failing the whole plan. Later indices close
                // the gap: if step 2 of 1, 2, 3 is refused, step 3 becomes 2.
                if (kind == MWElementKind::kBrannock && step->command == kShotCommand) {
                    ++skipped;
                    continue;
                }
                return false;
            }
        } else if (actor != nullptr && actor->kind == MWElementKind::kAnimalSubtype7) {
            // Asked for its side effects on the target; the step is copied either way.
            CanActOnTarget(step.get(), false);
        }
        MWSequenceElement* copy = AppendCopy(*step, *own);
        copy->stepIndex = uint16_t(copy->stepIndex - skipped);
    }
    return true;
}

void MWElementActorPC::ExecutePlannedAction(GameInput&)
{
    // A special plan takes precedence and ends the call, leaving any stored sequences untouched.
    if (plannedSpecial != 0) {
        RemoveTitBits();
        if (plannedSpecial == 1)
            SwitchToSneaking(false);
        else if (plannedSpecial == 2)
            SwitchToRunning();
        plannedSpecial = 0;
        return;
    }
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    std::unique_ptr<MWSequence> own;
    std::unique_ptr<MWSequence> joint;
    // A refusal leaves the stored plans for the player to cancel.
    if (!CopyPlans(own, joint)) return;
    if (own->GetElementCount() == 0) {
        // The stored plan may survive this return; a zero count makes the next shot replace it
        // instead of extending it.
        plannedStepCount = 0;
        return;
    }
    const MWSequenceElement* first = own->GetElementAt(0);
    // Outside the aiming state a shot plan gets one closing step, numbered after the copied ones:
    // two steps give it index 3.
    if (first->command == kShotCommand && actorState != kAimingState) {
        auto* step = new MWSequenceElement;
        step->SetCodes(uint16_t(own->GetElementCount() + 1), kAfterShotCommand, this, 0, 0,
                       kFromStanceAction, 0);
        step->AppendTo(*own);
    }
    RemoveTitBits();
    AppendStanceResetSteps(joint != nullptr ? *joint : *own);
    MWElementActor* recorder = this;
    // The joint sequence is recorded on the companion instead of this character when its first
    // step belongs to that companion. The count check protects GetElementAt(0) from an empty
    // sequence.
    if (kind == MWElementKind::kFenwu && joint != nullptr && joint->GetElementCount() != 0) {
        MWElement* companion = static_cast<MWFenwu*>(this)->companion;
        if (companion != nullptr && joint->GetElementAt(0)->actor == companion)
            if (auto* actor = dynamic_cast<MWElementActor*>(companion)) recorder = actor;
    }
    recorder->SetRecordedSequence(joint.release());
    engine->sequenceManager.AddSequence(own.release());
    // The originals can go because only copies were handed over.
    plannedAction.reset();
    plannedJointAction.reset();
    plannedStepCount = 0;
}

void MWElementActorPC::AppendStanceResetSteps(MWSequence& sequence)
{
    const uint32_t count = sequence.GetElementCount();
    // All steps added here share one index, one past the last step's: after index 3 they get 4,
    // and in an empty sequence 1.
    const uint16_t index =
        count == 0 ? 1 : uint16_t(sequence.GetElementAt(uint16_t(count - 1))->stepIndex + 1);
    const auto add = [&](int32_t command) {
        auto* step = new MWSequenceElement;
        step->SetCodes(index, command, this, 0, 0, kFromStanceAction, 0);
        step->AppendTo(sequence);
    };
    if (sprite->posture == kCrouchPosture) add(63);
    switch (actorState) {
    case 4:
        // With stanceKind 4 no step is added for this state; 3 takes command 118 and other values
        // 58. A crouched character gets 63 before it.
        if (stanceKind == 3)
            add(118);
        else if (stanceKind != 4)
            add(58);
        break;
    case 5: add(92); break;
    case 7: add(110); break;
    case 8: add(112); break;
    default: break;
    }
}
