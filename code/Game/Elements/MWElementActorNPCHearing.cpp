// What the NPC hears: the level of a happening at its place and the deafness that covering
// noises and its own noise leave it with.
#include "Elements/MWElementActorNPC.h"

#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTypeNoNoise = 21;
// Screen y squeezes height: a vertical offset counts this much more than it looks.
constexpr float kHeightStretch = 1.7434468f;

uint32_t CurrentTick()
{
    const uint32_t* counter = MWArtificialIntelligence::gTickCounter;
    return counter != nullptr ? *counter : 0;
}

} // namespace

uint16_t MWElementActorNPC::GetHeardLevel(const MWBroadcastEvent& event)
{
    sprite->Update();
    const MWVector3D& p = sprite->worldPoint;
    const float height = static_cast<float>(event.height);
    const MWVector3D s(event.place.x, event.place.y + height, height);
    if (event.type == kTypeNoNoise || (p.x == s.x && p.y == s.y && p.z == s.z)) return 0;

    const float dx = p.x - s.x;
    const float dy = (p.y - s.y) * kHeightStretch;
    const float dz = p.z - s.z;
    const float reach = static_cast<float>(event.range) * gHearingCoefficient;
    if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) > reach) return 0;
    // Saturated: a huge coefficient gives the loudest level, a NaN none.
    const float left = reach - std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(left >= 1.0f)) return 0;
    const auto level = static_cast<int32_t>(std::min(left, 65535.0f));
    const int32_t heard = level - static_cast<int32_t>(GetDeafness());
    return heard > 0 ? static_cast<uint16_t>(heard) : 0;
}

uint16_t MWElementActorNPC::GetDeafness()
{
    const uint32_t now = CurrentTick();
    if (heardNoiseTick != now) {
        // One step of decay for every tick missed; the level stops at 0.
        while (heardNoiseTick < now && heardNoiseLevel != 0) {
            const int32_t decayed = DecayedNoise(heardNoiseLevel);
            heardNoiseLevel = decayed > 0 ? static_cast<uint16_t>(decayed) : 0;
            ++heardNoiseTick;
        }
        // The placed sound sources cover other noises where they are audible.
        const MWEngine* engine = MWEngine::Instance();
        const MWSound* sound = engine != nullptr ? engine->sound : nullptr;
        if (sound != nullptr && sound->sourceManager != nullptr)
            heardNoiseLevel = std::max(
                heardNoiseLevel,
                sound->sourceManager->GetLoudestAt(sprite->worldPoint.x, sprite->worldPoint.y,
                                                   sprite->worldPoint.z));
        heardNoiseTick = now;
    }
    // Saturated: a deafness that wrapped round would let a deafened NPC hear again.
    return static_cast<uint16_t>(std::min<uint32_t>(heardNoiseLevel + noiseLevel, 0xFFFF));
}
