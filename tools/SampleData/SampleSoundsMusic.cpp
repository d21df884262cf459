// The music: a track for each alert level in A minor on plucked strings (quiet: a slow
// arpeggio over a drone; alert: a low pulse with a half-step of unease and a brush; fight: a
// drummed riff), and the movies' themes, written note by note.
#include "SampleData/SampleSounds.h"

#include "SampleData/SampleSynth.h"
#include "SoundBuilder/SoundBuilder.h"

namespace {

// Semitones from A 440.
constexpr int kA2 = -24, kB2 = -22, kC3 = -21, kD3 = -19, kE3 = -17, kF3 = -16, kG3 = -14,
              kA3 = -12, kB3 = -10, kC4 = -9, kD4 = -7, kE4 = -5, kG4 = -2, kA4 = 0, kE2 = -29,
              kCs4 = -8;

constexpr float kTrackSeconds = 4.0f;

// Eight notes to a bar of two seconds, two bars: A minor, then E minor.
std::vector<int16_t> Quiet()
{
    static const int kNotes[16] = {kA2, kE3, kA3, kC4, kE4, kC4, kA3, kE3,
                                   kE2, kB2, kE3, kG3, kB3, kG3, kE3, kB2};
    SampleSynth synth(SampleSounds::kMusicRate, kTrackSeconds);
    synth.Pad(0.0f, 2.0f, SampleSynth::Note(kA2), 0.12f);
    synth.Pad(2.0f, 2.0f, SampleSynth::Note(kE2), 0.12f);
    for (int i = 0; i < 16; ++i)
        synth.Pluck(0.25f * static_cast<float>(i), SampleSynth::Note(kNotes[i]), 0.5f, 0.9f,
                    1000u + static_cast<uint32_t>(i));
    return synth.Pcm(0.2f);
}

// A pulse on the low E every quarter second, the F above the E rubbing against it, a brush
// on every off-beat.
std::vector<int16_t> Alert()
{
    SampleSynth synth(SampleSounds::kMusicRate, kTrackSeconds);
    for (int i = 0; i < 16; ++i) {
        const float at = 0.25f * static_cast<float>(i);
        synth.Pluck(at, SampleSynth::Note(kE2), 0.6f, 0.3f, 2000u + static_cast<uint32_t>(i));
        if (i % 2 == 1) synth.Noise(at, 0.1f, 0.15f, 30.0f, 0.8f, 2100u + static_cast<uint32_t>(i));
        if (i % 4 == 0)
            synth.Pluck(at, SampleSynth::Note(i % 8 == 0 ? kE3 : kF3), 0.35f, 0.6f,
                        2200u + static_cast<uint32_t>(i));
    }
    synth.Pad(0.0f, kTrackSeconds, SampleSynth::Note(kE3), 0.05f);
    return synth.Pcm(0.25f);
}

// A riff on the low strings at a fifth of a second a note, a drum on the beat and a snare on
// the off-beat.
std::vector<int16_t> Fight()
{
    static const int kRiff[20] = {kA2, kA2, kC3, kA2, kD3, kA2, kE3, kD3, kC3, kA2,
                                  kA2, kA2, kC3, kA2, kG3, kE3, kD3, kC3, kB2, kA2};
    SampleSynth synth(SampleSounds::kMusicRate, kTrackSeconds);
    for (int i = 0; i < 20; ++i) {
        const float at = 0.2f * static_cast<float>(i);
        synth.Pluck(at, SampleSynth::Note(kRiff[i]), 0.6f, 0.25f, 3000u + static_cast<uint32_t>(i));
        if (i % 2 == 0)
            synth.Kick(at, 0.8f);
        else
            synth.Noise(at, 0.15f, 0.4f, 20.0f, 0.7f, 3100u + static_cast<uint32_t>(i));
    }
    return synth.Pcm(0.3f);
}

// A melody of (note, start beat, beats) at `beat` seconds a beat over a drone on A.
struct ThemeNote {
    int note;
    float start;
    float beats;
};

std::vector<float> Theme(uint32_t rate, float seconds, float beat,
                         const std::vector<ThemeNote>& tune, uint32_t seed)
{
    SampleSynth synth(rate, seconds);
    synth.Pad(0.0f, seconds, SampleSynth::Note(kA2), 0.1f);
    for (const ThemeNote& n : tune)
        synth.Pluck(n.start * beat, SampleSynth::Note(n.note), 0.5f, n.beats * beat + 0.4f, seed++);
    return synth.Normalised(0.5f);
}

} // namespace

