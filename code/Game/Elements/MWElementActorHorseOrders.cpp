// The horse's orders: standing, walking and galloping with its saddle element and rider on its
// own place and frame, rearing, throwing the rider, turning into a parking place, riding a
// moving element; and the steps the horse itself starts.
#include "Elements/MWElementActorHorse.h"

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHorseParking.h"
#include "AI/MWOrder.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

const char* const kHorseOrdersSource = "code/Game/Elements/MWElementActorHorseOrders.cpp";
// Both formats take the horse's frame count, the rider's file name and the rider's frame count, in
// that order; CheckRiderFrames passes the same arguments to either.
constexpr const char* kWalkMismatch = "Synchronisation of horse walk failed: Horse anim has %u "
                                      "frames, anim of rider '%s' has %u frames.";
constexpr const char* kGallopMismatch = "Synchronisation of horse gallop failed: Horse anim has "
                                        "%u frames, anim of rider '%s' has %u frames.";
// How far in front of the element below a following element is drawn.
constexpr float kDepthStep = 0.001f;
// The rider's action codes and animations.
constexpr int32_t kRiderStanding = 16;
// The walking and galloping codes serve three uses: the rider's action code, the rider's animation
// and the saddle element's animation. Changing one of them changes all three.
constexpr int32_t kRiderWalking = 18;
constexpr int32_t kRiderGalloping = 19;
constexpr int32_t kRiderThrown = 21;
// A rider with this action code keeps its own animation.
constexpr int32_t kRiderOwnAnimation = 15;
constexpr int32_t kMountedPosture = 1;
// Horse animations.
constexpr uint32_t kStand = 0;
constexpr uint32_t kWalk = 3;
constexpr uint32_t kGallop = 5;
// The throw and rear numbers are also the kinds of the orders that play them, written out as 130
// and 131 in ExecuteOrder and StartAction; the two places must stay in step.
constexpr uint32_t kThrow = 130;
constexpr uint32_t kRear = 131;
// Orders.
constexpr int32_t kOrderParkTurn = 224;
constexpr int32_t kOrderPark = 215;
constexpr int32_t kOrderBond = 267;
// The gait codes of the following step.
constexpr int32_t kFollowWalk = 195;
constexpr int32_t kFollowRun = 196;
// How far a thrown rider drifts back over the throw.
constexpr float kThrowDistance = 60.0f;
// The gallop's tit-bit on bare ground.
constexpr uint32_t kGallopMarkKind = 5;
// The approach of a reserved user that follows the moving horse.
constexpr float kFollowHorseDistance = 50.0f;
constexpr int32_t kUserCancelPriority = 8;
// The horse's own steps: rear up; rear up and throw the rider.
constexpr int32_t kRearCommand = 42;
constexpr int32_t kThrowCommand = 43;
// The priority of the rearing step.
constexpr int32_t kRearPriority = 5;
constexpr int32_t kThrowPriority = 0;

} // namespace

// Directions run from 0 to 15 and wrap, so the difference is masked with 15. With parking 4, a
// horse facing 10 gives k = 6 and aims at 5, while one facing 1 gives k = 13 and aims at 3. A
// difference of exactly 8 takes the plus side, and a horse that already faces the parking
// direction keeps it.
uint16_t MWElementActorHorse::ParkingApproachDirection(uint16_t current, uint16_t parking)
{
    const uint16_t d = parking & 15;
    const uint16_t k = (current - d) & 15;
    if (k == 0) return d;
    return static_cast<uint16_t>((k <= 8 ? d + 1 : d - 1) & 15);
}

// A rider can be assigned without being in the saddle yet, so the posture is tested as well as the
// pointer.
bool MWElementActorHorse::HasMountedRider() const
{
    return rider != nullptr && rider->sprite->posture == kMountedPosture;
}

// The animation is the saddle element's own number, not the horse's: a walking horse plays 3 while
// its saddle element is given 18. The frame is taken from the horse's sprite, so the horse must
// have been animated before this call.
void MWElementActorHorse::FollowWithSaddle(uint32_t animation)
{
    if (saddleElement == nullptr) return;
    saddleElement->PlaceAtActor(this, false);
    saddleElement->sprite->SetDepthNear(this, false);
    saddleElement->SyncAnimationFrame(animation, *sprite);
}

