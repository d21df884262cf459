// The NPC's view cone: vision modes, the per-tick gaze, the cone's colour and drawing, and the
// look-state setters.
#include "Elements/MWElementActorNPC.h"

#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Elements/ViewConeColourTables.h"
#include "View/MWShadowPolygon.h"
#include "World/MWSector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// Angle space is squeezed across: world x times this; cone sides come back with y times it.
constexpr float kAngleSquash = 0.57357645f;
// The wake-up ramp counts in thousandths, so 1000 stands for the whole base range.
constexpr uint16_t kFullRamp = 1000;
// Look states.
constexpr uint8_t kLookNone = 0;
// The numbers matter beyond telling the states apart: SettleLookState returns the state less 7.
// States 4 and 6 move only the gaze, while 5 and 7 turn the body too and settle into 4 and 6.
constexpr uint8_t kLookAhead = 1;
constexpr uint8_t kLookSweep = 2;
constexpr uint8_t kLookSpin = 3;
constexpr uint8_t kLookAtPoint = 4;
constexpr uint8_t kTurnToPoint = 5;
constexpr uint8_t kTrackActor = 6;
constexpr uint8_t kTurnToActor = 7;
constexpr uint8_t kLookFading = 8;
constexpr uint8_t kLookAlarm = 9;
// The behaviour code under which the look wanders by the NPC's jitter.
constexpr int32_t kJitteringBehaviour = 181;
// The animation of a person at a machine gun.
constexpr uint32_t kAnimationAtGun = 68;
// Held prisoner.
constexpr int32_t kActorStateHeld = 6;

// Takes off one turn at most and leaves negative angles alone, which is enough for phases that
// grow by small positive steps: 6.4 becomes about 0.117.
float WrapAngle(float angle) { return angle >= kTwoPi ? angle - kTwoPi : angle; }

// A scaled range, truncated and kept within the field: a doubled or drunkenly lengthened range
// must not wrap round to a short one.
uint16_t RangeOf(float range) { return static_cast<uint16_t>(std::clamp(range, 0.0f, 65535.0f)); }

// One row of the vision modes. A negative value keeps the field as it was.
constexpr float kKeep = -1.0f;
// How a mode gets its base range from the level's range: the same, a fixed short one, never less
// than it, or six tenths of it.
enum class RangeRule : uint8_t {
    Level,
    Short,
    AtLeastLevel,
    SixTenths
};
// What follows the cone's settings: nothing, a sweeping look or a look straight ahead. Alert
// leaves the look state alone but makes the gaze turn four times as fast.
enum class After : uint8_t {
    Cone,
    ConeLook,
    ConeLookAhead,
    Alert
};
struct VisionMode {
    float targetHalfAngle;
    float halfAngleStep;
    float amplitude;
    float sweepSpeed;
    RangeRule range;
    After after;
    // Puts the gaze's offset back to the middle at once instead of letting it turn back step by
    // step.
    bool offsetZero;
    // The far-seeing modes: range factor 2, the aiming one also a narrow factor and the flag.
    bool farSight;
    bool aiming;
};
// The row number is the mode number, so rows may not be reordered. The empty row 9 only holds its
// place, as SetVisionMode never reads it.
constexpr VisionMode kVisionModes[18] = {
    {0.5f, 0.1f, 0.8f, 0.03927f, RangeRule::Level, After::ConeLook, false, false, false},
    {0.5f, 0.1f, 0.8f, 0.03927f, RangeRule::Level, After::ConeLook, false, false, false},
    {0.5f, 0.1f, 0.8f, 0.19635f, RangeRule::Level, After::ConeLook, false, false, false},
    {0.8f, 0.3f, 1.5f, 0.3927f, RangeRule::Level, After::ConeLook, true, false, false},
    {0.8f, 0.3f, kKeep, kKeep, RangeRule::Level, After::Cone, true, false, false},
    {0.8f, 0.1f, 1.5f, 0.03927f, RangeRule::Level, After::ConeLook, true, false, false},
    {0.5f, 0.3f, 1.5f, kKeep, RangeRule::Level, After::ConeLookAhead, false, false, false},
    {0.5f, kKeep, 0.8f, 0.03927f, RangeRule::Short, After::Cone, false, false, false},
    {0.3f, 0.1f, 1.5f, 0.03927f, RangeRule::Level, After::Alert, false, false, false},
    // Mode 9 picks mode 8 or 2 by the NPC's vigilance.
    {},
    {0.3f, 0.1f, 0.1f, 0.0157f, RangeRule::Level, After::ConeLook, false, false, false},
    {0.15f, 0.1f, 0.8f, 0.03927f, RangeRule::AtLeastLevel, After::Alert, false, false, false},
    {0.22f, 0.1f, 0.8f, 0.03927f, RangeRule::Level, After::Alert, false, false, false},
    {0.5f, 0.1f, 0.5f, 0.0157f, RangeRule::SixTenths, After::ConeLook, false, false, false},
    {0.5f, 0.1f, 0.8f, 0.00628f, RangeRule::Level, After::ConeLook, false, false, false},
    {0.15f, 0.1f, 1.5f, 0.00628f, RangeRule::Level, After::ConeLook, false, true, false},
    {0.5f, 0.1f, 0.5f, 0.00628f, RangeRule::Level, After::ConeLook, false, true, true},
    {0.5f, 0.1f, 1.0f, 0.10472f, RangeRule::Level, After::ConeLook, false, false, false},
};
constexpr uint32_t kModeByVigilance = 9;
constexpr uint8_t kAlertVigilance = 30;
// The range of the short-sighted mode.
constexpr uint16_t kShortRange = 120;

