#include "Posse/MWElementActorPC.h"

void MWElementActorPC::SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant)
{
    (void)flags;
    (void)variant;
    lastVoiceLine = type;
    ++voiceLineCount;
}

bool MWElementActorPC::IsVoiceTypeFree(uint16_t type) const
{
    (void)type;
    return true;
}

void MWElementActorPC::TickVoiceCooldowns() {}

void MWElementActorPC::OnSpeechEnded(int32_t phrase)
{
    if (voiceId == static_cast<uint16_t>(phrase)) voiceId = kNoVoice;
}
