// The mobile's tick: sounds, waiting, driving towards the next waypoint, the command lists of
// the waypoints, and moving everything it carries.
#include "Elements/MWElementMobile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AI/MWCommandListChoice.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "World/MWEngine.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kMobileMovementSource = "..\\code\\Game\\Elements\\MWElementMobile";
constexpr const char* kUnknownCommand = "VERBOTEN : Unknown mobile element waypoint command !";
constexpr const char* kNoSuchWaypoint =
    "VERBOTEN : Mobile element waypoint command referencing non-existing waypoint (%d) !";
constexpr const char* kCutCommand = "VERBOTEN : Mobile element waypoint command runs past its list !";

// The noise tit-bit.
constexpr uint32_t kNoiseTitBitKind = 4;
constexpr float kNoisyAbove = 4.0f;
// The engine sound's countdown.
constexpr float kEngineFastAbove = 5.0f;
constexpr uint32_t kEngineFastPeriod = 8;
constexpr float kEngineSlowAbove = 0.2f;
// The brake sound plays between these speeds.
constexpr float kBrakeQuietBelow = 0.3f;
constexpr float kBrakeQuietFrom = 2.0f;
// A target speed of 0 is driven towards as this.
constexpr float kLeastTarget = 0.1f;
// Each part's jitter, per unit of speed, and its bound.
constexpr float kShakePerSpeed = 0.1f;
constexpr float kShakeBound = 1.0f;
// Half the side of the box in front of a train that scares animals.
constexpr float kScareReach = 50.0f;

float Float(const uint8_t* bytes)
{
    // The value follows a one-byte opcode and so may be unaligned; copying the bytes avoids
    // reading through a misaligned float pointer.
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The bytes of each command, opcode included; 0 for an opcode the lists do not have.
uint16_t CommandSize(uint8_t opcode)
{
    // The sizes are the opcode plus its arguments: a word makes 3, a float 5, a float and a word
    // 7. RunWaypointCommand checks the size before it reads any argument, so a new opcode must be
    // entered here as well or its list ends there.
    switch (opcode) {
    case MWElementMobile::kCommandAnimation:
    case MWElementMobile::kCommandWait:
    case MWElementMobile::kCommandPartsAnimation:
    case MWElementMobile::kCommandDirection: return 3;
    case MWElementMobile::kCommandSpeed: return 5;
    case MWElementMobile::kCommandAccelerate: return 7;
    case MWElementMobile::kCommandLoop: return 1;
    default: return 0;
    }
}

// A part's sprite starts the animation's row in a direction, on its first frame; a sprite that
// lacks the animation keeps its row.
void StartRow(MWSprite& sprite, uint32_t animation, uint16_t direction)
{
    if (animation >= sprite.firstRows.size()) return;
    sprite.SetAnimationRow(animation, direction);
}

} // namespace

bool MWElementMobile::Update()
{
    // Cleared before the early returns, so a stopped or waiting mobile does not keep showing the
    // move of an earlier tick.
    lastMove = VCGeoVector2D();
    if (active == 0 || stopped != 0) return true;
    // Sounds come before the wait test, so their countdowns go on while the mobile waits at a
    // waypoint.
    if (hasSounds != 0) UpdateSounds();

    if (waitTicks > 0) {
        // A wait of 3 uses up three ticks and the commands go on in the fourth. When a train's
        // count reaches 0, CheckRiders must agree to the departure; otherwise the count goes back
        // to 1 and the question is put again next tick.
        --waitTicks;
        if (waitTicks == 0 && moving != 0 && railroad != nullptr && !railroad->CheckRiders())
            waitTicks = 1;
        return true;
    }
    // Both null means driving. On arrival the waypoint's commands start in the same tick; with
    // commands pending the move is skipped and the list resumes.
    if (currentWaypoint == nullptr && commandPosition == nullptr) {
        StepMovement();
        if (!sprite->HasArrived()) return true;
        currentWaypoint = GetWalkerWaypoint();
    }
    RunWaypointCommands();
    return true;
}