void SetUnlessKept(float& field, float value)
{
    // An exact comparison is right here, because kKeep comes unchanged out of the table and is not
    // calculated.
    if (value != kKeep) field = value;
}

// An alert word's high bits as a colour row index, kept within the 32 steps of a row.
size_t RowIndex(uint16_t word, int shift)
{
    // With a shift of 8 a word of 2560 gives step 10; from 8192 on the result would be 32 or more
    // and is held at 31.
    return std::min<size_t>(word >> shift, ViewConeColours::kRampSteps - 1);
}

void ReadRamp(size_t first, size_t index, uint8_t& r, uint8_t& g, uint8_t& b)
{
    using ViewConeColours::kChannelStride;
    // Red, green and blue lie in separate planes, one stride apart. The index is not checked here,
    // so callers keep it below 32 with RowIndex or a constant.
    r = gViewConeColourTable[first + index];
    g = gViewConeColourTable[first + kChannelStride + index];
    b = gViewConeColourTable[first + 2 * kChannelStride + index];
}

void ReadBlend(size_t i, size_t j, uint8_t& r, uint8_t& g, uint8_t& b)
{
    using namespace ViewConeColours;
    // Row i, column j, with the same place read in each of three planes. The caller must keep i +
    // j below 32.
    const size_t entry = kBlend + kRampSteps * i + j;
    r = gViewConeColourTable[entry];
    g = gViewConeColourTable[entry + kBlendPlaneStride];
    b = gViewConeColourTable[entry + 2 * kBlendPlaneStride];
}

} // namespace

