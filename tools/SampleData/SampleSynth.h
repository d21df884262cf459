// Sound shaped by code for our sample data: plucked strings, drums, held tones, noise and
// speech-like syllables, mixed into one buffer at a chosen rate and turned into 16-bit samples.
// No clock and no shared random state: each noise comes from its own seed, so the same calls
// give the same samples on every run.
#pragma once

#include <cstdint>
#include <vector>

// One voiced syllable: its length, the pitch it glides over, the vowel's two formants, a hiss
// before the vowel (a consonant), and how breathy the vowel is.
struct SampleSyllable {
    float seconds = 0.15f;
    float pitchFrom = 120.0f;
    float pitchTo = 120.0f;
    float formant1 = 500.0f;
    float formant2 = 1500.0f;
    float onset = 0.0f;
    float breath = 0.1f;
    float gain = 1.0f;
};

class SampleSynth {
public:
    SampleSynth(uint32_t rate, float seconds);

    uint32_t Rate() const { return m_rate; }
    const std::vector<float>& Samples() const { return m_samples; }

    // A plucked string starting `at` seconds in, ringing for `seconds`.
    void Pluck(float at, float hertz, float gain, float seconds, uint32_t seed);
    // A bass drum: a thump whose pitch falls fast.
    void Kick(float at, float gain);
    // Noise fading at `decay` per second; `bright` from 0 (dull) to 1 (all hiss).
    void Noise(float at, float seconds, float gain, float decay, float bright, uint32_t seed);
    // A held tone with two overtones under a slow swell and fall.
    void Pad(float at, float seconds, float hertz, float gain);
    // A struck tone fading at `decay` per second, its pitch gliding from one to the other: a
    // ringing shard or chime when both are the same, a bubble's plop when it rises.
    void Ping(float at, float seconds, float fromHertz, float toHertz, float gain, float decay);
    // A syllable; `at` is where its consonant starts.
    void Syllable(float at, const SampleSyllable& syllable, uint32_t seed);

    // The samples as 16-bit PCM, scaled so the loudest reaches `peak` of full scale.
    std::vector<int16_t> Pcm(float peak = 0.9f) const;
    // The samples scaled so the loudest reaches `peak` (the movies' float sound).
    std::vector<float> Normalised(float peak) const;

    // The frequency of a note counted in semitones from A 440.
    static float Note(int semitones);

private:
    float Scale(float peak) const;
    void Add(uint32_t index, float value);
    uint32_t Index(float seconds) const;

    uint32_t m_rate;
    std::vector<float> m_samples;
};
