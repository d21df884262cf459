/*
 * Mixes shaped sounds into one float buffer and scales the result at the end. The constructor
 * fixes the buffer's length, the sound methods add their samples to it through Index and Add, and
 * Pcm or Normalised reads out a scaled copy. Nothing is clipped while mixing, so calls overlap
 * freely and the gains matter relative to one another. Noise comes from a generator local to the
 * call, seeded by the caller, so one sound doesn't disturb another's noise.
 */
#include "SampleData/SampleSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A 32-bit xorshift giving -1 to 1: the same values on every run and machine.
class NoiseSource {
public:
    // Xorshift never leaves a state of zero, which would make the noise a constant -1, so a zero
    // seed becomes 1.
    explicit NoiseSource(uint32_t seed) : m_state(seed != 0 ? seed : 1) {}
    float Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The low 16 bits map 0 to -1 and 65535 to 1.
        return static_cast<float>(m_state & 0xFFFF) / 32767.5f - 1.0f;
    }

private:
    uint32_t m_state;
};

// A two-pole resonator: a band of the input around `hertz`, `width` wide.
class Resonator {
public:
    Resonator(float hertz, float width, uint32_t rate)
    {
        // The pole radius sets how long the filter rings: a wider band gives a smaller r and a
        // quicker decay. At 11025 Hz a width of 90 gives about 0.975. It stays below 1 for a
        // positive width, which keeps the feedback from growing.
        const float r = std::exp(-std::numbers::pi_v<float> * width / static_cast<float>(rate));
        m_b1 = 2.0f * r * std::cos(kTwoPi * hertz / static_cast<float>(rate));
        m_b2 = -r * r;
        m_gain = 1.0f - r;
    }
    float Next(float input)
    {
        const float y = m_gain * input + m_b1 * m_y1 + m_b2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    float m_b1 = 0.0f, m_b2 = 0.0f, m_gain = 0.0f;
    // The last two outputs, carried between calls, so a separate sound needs a fresh resonator.
    float m_y1 = 0.0f, m_y2 = 0.0f;
};

} // namespace

SampleSynth::SampleSynth(uint32_t rate, float seconds)
    : m_rate(rate), m_samples(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f)
{}

uint32_t SampleSynth::Index(float seconds) const
{
    // Serves for start times and lengths alike. Negative times become 0 and fractions are cut:
    // 0.25 s at 11025 Hz is 2756 samples.
    return static_cast<uint32_t>(std::max(0.0f, seconds) * static_cast<float>(m_rate));
}

void SampleSynth::Add(uint32_t index, float value)
{
    // Samples past the end are dropped, so a sound may ring beyond the buffer without the caller
    // trimming it.
    if (index < m_samples.size()) m_samples[index] += value;
}

float SampleSynth::Note(int semitones)
{
    // Twelve semitones double the frequency: -12 gives 220 Hz, -24 gives 110 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

void SampleSynth::Pluck(float at, float hertz, float gain, float seconds, uint32_t seed)
{
    // A delay line one period long, filled with noise and softened each time round.
    const auto period =
        std::max<size_t>(2, static_cast<size_t>(static_cast<float>(m_rate) / hertz));
    std::vector<float> line(period);
    NoiseSource noise(seed);
    for (float& value : line) value = noise.Next();
    const uint32_t start = Index(at);
    const uint32_t count = Index(seconds);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t here = i % period;
        const float out = line[here];
        // Averaging neighbours dulls the high overtones first, and the two weights sum to 0.996,
        // so the string also fades as it loops.
        line[here] = 0.498f * (out + line[(i + 1) % period]);
        Add(start + i, gain * out);
    }
}

void SampleSynth::Kick(float at, float gain)
{
    const uint32_t start = Index(at);
    const uint32_t count = Index(0.25f);
    float phase = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_rate);
        // Phase is accumulated rather than computed from t, so the wave stays continuous while the
        // pitch drops from 155 Hz towards 45 Hz.
        phase += kTwoPi * (45.0f + 110.0f * std::exp(-t * 35.0f)) / static_cast<float>(m_rate);
        Add(start + i, gain * std::exp(-t * 14.0f) * std::sin(phase));
    }
}

