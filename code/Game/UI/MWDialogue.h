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
    std::vector<uint32_t> textIds;
    uint32_t textGroup = 0;
    MWTitBit* titBits = nullptr;
    // The indexes given to Play, in order.
    std::vector<uint16_t> played;

    // Keeps the step and releases it when the dialogue it plays has ended.
    void SetWaitingElement(MWSequenceElement* step) { waitingStep = step; }
    MWSequenceElement* waitingStep = nullptr;

    // What the view's debug text browsers step through: the number of entries of the first
    // text list, the second list's text ids and its current-entry number (skipped by the
    // browser).
    uint16_t firstTextCount = 0;
    std::vector<uint32_t> secondTextIds;
    uint16_t currentEntry = 0;
    // The text resources those entries are read from: the first list's and the second's.
    uint32_t firstTextResource = 0;
    uint32_t secondTextResource = 0;
};