// The rider must not be null; callers test it first. The depth builds on the saddle element's, so
// where both move in a tick FollowWithSaddle goes first, or the rider would be layered on an
// outdated depth. A saddle element at depth 0.5 puts the rider at 0.501.
void MWElementActorHorse::PlaceRider()
{
    rider->PlaceAtActor(this, false);
    const MWSprite* below = saddleElement != nullptr ? saddleElement->sprite : sprite;
    rider->sprite->depth = below->depth + kDepthStep;
}

void MWElementActorHorse::CheckRiderFrames(uint32_t horseAnimation, uint32_t riderAnimation,
                                           bool gallop)
{
    const uint16_t horseFrames = GetAnimationFrameCount(horseAnimation);
    const uint16_t riderFrames = rider->GetAnimationFrameCount(riderAnimation);
    // The rider copies the horse's frame, so unequal counts would put the two out of step. A
    // mismatch is only reported; the animation goes on.
    if (horseFrames == riderFrames) return;
    ReportMessage(1, kHorseOrdersSource, __LINE__, gallop ? kGallopMismatch : kWalkMismatch,
                  unsigned{horseFrames}, rider->sprite->fileName.c_str(), unsigned{riderFrames});
}

void MWElementActorHorse::AddGallopMark()
{
    // A horse that has not left its previous ground point leaves no mark, so galloping on the spot
    // does not pile marks up.
    if (sprite->groundPoint == sprite->previousGroundPoint || sprite->projectionValue != 0)
        return;
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(sprite->worldPoint, sprite->layer, kGallopMarkKind, nullptr, 0,
                            nullptr, false, sprite->displayLayer);
}

// ---------------------------------------------------------------------------------------------
// Orders

int32_t MWElementActorHorse::ExecuteOrder(MWOrder* order)
{
    // With no order the horse carries on with its current action code, which goes through the same
    // cases.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    switch (kind) {
    case 0: {
        // A bare horse has no saddle or rider to carry along, so the base class does all the work
        // and its result is not passed on.
        if (saddleElement == nullptr) {
            MWElementActorAnimal::ExecuteOrder(order);
            return 0;
        }
        const int32_t status = sprite->PlayAnimation(order, kStand, 4, false);
        FollowWithSaddle(kStand);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        // The rider is placed and given the standing code, but its frame is not synchronised here,
        // unlike in the gaits.
        if (HasMountedRider()) {
            PlaceRider();
            rider->actorState = 0;
            rider->actionCode = kRiderStanding;
        }
        return status;
    }
    // Each gait answers to several order kinds; 3 and 198 walk, while 5, 199 and 241 gallop.
    case 3:
    case 198: return ExecuteGaitOrder(order, false);
    case 5:
    case 199:
    case 241: return ExecuteGaitOrder(order, true);
    case 130: return ExecuteThrowOrder(order);
    case 131: {
        const int32_t status = sprite->PlayAnimation(order, kRear, 0, false);
        FollowWithSaddle(kRear);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case kOrderPark: return ExecuteParkOrder(order);
    case kOrderParkTurn: return ExecuteParkTurnOrder(order);
    case kOrderBond: return ExecuteBondMoveOrder(order);
    default: return MWElementActorAnimal::ExecuteOrder(order);
    }
}

