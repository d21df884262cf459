#include "Posse/MWElementActorPC.h"

#include "Elements/MWCharacterProfile.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/Draw/VCDrawManager.h"

MWElementActorPC::MWElementActorPC(uint32_t characterKind)
{
    kind = characterKind;
    health = 100;
    actionCode = 0;
    footstepNoise.type = 10;
    abilityAvailable.fill(1);
    enteredSector = nullptr;
    fadeTicksLeft = 0;
    const uint16_t colour = VCDrawManager::MakeColor(165, 255, 82);
    colour1 = colour;
    colour2 = colour;
    colour3 = colour;
}

// The planned sequences are deleted by the planning code, the lists by their own destructors.
MWElementActorPC::~MWElementActorPC() = default;

bool MWElementActorPC::IsCarrying() { return MWElementActorHuman::IsCarrying(); }

int32_t MWElementActorPC::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActorHuman::AnimateMove(order, nextOrder, moveCode);
}

int32_t MWElementActorPC::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActorHuman::AnimateStand(order, nextOrder, moveCode);
}

int32_t MWElementActorPC::GetAccuracy() { return MWElementActorHuman::GetAccuracy(); }

int32_t MWElementActorPC::GetSecondaryAccuracy()
{
    return MWElementActorHuman::GetSecondaryAccuracy();
}

int MWElementActorPC::GetCharacterIndex() { return 0; }

MWElementEvent* MWElementActorPC::GetDefaultCursorEvent() { return &cursorEvent; }

int MWElementActorPC::RandomIdleDelay()
{
    return static_cast<int>(50.0f + static_cast<float>(ShellRand()) * 125.0f / 32767.0f);
}

bool MWElementActorPC::CoinFlip() { return ShellRand() > 0x3FFF; }

void MWElementActorPC::RunSpecialAction() {}

uint16_t MWElementActorPC::GetVoiceCooldown(uint16_t type)
{
    (void)type;
    return 0;
}

bool MWElementActorPC::CanShoot() { return roundsLoaded != 0 && gaugeFull == 0; }

int MWElementActorPC::GetGaugeValue() const
{
    return gauge > kGaugeLimit ? static_cast<int>(kGaugeLimit) : static_cast<int>(gauge);
}
