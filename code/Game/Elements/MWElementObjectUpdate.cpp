// An object's own life, tick by tick: the watch counting down and ringing, the explosive's blast
// ending, the snake watching, biting and dying, the saddle settling; and the covering noise that
// a ringing watch makes.
#include "Elements/MWElementObject.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWAIEvent.h"
#include "AI/MWHorseParking.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Sound/MWSoundSourceClock.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kSubtypeWatch = 2;
constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kSubtypeSnake = 7;
constexpr uint32_t kSubtypeSaddle = 11;

constexpr uint32_t kAnimationIdle = 123;
constexpr uint32_t kAnimationBlast = 122;
constexpr uint32_t kAnimationWatching = 7;
constexpr uint32_t kAnimationBite = 125;
constexpr uint32_t kAnimationDying = 33;
constexpr uint32_t kAnimationSaddleSettling = 21;

// Play modes of the object's animations.
constexpr int32_t kModePlain = 0;
constexpr int32_t kModeWatching = 5;
constexpr int32_t kModeSaddleSettling = 8;
constexpr int32_t kModeSaddle = 10;
constexpr int32_t kModeDying = 12;

// The watch shows its seconds (25 ticks each) above itself.
constexpr uint16_t kTicksPerSecond = 25;
constexpr uint32_t kNumberTitBit = 3;
const MWVector3D kSecondsOffset(0.0f, -10.0f, 2.0f);

// The covering noise of a ringing watch.
constexpr uint32_t kCoveringNoiseType = 13;

// The snake: how far it strikes, how long it rests after a bite, and who it spares.
constexpr float kBiteRaise = 3.0f;
constexpr float kBiteReach = 30.0f;
// At 25 ticks a second this is two seconds. It runs down only while the snake is watching, so the
// bite animation does not use any of it up.
constexpr uint16_t kBiteCooldown = 50;
// TryBite compares the human's current action code with this list, and one match is enough to
// spare them.
constexpr int32_t kSparedActions[] = {0,   1,   7,   67,  84,  139, 192, 193,
                                      211, 217, 218, 219, 220, 221, 237, 271};
// A bitten victim's steps from this class on are cancelled.
constexpr int32_t kBiteCancelPriority = 8;

// Both ends of the bite go through this, so the height difference between snake and human stays
// the same and only the line tested for obstacles moves up.
MWVector3D Raised(const MWVector3D& point)
{
    return MWVector3D(point.x, point.y, point.z + kBiteRaise);
}

} // namespace

// Fills the one shared noise record, so a second call replaces the noise set before it. The record
// must be complete before its range is set from it on the last line.
void SetCoveringNoise(const MWLocation& location, float height)
{
    gCoveringNoise.type = kCoveringNoiseType;
    gCoveringNoise.place = location;
    // Truncated into the record's 16 bits; a height out of range or not a number gives 0.
    gCoveringNoise.height = static_cast<uint16_t>(
        std::isfinite(height) && height > 0.0f ? std::min(height, 65535.0f) : 0.0f);
    SetBroadcastEventRange(gCoveringNoise, nullptr);
}

// The clock belongs to the level, not to this object: the answer means that this is an active
// watch and the clock is playing, not that this watch started it.
bool MWElementObject::IsWatchRinging() const
{
    const MWSoundSourceClock* clock = MWSoundSourceClock::Level();
    return active != 0 && subtype == kSubtypeWatch && clock != nullptr && clock->IsPlaying();
}

// Any rating other than zero counts as seeing the object; the score is required by the call but
// not used here.
void MWElementObject::AlertVillainsWhoSee()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    // By index: a handler may add NPCs to the list.
    for (size_t i = 0; i < engine->npcList.size(); ++i) {
        MWElementActorNPC* npc = engine->npcList[i];
        if (npc == nullptr || !MWElementKind::IsVillain(npc->kind)) continue;
        uint16_t score = 0;
        if (npc->RateElementVisibility(this, &score) == 0) continue;
        npc->HandleEvent(MWAIEvent::Bare(MWAIEvent::kObjectAlert));
    }
}