void MWElementMobile::UpdateSounds()
{
    // A speed command may set a negative speed, so the sounds go by its magnitude.
    const float s = std::fabs(speed);
    MWEngine* engine = MWEngine::Instance();
    // Faster mobiles make noise more often. With a period of 5, speed 2.7 gives 5 - 2 = 3 ticks
    // between noises, and above 4 it is every tick. The min keeps the unsigned subtraction from
    // wrapping when the speed exceeds the period.
    if (noiseCountdown == 0) {
        // Only a speed in the noisy range is taken as a whole number; NaN counts as noisy.
        noiseCountdown = s <= kNoisyAbove
                             ? noisePeriod - std::min(noisePeriod, static_cast<uint32_t>(s))
                             : 1;
        if (engine != nullptr)
            engine->titBits.Add(MWVector3D(soundPoint[0], soundPoint[1], soundPoint[2]),
                                sprite->layer, kNoiseTitBitKind, this, 0, nullptr, false,
                                sprite->displayLayer);
    }

    // The countdown is static: every mobile with sounds counts it down, and the one that finds it
    // at 0 takes the turn and sets the next interval from its own speed.
    if (gEngineSoundCountdown > 0) {
        --gEngineSoundCountdown;
    } else {
        bool sound = true;
        if (s > kEngineFastAbove) {
            gEngineSoundCountdown = kEngineFastPeriod;
        } else if (s > kEngineSlowAbove) {
            // Slower engines beat less often: speed 5 gives 11 ticks, speed 2 gives 16. Within
            // this branch the result stays positive, so the cast to unsigned holds.
            gEngineSoundCountdown = static_cast<uint32_t>(std::floor(19.667f - 1.667f * s));
        } else {
            gEngineSoundCountdown = 1;
            sound = false;
        }
        // Two sources take turns, so a new beat need not cut off the one before it. Only a source
        // still active from its own last turn is stopped first.
        MWSoundSource* source = engineSources[nextEngineSource != 0 ? 1 : 0];
        if (sound && source != nullptr) {
            MWSound* mixer = engine != nullptr ? engine->sound : nullptr;
            if (source->active != 0 && mixer != nullptr) mixer->StopSoundSource(source);
            source->SetPoint(r2);
            source->on = 1;
            source->RequestPlay();
        }
        if (sound) nextEngineSource = nextEngineSource != 0 ? 0 : 1;
    }

    if (brakeSource != nullptr) {
        // The braking flag keeps the sound from being requested again each tick. The speed test
        // below runs in the same call, so the sound lasts only while the speed is at least 0.3 and
        // under 2, even after the deceleration has ended.
        if (braking == 0 && acceleration < 0.0f) {
            brakeSource->RequestPlay();
            braking = 1;
        }
        if (braking != 0) {
            if (s < kBrakeQuietBelow || s >= kBrakeQuietFrom) {
                MWSound* mixer = engine != nullptr ? engine->sound : nullptr;
                if (mixer != nullptr) mixer->StopSoundSource(brakeSource);
                braking = 0;
            } else {
                brakeSource->SetPoint(r2);
            }
        }
    }
    // The guard matters because the countdown may have been set to 0 above, when the whole speed
    // equals the period; an unsigned 0 would wrap.
    if (noiseCountdown > 0) --noiseCountdown;
}

void MWElementMobile::StepMovement()
{
    if (active == 0) return;
    if (acceleration != 0.0f) {
        speed += acceleration;
        // The sign of the acceleration tells which side of the target counts as reached. Setting
        // the speed to the exact target removes any overshoot of the last step.
        if ((acceleration > 0.0f && speed >= targetSpeed) ||
            (acceleration < 0.0f && speed <= targetSpeed)) {
            speed = targetSpeed;
            acceleration = 0.0f;
        }
    }
    if (speed != 0.0f) {
        // The facing is a unit vector, so speed is distance per tick; a negative speed drives
        // backwards along it.
        MoveBy(VectorTimesScalar(facing, speed));
        if (moving != 0) ScareAnimalsNearTrain();
    }
}

