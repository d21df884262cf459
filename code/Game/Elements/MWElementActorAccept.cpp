// The actor's acceptance of a step: requirements, the conflict with the current step, and the
// start of a step that became current.
#include "Elements/MWElementActor.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/ResolveSequenceConflict.h"
#include "Elements/MWSprite.h"
#include "World/MWConnection.h"
#include "World/MWSector.h"

namespace {

// Tags that classes put on the requirement codes; the checks read the low 13 bits only.
constexpr uint32_t kStateTag = 0x2000;
constexpr uint32_t kPostureTag = 0x4000;
// Strips the tags before a check sees the code: 0x4101 becomes 0x0101 and 0x2001 becomes 1.
constexpr uint32_t kCodeMask = 0x1FFF;

// Stance bits of the stance requirement.
constexpr uint32_t kStanceTake4 = 0x80;
// The digit in these names is an actorState. The Take bits start the change to that state, while
// the Needs bits only test for it.
constexpr uint32_t kStanceTake5 = 0x40;
constexpr uint32_t kStanceNeeds4 = 0x200;
constexpr uint32_t kStanceNeeds5 = 0x100;

bool TakesStance(int32_t posture)
{
    switch (posture) {
    case 0:
    case 3:
    case 5:
    case 7:
    case 11:
    case 12:
    case 13: return true;
    default: return false;
    }
}

// The posture code of a passage, or 0 for none.
uint32_t PassagePostureCode(const MWSequenceElement& step, const MWSector* area)
{
    const MWConnection* connection = step.connection;
    if (connection == nullptr) return 0;
    const uint32_t flags = area != nullptr ? area->kindBits : 0;
    const bool lift = (flags & MWSector::kKindLift) != 0;
    const bool building = (flags & MWSector::kKindBuilding) != 0;
    // Asked for the A to B direction whichever way the step goes; pass animation 4 selects the
    // crouched codes below.
    const bool crouch = connection->GetPassAnimation(MWConnection::kDirectionAToB,
                                                     static_cast<uint32_t>(step.actionCode)) == 4;
    switch (connection->kind) {
    case MWConnection::kKindBuilding: return 0x4981;
    case MWConnection::kKindBuildingNoCivilians:
        // Building is tested before lift, so an area with both bits still gets a code here, while
        // at the lift gates either bit gives 0.
        if (building) return 0x4101;
        if (lift) return 0;
        return crouch ? 0x4103 : 0x4501;
    case MWConnection::kKindLiftGate4:
    case MWConnection::kKindLiftGate5:
        if (lift || building) return 0;
        return crouch ? 0x4103 : 0x4101;
    default: return 0;
    }
}

} // namespace

// Writes only the codes a command calls for, so the caller must set all three to zero first. The
// base class never asks for a stance.
void MWElementActor::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                          uint32_t& postureCode, uint32_t& stanceCode)
{
    (void)stanceCode;
    switch (step->command) {
    case MWStepCommand::kPassage:
        postureCode = PassagePostureCode(*step, sprite->motionArea);
        // A passage without a posture code asks for no state either.
        if (postureCode != 0) stateCode = kStateTag | 1;
        break;
    case MWStepCommand::kGoTo:
    case MWStepCommand::kFollowPath:
    case MWStepCommand::kAwaitPath:
    case MWStepCommand::kEnterOrLeaveArea: {
        const int32_t code = step->actionCode;
        // A run gets 0x4101, which lacks the 0x12 bits that the slower moves have in 0x4113.
        const bool run = code == 5 || code == 196 || code == 199;
        stateCode = kStateTag | 1;
        postureCode = run ? 0x4101 : 0x4113;
        break;
    }
    case MWStepCommand::kWait:
    case MWStepCommand::kUseLift: postureCode = kPostureTag | 0x100; break;
    case MWStepCommand::kTurn:
        stateCode = kStateTag | 1;
        postureCode = 0x4063;
        break;
    case MWStepCommand::kApproach:
        stateCode = kStateTag | 1;
        postureCode = 0x4101;
        break;
    default: break;
    }
}

// The base ignores the code, so the test also holds for steps that ask for no state: a wait step
// is refused in state 4.
bool MWElementActor::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    (void)code;
    (void)step;
    return actorState == 0 || actorState == 1 || actorState == 2 || actorState == 6;
}

bool MWElementActor::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    (void)code;
    (void)step;
    return sprite->posture == 0 || sprite->posture == 10;
}