int32_t MWElementActorHorse::ExecuteGaitOrder(MWOrder* order, bool gallop)
{
    const uint32_t horseAnimation = gallop ? kGallop : kWalk;
    const int32_t riderCode = gallop ? kRiderGalloping : kRiderWalking;
    // Only the first tick of an order leaves the parking place and sets the rider's code. Later
    // ticks must not set it again, since a rider may have switched to its own animation in the
    // meantime.
    if (order != nullptr && newOrder != 0) {
        parked = 0;
        if (rider != nullptr) rider->actionCode = riderCode;
    }
    // The base class moves and animates the horse first. The saddle element and rider copy its
    // place and frame afterwards; copying earlier would leave them one tick behind.
    const int32_t status = MWElementActorAnimal::ExecuteOrder(order);
    if (gallop) AddGallopMark();
    if (saddleElement != nullptr) {
        FollowWithSaddle(static_cast<uint32_t>(riderCode));
        saddleElement->active = active;
    }
    if (rider != nullptr) {
        // Activity is passed on to an assigned rider even when it is not mounted; place and frame
        // follow only for the mounted posture.
        rider->active = active;
        if (rider->sprite->posture == kMountedPosture) {
            CheckRiderFrames(horseAnimation, static_cast<uint32_t>(riderCode), gallop);
            PlaceRider();
            if (rider->actionCode != kRiderOwnAnimation)
                rider->SyncAnimationFrame(static_cast<uint32_t>(riderCode), *sprite);
        }
    }
    return status;
}

// The first tick works out how far the rider may drift, each tick moves the rider by the drift
// gathered so far, and the last one delivers the blow and separates the two.
int32_t MWElementActorHorse::ExecuteThrowOrder(MWOrder* order)
{
    if (order != nullptr && newOrder != 0) {
        parked = 0;
        // Both vectors are members and still hold the values of an earlier throw, so they are
        // cleared even when there is no rider or no room to drift.
        m_throwDrift = VCGeoVector2D(0.0f, 0.0f);
        m_throwOffset = VCGeoVector2D(0.0f, 0.0f);
        if (rider != nullptr) {
            rider->CancelSequence(0, true);
            rider->actionCode = kRiderThrown;
            PlaceRider();
            VCGeoVector2D back;
            // Flipping the bit of value 8 turns a direction of 0 to 15 into its opposite: 3
            // becomes 11 and 11 becomes 3. The rider therefore falls behind the horse.
            back.SetDirection16(sprite->direction ^ 8, 1.0f);
            back = back.Normalized();
            back = VCGeoVector2D(back.x * kThrowDistance, back.y * kThrowDistance);
            const VCGeoPoint2D& from = sprite->groundPoint;
            const VCGeoPoint2D to(from.x + back.x, from.y + back.y);
            const MWFastFindGrid* level = grid != nullptr ? grid : MWFastFindGrid::gInstance;
            // The drift is spread evenly over the frames: 60 units over 20 frames make 3 per
            // frame. If the end point cannot be reached, the drift stays zero and the rider comes
            // down at the horse's place instead of being pushed through an obstacle.
            const uint16_t frames = GetAnimationFrameCount(kThrow);
            // Without frames there is no per-frame share of the drift.
            if (level != nullptr && frames != 0 &&
                level->IsPlaceReachable(from, to, sprite->layer, rider->GetPosturePosition()))
                m_throwDrift = VCGeoVector2D(back.x / frames, back.y / frames);
        }
    }
    const int32_t status = sprite->PlayAnimation(order, kThrow, 0, false);
    AddGallopMark();
    FollowWithSaddle(kThrow);
    if (rider != nullptr) {
        // This puts the rider back on the horse every tick, so the whole gathered offset has to be
        // added again below, not just the newest share.
        rider->PlaceAtActor(this, false);
        // The offset grows only when SyncRiderFrame returns true, not on every tick, which ties
        // the distance to the animation's frames.
        if (rider->SyncRiderFrame(static_cast<uint32_t>(kRiderThrown), *sprite))
            m_throwOffset = VCGeoVector2D(m_throwOffset.x + m_throwDrift.x,
                                          m_throwOffset.y + m_throwDrift.y);
        if (m_throwOffset.x != 0.0f || m_throwOffset.y != 0.0f) {
            const VCGeoPoint2D& at = sprite->groundPoint;
            rider->sprite->SetPosition(
                VCGeoPoint2D(at.x + m_throwOffset.x, at.y + m_throwOffset.y));
            rider->sprite->Update();
        }
        rider->sprite->SetDepthNear(this, false);
    }
    // The blow needs the rider pointer, so it comes before the pointer is cleared. From then on
    // the horse no longer carries the rider along.
    if (status == kStatusDone) {
        if (rider != nullptr) rider->ReceiveBlow(10, this, 1);
        rider = nullptr;
        parked = 0;
    }
    return status;
}

