// What a posse member does by itself every tick, whatever it was ordered: its firing gauge cools,
// its health regenerates when the game settings say so, a hold-up by an NPC goes on or ends, a
// delayed blow lands, and the noise the NPCs hear of its steps is worked out again.
#include "Posse/MWElementActorPC.h"

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Health that regeneration brings a wounded character up to at once, and the full health.
constexpr int16_t kRegenerationFloor = 75;
constexpr int16_t kFullHealth = 100;

// Hold-ups: raising the hands, the actions in which a held character still counts as giving in,
// the guard state of the holder, the step with which a released character lowers its hands and
// the event that tells the holder the character got away.
constexpr int32_t kHandsRaised = 22;
constexpr int32_t kHandsRaisedOther = 24;
constexpr int32_t kGuardingState = 5;
constexpr int32_t kHandsDownCommand = 57;
constexpr int32_t kEscapedEvent = 18;
// The delayed blow, carried out as a stun step.
constexpr int32_t kStunCommand = 60;
// The step's own command decides the action.
constexpr int32_t kFromCommand = 185;
constexpr uint16_t kSingleStepIndex = 1;

// Noise radii by ground material 0 to 6, for the kinds of gait.
using NoiseRow = std::array<uint16_t, 7>;
constexpr NoiseRow kWalkingNoise = {40, 150, 100, 20, 65, 200, 75};
constexpr NoiseRow kRunningNoise = {180, 300, 220, 80, 250, 400, 270};
constexpr NoiseRow kAction18Noise = {180, 300, 220, 120, 250, 400, 270};
constexpr NoiseRow kAction19Noise = {300, 400, 280, 200, 370, 500, 380};
constexpr NoiseRow kCarryingNoise = {50, 160, 110, 30, 75, 300, 85};
constexpr uint16_t kStandingNoise = 15;
// The follow walk, silent while it has nothing to follow.
constexpr int32_t kFollowWalk = 195;

// The noise row of an action code; null for an action that makes no noise of its steps.
const NoiseRow* NoiseRowOf(int32_t action)
{
    if (IsOneOf(action, {3, 4, 12, 14, 20, 42, 46, 47, 64, 89, 194, 195, 198, 230, 231}))
        return &kWalkingNoise;
    if (IsOneOf(action, {5, 21, 196})) return &kRunningNoise;
    if (action == 18) return &kAction18Noise;
    if (action == 19) return &kAction19Noise;
    if (IsOneOf(action, {43, 63, 90})) return &kCarryingNoise;
    return nullptr;
}

// The AI state of the element holding a character up; -1 when it has no behaviour.
int32_t HolderState(MWElement* holder)
{
    auto* npc = holder != nullptr && MWElementKind::IsNPC(holder->kind)
                    ? dynamic_cast<MWElementActorNPC*>(holder)
                    : nullptr;
    return npc != nullptr ? npc->state : -1;
}

// A single step of the character's own, carried out as its command says.
void StartSingleStep(MWElementActorPC& character, int32_t command, int32_t count)
{
    MWSequenceManager* manager = MWSequenceManager::gInstance;
    if (manager == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(kSingleStepIndex, command, &character, count, 0, kFromCommand, 0);
    manager->AddSingleStep(step);
}

// A float height as the 16 bits of the noise record: truncated, within the record's range.
uint16_t NoiseHeight(float z)
{
    if (!(z > 0.0f)) return 0;
    if (z >= 65535.0f) return 0xFFFF;
    return static_cast<uint16_t>(z);
}

} // namespace

bool MWElementActorPC::Update()
{
    // The gauge cools whatever the character does, frozen or not, while it holds a whole unit;
    // a gauge that is no number (a broken save) counts as empty.
    if (!std::isfinite(gauge)) gauge = 0.0f;
    const MWFirearm* firearm = weapon;
    if (gauge >= 1.0f) {
        if (firearm != nullptr) gauge += static_cast<float>(firearm->GetLoadRecovery());
        const float threshold = firearm != nullptr ? firearm->GetLoadThreshold() : 0.0f;
        if (threshold > gauge) gaugeFull = 0;
        if (gauge <= -1.0f) gauge = 0.0f;
    }
    if (frozen != 0) return true;
    if (!MWElementActorHuman::Update()) return false;

    // A dead character stays dead.
    if (healthRegeneration != 0 && health > 0 && health < kFullHealth)
        health =
            health < kRegenerationFloor ? kRegenerationFloor : static_cast<int16_t>(health + 1);

    UpdateHoldUp();
    UpdateFootstepNoise();
    UpdateDelayedBlow();
    UpdateSectorEntry();
    return true;
}

