// The alert state of one behaviour and the level's alert maxima that the music follows.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <ctime>

#include "Common/MWAlertLevels.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

// Keeps four of a behaviour's alert words in step with its alert state, and maintains two shared
// maxima of the levels 0 to 2. A change of state first rewrites the words, then stores the state,
// then adjusts the maxima: a rise is taken over directly, while a fall from the maximum needs a
// rescan of the engine's NPCs. The sound is told only when the villains' maximum has changed.
int32_t MWArtificialIntelligence::gAlertMaximumAll = 0;
int32_t MWArtificialIntelligence::gAlertMaximumVillains = 0;

int32_t GetVillainsAlertMaximum() { return MWArtificialIntelligence::VillainsAlertMaximum(); }

// Held as a function pointer, so the source can be swapped. The default counts whole seconds, so
// two reads within one second return the same value.
uint32_t (*MWArtificialIntelligence::gSeedClock)() = [] {
    return static_cast<uint32_t>(std::time(nullptr));
};
MWVector3D MWArtificialIntelligence::gStaticVectors[2] = {MWVector3D(180.0f, -180.0f, 0.0f),
                                                          MWVector3D(104.0f, 104.0f, -208.0f)};

namespace {

// The scale of the alert words: 8192 is full.
constexpr int32_t kFull = 8192;
constexpr int32_t kAlmostFull = 8191;

// Differences of words never go below empty: a word past the scale would read as a huge one.
uint16_t Word(int32_t value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); }

// The highest level over the engine's NPCs (villains only, or all) starting from start; stops
// as soon as it reaches ceiling again.
int32_t HighestLevel(const MWEngine* engine, int32_t start, int32_t ceiling, bool villainsOnly)
{
    int32_t highest = start;
    if (engine == nullptr) return highest;
    for (MWElementActorNPC* npc : engine->npcList) {
        // The ceiling is the old maximum, so once it is met again no further NPC can change the
        // result.
        if (highest >= ceiling) break;
        if (npc == nullptr || (villainsOnly && !MWElementKind::IsVillain(npc->kind))) continue;
        highest = std::max(highest, MWArtificialIntelligence::AlertLevel(npc->alertState));
    }
    return highest;
}

} // namespace

int32_t MWArtificialIntelligence::AlertLevel(int32_t alertState)
{
    if (alertState == 2) return 2;
    // States 0 and 4, and values outside the known range, count as level 0.
    return (alertState == 1 || alertState == 3 || alertState == 5) ? 1 : 0;
}

void MWArtificialIntelligence::SetAlertState(int32_t newState, bool atOnce)
{
    const int32_t previous = alertState;
    uint16_t* words = alertWords;
    // An unchanged or out-of-range state leaves the words alone, but the steps after this block
    // still run.
    if (newState != previous && newState >= 0 && newState <= 5) {
        switch (newState) {
        case 0:
            words[0] = kAlmostFull;
            words[1] = 0;
            words[3] = 0;
            if (owner != nullptr) owner->ResetComposure();
            break;
        case 1:
            words[0] = kFull;
            if (previous == 0) {
                words[1] = words[3] = words[4] = 0;
            } else if (previous == 2) {
                words[1] = kAlmostFull;
                words[3] = words[4] = 0;
            } else if (previous == 5) {
                // Must read words[3] before it is lowered below: 3000 gives 5191 here and then
                // 2999 there.
                words[1] = Word(kAlmostFull - words[3]);
                words[4] = 0;
                words[3] = Word(words[3] - 1);
            }
            break;
        case 2:
            words[0] = words[1] = kFull;
            words[3] = words[4] = 0;
            break;
        case 3:
            words[0] = kFull;
            words[1] = previous != 0 ? kAlmostFull : 0;
            words[3] = words[4] = 0;
            break;
        case 5:
            words[0] = kFull;
            // The two words share the scale: with words[1] at 5000 this becomes 3191.
            words[3] = Word(kAlmostFull - words[1]);
            words[4] = 0;
            break;
        default: break;
        }
    }

    // Stored before the maxima are updated, because the rescan reads alertState from the NPCs and
    // would otherwise find the old level.
    alertState = newState;
    if (owner != nullptr) owner->vision.alertCopy = static_cast<uint32_t>(newState);

    const int32_t level = AlertLevel(newState);
    const int32_t oldLevel = AlertLevel(previous);
    MWEngine* engine = MWEngine::Instance();

    // Kept to detect, at the end, whether the maximum moved.
    const int32_t villains = gAlertMaximumVillains;
    if (level > villains)
        gAlertMaximumVillains = level;
    else if (level < oldLevel && oldLevel == villains)
        gAlertMaximumVillains = HighestLevel(engine, level, villains, true);

    const int32_t all = gAlertMaximumAll;
    if (level > all) {
        // Recorded only when the overall maximum rises, so a later NPC reaching the same level
        // does not replace it.
        if (attitude > 1 && engine != nullptr) engine->alarmRaiser = owner;
        gAlertMaximumAll = level;
    } else if (level < oldLevel && oldLevel == all) {
        gAlertMaximumAll = HighestLevel(engine, level, all, false);
    }

    if (gAlertMaximumVillains == villains) return;
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    if (sound == nullptr) return;
    if (gAlertMaximumVillains == 0 && atOnce)
        sound->ForceMusicMode(0);
    else
        sound->RequestMusicMode(static_cast<uint8_t>(gAlertMaximumVillains));
}

void MWArtificialIntelligence::SetAlertCountdowns(uint16_t second, uint16_t fourth)
{
    // In state 1 the sum must stay below 8192: 5000 and 4000 become 5000 and 3191. In state 5 it
    // is brought to exactly 8192, giving 3192. The second word wins; the fourth stops at 0.
    const int32_t sum = int32_t{second} + int32_t{fourth};
    if (alertState == 1 && sum >= kFull)
        fourth = Word(kAlmostFull - second);
    else if (alertState == 5 && sum != kFull)
        fourth = Word(kFull - second);
    alertWords[1] = second;
    alertWords[3] = fourth;
}