void MWElementActorNPC::SetVisionMode(uint32_t mode)
{
    // A stunned NPC ignores the request altogether; the mode is not remembered for later.
    if (stunned != 0) return;
    visionMode = static_cast<decltype(visionMode)>(mode);
    uint32_t row = mode;
    // Only the row is replaced: visionMode still says 9. A vigilance of 29 gets the settings of
    // mode 8, one of 30 those of mode 2.
    if (mode == kModeByVigilance) row = GetVigilance() < kAlertVigilance ? 8 : 2;
    // A mode beyond the table is recorded but changes no settings.
    if (row < std::size(kVisionModes)) {
        const VisionMode& m = kVisionModes[row];
        const uint16_t levelRange = gAlertTimeBase;
        vision.targetHalfAngle = m.targetHalfAngle;
        SetUnlessKept(vision.halfAngleStep, m.halfAngleStep);
        SetUnlessKept(vision.sweepAmplitude, m.amplitude);
        SetUnlessKept(vision.sweepSpeed, m.sweepSpeed);
        switch (m.range) {
        case RangeRule::Level: vision.baseRange = levelRange; break;
        case RangeRule::Short: vision.baseRange = kShortRange; break;
        case RangeRule::AtLeastLevel:
            // Never shortens a range that is already longer than the level's.
            vision.baseRange = std::max(vision.baseRange, levelRange);
            break;
        case RangeRule::SixTenths:
            vision.baseRange = static_cast<uint16_t>(static_cast<float>(levelRange) * 0.6f);
            break;
        }
        if (m.offsetZero) vision.gazeOffset = 0.0f;
        if (m.farSight) vision.rangeFactor = 2.0f;
        if (m.aiming) {
            vision.halfAngleFactor = 0.1f;
            vision.aimed = 1;
        }
        vision.coneStrength = 154;
        // Radians per tick: about 45 degrees for the alert modes and about 11 for the others.
        vision.turnStep = m.after == After::Alert ? 0.7854f : 0.19635f;
        // Goes through SetLookState rather than writing the field, so that a glance or a diversion
        // in progress is not cut short.
        if (m.after == After::ConeLook) SetLookState(kLookSweep, false);
        if (m.after == After::ConeLookAhead) SetLookState(kLookAhead, false);
    }
    // The cone does not jump to its new width; UpdateGaze moves it there tick by tick.
    vision.halfAngleMoving = 1;
    visionMode = static_cast<decltype(visionMode)>(mode);
}

