// SoundFiles: the sound tests' own writers: 16-bit WAV tones, effect banks, the placed-sound bank
// and expression tables, laid out as the sound system reads them; and a fixture with a
// device-less mixer whose sounds folder is a scratch folder.
#pragma once

#include "Common/GameSettings.h"
#include "Platform/Mixer.h"
#include "Platform/ShellRandom.h"
#include "support/RecordBytes.h"
#include "support/WorkingFolder.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace SoundFiles {

// A mono s16le tone of `frames` frames at 22,050 Hz.
inline Bytes Tone(uint32_t frames, float hertz = 440.0f, int16_t amplitude = 8000)
{
    Bytes b;
    b.Tag("RIFF").U32(36 + frames * 2).Tag("WAVE");
    b.Tag("fmt ").U32(16).U16(1).U16(1).U32(22050).U32(44100).U16(2).U16(16);
    b.Tag("data").U32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const float value = amplitude * std::sin(6.2831853f * hertz * i / 22050.0f);
        b.U16(static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    return b;
}

inline Bytes& Name(Bytes& b, const std::string& name)
{
    b.U16(static_cast<uint16_t>(name.size()));
    return b.Raw(name.data(), name.size());
}

// A variant record: two u32 and a u16 not used, then the name.
inline Bytes& Variant(Bytes& b, const std::string& name)
{
    b.U32(0).U32(0).U16(0);
    return Name(b, name);
}

struct FxGroup {
    uint32_t kind = 1;
    uint32_t id = 0;
    uint16_t silence = 0;
    std::vector<std::string> names;
};

// An effect bank (the menu bank has the same layout, kind 0 groups only).
inline Bytes FxBank(const std::vector<FxGroup>& groups, int32_t countOverride = -1)
{
    uint32_t records = 0;
    for (const FxGroup& g : groups)
        records += g.kind == 2 ? 1 : static_cast<uint32_t>(g.names.size()) + 1;
    Bytes b;
    b.Tag("FXBK").U32(0).U32(0).U32(countOverride < 0 ? records : uint32_t(countOverride));
    for (const FxGroup& g : groups) {
        b.U32(g.kind).U32(g.id).U16(0);
        if (g.kind == 2) {
            Name(b, g.names.empty() ? std::string() : g.names[0]);
            continue;
        }
        b.U16(g.silence).U32(static_cast<uint32_t>(g.names.size()));
        for (const std::string& name : g.names) Variant(b, name);
    }
    return b;
}

inline Bytes SoundBank(const std::vector<std::pair<uint32_t, std::string>>& entries)
{
    Bytes b;
    b.Tag("MSBK").U32(1).U32(0);
    for (const auto& [id, name] : entries) Name(b.U32(id), name);
    return b;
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