bool MWElementActor::CheckStanceRequirement(uint32_t code, MWSequenceElement* step)
{
    // A missing stance is started here, within the check, and acceptState is overwritten with the
    // state the step will have. In a posture that TakesStance rejects, the bit is passed over and
    // does not refuse the step.
    if ((code & kStanceTake4) != 0 && TakesStance(sprite->posture) && actorState != 4) {
        StartAction(step, MWStepCommand::kStanceChange);
        step->acceptState = 4;
    }
    if ((code & kStanceTake5) != 0 && TakesStance(sprite->posture) && actorState != 5) {
        StartAction(step, MWStepCommand::kBrannockDrawDagger);
        step->acceptState = 5;
    }
    if ((code & kStanceNeeds4) != 0) return actorState == 4;
    if ((code & kStanceNeeds5) != 0) return actorState == 5;
    return true;
}

bool MWElementActor::CheckOrderRequirements(MWSequenceElement* step)
{
    uint32_t stateCode = 0;
    uint32_t postureCode = 0;
    uint32_t stanceCode = 0;
    GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    if (!CheckStateRequirement(stateCode & kCodeMask, step)) return false;
    if (!CheckPostureRequirement(postureCode & kCodeMask, step)) return false;
    // Comes last because it can start an action: a step refused for its state or posture must not
    // have changed the stance.
    return CheckStanceRequirement(stanceCode & kCodeMask, step);
}

// Returns true when the step was queued by case 1 or became current, even if it finished at once.
// False does not always mean that the step has ended: one put behind an uninterruptible step, and
// so not current, also gives false.
bool MWElementActor::AcceptSequence(MWSequenceElement* step)
{
    // Recorded before the requirements are checked, because CheckStanceRequirement may replace
    // acceptState.
    step->acceptPosture = sprite->posture;
    step->acceptState = actorState;
    if (step->state == MWSequenceElement::kEnded) {
        // Already ended: only its waiting chain goes back to the manager.
        step->DispatchWaiter();
        return false;
    }
    if (!CheckOrderRequirements(step)) {
        // Ending it hands its waiting chain back to the manager.
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return false;
    }
    // Only the placeholder 10 is computed; a class set beforehand stands.
    if (step->priority == kComputedPriority) step->priority = OrderPriority(step);

    if (currentStep != nullptr) {
        MWSequenceElement* old = currentStep;
        const bool interruptible = old->IsInterruptible();
        // The result decides who gives way: 0 ends the new step, 1 queues it, 2 puts it ahead of
        // the old one, and anything else drops the old step's work in its favour.
        switch (ResolveSequenceConflict(*old, *step)) {
        case 0:
            // The waiters have to move first, since ending the step hands its chain back to the
            // manager.
            old->MoveWaitersTo(step);
            step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
            return false;
        case 1: step->QueueBehind(old); return true;
        case 2:
            if (interruptible) {
                currentStep = step;
                old->QueueBehind(step);
            } else if (old->sequence != nullptr) {
                // The old step's orders are deleted: the actor must not keep pointing at one
                // (events sent on the way read the action code through it).
                currentOrder = nullptr;
                old->sequence->InterruptAndResume(old, step);
            } else {
                currentOrder = nullptr;
                old->ClearOrders();
                step->QueueBehind(old);
            }
            break;
        default:
            // With the pointer null, GetActionCode falls back to actionCode while the old step is
            // taken apart.
            currentOrder = nullptr;
            if (interruptible) {
                currentStep = step;
                // The mirror of case 0: here the old step goes, so the new step's waiters join it
                // before it is cancelled.
                step->MoveWaitersTo(old);
                old->SetState(MWSequenceElement::kCancelled, MWSequenceElement::kCarryToNextGroup);
            } else {
                // The old step stays current but without orders, and the new one waits behind it.
                old->ClearOrders();
                step->QueueBehind(old);
            }
            break;
        }
    } else if (RefusesSequences()) {
        // currentStep stays null, so the test below returns false.
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
    } else {
        currentStep = step;
    }

    if (currentStep != step) return false;
    actionCode = kChooseIdle;
    StartAction(step, kStepCommand);
    // StartAction can itself replace the current step, for example by a route. The step then
    // counts as accepted, but its state and orders must be left alone.
    if (currentStep != step) return true;
    orderStatus = kStatusRunning;
    step->SetState(MWSequenceElement::kRunning, 0);
    currentOrder = step->GetFirstOrder();
    if (currentOrder == nullptr) {
        // Cleared before the step is marked done, so whatever SetState sets off finds the actor
        // free. A step for which no order was made ends here at once.
        currentStep = nullptr;
        step->SetState(MWSequenceElement::kDone, 0);
    } else {
        newOrder = 1;
    }
    return true;
}