// Parking happens in two parts: the horse walks to the place while turning to a direction next to
// the final one, and the remaining turn is then made on the spot by ExecuteParkTurnOrder.
int32_t MWElementActorHorse::ExecuteParkOrder(MWOrder* order)
{
    // AdjustMoveSequence left the place's direction in valueD. Without a current step the horse
    // keeps the direction it has.
    const uint16_t parking =
        currentStep != nullptr ? static_cast<uint16_t>(currentStep->valueD & 15) : sprite->direction;
    if (order != nullptr && newOrder != 0) {
        if (HasMountedRider()) rider->actionCode = kRiderWalking;
        // Worked out once, at the start. The result depends on the current direction, so computing
        // it again during the turn could move the goal.
        m_parkDirection = ParkingApproachDirection(sprite->direction, parking);
    }
    sprite->targetDirection = m_parkDirection;
    const bool turning = sprite->direction != sprite->targetDirection;
    if (turning) sprite->TurnStepDelayed(2);
    // The target is saved across the moving animation and put back after it, so whatever direction
    // the movement sets does not replace the parking turn.
    const uint16_t kept = sprite->targetDirection;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const int32_t status = sprite->PlayAnimationMoving(order, next, kWalk, 1, 0, false);
    sprite->targetDirection = kept;
    FollowWithSaddle(static_cast<uint32_t>(kRiderWalking));
    if (HasMountedRider()) {
        PlaceRider();
        rider->SyncAnimationFrame(static_cast<uint32_t>(kRiderWalking), *sprite);
    }
    if (status == kStatusStarted) SetPostureAndState(0, 1);
    if (status != kStatusDone) return status;

    // The place counts as taken on arrival, before any remaining turn has been made.
    parked = 1;
    // The same order object becomes the turn order and the status stays running, so the step goes
    // on and the next tick is dispatched to ExecuteParkTurnOrder. With parking 4 and an approach
    // from 10, the horse arrives facing 5 at best and still has to turn to 4.
    if (sprite->direction != parking && order != nullptr) {
        // Arrived while still turning: the turn is finished in place.
        order->kind = kOrderParkTurn;
        order->Renumber();
        sprite->targetDirection = parking;
        return kStatusRunning;
    }
    SetPostureAndState(0, 0);
    // Horse, saddle element and rider all get the exact direction, and their targets as well, so
    // none of them goes on turning after the order ends.
    for (MWElement* element : {static_cast<MWElement*>(this), saddleElement,
                               static_cast<MWElement*>(rider)}) {
        if (element == nullptr) continue;
        element->sprite->direction = parking;
        element->sprite->targetDirection = parking;
    }
    return status;
}

int32_t MWElementActorHorse::ExecuteParkTurnOrder(MWOrder* order)
{
    if (order != nullptr && newOrder != 0 && HasMountedRider()) rider->actionCode = kRiderWalking;
    // Sampled before the turn step, so the tick that reaches the target still returns the
    // animation's status. The next tick finds nothing left to turn and reports the order done.
    const bool turning = sprite->direction != sprite->targetDirection;
    if (turning) sprite->TurnStepDelayed(2);
    const int32_t status = sprite->PlayAnimation(order, kWalk, 4, false);
    FollowWithSaddle(static_cast<uint32_t>(kRiderWalking));
    // The test is on the action code set at the start of the order, so a rider that changed its
    // action since then is left alone.
    if (rider != nullptr && rider->actionCode == kRiderWalking) {
        PlaceRider();
        rider->SyncAnimationFrame(static_cast<uint32_t>(kRiderWalking), *sprite);
    }
    return turning ? status : kStatusDone;
}