void MWElementActorNPC::UpdateGaze()
{
    MWVisionSettings& v = vision;
    // Stunned, held or dead NPCs stop looking, but a fading cone is left to run out, since
    // FollowLookState ends it and resets the alert state.
    if (v.lookState != kLookFading && (stunned != 0 || actorState == kActorStateHeld ||
                                       sprite->posture == MWPositionInterface::kPostureDead))
        v.lookState = kLookNone;

    const VCGeoVector2D body = GetFacingVector();
    // The gaze keeps its world direction while the body turns under it, up to a quarter turn.
    if (sprite->direction != lastBodyDirection) {
        // Takes the shorter way round, from -7 to 8 steps. From direction 15 to 1 the sum is -7,
        // masked to 9, less 7 gives 2 steps.
        const int32_t steps = ((sprite->direction - lastBodyDirection + 7) & 15) - 7;
        // The offset is measured from the body, so it must shrink by what the body turned for the
        // gaze to stay where it was; each step is a sixteenth of a circle. Only when the limit
        // cuts the offset does the gaze vector itself have to be worked out again.
        v.gazeOffset -= static_cast<float>(steps) * (kPi / 8.0f);
        if (v.gazeOffset < -kPi / 2.0f || v.gazeOffset > kPi / 2.0f) {
            v.gazeOffset = std::clamp(v.gazeOffset, -kPi / 2.0f, kPi / 2.0f);
            v.gaze = body.Rotated(v.gazeOffset);
        }
        v.reAim = 1;
        lastBodyDirection = static_cast<int16_t>(sprite->direction);
    }

    if (v.halfAngleMoving != 0) {
        // The last step is cut off at the target. From 0.15 to 0.5 by steps of 0.1 it passes 0.25,
        // 0.35 and 0.45, and then 0.55 becomes 0.5.
        const bool widening = v.halfAngle < v.targetHalfAngle;
        v.halfAngle += widening ? v.halfAngleStep : -v.halfAngleStep;
        if (widening ? v.halfAngle >= v.targetHalfAngle : v.halfAngle <= v.targetHalfAngle) {
            v.halfAngle = v.targetHalfAngle;
            v.halfAngleMoving = 0;
        }
    }

    // Past this point the cone itself is worked out. Without a look, or inside a building, the
    // range and sides of the last tick stay as they are.
    if (v.lookState == kLookNone || !IsActiveOutsideBuilding()) return;
    // Comes before the range and the sides, because a look state may change the gaze, the base
    // range and the half angle they are made from.
    FollowLookState(body);

    if (v.wakeUpRamp >= kFullRamp) {
        v.effectiveRange = v.baseRange;
    } else {
        // A ramp of 500 on a base range of 300 sees 150 far. The ramp grows by 5 up to 150 and by
        // 2 after that, so waking from 0 takes 30 and then 425 ticks; while attention is diverted
        // it does not grow.
        v.effectiveRange = static_cast<uint16_t>(static_cast<float>(v.wakeUpRamp) * 0.001f *
                                                 static_cast<float>(v.baseRange));
        if (attentionDiverted == 0) v.wakeUpRamp += v.wakeUpRamp < 150 ? 5 : 2;
    }

    if (daze != 0) {
        // The daze adds a swaying sine to the offset, in hundredths of its full strength. The look
        // state has already placed the gaze this tick, so the sway comes on top of it.
        v.dazePhase = WrapAngle(v.dazePhase + v.dazePhaseStep);
        v.gazeOffset +=
            static_cast<float>(daze) * (v.dazeAmplitude * std::sin(v.dazePhase)) * 0.01f;
        v.gaze = body.Rotated(v.gazeOffset);
    }

    v.finalHalfAngle = v.halfAngleFactor * v.halfAngle;
    v.finalRange = RangeOf(static_cast<float>(v.effectiveRange) * v.rangeFactor);

    if (bloodAlcohol != 0) {
        const float s = static_cast<float>(bloodAlcohol) * 0.01f;
        constexpr float kPhaseSteps[4] = {0.1f, 0.07634f, 0.12321f, 0.04546f};
        // The four phases move at different speeds, so the wobbles of range and width do not fall
        // into step with each other.
        for (int i = 0; i < 4; ++i)
            v.alcoholPhases[i] = WrapAngle(v.alcoholPhases[i] + kPhaseSteps[i]);
        const float* p = v.alcoholPhases;
        // The bracket runs from -0.2 to 1, so with an alcohol of 100 the range swings between 0
        // and 1.2 times its size, and with 50 between 0.5 and 1.1. Above 100 the factor could turn
        // negative.
        v.finalRange = RangeOf(static_cast<float>(v.finalRange) *
                               (1.0f - (0.3f * std::sin(p[1]) + 0.3f * std::cos(p[0]) + 0.4f) * s));
        // Here the bracket runs from -0.3 to 0.9, giving 0.1 to 1.3 times the width at 100. The
        // cap then keeps each side within 0.95 radians of the gaze.
        v.finalHalfAngle *= 1.0f - (0.3f * std::cos(p[3]) + 0.3f * std::sin(p[2]) + 0.3f) * s;
        if (v.finalHalfAngle > 0.95f) v.finalHalfAngle = 0.95f;
    }

    // Must come last, when the gaze and the half angle are final. The y is squashed only after
    // turning, as squashing first would distort the angle.
    v.firstSide = v.gaze.Rotated(-v.finalHalfAngle);
    v.firstSide.y *= kAngleSquash;
    v.secondSide = v.gaze.Rotated(v.finalHalfAngle);
    v.secondSide.y *= kAngleSquash;
}

bool MWElementActorNPC::ReturnGazeToBody(const VCGeoVector2D& body)
{
    MWVisionSettings& v = vision;
    // True once the gaze is back at the body. An offset of 0.5 with a step of 0.19635 goes to
    // about 0.304, then 0.107, and the third call sets it to exactly 0.
    if (std::fabs(v.gazeOffset) <= v.turnStep) {
        v.gazeOffset = 0.0f;
        v.gaze = body;
        return true;
    }
    v.gazeOffset += v.gazeOffset > 0.0f ? -v.turnStep : v.turnStep;
    v.gaze = body.Rotated(v.gazeOffset);
    return false;
}

