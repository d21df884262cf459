// Builds the payload of a level's "DLGS" hunk: the dialogues with their lines, then the script,
// mission-menu and in-game text lists. Every count is written as it stands in the lists, and
// a count can be overridden, so that tests build hostile hunks as easily as sound ones.
#pragma once

#include "LevelWriter/LevelBytes.h"

#include <cstdint>
#include <optional>
#include <vector>

struct DialogueHunkWriter {
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kNoVoice = 0xFFFFFFFFu;

    struct Line {
        uint32_t speaker = 0;
        uint32_t textId = 0;
        uint32_t voiceId = kNoVoice;
    };

    uint32_t version = kVersion;
    uint32_t textResource = 0;
    uint32_t voiceResource = 0;
    std::vector<std::vector<Line>> dialogues;
    uint32_t scriptTextResource = 0;
    std::vector<uint32_t> scriptTextIds;
    uint32_t menuTextResource = 0;
    std::vector<uint32_t> menuTextIds;
    uint32_t inGameTextResource = 0;
    std::vector<uint32_t> inGameFirstIds;
    std::vector<uint32_t> inGameFurtherIds;
    // Written instead of the dialogue list's size when set.
    std::optional<uint32_t> dialogueCountOverride;

    LevelBytes Build() const;
};