void SampleSynth::Noise(float at, float seconds, float gain, float decay, float bright,
                        uint32_t seed)
{
    NoiseSource noise(seed);
    const uint32_t start = Index(at);
    const uint32_t count = Index(seconds);
    float low = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_rate);
        const float white = noise.Next();
        // A one-pole low-pass that follows the white noise slowly; it supplies the dull part of
        // the blend below.
        low += 0.15f * (white - low);
        Add(start + i, gain * std::exp(-t * decay) * (bright * white + (1.0f - bright) * low));
    }
}

void SampleSynth::Pad(float at, float seconds, float hertz, float gain)
{
    const uint32_t start = Index(at);
    const uint32_t count = Index(seconds);
    for (uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_rate);
        const float place = static_cast<float>(i) / static_cast<float>(count);
        // Half a sine over the tone's length, so it starts and ends near silence without a click.
        const float swell = std::sin(std::numbers::pi_v<float> * place);
        const float w = kTwoPi * hertz * t;
        Add(start + i,
            gain * swell * (std::sin(w) + 0.4f * std::sin(2.0f * w) + 0.2f * std::sin(3.0f * w)));
    }
}

void SampleSynth::Ping(float at, float seconds, float fromHertz, float toHertz, float gain,
                       float decay)
{
    const uint32_t start = Index(at);
    const uint32_t count = Index(seconds);
    float phase = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m_rate);
        const float place = static_cast<float>(i) / static_cast<float>(count);
        phase += kTwoPi * (fromHertz + (toHertz - fromHertz) * place) / static_cast<float>(m_rate);
        // Taking off a full turn leaves the sine unchanged and keeps the phase small, where floats
        // are more precise.
        if (phase > kTwoPi) phase -= kTwoPi;
        Add(start + i, gain * std::exp(-t * decay) * std::sin(phase));
    }
}

void SampleSynth::Syllable(float at, const SampleSyllable& s, uint32_t seed)
{
    // The consonant: a short hiss.
    if (s.onset > 0.0f) Noise(at, s.onset, 0.25f * s.gain, 10.0f, 0.9f, seed ^ 0x5A5Au);
    // The vowel: the voice's harmonics below half the rate, through two formants.
    Resonator first(s.formant1, 90.0f, m_rate);
    Resonator second(s.formant2, 140.0f, m_rate);
    NoiseSource breath(seed);
    const uint32_t start = Index(at + s.onset);
    const uint32_t count = Index(s.seconds);
    const float nyquist = static_cast<float>(m_rate) / 2.0f;
    float phase = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float place = static_cast<float>(i) / static_cast<float>(count);
        const float pitch = s.pitchFrom + (s.pitchTo - s.pitchFrom) * place;
        phase += kTwoPi * pitch / static_cast<float>(m_rate);
        if (phase > kTwoPi) phase -= kTwoPi;
        float source = 0.0f;
        // Stopping below half the rate avoids aliasing. At 11025 Hz a 120 Hz voice gets the full
        // 24 harmonics, a 246 Hz one 22.
        for (int k = 1; k <= 24 && static_cast<float>(k) * pitch < nyquist; ++k)
            source += std::sin(static_cast<float>(k) * phase) / static_cast<float>(k);
        source = (1.0f - s.breath) * source + s.breath * 2.0f * breath.Next();
        // Rises over the first tenth and falls over the last three tenths: place 0.05 and place
        // 0.85 both give one half.
        const float envelope = std::min(1.0f, place / 0.1f) * std::min(1.0f, (1.0f - place) / 0.3f);
        const float voiced = first.Next(source) + 0.6f * second.Next(source);
        Add(start + i, s.gain * envelope * voiced);
    }
}

float SampleSynth::Scale(float peak) const
{
    float loudest = 0.0f;
    for (float value : m_samples) loudest = std::max(loudest, std::fabs(value));
    // A silent buffer gets a factor of 0, which avoids dividing by zero and leaves it silent.
    return loudest > 0.0f ? peak / loudest : 0.0f;
}

std::vector<int16_t> SampleSynth::Pcm(float peak) const
{
    // A peak of at most 1 keeps the loudest sample within 16 bits.
    const float scale = Scale(peak) * 32767.0f;
    std::vector<int16_t> pcm(m_samples.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(m_samples[i] * scale));
    return pcm;
}

std::vector<float> SampleSynth::Normalised(float peak) const
{
    const float scale = Scale(peak);
    std::vector<float> out(m_samples.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = m_samples[i] * scale;
    return out;
}
