// Placeholder for the dialogue window that the world owns: its idle state, its dialogues and
// text ids, and a hunk reader that reads nothing yet. The user-interface subsystem replaces it.
// Replaced by: the dialogue window with its widgets, which reads the level's dialogue hunk and
//   plays the dialogues that scripts start.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>
#include <vector>

class VCFile;
class MWTitBit;
class MWSequenceElement;

class MWDialogue {
public:
    MWDialogue();
    ~MWDialogue();
    MWDialogue(const MWDialogue&) = delete;
    MWDialogue& operator=(const MWDialogue&) = delete;

    // The global dialogue window; null when none exists.
    static MWDialogue* Instance();

    // The "DLGS" hunk; answers the bytes consumed (none yet).
    uint32_t LoadHunk(VCFile& file);
    void Play(uint16_t index);
    bool Serialize(VCFile& file);

    bool IsIdle() const { return active == 0 && pendingCount == 0; }

    uint8_t active = 0;
    uint16_t pendingCount = 0;
    uint16_t dialogueCount = 0;
    // The mission menu's objective texts and the resource their ids are read from.
    std::vector<uint32_t> menuTextIds;
    uint32_t menuTextResource = 0;
    MWTitBit* titBits = nullptr;
    // The indexes given to Play, in order.
    std::vector<uint16_t> played;

    // Keeps the step and releases it when the dialogue it plays has ended.
    void SetWaitingElement(MWSequenceElement* step) { waitingStep = step; }
    MWSequenceElement* waitingStep = nullptr;

    // The script texts (shown by the level script, browsed in the view's first debug mode),
    // the in-game texts (the closing texts: the first inGameFirstCount entries, then the
    // others; browsed in the second mode) and the resources their ids are read from.
    std::vector<uint32_t> scriptTextIds;
    std::vector<uint32_t> inGameTextIds;
    uint16_t inGameFirstCount = 0;
    uint32_t scriptTextResource = 0;
    uint32_t inGameTextResource = 0;
};