int32_t MWElementActorHorse::ExecuteBondMoveOrder(MWOrder* order)
{
    const int32_t status = MWElementActorAnimal::ExecuteOrder(order);
    // The gait is taken from the order that comes next: kinds 5 and 196 mean a gallop. Anything
    // else, including no following order, gives the walk.
    const MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const int32_t gait = next != nullptr ? next->kind : kRiderStanding;
    const bool gallop = gait == 5 || gait == kFollowRun;
    const int32_t riderCode = gallop ? kRiderGalloping : kRiderWalking;
    if (saddleElement != nullptr) {
        // Compared before FollowWithSaddle, which moves the saddle element to the new animation;
        // afterwards the change could no longer be seen. Preloading is thus limited to ticks on
        // which the animation switches.
        const bool changed = saddleElement->sprite->currentAnimation != riderCode;
        FollowWithSaddle(static_cast<uint32_t>(riderCode));
        if (changed) saddleElement->sprite->PreloadCurrentAnimation();
    }
    if (HasMountedRider()) {
        PlaceRider();
        if (rider->GetActionCode() != kRiderOwnAnimation) {
            rider->actionCode = riderCode;
            rider->SyncAnimationFrame(static_cast<uint32_t>(riderCode), *sprite);
        }
    }
    return status;
}

