// Fuzz target: the sound system's level hunk and its save block. The first input byte picks the
// reader; the hunk reader must consume no more than the input and the save reader must answer
// false on anything it cannot read, and the object must then run frame updates and close.
#include "FuzzScratch.h"

#include "Common/GameSettings.h"
#include "Platform/Mixer.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    GameSettings::Current().soundsFolder = "snd";
    GameSettings::Current().saveOption = 1;
    MixerOpenWithoutDevice(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (!FuzzScratch::Put("input.bin", data + 1, size - 1)) return 0;
    MWSound sound(0);
    sound.ReloadProfileSettings();
    VCFile file;
    if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
    if (data[0] & 1) {
        if (sound.LoadSoundHunk(file) > size - 1) __builtin_trap();
    } else {
        sound.Serialize(file);
    }
    sound.StartLevelSounds();
    for (int frame = 0; frame < 100; ++frame) sound.Update();
    MixerFlushCommands();
    return 0;
}