void MWElementActorPC::UpdateHoldUp()
{
    const int32_t action = GetActionCode();
    // Once the hands are up, the hold-up goes on as a held character.
    if (captiveTaken != 0 && action == kHandsRaised) {
        captiveTaken = 0;
        captivePaired = 1;
    }
    if (captiveTaken == 0 && captivePaired == 0) return;
    // The captor is the one who took him (the linked actor), not a carrier.
    MWElement* captor = linkedActor;
    const bool guarded = HolderState(captor) == kGuardingState;
    if (IsOneOf(action, {0, kHandsRaised, kHandsRaisedOther, 25, 32, 211, 271})) {
        // Giving in: the hold-up lasts while the holder guards the character.
        if (guarded) return;
        captiveTaken = 0;
        captivePaired = 0;
        if (action == kHandsRaised || action == kHandsRaisedOther)
            StartSingleStep(*this, kHandsDownCommand, 0);
        return;
    }
    // Anything else breaks free: the guard learns of it and no villain holds the character up.
    captiveTaken = 0;
    captivePaired = 0;
    if (guarded) dynamic_cast<MWElementActorNPC*>(captor)->PostEvent(kEscapedEvent);
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    for (MWElementActorNPC* npc : engine->npcList) {
        if (npc == nullptr || !MWElementKind::IsVillain(npc->kind)) continue;
        auto* hostile = dynamic_cast<MWArtificialMalignity*>(npc);
        if (hostile != nullptr && posseNumber < hostile->heldPosseMembers.size())
            hostile->heldPosseMembers[posseNumber] = 0;
    }
}

void MWElementActorPC::UpdateDelayedBlow()
{
    if (noiseCountdown == 0) return;
    --noiseCountdown;
    if (noiseCountdown != 0) return;
    if (WouldBeStunned(noiseStrength))
        StartSingleStep(*this, kStunCommand, noiseStrength);
    else
        SetStunLevel(static_cast<uint16_t>(stunLevel + noiseStrength), false);
}

void MWElementActorPC::AddShotLoad()
{
    // Without a firearm record a shot loads nothing.
    if (weapon != nullptr) gauge += static_cast<float>(weapon->GetShotLoad());
    if (gauge > kGaugeLimit) gaugeFull = 1;
}

// ---------------------------------------------------------------------------------------------
// The noise of the character's steps.

int MWElementActorPC::GetWalkNoiseRadius()
{
    const int32_t material = sprite->projectionValue;
    if (material < 0 || material >= static_cast<int32_t>(kWalkingNoise.size())) return 0;
    return kWalkingNoise[static_cast<size_t>(material)];
}

void MWElementActorPC::UpdateFootstepNoise()
{
    MWLocation& place = footstepNoise.place;
    place.x = sprite->groundPoint.x;
    place.y = sprite->groundPoint.y;
    place.area = sprite->motionArea;
    place.layer = sprite->layer;
    footstepNoise.height = NoiseHeight(sprite->worldPoint.z);
    footstepNoise.posseIndex = posseNumber;
    // Inside a building being entered nobody hears the steps.
    if (enteredSector != nullptr) {
        footstepNoise.range = 0;
        return;
    }
    const int32_t action = GetActionCode();
    if (action == 0) {
        footstepNoise.range = kStandingNoise;
        return;
    }
    if ((action == 3 || action == 4 || action == kFollowWalk) && MovesSilently()) {
        footstepNoise.range = 0;
        return;
    }
    const NoiseRow* row = NoiseRowOf(action);
    if (row == nullptr) {
        footstepNoise.range = 0;
        return;
    }
    // An unknown material keeps the radius the character had.
    const int32_t material = sprite->projectionValue;
    if (material >= 0 && material < static_cast<int32_t>(row->size()))
        footstepNoise.range = (*row)[static_cast<size_t>(material)];
    if (action == kFollowWalk && moveTarget == nullptr) footstepNoise.range = 0;
}
