// The animal's behaviour: the pass every 16 ticks (stepping aside, calling the alarm, the
// countdown of an alarmed animal, wandering), the reactions to stimuli, the flight and the end
// of its own steps. Everything ends in steps queued to the sequence manager.
#include "Elements/MWElementActorAnimal.h"

#include <memory>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWFenwu.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSeekPoint.h"
#include "World/MWSectorMotionArea.h"

namespace {

// Walk flags.
constexpr uint16_t kFlagRun = 0x1;
constexpr uint16_t kFlagStyle133 = 0x8;
constexpr uint16_t kFlagReachable = 0x10;
// Both flag sets carry the reachability bit, so a step of a wander or a flight is refused when the
// straight way to its target is blocked. kRunFlags adds only the run bit.
constexpr uint16_t kWalkFlags = 0x14;
constexpr uint16_t kRunFlags = 0x15;
// Walking styles of a go-to step.
constexpr int32_t kStyleWalk = MWActionCode::kWalk;
constexpr int32_t kStyleRun = MWActionCode::kRun;
constexpr int32_t kStyle133 = 133;
// The horse's rearing step, which throws a rider off.
constexpr int32_t kCommandRear = 43;
// The range of the search for a seek point close by.
constexpr int32_t kNearRefugeRange = 50;
constexpr int kFleeTries = 20;
// A seek point at least this far counts as none.
constexpr float kNoSeekPoint = 65432.0f;
// Fenwu's animation whose hot point the returning animal walks up to.
constexpr uint32_t kFenwuCallAnimation = 97;
// The broadcast event types of the alarm by subtype (1, 3 and 5).
constexpr uint32_t kAlarmEvent1 = 16;
constexpr uint32_t kAlarmEvent3 = 18;
constexpr uint32_t kAlarmEvent5 = 17;

// The element's own manager comes before the global one. The result can still be null, so callers
// test it or leave the test to Queue.
MWSequenceManager* ManagerOf(const MWElement& element)
{
    if (element.sequenceManager != nullptr) return element.sequenceManager;
    return MWSequenceManager::gInstance;
}

VCGeoVector2D UnitOfDirection(int32_t direction)
{
    VCGeoVector2D unit;
    unit.SetDirection16(direction, 1.0f);
    return unit;
}

// Queues the sequence, or deletes it without a manager; whether it was queued.
bool Queue(MWSequenceManager* manager, std::unique_ptr<MWSequence> sequence)
{
    if (manager == nullptr) return false;
    // The manager takes over the raw pointer here, so the caller must not touch the sequence
    // afterwards.
    manager->AddSequence(sequence.release());
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The behaviour pass.

void MWElementActorAnimal::PeriodicBehaviour()
{
    // The flag is rebuilt on each pass. Its old value limits CallAlarm to the pass in which the
    // posse comes into the wide box; while a member stays inside, later passes only keep posseNear
    // set.
    const uint8_t wasNear = posseNear;
    posseNear = 0;
    const MWEngine* engine = MWEngine::Instance();
    // Without a wide box the whole scan is skipped, near box included, and posseNear stays 0.
    if (wideBox.IsValid() && engine != nullptr) {
        const VCGeoPoint2D& here = sprite->groundPoint;
        const VCGeoBoundingBox2D nearHere =
            nearBox.IsValid() ? nearBox.Plus(here) : VCGeoBoundingBox2D();
        const VCGeoBoundingBox2D wideHere = wideBox.Plus(here);
        // A small animal steps aside from an actor of any size; the larger ones ignore actors of
        // size class 0.
        const bool small = GetSizeClass() == 0;
        // By index: the alarm's broadcast may reach code that changes the list.
        const std::vector<MWElement*>& elements = engine->elementList;
        for (size_t i = 0; i < elements.size(); ++i) {
            MWElement* element = elements[i];
            if (element == nullptr || element == this || element->sprite == nullptr) continue;
            if (!MWElementKind::IsActor(element->kind)) continue;
            const MWSprite& other = *element->sprite;
            // Ground points are compared only within one motion area and layer, so an actor above
            // or below at the same x and y does not count.
            if (other.motionArea != sprite->motionArea || other.layer != sprite->layer) continue;
            const VCGeoPoint2D& at = other.groundPoint;
            if (nearHere.Contains(at) && (small || element->GetSizeClass() != 0)) {
                threatPoint = at;
                // The comparison relies on the order of MWAnimalState: values 0 to 3 may be
                // interrupted, while an alarmed (4) or fleeing (5) animal keeps its flight. A new
                // state inserted into the enum must respect this.
                if (scriptLock == 0 && state <= AnimalSteppingAside) StepAside();
                ClearCountdownIfStateChanged();
            }
            // This test is independent of the near box, so one posse member can cause both a step
            // aside and an alarm in the same pass.
            if (MWElementKind::IsPlayerCharacter(element->kind) && wideHere.Contains(at)) {
                posseNear = 1;
                if (wasNear == 0) {
                    threatPoint = at;
                    if (scriptLock == 0 && state <= AnimalSteppingAside) CallAlarm();
                    ClearCountdownIfStateChanged();
                }
            }
        }
    }

    // The countdown runs in behaviour passes, not ticks: the 5 set by RaiseAlarm means flight on
    // the fifth pass, at most 80 ticks later. If it runs out while the script lock is set, it is
    // used up and no flight starts.
    if (behaviourCountdown != 0) {
        --behaviourCountdown;
        if (behaviourCountdown == 0 && scriptLock == 0 &&
            (state == AnimalAlarmed || state == AnimalFleeing)) {
            state = AnimalFleeing;
            Flee(false);
        }
        ClearCountdownIfStateChanged();
    }

    // From here on only wandering is decided, which needs a calm animal that nobody rides, claims
    // or commands.
    if (state != AnimalCalm || IsParked() || subtype == 7) return;
    if (Rider() != nullptr || HasClaimant()) return;
    // InitBehaviour starts this delay at the animal's number, so animals set up together take
    // their first walks on different passes. The extra spread is dropped while waiting, so it
    // builds up only over failed tries that follow each other directly.
    if (wanderDelay != 0) {
        --wanderDelay;
        extraSpread = 0;
    } else if (scriptLock == 0) {
        Wander();
        ClearCountdownIfStateChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Walking.

void MWElementActorAnimal::SetRoamBox()
{
    // A roam size of 50 gives 25 to each side of the ground point; 65432 gives 32716.
    const float half = static_cast<float>(Row().roamSize >> 1);
    const VCGeoPoint2D& here = sprite->groundPoint;
    roamBox = VCGeoBoundingBox2D(here.x - half, here.y - half, here.x + half, here.y + half);
}

void MWElementActorAnimal::Wander()
{
    const MWAnimalBehaviourTable& row = Row();
    const VCGeoPoint2D here = sprite->groundPoint;
    // The zero test guards the modulus for a row without a delay. Row 0, with 50, yields waits of
    // 0 to 49 passes.
    const auto randomWait = [&row] {
        return static_cast<uint16_t>(row.wanderDelay != 0 ? ShellRand() % row.wanderDelay : 0);
    };
    // An animal outside its box heads for the centre. Flags 0 leave out the reachability test, so
    // only the level bounds can refuse this walk.
    if (!roamBox.Contains(here)) {
        WalkTo(roamBox.GetCenter(), 0);
        state = AnimalWalking;
        wanderDelay = randomWait();
        return;
    }
    const int32_t spread = static_cast<uint8_t>(row.turnSpread + extraSpread);
    // The new heading differs from the present one by at most spread sixteenths to either side,
    // and the mask wraps it round. With spread 2 and heading 1, a draw of 0 gives 1 + 0 - 2 = -1,
    // which becomes 15.
    const int32_t direction = (sprite->direction + ShellRand() % (2 * spread + 1) - spread) & 15;
    const int32_t length = row.stepLength;
    // A step length of 20 gives 0 to 19 plus 4, so 4 to 23. Running adds another 20, for 24 to 43.
    float distance = static_cast<float>((length != 0 ? ShellRand() % length : 0) + length / 5);
    uint16_t flags = kWalkFlags;
    if (posseNear != 0 || ShellRand() % 100 < row.runPercentage) {
        distance += static_cast<float>(length);
        flags = kRunFlags;
    }
    const VCGeoPoint2D target = here.Plus(VectorTimesScalar(UnitOfDirection(direction), distance));
    if (WalkTo(target, flags)) {
        // Only a calm animal changes to walking and draws a new wait. React and OnSequenceEnded
        // also call this for a watching animal, which then keeps its state.
        if (state == AnimalCalm) {
            state = AnimalWalking;
            wanderDelay = randomWait();
        } else {
            extraSpread = 0;
        }
    } else if (extraSpread < 8) {
        // A refused target widens the next draw by one sixteenth on each side, and the zero delay
        // lets the next pass try again. At 8 extra the draw has at least 17 offsets, enough for
        // all 16 directions, so more would gain nothing.
        ++extraSpread;
        wanderDelay = 0;
    }
}

bool MWElementActorAnimal::CanWalkTo(const VCGeoPoint2D& point, uint16_t flags) const
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    const VCGeoVector2D& level = engine->levelSize;
    // The border itself is refused. Writing the test as a negated conjunction also refuses a point
    // with a NaN coordinate.
    if (!(point.x > 0.0f && point.x < level.x && point.y > 0.0f && point.y < level.y))
        return false;
    if ((flags & kFlagReachable) != 0)
        return grid != nullptr && grid->IsPlaceReachable(sprite->groundPoint, point, sprite->layer,
                                                         sprite->GetCurrentPosturePosition());
    return true;
}

bool MWElementActorAnimal::WalkTo(const VCGeoPoint2D& point, uint16_t flags)
{
    if (!CanWalkTo(point, flags)) return false;
    // Style 133 takes precedence over running, and a run falls back to the walk when the sprite
    // has no running animation for its present direction.
    int32_t style = kStyleWalk;
    if ((flags & kFlagStyle133) != 0)
        style = kStyle133;
    else if ((flags & kFlagRun) != 0 && sprite->GetAnimationRow(kStyleRun, sprite->direction))
        style = kStyleRun;
    // A living rider gets the step in place of the animal; with a dead one the animal walks by
    // itself.
    MWElement* walker = this;
    if (MWElement* rider = Rider();
        rider != nullptr && rider->sprite->posture != MWPositionInterface::kPostureDead)
        walker = rider;
    MWSequenceManager* manager = ManagerOf(*this);
    if (manager == nullptr) return false;
    auto* step = new MWSequenceElement;
    step->SetPointAction(1, MWStepCommand::kGoTo, walker, point, style, nullptr, 0.0f, 0, 0);
    manager->AddSingleStep(step);
    // True means that the step was queued, not that the animal has arrived; OnSequenceEnded deals
    // with the end of the walk.
    return true;
}

void MWElementActorAnimal::StepAside()
{
    if (subtype != 1 && subtype != 3 && subtype != 5) return;
    const VCGeoPoint2D& here = sprite->groundPoint;
    const VCGeoVector2D away = here.VectorFrom(threatPoint);
    // On the very spot of the threat there is no direction to step in, and a zero vector cannot be
    // normalised.
    if (away.SquaredLength() == 0.0f) return;
    const float length = MWAnimalBehaviourTable::kRows[subtype].stepLength;
    // The target lies on the line from the threat through the animal. With the threat at (0, 0),
    // subtype 5 (length 10) at (3, 4) heads for (9, 12).
    WalkTo(here.Plus(VectorTimesScalar(away.Normalized(), length)), kRunFlags);
    state = AnimalSteppingAside;
}

// ---------------------------------------------------------------------------------------------
// Alarms.

void MWElementActorAnimal::CallAlarm()
{
    uint32_t type = 0;
    switch (subtype) {
    case 1: type = kAlarmEvent1; break;
    case 3: type = kAlarmEvent3; break;
    case 5: type = kAlarmEvent5; break;
    default: return;
    }
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(type, location, sprite->worldPoint.z, this);
    // The state must be set before React, whose all-clear case then takes the watching branch: the
    // animal wanders off at once if the posse is near and otherwise calms down.
    state = AnimalWatching;
    React(StimulusAllClear);
}

void MWElementActorAnimal::RaiseAlarm()
{
    // Alarms are counted so that overlapping ones end only with the last EndAlarm. A further alarm
    // during the wait raises the count and sets the distance but does not restart the countdown; a
    // fleeing animal goes back to waiting.
    ++alarmCount;
    fleeDistance = 200;
    if (state == AnimalAlarmed) return;
    state = AnimalAlarmed;
    behaviourCountdown = 5;
    countdownState = AnimalAlarmed;
}

void MWElementActorAnimal::RaiseStrongAlarm()
{
    ++alarmCount;
    // Compared with RaiseAlarm, the animal runs twice as far and waits two passes instead of five.
    fleeDistance = 400;
    if (state == AnimalAlarmed) return;
    state = AnimalAlarmed;
    behaviourCountdown = 2;
    countdownState = AnimalAlarmed;
}

void MWElementActorAnimal::EndAlarm()
{
    // Each call must answer one earlier RaiseAlarm or RaiseStrongAlarm, because the count is
    // unsigned and has to come back to exactly 0 before the animal calms down.
    --alarmCount;
    if (alarmCount != 0) return;
    state = AnimalCalm;
    behaviourCountdown = 5;
    countdownState = AnimalCalm;
}

void MWElementActorAnimal::React(uint32_t stimulus)
{
    // A locked animal drops every stimulus, the alarms and their ends included, so alarmCount does
    // not move during the lock.
    if (scriptLock != 0) return;
    const bool calmOrWatching = state == AnimalCalm || state == AnimalWatching;
    const bool alarmed = state == AnimalAlarmed || state == AnimalFleeing;
    switch (stimulus) {
    case StimulusAllClear:
        if (state == AnimalWatching) {
            if (posseNear != 0)
                Wander();
            else
                state = AnimalCalm;
        } else if (state == AnimalWalking || state == AnimalSteppingAside) {
            state = AnimalCalm;
        } else if (alarmed) {
            // Subtypes 1 to 6 go on with the next leg of their flight; the others become calm.
            if (subtype >= 1 && subtype <= 6)
                Flee(false);
            else
                state = AnimalCalm;
        }
        break;
    case StimulusSettleHere: SetRoamBox(); break;
    case StimulusAlarm: RaiseAlarm(); break;
    case StimulusStrongAlarm: RaiseStrongAlarm(); break;
    case StimulusAlarmGone: EndAlarm(); break;
    case StimulusWanderNow:
        if (calmOrWatching) Wander();
        break;
    case StimulusStepAside:
        if (!alarmed) StepAside();
        break;
    case StimulusCallAlarm:
        if (!alarmed) CallAlarm();
        break;
    case StimulusFleeNow:
        if (alarmed) {
            state = AnimalFleeing;
            Flee(false);
        }
        break;
    default: break;
    }
    ClearCountdownIfStateChanged();
}

// ---------------------------------------------------------------------------------------------
// Flight.

MWSeekPoint* MWElementActorAnimal::FindSeekPointNear(int32_t range)
{
    // The range only shifts the centre of the search at random, by -50 to 49 on each axis for a
    // range of 50. It does not limit how far away the seek point found may be.
    const int32_t span = 2 * range;
    const float dx = static_cast<float>((span > 0 ? ShellRand() % span : 0) - range);
    const float dy = static_cast<float>((span > 0 ? ShellRand() % span : 0) - range);
    const VCGeoPoint2D around = sprite->groundPoint.Plus(VCGeoPoint2D(dx, dy));
    MWSeekPoint* found = nullptr;
    float best = kNoSeekPoint;
    for (MWSeekPoint* candidate : MWSeekPoint::GlobalVector()) {
        if (candidate == nullptr) continue;
        const VCGeoPoint2D at = candidate->location.GetPoint();
        const float d = at.VectorFrom(around).MaxNorm();
        if (!(d < best)) continue;
        // An unreachable candidate leaves best as it was, so a farther point that can be reached
        // still wins.
        if (!CanReachSeekPoint(*candidate)) continue;
        best = d;
        found = candidate;
    }
    return found;
}

template <class Accept>
void MWElementActorAnimal::TryFleeDirections(const VCGeoPoint2D& start, Accept accept)
{
    VCGeoVector2D away = start.VectorFrom(threatPoint);
    for (int i = 0; i < kFleeTries; ++i) {
        // Modulo 15: direction 15 is never taken.
        const int32_t direction = (away.GetDirection16(1.0f) + 15 + ShellRand() % 3) % 15;
        // Each try turns on from the previous one, not from the first direction: from 4 the next
        // is 4, 5 or 6. The length is 50 to 99, measured from start every time.
        away = VectorTimesScalar(UnitOfDirection(direction),
                                 static_cast<float>(50 + ShellRand() % 50));
        const VCGeoPoint2D target = start.Plus(away);
        if (CanWalkTo(target, kRunFlags) && accept(target)) return;
    }
}

void MWElementActorAnimal::Flee(bool near)
{
    if (active == 0) return;
    MWSequenceManager* manager = ManagerOf(*this);
    const VCGeoPoint2D start = sprite->groundPoint;
    // The counter is passed by address so that the route's steps and those added by hand share one
    // numbering within the sequence.
    const auto routeTo = [this](MWSequence& sequence, uint16_t& counter, int32_t style,
                                const MWLocation& to, MWElement* target, float tolerance) {
        return sequence.BuildGoTo(&counter, this, style, sprite->groundPoint, sprite->motionArea,
                                  sprite->layer, to.GetPoint(), to.area, to.layer, target,
                                  tolerance, 0, 0);
    };

    if (subtype >= 1 && subtype <= 6) {
        if (near) {
            MWSeekPoint* refuge = FindSeekPointNear(kNearRefugeRange);
            fleeing = 1;
            state = AnimalFleeing;
            if (refuge == nullptr) return;
            auto sequence = std::make_unique<MWSequence>();
            uint16_t counter = 1;
            if (routeTo(*sequence, counter, kStyleRun, refuge->location, nullptr, 0.0f))
                Queue(manager, std::move(sequence));
            return;
        }
        const VCGeoVector2D away = start.VectorFrom(threatPoint);
        state = AnimalFleeing;
        // Beyond the flee distance on either axis no new leg is queued, and the state stays
        // AnimalFleeing. With 200, an offset of (150, 180) still runs on and (210, 0) does not.
        if (away.MaxNorm() > static_cast<float>(fleeDistance)) return;
        // One call queues one leg. When it is done, OnSequenceEnded calls Flee again, so the
        // flight is a chain of short runs that ends at the flee distance.
        TryFleeDirections(start, [this](const VCGeoPoint2D& target) {
            return WalkTo(target, kRunFlags);
        });
        return;
    }

    if (subtype == 0) {
        MWSeekPoint* refuge =
            near ? FindSeekPointNear(kNearRefugeRange)
                 : FindFarthestSeekPoint(threatPoint,
                                         static_cast<uint16_t>((ShellRand() + 50) & 1000));
        fleeing = 1;
        state = AnimalFleeing;
        auto sequence = std::make_unique<MWSequence>();
        uint16_t counter = 1;
        auto* rear = new MWSequenceElement;
        // Rearing takes the first number, ahead of the run, so that a rider is thrown before the
        // horse bolts.
        rear->SetCodes(counter++, kCommandRear, this, -1, 0, MWActionCode::kFromCommand, 0);
        rear->AppendTo(*sequence);
        if (refuge != nullptr) {
            // The horse may stop short of the refuge by a random amount below half its distance
            // from the threat: at 100 the modulus is 51 and the tolerance 0 to 50. The added 1
            // keeps the modulus above zero, and the bound below keeps the conversion to an integer
            // valid.
            const float reach = 0.5f * start.VectorFrom(threatPoint).MaxNorm() + 1.0f;
            const int32_t modulus = reach < 2147483647.0f ? static_cast<int32_t>(reach) : 1;
            const float tolerance = static_cast<float>(modulus > 0 ? ShellRand() % modulus : 0);
            if (routeTo(*sequence, counter, kStyleRun, refuge->location, nullptr, tolerance))
                Queue(manager, std::move(sequence));
            return;
        }
        TryFleeDirections(start, [&](const VCGeoPoint2D& target) {
            auto* run = new MWSequenceElement;
            run->SetPointAction(counter++, MWStepCommand::kGoTo, this, target, kStyleRun, nullptr,
                                0.0f, 0, 0);
            run->AppendTo(*sequence);
            return true;
        });
        // The sequence is queued even when no direction passed the tests; the horse then only
        // rears.
        Queue(manager, std::move(sequence));
        return;
    }

    // The flag keeps repeated calls from queuing a second return while one is under way. It is set
    // only once Fenwu is found.
    if (subtype == 7 && fleeing == 0) {
        const MWEngine* engine = MWEngine::Instance();
        MWFenwu* fenwu = engine != nullptr ? engine->fenwu : nullptr;
        if (fenwu == nullptr) return;
        fleeing = 1;
        ReturnToFenwu(fenwu->sprite->DistanceToHotPoint(kFenwuCallAnimation));
    }
}

void MWElementActorAnimal::ReturnToFenwu(float tolerance)
{
    const MWEngine* engine = MWEngine::Instance();
    MWFenwu* fenwu = engine != nullptr ? engine->fenwu : nullptr;
    if (fenwu == nullptr) return;
    MWLocation there;
    fenwu->sprite->GetLocation(there);
    auto sequence = std::make_unique<MWSequence>();
    uint16_t counter = 1;
    if (!sequence->BuildGoTo(&counter, this, kStyleWalk, sprite->groundPoint, sprite->motionArea,
                             sprite->layer, there.GetPoint(), there.area, there.layer, fenwu,
                             tolerance, 0, 0))
        return;
    // The receiving step joins the same sequence behind the walk. Without a route neither is
    // queued.
    auto* receive = new MWSequenceElement;
    receive->SetTargetAction(counter++, MWStepCommand::kFenwuReceiveCompanion, this, fenwu,
                             MWActionCode::kFromCommand, 0.0f);
    receive->AppendTo(*sequence);
    Queue(ManagerOf(*this), std::move(sequence));
}

// ---------------------------------------------------------------------------------------------
// Steps.

void MWElementActorAnimal::OnSequenceEnded(MWSequenceElement* step)
{
    // This is worked out before the base class handles the end, because currentStep may have
    // changed afterwards.
    const bool current = step != nullptr && step == currentStep;
    MWElementActor::OnSequenceEnded(step);
    if (Rider() != nullptr || !current) return;
    if (step->command < 18 || step->command > MWStepCommand::kFollowPath || scriptLock != 0)
        return;
    if (step->state == MWSequenceElement::kDone) {
        switch (state) {
        case AnimalWatching:
            if (posseNear != 0)
                Wander();
            else
                state = AnimalCalm;
            break;
        case AnimalWalking:
        case AnimalSteppingAside: state = AnimalCalm; break;
        case AnimalAlarmed:
        case AnimalFleeing:
            if (subtype >= 1 && subtype <= 6)
                Flee(false);
            else
                state = AnimalCalm;
            break;
        default: break;
        }
    } else if (step->state == MWSequenceElement::kEnded ||
               step->state == MWSequenceElement::kCancelled) {
        // A walk that was broken off makes the present spot the new centre of roaming, so the
        // animal is not drawn back to its old box.
        SetRoamBox();
    }
    ClearCountdownIfStateChanged();
}

void MWElementActorAnimal::HandleSequenceCommand(MWSequenceElement* step)
{
    if (step->command == MWStepCommand::kLockBehaviour) {
        scriptLock = 1;
        // Locking and unlocking take no time, so the step is marked done at once and the sequence
        // can go on.
        step->SetState(MWSequenceElement::kDone, 0);
        return;
    }
    if (step->command == MWStepCommand::kUnlockBehaviour) {
        scriptLock = 0;
        // The script may have moved the animal during the lock, so it roams from where it now
        // stands.
        SetRoamBox();
        step->SetState(MWSequenceElement::kDone, 0);
        return;
    }
    MWElementActor::HandleSequenceCommand(step);
}