void MWElementActorNPC::FollowLookState(const VCGeoVector2D& body)
{
    MWVisionSettings& v = vision;
    switch (v.lookState) {
    case kLookAhead:
        // The gaze is locked to the body, except after a change of state or a turn of the body,
        // when it first walks back.
        if (v.reAim == 0) {
            v.gaze = body;
        } else if (ReturnGazeToBody(body)) {
            v.sweepPhase = 0.0f;
            v.reAim = 0;
        }
        break;
    case kLookSweep: {
        if (v.reAim != 0) {
            // The sweep goes on from the side the gaze came back from.
            const bool fromLeft = v.gazeOffset > 0.0f;
            if (ReturnGazeToBody(body)) {
                // At phase pi the sine is zero and falling, so a gaze that came back from a
                // positive offset carries on to the negative side instead of swinging back.
                v.sweepPhase = fromLeft ? kPi : 0.0f;
                v.reAim = 0;
            }
            break;
        }
        // A villain's tension of 50 gives a haste of 0.5 and so doubles the step. The alert word
        // multiplies it further, by two at about 4915.
        float step = v.sweepSpeed * (2.0f * GetSweepHaste() + 1.0f);
        if (alertWords[4] != 0) step *= 1.0f + static_cast<float>(alertWords[4]) * 0.00020345053f;
        v.sweepPhase = WrapAngle(v.sweepPhase + step);
        // The amplitude is the widest offset in radians. Damping takes its share off: 0.4 leaves
        // six tenths of the sweep, and 1 holds the gaze straight ahead.
        v.gazeOffset = std::sin(v.sweepPhase) * (1.0f - GetSweepDamping()) * v.sweepAmplitude;
        v.gaze = body.Rotated(v.gazeOffset);
        break;
    }
    case kLookSpin:
        // The offset runs through the whole circle rather than to and fro; at 0.19635 a tick, one
        // round takes 32 ticks.
        v.gazeOffset = WrapAngle(v.gazeOffset + v.turnStep);
        v.gaze = body.Rotated(v.gazeOffset);
        break;
    case kTrackActor:
        // Without a tracked actor the last point stays, and the gaze rests on it.
        if (v.trackedActor != nullptr) v.lookPoint = v.trackedActor->GetPosition();
        LookTowardsPoint(body);
        break;
    case kLookAtPoint:
    case kLookAlarm: LookTowardsPoint(body); break;
    case kTurnToActor:
        if (v.trackedActor != nullptr) v.lookPoint = v.trackedActor->GetPosition();
        TurnBodyTowardsLookPoint(body);
        break;
    case kTurnToPoint: TurnBodyTowardsLookPoint(body); break;
    case kLookFading:
        v.coneStrength = static_cast<uint16_t>(v.coneStrength - 5);
        // The step grows by 5 each tick, so the range shrinks faster and faster.
        v.baseRange = static_cast<uint16_t>(v.baseRange - v.fadeStep);
        v.fadeStep = static_cast<uint16_t>(v.fadeStep + 5);
        v.halfAngle *= 0.95f;
        // The range is unsigned, so passing zero wraps round: 10 less 15 gives 65531, which read
        // as signed is -5. That ends the fading and the alert. A range of 32768 or more would also
        // read as negative.
        if (static_cast<int16_t>(v.baseRange) < 0) {
            v.lookState = kLookNone;
            SetAlertState(0, false);
        }
        break;
    default: break;
    }
}

void MWElementActorNPC::LookTowardsPoint(const VCGeoVector2D& body)
{
    MWVisionSettings& v = vision;
    VCGeoVector2D towards = v.lookPoint.VectorFrom(GetPosition2D());
    // Standing right on the point gives no direction, so the body's own is used.
    if (towards.IsZero()) towards = body;
    towards.x *= kAngleSquash;
    if (v.lookState == kLookAtPoint && body.Dot(towards) < 0.0f) {
        // A point behind the body is not followed: the gaze goes back to straight ahead.
        if (v.gazeOffset == 0.0f) {
            v.gaze = body;
        } else if (ReturnGazeToBody(body)) {
            v.sweepPhase = 0.0f;
            v.reAim = 0;
        }
        return;
    }
    const bool alarm = v.lookState == kLookAlarm;
    // An alarm may pull the gaze a quarter turn aside in big steps; other states keep within the
    // sweep's amplitude.
    const float limit = alarm ? kPi / 2.0f : v.sweepAmplitude;
    const float step = alarm ? 0.7854f : v.turnStep;
    const float cross = v.gaze.Cross(towards);
    // The sign of the cross product tells which way to turn, and zero counts as the positive side.
    // Multiplying the offset by it stops only turning further out, so a gaze at one limit can
    // still come back.
    const float side = cross >= 0.0f ? 1.0f : -1.0f;
    if (side * v.gazeOffset >= limit) return;
    const float offset = v.gazeOffset + side * step;
    const VCGeoVector2D turned = body.Rotated(offset);
    // A change of sign means the step went past the point. A point straight behind would change
    // the sign too, so the gaze must also face the point before it may settle.
    if ((turned.Cross(towards) >= 0.0f) != (cross >= 0.0f) && v.gaze.Dot(towards) > 0.0f) {
        // The step would pass the point: the gaze settles on it.
        v.gaze = towards.Normalized();
        // The offset is worked out from the settled gaze, so that the two still agree for the next
        // step.
        v.gazeOffset = std::atan2(body.Cross(v.gaze), body.Dot(v.gaze));
    } else {
        v.gazeOffset = offset;
        v.gaze = turned;
    }
}