void MWElementMobile::RunWaypointCommands()
{
    // A set position means a paused list is being resumed. Choosing a list again here would
    // restart the waypoint's commands after each wait.
    if (commandPosition == nullptr) {
        MWWaypoint* waypoint = currentWaypoint;
        if (waypoint != nullptr && waypoint->dataLength != 0) {
            // A waypoint with a script only raises its event, and its data is not read as
            // commands. The mobile then goes on to the next waypoint in this same tick.
            if (waypoint->hasScript != 0) {
                if (GameSettings::Current().scriptOptions != 0) waypoint->RaiseReachPoint(this);
            } else {
                MWCommandList list;
                if (ChooseCommandList(waypoint->commands.get(), waypoint->dataLength, walker,
                                      list) == MWCommandListResult::Chosen &&
                    list.length != 0) {
                    commandPosition = list.commands;
                    commandBytesLeft = list.length;
                }
            }
        }
    }
    while (commandPosition != nullptr && commandBytesLeft > 0) {
        if (!RunWaypointCommand()) {
            // Paused: the rest runs in a later tick, unless nothing is left of the list.
            if (commandPosition != nullptr && commandBytesLeft > 0) return;
            break;
        }
    }

    // Reached when the list is used up, broken off or absent. If a wait was the last command, the
    // walker advances now, and Update still holds the mobile until the wait has run out.
    walker.Advance();
    const MWWaypoint* next = GetWalkerWaypoint();
    if (next != nullptr) {
        const VCGeoPoint2D to = PointOf(*next);
        sprite->targetPoint = to;
        VCGeoVector2D direction = to.VectorFrom(sprite->groundPoint);
        // Normalizing a zero vector would divide by zero. When the next waypoint lies exactly here
        // the facing stays zero and the next step moves nothing.
        if (direction.x != 0.0f || direction.y != 0.0f) direction.Normalize();
        facing = direction;
        sprite->screenMotionVector = direction;
        sprite->motionFlags = MWPositionInterface::kScreenMotionValid;
        for (MWElementFXMasked* part : parts) {
            part->sprite->screenMotionVector = direction;
            part->sprite->motionFlags = MWPositionInterface::kScreenMotionValid;
        }
    }
    // Clearing the waypoint and the position together is what returns Update to driving.
    currentWaypoint = nullptr;
    commandPosition = nullptr;
    commandBytesLeft = 0;
    if (moving != 0 && railroad != nullptr) railroad->UpdateRiderDisplayLevels();
}

bool MWElementMobile::RunWaypointCommand()
{
    const uint8_t* at = commandPosition;
    // Reading the opcode needs at least one byte left, which the loop in RunWaypointCommands
    // ensures.
    const uint16_t size = CommandSize(at[0]);
    if (size == 0) {
        // The list cannot be read on past an opcode it does not know: it ends here.
        ReportMessage(2, kMobileMovementSource, __LINE__, "%s", kUnknownCommand);
        commandPosition = nullptr;
        commandBytesLeft = 0;
        return false;
    }
    if (size > commandBytesLeft) {
        ReportMessage(2, kMobileMovementSource, __LINE__, "%s", kCutCommand);
        commandPosition = nullptr;
        commandBytesLeft = 0;
        return false;
    }
    // The position moves past the command before it runs, so after a pause the list resumes at the
    // next command and not at the same wait.
    commandPosition += size;
    commandBytesLeft = static_cast<uint16_t>(commandBytesLeft - size);

    switch (at[0]) {
    case kCommandAnimation:
        partsAnimation = ReadWord(at + 1);
        for (MWElementFXMasked* part : parts) StartRow(*part->sprite, partsAnimation, 0);
        return true;
    case kCommandSpeed: {
        // A speed that is not finite is not taken.
        const float value = Float(at + 1);
        if (std::isfinite(value)) speed = value;
        return true;
    }
    case kCommandAccelerate: {
        const float target = Float(at + 1);
        const uint16_t index = ReadWord(at + 5);
        const MWHikingGuide::Way* way = walker.GetWay();
        if (way == nullptr || index >= way->size()) {
            ReportMessage(1, kMobileMovementSource, __LINE__, kNoSuchWaypoint, int(index));
            return true;
        }
        // The straight distance to the waypoint, not the length along the way, goes into v² = u² +
        // 2as. Going from speed 4 to 2 over 30 units gives (4 - 16) / 60 = -0.2 per tick.
        const float distance = PointOf(*(*way)[index]).VectorFrom(sprite->groundPoint).Length();
        if (!std::isfinite(target) || distance == 0.0f) {
            // Already there: the target speed holds at once.
            if (std::isfinite(target)) {
                targetSpeed = target == 0.0f ? kLeastTarget : target;
                speed = targetSpeed;
            }
            acceleration = 0.0f;
            return true;
        }
        // The rate is the command's own target's; a stop is then driven towards a crawl.
        acceleration = (target * target - speed * speed) / (2.0f * distance);
        // For a stop from speed 2 over 20 units the rate is -4 / 40 = -0.1, but the speed settles
        // at 0.1 instead of 0, so the mobile can still creep up to the waypoint.
        targetSpeed = target == 0.0f ? kLeastTarget : target;
        if (!std::isfinite(acceleration)) acceleration = 0.0f;
        return true;
    }
    case kCommandWait:
        // Returning false ends this tick's run even for a wait of 0, in which case the remaining
        // commands follow in the next tick.
        waitTicks = ReadWord(at + 1);
        // The parts' animation is held during the wait; the next MoveBy sets the factor anew
        // through SetPartsSpeedFactor.
        for (MWElementFXMasked* part : parts) part->speedFactor = kStillFactor;
        return false;
    case kCommandLoop: {
        const MWHikingGuide::Way* way = walker.GetWay();
        if (way == nullptr || way->empty()) return true;
        // The loop restarts at the end of the way the walker sets out from. The empty test above
        // keeps size - 1 from wrapping.
        const size_t index = walker.forward != 0 ? 0 : way->size() - 1;
        walker.SetWaypointIndex(static_cast<uint8_t>(index));
        const VCGeoPoint2D to = PointOf(*(*way)[index]);
        // The jump goes through MoveBy so that the parts, the carried outline and the operator
        // come along; setting the sprite alone would leave them behind.
        MoveBy(to.VectorFrom(sprite->groundPoint));
        return true;
    }
    case kCommandPartsAnimation: SetPartsAnimation(ReadWord(at + 1)); return true;
    case kCommandDirection: SetDirection(ReadWord(at + 1)); return true;
    default: return true;
    }
}