std::vector<float> SampleSounds::IntroMusic(uint32_t rate, float seconds)
{
    // Rising out of the low A, the way the ridge climbs.
    return Theme(rate, seconds, 0.4f,
                 {{kA3, 0, 1},
                  {kC4, 1, 1},
                  {kD4, 2, 1},
                  {kE4, 3, 2},
                  {kG4, 5, 1},
                  {kE4, 6, 1},
                  {kD4, 7, 1},
                  {kE4, 8, 2}},
                 4000);
}

std::vector<float> SampleSounds::OutroMusic(uint32_t rate, float seconds)
{
    // Coming home to A, the last chord a major one.
    return Theme(rate, seconds, 0.35f,
                 {{kE4, 0, 1},
                  {kD4, 1, 1},
                  {kC4, 2, 1},
                  {kB3, 3, 1},
                  {kA3, 4, 2},
                  {kA3, 6, 2},
                  {kCs4, 6, 2},
                  {kE4, 6, 2},
                  {kA4, 6, 2}},
                 5000);
}

std::vector<float> SampleSounds::CampMusic(uint32_t rate, float seconds)
{
    // The soldiers' camp: a drum on every beat under a low tune that keeps falling back to E.
    SampleSynth synth(rate, seconds);
    synth.Pad(0.0f, seconds, SampleSynth::Note(kE2), 0.08f);
    constexpr float kBeat = 0.375f;
    for (int i = 0; static_cast<float>(i) * kBeat < seconds; ++i)
        synth.Kick(static_cast<float>(i) * kBeat, i % 4 == 0 ? 0.7f : 0.4f);
    static const ThemeNote kTune[] = {{kE3, 0, 1}, {kE3, 1, 0.5f}, {kE3, 1.5f, 0.5f}, {kG3, 2, 1},
                                      {kF3, 3, 1}, {kE3, 4, 2},    {kD3, 6, 1},       {kE3, 7, 1}};
    uint32_t seed = 6000;
    for (const ThemeNote& n : kTune)
        synth.Pluck(n.start * kBeat, SampleSynth::Note(n.note), 0.5f, n.beats * kBeat + 0.3f,
                    seed++);
    return synth.Normalised(0.5f);
}

std::vector<float> SampleSounds::TownMusic(uint32_t rate, float seconds)
{
    // The lanterns coming on: a quick, high tune that climbs and turns, a low note answering it
    // at each turn.
    return Theme(rate, seconds, 0.25f,
                 {{kE4, 0, 1},
                  {kA4, 1, 1},
                  {kG4, 2, 1},
                  {kE4, 3, 1},
                  {kD4, 4, 1},
                  {kE4, 5, 2},
                  {kC4, 7, 1},
                  {kD4, 8, 1},
                  {kB3, 9, 1},
                  {kA3, 10, 2},
                  {kA3, 0.5f, 0.5f},
                  {kE3, 4.5f, 0.5f},
                  {kA3, 8.5f, 0.5f}},
                 7000);
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleSounds::MusicFiles()
{
    using Track = std::vector<int16_t> (*)();
    static const Track kMakers[3] = {Quiet, Alert, Fight};
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> files;
    for (int pool = 0; pool < 3; ++pool)
        files.push_back({std::string("data/musics/") + kTracks[pool],
                         [make = kMakers[pool]](const std::string& path) {
                             return SoundBuilder::WriteFile(
                                 path, SoundBuilder::Wav(make(), SampleSounds::kMusicRate));
                         }});
    return files;
}