int32_t MWElementActorHorse::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    const int32_t status = MWElementActorAnimal::AnimateMove(order, nextOrder, moveCode);
    const int32_t animation = sprite->currentAnimation;
    if (animation == static_cast<int32_t>(kGallop)) AddGallopMark();
    // Saddle and rider follow the animation that the base class really chose, not the requested
    // move code. The value -1 stands for any other horse animation and leaves their animations
    // untouched.
    int32_t riderCode = -1;
    if (animation == static_cast<int32_t>(kStand)) riderCode = kRiderStanding;
    if (animation == static_cast<int32_t>(kWalk)) riderCode = kRiderWalking;
    if (animation == static_cast<int32_t>(kGallop)) riderCode = kRiderGalloping;
    // Standing needs a translation, because the saddle element uses 0 where the rider uses 16; the
    // walking and galloping numbers are the same for both.
    if (saddleElement != nullptr && riderCode != -1)
        FollowWithSaddle(riderCode == kRiderStanding ? kStand : static_cast<uint32_t>(riderCode));
    if (HasMountedRider()) {
        const bool gallop = moveCode == kFollowRun;
        CheckRiderFrames(gallop ? kGallop : kWalk, gallop ? kRiderGalloping : kRiderWalking,
                         gallop);
        PlaceRider();
        if (rider->GetActionCode() != kRiderOwnAnimation && riderCode != -1) {
            rider->actionCode = riderCode;
            // A standing rider gets the code but keeps its own frame; only the two gaits are tied
            // to the horse's frame.
            if (riderCode != kRiderStanding)
                rider->SyncAnimationFrame(static_cast<uint32_t>(riderCode), *sprite);
        }
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Steps

void MWElementActorHorse::OnSequenceEnded(MWSequenceElement* step)
{
    // Step and command are saved before the base class runs, because its handling of the end may
    // change currentStep.
    MWSequenceElement* current = currentStep;
    const int32_t currentCommand = current != nullptr ? current->command : -1;
    MWElementActorAnimal::OnSequenceEnded(step);
    // Only an NPC rider is told about the end of the horse's steps, through its behaviour; a
    // player character gets no event here.
    if (!HasNPCRider()) return;
    auto* behaviour = dynamic_cast<MWArtificialIntelligence*>(rider);
    if (behaviour == nullptr) return;
    if (currentCommand == kThrowCommand) {
        MWAIEvent event;
        event.code = MWAIEvent::kStepEnded;
        behaviour->HandleEvent(event);
    }
    // The movement report is limited to the step the horse was carrying out, with a command from
    // 18 to 24. A step with command 20 that ended in the done state posts kMovementDone; any other
    // end state posts kMovementFailed.
    if (step != nullptr && step == current && step->command >= 18 && step->command <= 24)
        behaviour->PostEvent(step->state == MWSequenceElement::kDone ? MWAIEvent::kMovementDone
                                                                      : MWAIEvent::kMovementFailed);
}

void MWElementActorHorse::StartAction(MWSequenceElement* step, int32_t code)
{
    const int32_t command = step != nullptr ? step->command : -1;
    if (command == MWStepCommand::kGoTo) {
        // The horse does the moving for its rider, so the rider's own steps are cancelled before
        // the horse sets off.
        if (rider != nullptr) rider->CancelSequence(kUserCancelPriority, true);
        if (MWElementActor* user = reservedUser) {
            if (auto* character = dynamic_cast<MWElementActorPC*>(user))
                character->goingToHorse = 0;
            user->CancelSequence(kUserCancelPriority);
            if (MWSequenceManager::gInstance != nullptr) {
                // The old sequences are aborted before the follow step is added; in the opposite
                // order the abort could take the new step with them.
                MWSequenceManager::gInstance->AbortActorSequences(user);
                // The user follows the moving horse.
                auto* follow = new MWSequenceElement;
                // The user gets the horse's own action code from this step, so it follows in the
                // gait the horse was ordered to use.
                follow->SetTargetAction(1, MWStepCommand::kApproach, user, this,
                                        step->actionCode, kFollowHorseDistance);
                MWSequenceManager::gInstance->AddSingleStep(follow);
            }
        }
        MWElementActorAnimal::StartAction(step, code);
        return;
    }
    // The step is not null here, since a null step gives command -1, which matches none of these
    // commands.
    if (command == kRearCommand) {
        auto* rear = new MWOrder;
        rear->kind = 131;
        step->AddOrder(rear);
        return;
    }
    if (command == kThrowCommand) {
        // A second throw order would run the first-tick setup again and reset the drift in the
        // middle of the fall, so a repeated step ends at once without adding an order.
        if (sprite->currentAnimation == static_cast<int32_t>(kThrow)) {
            // Already throwing: the step has nothing left to do.
            step->SetState(MWSequenceElement::kDone, 0);
            return;
        }
        auto* toss = new MWOrder;
        toss->kind = 130;
        step->AddOrder(toss);
        return;
    }
    MWElementActorAnimal::StartAction(step, code);
}

int32_t MWElementActorHorse::OrderPriority(const MWSequenceElement* step)
{
    if (step != nullptr && step->command == kRearCommand) return kRearPriority;
    if (step != nullptr && step->command == kThrowCommand) return kThrowPriority;
    return MWElementActorAnimal::OrderPriority(step);
}

void MWElementActorHorse::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                               uint32_t& postureCode, uint32_t& stanceCode)
{
    // Both steps ask for state, posture and stance 0; all other steps keep the base class's
    // requirements.
    if (step != nullptr &&
        (step->command == kRearCommand || step->command == kThrowCommand)) {
        stateCode = 0;
        postureCode = 0;
        stanceCode = 0;
        return;
    }
    MWElementActorAnimal::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

// Adds a parking order to a ridden horse's move when its target lies on a parking place, so that
// the rider need not ask for parking separately.
void MWElementActorHorse::AdjustMoveSequence(MWSequenceElement* step)
{
    if (rider == nullptr || step == nullptr) return;
    MWOrder* first = step->GetFirstOrder();
    // Moves of the following kinds, 195 and 196, are left as they are, and so is a step that the
    // same horse continues with another one, since it would only pass through the place.
    if (first == nullptr || first->kind == kFollowWalk || first->kind == kFollowRun) return;
    if (step->next != nullptr && step->next->actor == this) return;
    const MWParkingAttendant* attendant = MWParkingAttendant::Instance();
    if (attendant == nullptr) return;
    MWLocation location;
    location.x = first->point.x;
    location.y = first->point.y;
    location.area = step->sector;
    location.layer = sprite->layer;
    const MWHorseParking* place = attendant->FindParkingAt(location);
    if (place == nullptr) return;
    // The copy keeps the move's other settings; only the kind, the target point and flagC are
    // replaced. The point is snapped to the place, so the horse stops exactly on it and not where
    // the click fell.
    auto* park = new MWOrder(*first);
    park->kind = kOrderPark;
    park->point = place->SnapToPlace(location).GetPoint();
    park->flagC = 0;
    step->AddOrder(park);
    // ExecuteParkOrder reads the direction back from here and masks it to 0 to 15, so valueD must
    // not be used for anything else on such a step.
    step->valueD = place->direction;
}