void MWElementActorNPC::TurnBodyTowardsLookPoint(const VCGeoVector2D& body)
{
    MWVisionSettings& v = vision;
    VCGeoVector2D towards = v.lookPoint.VectorFrom(GetPosition2D());
    if (behaviourCode == kJitteringBehaviour) towards = towards.Rotated(lookJitter);
    if (towards.IsZero()) {
        towards = body;
    } else {
        uint16_t direction = static_cast<uint16_t>(towards.GetDirection16(1.0f));
        // At a machine gun the body keeps within the gun's arc.
        if (operatedObject != nullptr && MWElementKind::IsObject(operatedObject->kind) &&
            gun != nullptr && sprite->firstRows[kAnimationAtGun] != MWSprite::kNoRow)
            static_cast<MWElementObject*>(operatedObject)->IsDirectionAllowed(direction);
        // The body turns by one step per call, while the gaze below is on the point at once with a
        // zero offset.
        sprite->SetDirection(direction);
        sprite->TurnStep();
    }
    towards.x *= kAngleSquash;
    v.gazeOffset = 0.0f;
    v.gaze = towards.Normalized();
}

void MWElementActorNPC::GetViewConeColour(uint8_t& r, uint8_t& g, uint8_t& b)
{
    using namespace ViewConeColours;
    const MWVisionSettings& v = vision;
    // The first match decides: the flash, then the fading, then the alert copy, read differently
    // for civilians. An alert copy without a case leaves the colours untouched, so callers must
    // pass them in with values.
    if (coneFlash != 0) {
        r = g = b = 255;
    } else if (v.lookState == kLookFading) {
        // Colour c darkens with the fading range; no level range leaves it black.
        const float share = gAlertTimeBase != 0 ? static_cast<float>(v.effectiveRange) /
                                                      static_cast<float>(gAlertTimeBase)
                                                : 0.0f;
        // Squared, so the colour goes faster than the range: at half the level's range a quarter
        // of it is left.
        const float scale = share * share;
        r = static_cast<uint8_t>(static_cast<float>(gViewConeColourTable[kColourC]) * scale);
        g = static_cast<uint8_t>(static_cast<float>(gViewConeColourTable[kColourC + 1]) * scale);
        b = static_cast<uint8_t>(static_cast<float>(gViewConeColourTable[kColourC + 2]) * scale);
    } else if (MWElementKind::IsCivilian(kind)) {
        switch (v.alertCopy) {
        case 0: ReadRamp(kRampCivilianAToB, RowIndex(alertWords[0], 8), r, g, b); break;
        case 1: ReadRamp(kRampCivilianBToC, RowIndex(alertWords[1], 8), r, g, b); break;
        case 2:
            r = gViewConeColourTable[kCivilianCRed];
            g = gViewConeColourTable[kCivilianCGreen];
            b = gViewConeColourTable[kCivilianCBlue];
            break;
        case 3:
        case 4: ReadRamp(kRampCivilianBToC, 20, r, g, b); break;
        default: break;
        }
    } else {
        switch (v.alertCopy) {
        case 0:
            // The stronger of two words sets the step. Word 4 is shifted one bit further and so
            // counts half: 5120 there weighs as much as 2560 in word 0, both giving step 10.
            ReadRamp(kRampAToB, std::max(RowIndex(alertWords[0], 8), RowIndex(alertWords[4], 9)), r,
                     g, b);
            break;
        case 1: {
            // The blend holds only the triangle i + j < 32.
            const size_t i = RowIndex(alertWords[1], 8);
            // The second index gets only the room the first leaves: with i at 20, j stops at 11.
            ReadBlend(i, std::min(RowIndex(alertWords[3], 8), kRampSteps - 1 - i), r, g, b);
            break;
        }
        case 2:
            r = gViewConeColourTable[kColourC];
            g = gViewConeColourTable[kColourC + 1];
            b = gViewConeColourTable[kColourC + 2];
            break;
        case 3:
        case 4: ReadBlend(20, 0, r, g, b); break;
        case 5:
            // The d-c ramp read backwards: the louder the alarm, the nearer to d.
            ReadRamp(kRampDToC, kRampSteps - 1 - RowIndex(alertWords[3], 8), r, g, b);
            break;
        default: break;
        }
    }
    if (daze != 0) {
        // Applies to whatever colour was chosen, the white flash included. A daze of 30 leaves 0.7
        // of it and 100 leaves black; more than 100 would make the factor negative.
        const float dim = static_cast<float>(100 - daze) * 0.01f;
        r = static_cast<uint8_t>(static_cast<float>(r) * dim);
        g = static_cast<uint8_t>(static_cast<float>(g) * dim);
        b = static_cast<uint8_t>(static_cast<float>(b) * dim);
    }
}