// The result depends on spareByte alone: an object that has gone inactive still returns true while
// that byte is zero.
bool MWElementObject::Update()
{
    if (active == 0) {
        coveringNoise = 0;
        return spareByte == 0;
    }
    switch (subtype) {
    case kSubtypeWatch: UpdateWatch(); break;
    case kSubtypeExplosive: UpdateExplosive(); break;
    case kSubtypeSnake: UpdateSnake(); break;
    case kSubtypeSaddle:
        sprite->PlayAnimation(nullptr, animationId,
                              animationId == kAnimationSaddleSettling ? kModeSaddleSettling
                                                                      : kModeSaddle,
                              false);
        break;
    default: sprite->PlayAnimation(nullptr, animationId, kModePlain, false); break;
    }
    return spareByte == 0;
}

// The countdown starts the level's clock, and the clock's playing state drives the covering noise.
// Ringing is sampled before the countdown runs, so a clock started at the end of this call is
// first noticed on the next tick.
void MWElementObject::UpdateWatch()
{
    sprite->PlayAnimation(nullptr, kAnimationIdle, kModePlain, false);
    const bool ringing = IsWatchRinging();
    // coveringNoise remembers that the noise is already set, so it is set once when the ringing
    // begins and cleared once when it ends, not on every tick.
    if (coveringNoise == 0 && ringing) {
        MWLocation location;
        sprite->GetLocation(location);
        // The noise comes from where Brannock would stand to pick the watch up, when he could.
        const MWEngine* engine = MWEngine::Instance();
        if (engine != nullptr && engine->brannock != nullptr && grid != nullptr) {
            // The posture box is shifted to the watch's ground point and then pushed clear of the
            // grid's lines; its centre becomes the place of the noise. If any of these steps
            // fails, the sprite's own location stands.
            VCGeoBoundingBox2D box = engine->brannock->sprite->GetCurrentPosturePosition();
            if (box.IsValid()) {
                box = box.Plus(sprite->groundPoint);
                if (grid->PushBoxOutOfLines(box, sprite->layer)) {
                    const VCGeoPoint2D centre = box.GetCenter();
                    location.x = centre.x;
                    location.y = centre.y;
                }
            }
        }
        SetCoveringNoise(location, sprite->worldPoint.z);
        coveringNoise = 1;
    } else if (coveringNoise != 0 && !ringing) {
        ClearCoveringNoise();
        coveringNoise = 0;
    }
    // The number is shown before the tick is taken off: a countdown of 75 shows 3, 74 to 51 add
    // nothing, and 50 shows 2. Zero is excluded because it divides evenly too and would show a 0
    // on every tick.
    if (watchCountdown != 0 && watchCountdown % kTicksPerSecond == 0)
        if (MWEngine* engine = MWEngine::Instance())
            engine->titBits.Add(kSecondsOffset, sprite->layer, kNumberTitBit, this,
                                static_cast<uint16_t>(watchCountdown / kTicksPerSecond), nullptr,
                                false, 0);
    // Testing for zero first keeps a stopped watch at zero; the clock starts only on the tick that
    // takes the count from 1 to 0.
    if (watchCountdown != 0 && --watchCountdown == 0)
        if (MWSoundSourceClock* clock = MWSoundSourceClock::Level())
            clock->Start(sprite->groundPoint);
}

// Until the blast animation has ended this only plays the current animation. Then the object is
// taken out of the NPCs' knowledge and made inactive, after which Update returns early and Draw
// shows nothing.
void MWElementObject::UpdateExplosive()
{
    const int32_t played = sprite->PlayAnimation(nullptr, animationId, kModePlain, false);
    if (played != MWSprite::kPlayEnded || animationId != kAnimationBlast) return;
    SetAnimationId(kAnimationIdle);
    RemoveElementFromNPCs(this);
    active = 0;
}

