// The posse member's voice lines: the player's chatter level silences the common remarks, each
// type of line cools down before it is said again, and a line never talks over the character's
// running speech unless it is meant to cut it.
#include "Posse/MWElementActorPC.h"

#include "Common/MWProfileView.h"
#include "Common/MWSoundConfig.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

#include <cstdint>

namespace {

// Flags of a voice line: cut the character's running speech, say it even while its type cools
// down.
constexpr uint32_t kCutsSpeech = 0x2;
constexpr uint32_t kIgnoresCooldown = 0x4;
// Posse members speak as speaker kind 0.
constexpr uint8_t kPosseSpeaker = 0;
// Types below this are the common remarks that every character makes.
constexpr uint16_t kFirstOwnLine = 10;

// Bit t set: the chatter level refuses voice type t (only the common types 0 to 9 are filtered).
constexpr uint16_t kRefusedByLevel[MWSoundConfig::kMaxChatterLevel + 1] = {
    0x3FF, // 0: every line
    0x13F, // 1: 0 to 5 and 8
    0x03F, // 2: 0 to 5
    0x03B, // 3: 0, 1, 3, 4, 5
    0x02B, // 4: 0, 1, 3, 5
    0x00B, // 5: 0, 1, 3
    0x00B, // 6: 0, 1, 3
    0x003, // 7: 0 and 1
    0x001, // 8: 0
    0x000, // 9: none
};

// The active profile's chatter level; without a profile every line may be said.
uint8_t ChatterLevel()
{
    const MWProfileView* profile = GetActiveProfileView();
    return profile != nullptr ? profile->GetSoundConfig().GetChatterLevel()
                              : MWSoundConfig::kMaxChatterLevel;
}

// Level 0 silences the characters' own lines too.
bool RefusedByChatter(uint16_t type, uint8_t level)
{
    if (level == 0) return true;
    if (level > MWSoundConfig::kMaxChatterLevel) level = MWSoundConfig::kMaxChatterLevel;
    return type < kFirstOwnLine && ((kRefusedByLevel[level] >> type) & 1u) != 0;
}

// Ticks before a common remark may be said again.
uint16_t CommonCooldown(uint16_t type)
{
    switch (type) {
    case 0: return 150;
    case 2: return 25;
    default: return 75;
    }
}

} // namespace

uint8_t MWElementActorPC::SpeakVoiceLine(uint16_t type, uint32_t flags, uint8_t variant)
{
    if ((flags & kIgnoresCooldown) == 0 && !IsVoiceTypeFree(type)) return kVoiceRefused;
    if (RefusedByChatter(type, ChatterLevel())) return kVoiceRefused;
    MWEngine* engine = MWEngine::Instance();
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    if (voiceId != kNoVoice) {
        if ((flags & kCutsSpeech) == 0) return kVoiceBusy;
        if (sound != nullptr) sound->StopExpressionOf(this);
    }
    const uint16_t voiceSet = static_cast<uint16_t>(GetCharacterIndex());
    if (sound != nullptr) {
        if (variant == kNoVariant)
            sound->PlayExpression(kPosseSpeaker, voiceSet, type, sprite->groundPoint, this);
        else
            sound->PlayExpressionVariant(kPosseSpeaker, voiceSet, type, variant,
                                         sprite->groundPoint, this);
    }
    const uint16_t ticks = type < kFirstOwnLine ? CommonCooldown(type) : GetVoiceCooldown(type);
    voiceCooldowns.AddTail({type, ticks});
    lastVoiceLine = type;
    ++voiceLineCount;
    return kVoiceSpoken;
}

void MWElementActorPC::SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant)
{
    SpeakVoiceLine(type, flags, variant);
}

bool MWElementActorPC::IsVoiceTypeFree(uint16_t type)
{
    for (uint32_t i = 0; i < voiceCooldowns.GetCount(); ++i)
        if (voiceCooldowns.GetAt(static_cast<int32_t>(i))->type == type) return false;
    return true;
}

void MWElementActorPC::TickVoiceCooldowns()
{
    for (int32_t i = 0; i < static_cast<int32_t>(voiceCooldowns.GetCount());) {
        VoiceCooldown* entry = voiceCooldowns.GetAt(i);
        if (entry->ticks > 0) --entry->ticks;
        if (entry->ticks == 0)
            voiceCooldowns.RemoveAt(i);
        else
            ++i;
    }
}

void MWElementActorPC::OnSpeechEnded(int32_t phrase)
{
    if (static_cast<int32_t>(voiceId) == phrase) voiceId = kNoVoice;
}