// Answers from the flag the aiming vision mode sets; the argument plays no part.
bool MWElementActorNPC::HasLethalShots(bool) { return vision.aimed != 0; }

void MWElementActorNPC::SetLookState(uint8_t state, bool force)
{
    // During a glance the new state goes only into the saved settings, even when forced. A
    // diversion holds it back in savedLookState unless it is forced.
    if (glanceTimerOn != 0) {
        savedVision.lookState = state;
    } else if (attentionDiverted != 0 && !force) {
        savedLookState = state;
    } else {
        // Compared before the state is overwritten. A new state makes the gaze walk back to the
        // body first, while asking again for the current one calls off such a return.
        vision.reAim = vision.lookState != state ? 1 : 0;
        vision.lookState = state;
    }
}

void MWElementActorNPC::ClearLookState()
{
    // Writes the live state directly, even during a glance or a diversion, and leaves the saved
    // states alone.
    vision.lookState = kLookNone;
    vision.reAim = 0;
}

int32_t MWElementActorNPC::SettleLookState()
{
    // Ends the turning of the body but keeps the gaze on its point or actor. Zero tells the caller
    // that this happened; other states return their number less 7, which cannot be zero because 7
    // has its own case.
    switch (vision.lookState) {
    case kTurnToPoint: vision.lookState = kLookAtPoint; return 0;
    case kTurnToActor: vision.lookState = kTrackActor; return 0;
    default: return vision.lookState - 7;
    }
}

void MWElementActorNPC::DrawViewCone(const VCGeoBoundingBox2D& visibleBox, float zoom,
                                     uint32_t target)
{
    // The polygon must be known to exist before its colours are read below.
    if (sprite->posture == MWPositionInterface::kPostureDead || vision.lookState == kLookNone ||
        vision.lookState == kLookFading || !IsActiveOutsideBuilding() || shadowPolygon == nullptr)
        return;
    MWVector3D eye;
    GetEyePoint(eye);
    if (eye.z < 0.0f) return;
    // An alert copy without a colour leaves the drawer's colour as it was.
    uint8_t r = static_cast<uint8_t>(shadowPolygon->red);
    uint8_t g = static_cast<uint8_t>(shadowPolygon->green);
    uint8_t b = static_cast<uint8_t>(shadowPolygon->blue);
    GetViewConeColour(r, g, b);
    // The colour is kept in the polygon, where the next call finds it if the alert copy then has
    // none.
    shadowPolygon->red = r;
    shadowPolygon->green = g;
    shadowPolygon->blue = b;
    // Draws from the settings as the last UpdateGaze left them; nothing of the cone's shape is
    // worked out here.
    shadowPolygon->Draw(visibleBox, zoom, this, eye, vision, static_cast<VCSurfaceId>(target));
}