// The animation is the snake's state. Watching leads to a bite through TryBite, and a finished
// bite leads back to watching; the dying branch sets no further animation.
void MWElementObject::UpdateSnake()
{
    switch (animationId) {
    case kAnimationWatching:
        if (sprite->PlayAnimation(nullptr, kAnimationWatching, kModeWatching, false) ==
            MWSprite::kPlayLoopPoint)
            AlertVillainsWhoSee();
        // A rest of 50 takes 50 watching ticks without an attempt, and the next bite is tried on
        // the tick after those.
        if (biteCooldown != 0)
            --biteCooldown;
        else
            TryBite();
        break;
    case kAnimationDying:
        // The posture changes when the animation reports its start, not on each tick that it
        // plays.
        if (sprite->PlayAnimation(nullptr, kAnimationDying, kModeDying, false) ==
            MWSprite::kPlayStarted)
            SetPosture(MWPositionInterface::kPostureDead);
        break;
    case kAnimationBite:
        // The victim's death waits for the end of the bite, so nothing below runs on the earlier
        // ticks.
        if (sprite->PlayAnimation(nullptr, kAnimationBite, kModePlain, false) !=
            MWSprite::kPlayEnded)
            break;
        AlertVillainsWhoSee();
        if (victim != nullptr) {
            // The step is handed to the sequence manager; without an engine nobody takes it, so it
            // is deleted here.
            auto* step = new MWSequenceElement;
            step->SetCodes(1, MWStepCommand::kDeathOnTheSpot, victim, 0, 0,
                           MWActionCode::kFromCommand, 0);
            if (MWEngine* engine = MWEngine::Instance())
                engine->sequenceManager.AddSingleStep(step);
            else
                delete step;
        }
        SetAnimationId(kAnimationWatching);
        break;
    default: sprite->PlayAnimation(nullptr, animationId, kModePlain, false); break;
    }
}

// Picks the first human who passes the tests, not the nearest, and looks through the NPCs before
// the posse. Success only cancels the victim's steps and starts the bite; UpdateSnake orders the
// death when the animation ends.
bool MWElementObject::TryBite()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    const MWVector3D from = Raised(sprite->worldPoint);
    // A passing test also turns the snake towards the human, so it must not be called again once
    // someone is chosen; both loops below stop at the first success.
    const auto bites = [&](MWElementActor* human) {
        if (human == nullptr || human->kind == MWElementKind::kHollis) return false;
        const int32_t posture = human->sprite->posture;
        if (posture == MWPositionInterface::kPostureDead ||
            posture == MWPositionInterface::kPostureMounted)
            return false;
        const int32_t action = human->GetActionCode();
        if (std::find(std::begin(kSparedActions), std::end(kSparedActions), action) !=
            std::end(kSparedActions))
            return false;
        const MWVector3D to = Raised(human->sprite->worldPoint);
        // Map y is scaled to ground distance first, so that the reach is the same in every
        // direction on the ground.
        const MWVector3D d(to.x - from.x, (to.y - from.y) * MWHorseParking::kGroundPerMapY,
                           to.z - from.z);
        if (!(d.MaxAbsComponent() < kBiteReach)) return false;
        // The test per axis above is a cheap first cut, and this one rounds off its corners: an
        // offset of 20, 25, 0 passes the first with 25, but fails here because 1025 is not below
        // 900. Exactly 30 is out of reach.
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < kBiteReach * kBiteReach)) return false;
        // The obstacle test comes last, so the grid is searched only for humans already within
        // reach.
        if (grid != nullptr && !grid->IsLineClear3D(from, to, 1)) return false;
        const auto facing = static_cast<uint16_t>(VCGeoVector2D(d.x, d.y).GetDirection16(1.0f));
        sprite->direction = facing;
        sprite->targetDirection = facing;
        return true;
    };
    MWElementActor* bitten = nullptr;
    for (size_t i = 0; i < engine->npcList.size() && bitten == nullptr; ++i)
        if (bites(engine->npcList[i])) bitten = engine->npcList[i];
    for (uint32_t i = 0; i < engine->posseList.GetCount() && bitten == nullptr; ++i)
        if (MWElementActorPC* member = engine->GetPlayerCharacter(i); bites(member))
            bitten = member;
    if (bitten == nullptr) return false;
    bitten->CancelSequence(kBiteCancelPriority);
    victim = bitten;
    SetAnimationId(kAnimationBite);
    biteCooldown = kBiteCooldown;
    return true;
}