void MWElementMobile::SetPartsAnimation(uint32_t animation)
{
    partsAnimation = animation;
    for (MWElementFXMasked* part : parts) StartRow(*part->sprite, animation, 0);
}

void MWElementMobile::SetDirection(uint16_t newDirection)
{
    // Directions wrap at 16, so 18 becomes 2. The row is chosen from the last animation stored in
    // partsAnimation.
    const uint16_t d = static_cast<uint16_t>(newDirection % 16);
    for (MWElementFXMasked* part : parts) {
        part->sprite->direction = d;
        part->sprite->targetDirection = d;
        StartRow(*part->sprite, partsAnimation, d);
    }
}

void MWElementMobile::MoveBy(const VCGeoVector2D& v)
{
    lastMove = v;
    MWSprite& position = *sprite;
    // The old points must be saved before SetPosition replaces the ground point.
    position.previousWorldPoint = position.worldPoint;
    position.previousGroundPoint = position.groundPoint;
    position.SetPosition(position.groundPoint.Plus(v));
    position.Update();
    TranslateCarried(v);
    if (operatorPC != nullptr) {
        operatorPC->sprite->SetPosition(operatorPC->sprite->groundPoint.Plus(v));
        operatorPC->sprite->Update();
    }

    SetPartsSpeedFactor();
    const float j = kShakePerSpeed * speed;
    if (partOffsets.size() < parts.size()) partOffsets.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        MWSprite& part = *parts[i]->sprite;
        VCGeoPoint2D to = part.groundPoint.Plus(v);
        if (shake != 0) {
            VCGeoPoint2D& offset = partOffsets[i];
            // The old offset is taken out before the new one goes in, so the shaking never adds up
            // to drift. A part drawn at 100.4 with offset 0.4 and moved by 5 returns to 105; a new
            // offset of 0.1 then puts it at 105.1.
            to = to.Minus(offset);
            const auto jitter = [j] {
                return static_cast<float>(ShellRand()) / kShellRandMax * 2.0f * j - j;
            };
            // Each jitter lies between -j and j, with j a tenth of the speed, so ±0.5 at speed 5.
            // The clamp keeps the summed offset within one unit per axis.
            offset.x = std::clamp(offset.x + jitter(), -kShakeBound, kShakeBound);
            offset.y = std::clamp(offset.y + jitter(), -kShakeBound, kShakeBound);
            to = to.Plus(offset);
        }
        part.SetPosition(to);
        part.Update();
        part.SetDepthNear(nullptr, false);
    }
}

void MWElementMobile::ScareAnimalsNearTrain()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    const VCGeoBoundingBox2D box(r2.x - kScareReach, r2.y - kScareReach, r2.x + kScareReach,
                                 r2.y + kScareReach);
    for (MWElement* element : engine->elementList) {
        if (element == nullptr || !MWElementKind::IsAnimal(element->kind)) continue;
        auto* animal = dynamic_cast<MWElementActorAnimal*>(element);
        if (animal == nullptr) continue;
        const bool inside = box.Contains(animal->sprite->groundPoint);
        // The list remembers which animals were already alarmed, so each gets one reaction on
        // entering the box and one on leaving it, not one per tick.
        const int32_t listed = animalsNear.IndexOf(element, true);
        if (inside && listed < 0) {
            animal->threatPoint = r2;
            animal->React(StimulusStrongAlarm);
            animalsNear.AddTail(element);
        } else if (!inside && listed >= 0) {
            // Leaving is noticed only in a tick in which the train drives, since StepMovement
            // calls this only at a nonzero speed.
            animal->React(StimulusAlarmGone);
            animalsNear.RemoveAt(listed);
        }
    }
}
