// What an NPC said and who counts as having heard it, kept in one list shared by every NPC so
// that a phrase is not repeated at once by its speaker or its kind. A record counts until its
// expiry tick; the first search that finds it expired drops it.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"

struct MWSpeechStimulus {
    // Who counts as having heard the phrase.
    static constexpr uint16_t kSameVoice = 0x1;
    static constexpr uint16_t kCivilians = 0x2;
    static constexpr uint16_t kVillains = 0x4;
    static constexpr uint16_t kSpeaker = 0x8;

    int32_t phrase = 0;
    uint16_t hearingFlags = 0;
    uint16_t voiceSet = 0;
    // The speaker's index in the engine's NPC list.
    uint16_t speakerIndex = 0;
    uint8_t villain = 0;
    uint32_t expiry = 0;

    // Emptied when a world is made and destroyed, so that no record outlives its mission.
    static CursorList<MWSpeechStimulus> gRecords;
};
