// SoundFiles: the sound builder's WAV tones and banks as test bytes; and a fixture with a
// device-less mixer whose sounds folder is a scratch folder.
#pragma once

#include "Common/GameSettings.h"
#include "Platform/Mixer.h"
#include "Platform/ShellRandom.h"
#include "SoundBuilder/SoundBuilder.h"
#include "support/RecordBytes.h"
#include "support/WorkingFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace SoundFiles {

using SoundBuilder::FxGroup;

inline Bytes FromBuilder(const std::vector<uint8_t>& built)
{
    Bytes b;
    b.data = built;
    return b;
}

// A mono s16le tone of `frames` frames at 22,050 Hz.
inline Bytes Tone(uint32_t frames, float hertz = 440.0f, int16_t amplitude = 8000)
{
    return FromBuilder(SoundBuilder::Wav(SoundBuilder::Tone(frames, hertz, amplitude)));
}

// An effect bank (the menu bank has the same layout, kind 0 groups only); a count of 0 or more
// stands in the header instead of the records'.
inline Bytes FxBank(const std::vector<FxGroup>& groups, int64_t countOverride = -1)
{
    return FromBuilder(SoundBuilder::FxBank(groups, countOverride));
}

inline Bytes SoundBank(const std::vector<SoundBuilder::SoundBankEntry>& entries)
{
    return FromBuilder(SoundBuilder::SoundBank(entries));
}

} // namespace SoundFiles

// A scratch working folder holding data/sounds, the game settings' sound switch on and a mixer
// without a device; the test flushes the mixer and mixes by hand.
class SoundFixture : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        settings = GameSettings::Current();
        GameSettings::Current().soundsFolder = "data\\sounds";
        GameSettings::Current().musicsFolder = "data\\musics";
        GameSettings::Current().saveOption = 1;
        GameSettings::Current().debugOptions[0] = 0;
        std::filesystem::create_directories("data/sounds/menu");
        std::filesystem::create_directories("data/sounds/expressions");
        ShellSeedRandom(1);
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
    }
    void TearDown() override
    {
        MixerClose();
        MixerFlushCommands();
        GameSettings::Current() = settings;
        WorkingFolder::TearDown();
    }
    // A tone under data/sounds (lower case, as the file layer opens it).
    static void WriteTone(const std::string& name, uint32_t frames = 2205)
    {
        SoundFiles::Tone(frames).WriteTo("data/sounds/" + name);
    }
    // Mixes one buffer so voices advance, then applies queued commands and end callbacks.
    static void Mix(int buffers = 1)
    {
        std::vector<uint8_t> out(kMixerBufferFrames * 4);
        for (int i = 0; i < buffers; ++i) {
            MixerFlushCommands();
            MixerAudioCallback(nullptr, out.data(), static_cast<int>(out.size()));
        }
        MixerFlushCommands();
    }

    GameSettings settings;
};
