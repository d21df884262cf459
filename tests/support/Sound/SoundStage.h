// SoundStage: lets a caller's test hear what its code asked of the sound system. It opens a
// device-less mixer, turns the game's sound switch on, starts the given sound object's level
// sounds and gives the effects and expressions a test names short tones held in memory (no files).
// The test then reads the mixer's voices in use and the sound object's channel behind each: who
// owns it and which expression it plays. Construct the stage before the sound object and let it
// outlive it: it closes the mixer and puts the settings back when it goes.
#pragma once

#include "Common/GameSettings.h"
#include "Platform/Mixer.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SoundStage {
public:
    SoundStage() : m_settings(GameSettings::Current())
    {
        m_open = MixerOpenWithoutDevice(nullptr, nullptr) == 0;
    }
    ~SoundStage()
    {
        MixerClose();
        MixerFlushCommands();
        GameSettings::Current() = m_settings;
    }
    SoundStage(const SoundStage&) = delete;
    SoundStage& operator=(const SoundStage&) = delete;

    // Channels set and level sounds running, as after the launcher's profile call and a level
    // start.
    void Start(MWSound& sound)
    {
        ASSERT_TRUE(m_open);
        m_sound = &sound;
        GameSettings::Current().saveOption = 1;
        GameSettings::Current().debugOptions[0] = 0;
        ShellSeedRandom(1);
        ASSERT_TRUE(sound.ReloadProfileSettings());
        sound.StartLevelSounds();
        ASSERT_NE(sound.levelSoundsRunning, 0);
    }

    // Every sound stops, as the game stops them before its world goes: channels must not tell
    // actors that are about to be deleted. Fixtures whose world goes before the sound object
    // call it first.
    void Stop()
    {
        if (m_sound != nullptr) m_sound->StopAll(true);
        m_sound = nullptr;
    }

    // A fixed effect group: variant v is a tone of ToneFrames(v) frames, so the sample a voice
    // plays names the variant.
    void AddFx(uint32_t id, int variants = 1)
    {
        MWSoundFxGroup& group = m_sound->cache.fxGroups[id];
        group.kind = MWSoundFxGroup::kFixed;
        group.variants.clear();
        for (int v = 0; v < variants; ++v)
            group.variants.push_back(Entry(m_sound->cache.fxEntries, m_sound->cache.fxCount, v));
    }

    // Expression groups of the speaker kind and table for each expression, with as many
    // variants (a random group without silence).
    void AddExpressions(uint8_t speakerKind, uint8_t table, std::vector<uint16_t> expressions,
                        int variants = 1)
    {
        for (uint16_t expression : expressions) {
            MWSoundFxGroup& group = m_sound->cache.expressionGroups[MWSoundRequest::ExpressionKey(
                speakerKind, table, expression)];
            group.kind = MWSoundFxGroup::kRandom;
            group.silenceWeight = 0;
            group.variants.clear();
            for (int v = 0; v < variants; ++v)
                group.variants.push_back(
                    Entry(m_sound->cache.expressionEntries, m_sound->cache.expressionCount, v));
        }
    }

    // A placed-sound id whose sample is a tone of ToneFrames(0) frames.
    void AddSourceSound(uint32_t id)
    {
        auto entry = std::make_unique<MWSoundCacheEntry>();
        entry->name = "source" + std::to_string(id) + ".wav";
        entry->sample = Tone(0);
        entry->age = MWSoundCache::kLoadAge;
        m_sound->cache.sourceEntries[id] = std::move(entry);
    }

    // A menu sound id whose sample is the tone of the variant.
    void AddMenuSound(uint32_t id, int variant = 0)
    {
        auto entry = std::make_unique<MWSoundCacheEntry>();
        entry->name = "menu" + std::to_string(id) + ".wav";
        entry->sample = Tone(variant);
        entry->age = MWSoundCache::kLoadAge;
        m_sound->cache.menuEntries[id] = std::move(entry);
    }

    // Mixes buffers so voices advance (and end), applying queued commands and end callbacks.
    static void Mix(int buffers)
    {
        std::vector<uint8_t> out(kMixerBufferFrames * 4);
        for (int i = 0; i < buffers; ++i) {
            MixerFlushCommands();
            MixerAudioCallback(nullptr, out.data(), static_cast<int>(out.size()));
        }
        MixerFlushCommands();
    }

    static uint32_t ToneFrames(int variant) { return 2205 + 100 * static_cast<uint32_t>(variant); }

    struct Voice {
        int index = -1;
        uint32_t channelKind = MWSoundChannel::kPlain;
        void* owner = nullptr;
        uint32_t channelId = 0;
        uint32_t frames = 0; // the sample's length
        int32_t left = 0;
        int32_t right = 0;
        bool paused = false;

        uint16_t Expression() const { return static_cast<uint16_t>(channelId & 0xFFFF); }
        uint8_t Table() const { return static_cast<uint8_t>(channelId >> 16); }
        uint8_t SpeakerKind() const { return static_cast<uint8_t>(channelId >> 24); }
        // The variant by the tone's length.
        int Variant() const { return static_cast<int>((frames - 2205) / 100); }
    };

    // The voices in use after the queued commands are applied, lowest index first.
    std::vector<Voice> Voices() const
    {
        MixerFlushCommands();
        std::vector<Voice> voices;
        for (int i = 0; i < kMixerVoiceCount; ++i) {
            const MixerVoice* mixed = MixerGetVoice(i);
            if ((mixed->flags & MixerVoiceAllocated) == 0) continue;
            Voice voice;
            voice.index = i;
            if (m_sound != nullptr && static_cast<size_t>(i) < m_sound->channels.size()) {
                const MWSoundChannel& channel = m_sound->channels[static_cast<size_t>(i)];
                voice.channelKind = channel.kind;
                voice.owner = channel.owner;
                voice.channelId = channel.id;
            }
            const MixerSample* sample = MixerGetVoiceSample(mixed);
            voice.frames = sample != nullptr ? sample->length >> 8 : 0;
            voice.left = mixed->volumeLeft;
            voice.right = mixed->volumeRight;
            voice.paused = (mixed->flags & MixerVoicePaused) != 0;
            voices.push_back(voice);
        }
        return voices;
    }

    // The expression voices the owner speaks.
    std::vector<Voice> ExpressionsOf(const void* owner) const
    {
        std::vector<Voice> spoken;
        for (const Voice& voice : Voices())
            if (voice.channelKind == MWSoundChannel::kExpression && voice.owner == owner)
                spoken.push_back(voice);
        return spoken;
    }

    // The left and right volumes a voice of the kind heard from the point gets; 0, 0 when the
    // point is out of hearing.
    std::pair<int32_t, int32_t> VolumesFrom(const VCGeoPoint2D& point, uint32_t kind) const
    {
        MWSoundRequest request;
        request.kind = kind;
        if (!m_sound->geometry.EvaluatePoint(point, request)) return {0, 0};
        MWSoundGeometry::ToVolumePan(request);
        return {(255 - request.panByte) * request.volumeByte >> 8,
                request.panByte * request.volumeByte >> 8};
    }

    // Stops every voice; channel owners are told as the sound object tells them.
    void Silence()
    {
        for (int i = 0; i < kMixerVoiceCount; ++i) {
            MixerVoice* voice = MixerGetVoice(i);
            if ((voice->flags & MixerVoiceAllocated) == 0) continue;
            MixerStopVoice(voice);
            if (m_sound != nullptr) m_sound->SetChannel(i, MWSoundChannel::kPlain, nullptr, 0);
        }
        MixerFlushCommands();
    }

private:
    // An entry of the array holding the tone of the variant, loaded.
    static MixerSample* Tone(int variant)
    {
        const uint32_t frames = ToneFrames(variant);
        std::vector<int16_t> tone(frames);
        for (uint32_t i = 0; i < frames; ++i)
            tone[i] = static_cast<int16_t>(8000.0f * std::sin(6.2831853f * 440.0f * i / 22050.0f));
        return MixerCreateSample(true, tone.data(), frames, false, 22050);
    }

    static int32_t Entry(std::vector<MWSoundCacheEntry>& array, uint32_t& count, int variant)
    {
        if (count >= array.size()) array.resize(count + MWSoundCache::kArrayStep);
        MWSoundCacheEntry& entry = array[count];
        entry.name = "tone" + std::to_string(variant) + ".wav";
        entry.sample = Tone(variant);
        entry.age = MWSoundCache::kLoadAge;
        return static_cast<int32_t>(count++);
    }

    GameSettings m_settings;
    MWSound* m_sound = nullptr;
    bool m_open = false;
};
