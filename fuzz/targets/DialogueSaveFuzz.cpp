// Fuzz target: the dialogue window's save block, loaded into a window that holds the level's
// three dialogues (one, two and three voice-less lines). The reader must answer false on
// anything it cannot take; a loaded dialogue must then play to its end without a screen or
// sound, and a save of the result must load again.
#include "FuzzScratch.h"

#include "UI/MWDialogue.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.bin", data, size)) return 0;
    MWDialogue dialogue;
    for (uint16_t lines = 1; lines <= 3; ++lines) {
        MWDialogue::Dialogue& d = dialogue.dialogues.emplace_back();
        for (uint16_t i = 0; i < lines; ++i) {
            d.speakers.push_back(i);
            d.textIds.push_back(i);
            d.voiceIds.push_back(MWDialogue::kNoVoice);
        }
    }
    {
        VCFile file;
        if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
        if (!dialogue.Serialize(file)) return 0;
    }
    for (int frame = 0; frame < 300 && !dialogue.IsIdle(); ++frame) dialogue.Draw();
    // Written in the scratch folder, not where the fuzzer was started.
    const std::string again = FuzzScratch::Path("again.bin");
    if (!dialogue.IsIdle()) __builtin_trap();
    {
        VCFile file;
        if (file.Open(again, VCFile::ModeWrite) != 0) return 0;
        if (!dialogue.Serialize(file)) return 0;
    }
    VCFile file;
    if (file.Open(again, VCFile::ModeRead) != 0) return 0;
    if (!dialogue.Serialize(file)) __builtin_trap();
    return 0;
}
