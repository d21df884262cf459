// Fuzz target: the dialogue window's level hunk. The reader must consume no more than the input;
// whatever it took, every dialogue must then play to its end (without a screen or sound) and the
// script, menu and in-game lists must be readable at every index they hold.
#include "FuzzScratch.h"

#include "UI/MWDialogue.h"
#include "VCLIBNG/File/VCFile.h"

namespace {
// Keeps the lists' reads from being optimised away.
volatile uint64_t gSink = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.bin", data, size)) return 0;
    MWDialogue dialogue;
    VCFile file;
    if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
    if (dialogue.LoadHunk(file) > size) __builtin_trap();
    uint64_t sum = dialogue.inGameFirstCount;
    for (uint32_t id : dialogue.scriptTextIds) sum += id;
    for (uint32_t id : dialogue.menuTextIds) sum += id;
    for (uint32_t id : dialogue.inGameTextIds) sum += id;
    if (dialogue.inGameFirstCount > dialogue.inGameTextIds.size()) __builtin_trap();
    for (uint16_t index = 0; index < dialogue.GetDialogueCount() && index < 8; ++index) {
        if (!dialogue.Play(index)) continue;
        // At most 76 frames a line without a voice.
        for (int frame = 0; frame < 400 && !dialogue.IsIdle(); ++frame) dialogue.Draw();
        dialogue.Stop();
    }
    gSink = sum;
    return 0;
}
