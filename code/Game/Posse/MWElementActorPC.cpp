// The player-character base: construction, the small answers of its slots, the stance's shot
// test and the firing gauge.
#include "Posse/MWElementActorPC.h"

#include "Common/GameSettings.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWPsychoanalyst.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Draw/VCDrawManager.h"

#include <algorithm>

namespace {

// The profile attribute that is the character's accuracy.
constexpr uint32_t kAccuracyAttribute = 6;
// The posture of a character carrying a body.
constexpr int32_t kCarryingPosture = 11;

} // namespace

MWElementActorPC::MWElementActorPC(uint32_t characterKind)
{
    kind = characterKind;
    health = 100;
    actionCode = 0;
    active = 1;
    healthRegeneration = GameSettings::Current().healthRegeneration;
    footstepNoise.type = 10;
    abilityAvailable.fill(1);
    enteredSector = nullptr;
    fadeTicksLeft = 0;
    const uint16_t colour = VCDrawManager::MakeColor(165, 255, 82);
    colour1 = colour;
    colour2 = colour;
    colour3 = colour;
}

// The planned sequences are deleted by the planning code; the lists free their own nodes.
MWElementActorPC::~MWElementActorPC() = default;

void MWElementActorPC::TakeProfile(int32_t profileId)
{
    MWPsychoanalyst* profiles = MWPsychoanalyst::Instance();
    profile = profiles != nullptr ? profiles->FindProfile(profileId) : nullptr;
    MWArmsTrader* firearms = MWArmsTrader::Instance();
    weapon = profile != nullptr && firearms != nullptr ? firearms->FindFirearm(profile->weaponId)
                                                       : nullptr;
    // Without a firearm the character still plays, with nothing to load.
    magazineSize = weapon != nullptr ? weapon->roundsPerLoad : 0;
    roundsLoaded = static_cast<int16_t>(magazineSize);
}

bool MWElementActorPC::IsCarrying() { return sprite->posture == kCarryingPosture; }

int32_t MWElementActorPC::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateMove(order, nextOrder, moveCode);
}

int32_t MWElementActorPC::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateStand(order, nextOrder, moveCode);
}

int32_t MWElementActorPC::GetAccuracy()
{
    return profile != nullptr ? profile->GetAttribute(kAccuracyAttribute) : 0;
}

int32_t MWElementActorPC::GetSecondaryAccuracy() { return GetAccuracy(); }

MWElementEvent* MWElementActorPC::GetDefaultCursorEvent()
{
    cursorEvent.SetCursor(kDefaultCursor, this, nullptr);
    return &cursorEvent;
}

int MWElementActorPC::RandomIdleDelay()
{
    return static_cast<int>(50.0f + static_cast<float>(ShellRand()) * 125.0f /
                                        static_cast<float>(kShellRandMax));
}

bool MWElementActorPC::CoinFlip() { return ShellRand() > 0x3FFF; }

bool MWElementActorPC::CanShoot()
{
    switch (stanceKind) {
    case 0:
    case 1:
    case 2: return roundsLoaded != 0 && gaugeFull == 0;
    case 3: {
        const auto* parson = dynamic_cast<const MWParson*>(this);
        return parson != nullptr && parson->secondFirearmRounds != 0 && gaugeFull == 0;
    }
    case 4: {
        const auto* mounted = dynamic_cast<const MWElementObject*>(gun);
        return mounted != nullptr && mounted->quantity != 0;
    }
    default: return false;
    }
}

int MWElementActorPC::GetGaugeValue() const
{
    // A gauge that is not a number shows as empty.
    if (!(gauge > 0.0f)) return 0;
    return static_cast<int>(std::min(gauge, kGaugeLimit));
}

void MWElementActorPC::AddToStock(int16_t& stock, int32_t amount)
{
    stock =
        static_cast<int16_t>(std::clamp<int32_t>(int32_t{stock} + amount, INT16_MIN, INT16_MAX));
}
