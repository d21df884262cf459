// The software audio mixer: fixed sample and voice tables, the command queue and the mixing
// callback that SDL's audio thread runs.
#include "Platform/Mixer.h"

#include <SDL.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t kAllErrorBits = 0xFFFFFFFFu;
constexpr int kRiffMagicSize = 4;
constexpr char kRiffMagic[kRiffMagicSize + 1] = "RIFF";

MixerSample gSamples[kMixerSampleSlotCount];
MixerVoice gVoices[kMixerVoiceCount];

MixerAllocFunction gAllocate = nullptr;
MixerFreeFunction gFree = nullptr;
SDL_AudioDeviceID gDevice = 0;
bool gOpen = false;

int32_t* gAccumulator = nullptr; // one value per output sample (left, right interleaved)
uint32_t gAccumulatorFrames = 0;

MixerVoice* gFreeVoices[kMixerVoiceCount]; // a stack: the top entry is handed out first
int gFreeVoiceCount = 0;
MixerVoice* gActive[kMixerVoiceCount]; // voices that play, in the order they started
int gActiveCount = 0;

std::vector<MixerCommand> gQueue;       // main thread only
std::vector<MixerSample*> gReleaseList; // main thread only
uint32_t gError = 0;

void* DefaultAllocate(size_t size) { return SDL_malloc(size); }
void DefaultFree(void* block) { SDL_free(block); }

uint32_t VoiceHandle(const MixerVoice* voice) { return static_cast<uint32_t>(voice - gVoices) + 1; }
uint32_t SampleHandle(const MixerSample* sample)
{
    return static_cast<uint32_t>(sample - gSamples) + 1;
}

MixerVoice* VoiceFromHandle(uint32_t handle)
{
    return handle >= 1 && handle <= kMixerVoiceCount ? &gVoices[handle - 1] : nullptr;
}

MixerSample* SampleFromHandle(uint32_t handle)
{
    return handle >= 1 && handle <= kMixerSampleSlotCount ? &gSamples[handle - 1] : nullptr;
}

bool IsVoice(const MixerVoice* voice)
{
    return voice >= gVoices && voice < gVoices + kMixerVoiceCount;
}

bool IsAllocated(const MixerVoice* voice)
{
    return IsVoice(voice) &&
           (voice->flags.load(std::memory_order_relaxed) & MixerVoiceAllocated) != 0;
}

bool HasLoop(const MixerSample* sample) { return sample->loopStart < sample->loopEnd; }

int ChannelsOf(const MixerSample* sample) { return (sample->flags & MixerSampleStereo) ? 2 : 1; }

void Queue(const MixerVoice* voice, MixerOperation op, uint32_t a1 = 0, uint32_t a2 = 0)
{
    MixerQueueCommand({VoiceHandle(voice), op, a1, a2});
}

class DeviceLock {
public:
    DeviceLock()
    {
        if (gDevice != 0) SDL_LockAudioDevice(gDevice);
    }
    ~DeviceLock()
    {
        if (gDevice != 0) SDL_UnlockAudioDevice(gDevice);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

void ClearVoice(MixerVoice* voice)
{
    voice->callbackKind.store(MixerCallbackNone, std::memory_order_relaxed);
    voice->callback = nullptr;
    voice->callbackPosition = 0;
    voice->callbackUser = nullptr;
    voice->activeSlot = nullptr;
    voice->sample = nullptr;
    voice->position = 0;
    voice->step = 0;
    voice->loopCount = 0;
    voice->pitch = 0;
    voice->volumeLeft = 0;
    voice->volumeRight = 0;
    voice->positionSnapshot = 0;
    voice->flags.store(0, std::memory_order_relaxed);
}

void FreeSampleData(MixerSample* sample)
{
    if ((sample->flags & MixerSampleOwnedCopy) && sample->data != nullptr) {
        (gFree != nullptr ? gFree : DefaultFree)(const_cast<int16_t*>(sample->data));
    }
    *sample = MixerSample{};
}

// Copies frame `from` over frame `to` of an owned copy (to may be the guard frame).
void CopyFrame(MixerSample* sample, uint32_t from, uint32_t to)
{
    const int channels = ChannelsOf(sample);
    int16_t* data = const_cast<int16_t*>(sample->data); // owned copies are ours to write
    for (int c = 0; c < channels; ++c) data[to * channels + c] = data[from * channels + c];
}

// The pitch step in 64 bits: a negative pitch stands still, a huge one saturates.
uint32_t StepFor(uint32_t rate, int32_t pitch)
{
    if (pitch <= 0) return 0;
    const uint64_t step = static_cast<uint64_t>(rate) * static_cast<uint64_t>(pitch) / kMixerRate;
    return static_cast<uint32_t>(std::min<uint64_t>(step, std::numeric_limits<uint32_t>::max()));
}

void RemoveFromActive(MixerVoice* voice)
{
    if (voice->activeSlot == nullptr) return;
    MixerVoice* last = gActive[gActiveCount - 1];
    *voice->activeSlot = last;
    last->activeSlot = voice->activeSlot;
    gActive[--gActiveCount] = nullptr;
    voice->activeSlot = nullptr;
}

void ApplyVoiceCommand(const MixerCommand& command)
{
    MixerVoice* voice = VoiceFromHandle(command.target);
    if (voice == nullptr) return;
    switch (command.operation) {
    case MixerOpStartVoice:
        if (voice->activeSlot == nullptr && voice->sample != nullptr &&
            gActiveCount < kMixerVoiceCount) {
            gActive[gActiveCount] = voice;
            voice->activeSlot = &gActive[gActiveCount];
            ++gActiveCount;
        }
        break;
    case MixerOpStopVoice:
        // A voice is stopped once: a second stop of a record already cleared does nothing.
        if (voice->sample == nullptr && voice->activeSlot == nullptr) break;
        RemoveFromActive(voice);
        if (voice->sample != nullptr) --voice->sample->refCount;
        ClearVoice(voice);
        if (gFreeVoiceCount < kMixerVoiceCount) gFreeVoices[gFreeVoiceCount++] = voice;
        break;
    case MixerOpPauseVoice:
        if (command.argument1 != 0)
            voice->flags.fetch_or(MixerVoicePaused, std::memory_order_relaxed);
        else
            voice->flags.fetch_and(~MixerVoicePaused, std::memory_order_relaxed);
        break;
    case MixerOpSetVolume:
        voice->volumeLeft = std::clamp(static_cast<int32_t>(command.argument1), -kMixerVolumeLimit,
                                       kMixerVolumeLimit);
        voice->volumeRight = std::clamp(static_cast<int32_t>(command.argument2), -kMixerVolumeLimit,
                                        kMixerVolumeLimit);
        break;
    case MixerOpSetPitch:
        voice->pitch = static_cast<int32_t>(command.argument1);
        voice->step = voice->sample != nullptr ? StepFor(voice->sample->rate, voice->pitch) : 0;
        break;
    case MixerOpSetPosition: voice->position = command.argument1; break;
    case MixerOpSetLoopCount:
        voice->loopCount = (voice->sample != nullptr && HasLoop(voice->sample))
                               ? static_cast<int32_t>(command.argument1)
                               : 0;
        break;
    default: break;
    }
}

void ApplySampleCommand(const MixerCommand& command)
{
    MixerSample* sample = SampleFromHandle(command.target);
    if (sample == nullptr || sample->data == nullptr) return;
    if (command.operation == MixerOpReleaseSample) {
        if (std::find(gReleaseList.begin(), gReleaseList.end(), sample) == gReleaseList.end()) {
            gReleaseList.push_back(sample);
        }
        return;
    }
    // MixerOpSetLoopPoints
    sample->loopStart = std::min(command.argument1, sample->length);
    sample->loopEnd = std::min(command.argument2, sample->length);
    if (sample->flags & MixerSampleOwnedCopy) {
        const uint32_t frames = sample->length >> 8;
        if (sample->loopStart < sample->loopEnd) {
            // Interpolation at the loop end then reads the loop's first frame.
            CopyFrame(sample, sample->loopStart >> 8, sample->loopEnd >> 8);
        } else {
            CopyFrame(sample, frames - 1, frames);
        }
    }
}

void ApplyCommand(const MixerCommand& command)
{
    switch (command.operation) {
    case MixerOpReleaseSample:
    case MixerOpSetLoopPoints: ApplySampleCommand(command); break;
    default: ApplyVoiceCommand(command); break;
    }
}

// Fires a position callback at most once: the kind word is exchanged, so a re-arm from the main
// thread and this audio-side clear can never both win.
void FirePositionCallback(MixerVoice* voice)
{
    int32_t expected = MixerCallbackAtPosition;
    if (voice->callbackKind.compare_exchange_strong(expected, MixerCallbackNone,
                                                    std::memory_order_acq_rel)) {
        if (voice->callback != nullptr) voice->callback(voice, voice->callbackUser);
    }
}

// Adds one output frame of the voice at `position` into acc[0], acc[1]. With f = 0 the
// interpolation gives the frame itself exactly, so owned copies always interpolate.
template <bool Stereo, bool Interpolate>
inline void MixFrame(const int16_t* data, uint64_t position, int32_t volumeLeft,
                     int32_t volumeRight, int32_t* acc)
{
    const uint32_t i = static_cast<uint32_t>(position >> 8);
    const int32_t f = static_cast<int32_t>(position & 255);
    int32_t left, right;
    if constexpr (Stereo) {
        left = data[2 * i];
        right = data[2 * i + 1];
        if constexpr (Interpolate) {
            left = (left * (256 - f) + data[2 * i + 2] * f) >> 8;
            right = (right * (256 - f) + data[2 * i + 3] * f) >> 8;
        }
    } else {
        left = data[i];
        if constexpr (Interpolate) left = (left * (256 - f) + data[i + 1] * f) >> 8;
        right = left;
    }
    // Volumes are clamped to +-65535 when set, so the products stay inside 32 bits.
    acc[0] += (volumeLeft * left) >> 8;
    acc[1] += (volumeRight * right) >> 8;
}

// Adds `count` interpolated output frames of the voice from `position` on into acc, two at a
// time in vector registers, with exactly MixFrame's sums: the interpolation is one pair of
// 16-bit products per channel, and a volume v = 256 * h + l (h = v >> 8, l = v & 255) gives
// (v * s) >> 8 as h * s + ((l * s) >> 8), both products of 16-bit numbers. Answers the position
// after the frames.
template <bool Stereo>
uint64_t MixInterpolatedRun(const int16_t* data, uint64_t position, uint64_t step,
                            int32_t volumeLeft, int32_t volumeRight, int32_t* acc, uint64_t count)
{
#if defined(__SSE2__)
    const __m128i high = _mm_set_epi32(volumeRight >> 8 & 0xFFFF, volumeLeft >> 8 & 0xFFFF,
                                       volumeRight >> 8 & 0xFFFF, volumeLeft >> 8 & 0xFFFF);
    const __m128i low =
        _mm_set_epi32(volumeRight & 255, volumeLeft & 255, volumeRight & 255, volumeLeft & 255);
    const __m128i unity = _mm_set1_epi16(256);
    // Even 16-bit lanes take 256 - f, odd ones f.
    const __m128i odd = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    for (; count >= 2; count -= 2, acc += 4) {
        const uint64_t next = position + step;
        const uint32_t i0 = static_cast<uint32_t>(position >> 8);
        const uint32_t i1 = static_cast<uint32_t>(next >> 8);
        __m128i a, b;
        if constexpr (Stereo) {
            // l0 r0 l1 r1 of each frame, ordered l0 l1 r0 r1.
            a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 2 * i0));
            b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 2 * i1));
            a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 1, 2, 0));
            b = _mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
        } else {
            // m0 m1 twice: the left and the right channel.
            int32_t pair0, pair1;
            std::memcpy(&pair0, data + i0, 4);
            std::memcpy(&pair1, data + i1, 4);
            a = _mm_set1_epi32(pair0);
            b = _mm_set1_epi32(pair1);
        }
        const __m128i samples = _mm_unpacklo_epi64(a, b);
        const __m128i f = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(position & 255)),
                                             _mm_set1_epi16(static_cast<int16_t>(next & 255)));
        const __m128i weights =
            _mm_or_si128(_mm_andnot_si128(odd, _mm_sub_epi16(unity, f)), _mm_and_si128(odd, f));
        // Interpolated left, right, left, right: inside 16 bits, so usable as 16-bit factors.
        const __m128i mixed = _mm_srai_epi32(_mm_madd_epi16(samples, weights), 8);
        const __m128i scaled = _mm_add_epi32(_mm_madd_epi16(mixed, high),
                                             _mm_srai_epi32(_mm_madd_epi16(mixed, low), 8));
        __m128i* out = reinterpret_cast<__m128i*>(acc);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), scaled));
        position = next + step;
    }
#endif
    for (; count > 0; --count, acc += 2) {
        MixFrame<Stereo, true>(data, position, volumeLeft, volumeRight, acc);
        position += step;
    }
    return position;
}

template <bool Stereo, bool Interpolate>
uint32_t MixVoice(MixerVoice* voice, int32_t* acc, uint32_t frames)
{
    MixerSample* sample = voice->sample;
    const int16_t* data = sample->data;
    const uint64_t length = sample->length;
    const bool loop = HasLoop(sample);
    const uint64_t loopStart = sample->loopStart;
    const uint64_t loopEnd = sample->loopEnd;
    const uint64_t step = voice->step;
    const int32_t volumeLeft = voice->volumeLeft;
    const int32_t volumeRight = voice->volumeRight;
    // 64-bit positions: no step can wrap a position before the end of the sample.
    uint64_t position = voice->position;
    int32_t loopCount = voice->loopCount;
    // The kind word changes while this runs only through our own callback (the main thread
    // re-arms under the device lock, which the audio thread holds here): reload it after one.
    int32_t kind = voice->callbackKind.load(std::memory_order_acquire);
    uint32_t frame = 0;
    while (frame < frames && position < length) {
        // Frames that can neither end the sample, reach the loop end nor pass the callback
        // position run without per-frame checks.
        uint64_t quiet = frames - frame;
        const bool looping = loop && loopCount != 0;
        if (step > 0) {
            quiet = std::min(quiet, (length - position + step - 1) / step);
            if (looping)
                quiet = position >= loopEnd ? 0 : std::min(quiet, (loopEnd - position - 1) / step);
            if (kind == MixerCallbackAtPosition && voice->callbackPosition >= position) {
                quiet = std::min(quiet, (voice->callbackPosition - position) / step);
            }
        } else if (looping && position >= loopEnd) {
            quiet = 0;
        }
        if constexpr (Interpolate) {
            position = MixInterpolatedRun<Stereo>(data, position, step, volumeLeft, volumeRight,
                                                  acc + 2 * frame, quiet);
            frame += static_cast<uint32_t>(quiet);
        } else {
            for (uint64_t q = 0; q < quiet; ++q, ++frame) {
                MixFrame<Stereo, false>(data, position, volumeLeft, volumeRight, acc + 2 * frame);
                position += step;
            }
        }
        if (frame >= frames || position >= length) break;

        // One frame with every check, in the order the design gives.
        MixFrame<Stereo, Interpolate>(data, position, volumeLeft, volumeRight, acc + 2 * frame);
        if (kind == MixerCallbackAtPosition) {
            const uint64_t at = voice->callbackPosition;
            if (position <= at && at < position + step) {
                voice->position = static_cast<uint32_t>(position); // what the callback sees
                voice->loopCount = loopCount;
                FirePositionCallback(voice);
                kind = voice->callbackKind.load(std::memory_order_acquire);
            }
        }
        const uint64_t unwrapped = position + step;
        position = unwrapped;
        if (looping && position >= loopEnd) {
            if (loopCount != -1) --loopCount;
            position = (position - loopStart) % (loopEnd - loopStart) + loopStart;
            if (kind == MixerCallbackAtPosition) {
                const uint64_t at = voice->callbackPosition;
                if (!(position <= at && at < unwrapped)) {
                    voice->position = static_cast<uint32_t>(position);
                    voice->loopCount = loopCount;
                    FirePositionCallback(voice);
                    kind = voice->callbackKind.load(std::memory_order_acquire);
                }
            }
        }
        ++frame;
    }
    voice->loopCount = loopCount;
    // A voice that ran off its end rests at the sample's length.
    voice->position = static_cast<uint32_t>(std::min(position, length));
    return frame;
}

void MixChunk(int16_t* out, uint32_t frames)
{
    std::memset(gAccumulator, 0, frames * 2 * sizeof(int32_t));
    for (int a = 0; a < gActiveCount; ++a) {
        MixerVoice* voice = gActive[a];
        if (voice->flags.load(std::memory_order_relaxed) & MixerVoicePaused) continue;
        const MixerSample* sample = voice->sample;
        if (sample == nullptr || sample->data == nullptr) continue;
        const bool stereo = (sample->flags & MixerSampleStereo) != 0;
        const bool owned = (sample->flags & MixerSampleOwnedCopy) != 0;
        if (stereo) {
            owned ? MixVoice<true, true>(voice, gAccumulator, frames)
                  : MixVoice<true, false>(voice, gAccumulator, frames);
        } else {
            owned ? MixVoice<false, true>(voice, gAccumulator, frames)
                  : MixVoice<false, false>(voice, gAccumulator, frames);
        }
    }
    for (uint32_t n = 0; n < frames * 2; ++n) {
        out[n] = static_cast<int16_t>(std::clamp<int32_t>(gAccumulator[n], -32768, 32767));
    }
}

uint32_t ReadLe32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void WriteLe32(uint8_t* at, uint32_t value)
{
    for (int b = 0; b < 4; ++b) at[b] = static_cast<uint8_t>(value >> (8 * b));
}

// Walks the RIFF chunks and cuts every declared size down to the bytes that follow it.
void ClampChunkSizes(std::vector<uint8_t>& file)
{
    constexpr size_t kChunkHeader = 8;
    constexpr size_t kFirstChunk = 12; // after "RIFF", its size and the form type
    if (file.size() < kChunkHeader) return;
    const size_t size = file.size();
    if (ReadLe32(&file[4]) > size - kChunkHeader)
        WriteLe32(&file[4], static_cast<uint32_t>(size - kChunkHeader));
    size_t at = kFirstChunk;
    while (at + kChunkHeader <= size) {
        const size_t available = size - at - kChunkHeader;
        const uint32_t length = ReadLe32(&file[at + 4]);
        if (length > available) {
            WriteLe32(&file[at + 4], static_cast<uint32_t>(available));
            break;
        }
        at += kChunkHeader + length + (length & 1u);
    }
}

// Shared by both ways of opening: clears every table and hands out the 64 voices, 63 first.
bool OpenState(MixerAllocFunction allocate, MixerFreeFunction release, uint32_t bufferFrames)
{
    // Owned copies that an earlier session left in the table go with their own free function
    // instead of leaking when the table is cleared below.
    for (MixerSample& sample : gSamples) FreeSampleData(&sample);
    gAllocate = allocate != nullptr ? allocate : DefaultAllocate;
    gFree = release != nullptr ? release : DefaultFree;
    gAccumulatorFrames = bufferFrames;
    gAccumulator =
        static_cast<int32_t*>(gAllocate(static_cast<size_t>(bufferFrames) * 2 * sizeof(int32_t)));
    if (gAccumulator == nullptr) {
        gAccumulatorFrames = 0;
        return false;
    }
    gQueue.clear();
    gQueue.reserve(kMixerQueueCapacity);
    for (MixerSample& sample : gSamples) sample = MixerSample{};
    for (MixerVoice& voice : gVoices) ClearVoice(&voice);
    for (int v = 0; v < kMixerVoiceCount; ++v) gFreeVoices[v] = &gVoices[v];
    gFreeVoiceCount = kMixerVoiceCount;
    std::fill(std::begin(gActive), std::end(gActive), nullptr);
    gActiveCount = 0;
    gReleaseList.clear();
    gError = 0;
    gOpen = true;
    return true;
}

} // namespace

int MixerOpen(MixerAllocFunction allocate, MixerFreeFunction release)
{
    if (gOpen) MixerClose();
    SDL_AudioSpec desired{};
    desired.freq = static_cast<int>(kMixerRate);
    desired.format = AUDIO_S16LSB;
    desired.channels = kMixerChannels;
    desired.samples = kMixerBufferFrames;
    desired.callback = MixerAudioCallback;
    desired.userdata = nullptr;
    SDL_AudioSpec obtained{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (gDevice == 0) {
        gFreeVoiceCount = 0;
        gError = kAllErrorBits;
        return -1;
    }
    // The accumulator holds one 32-bit value per output sample: twice the device buffer's bytes.
    if (!OpenState(allocate, release, obtained.size / (sizeof(int16_t) * kMixerChannels))) {
        SDL_CloseAudioDevice(gDevice);
        gDevice = 0;
        gFreeVoiceCount = 0;
        gError = kAllErrorBits;
        return -1;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return 0;
}

int MixerOpenWithoutDevice(MixerAllocFunction allocate, MixerFreeFunction release)
{
    if (gOpen) MixerClose();
    if (!OpenState(allocate, release, kMixerBufferFrames)) {
        gFreeVoiceCount = 0;
        gError = kAllErrorBits;
        return -1;
    }
    return 0;
}

void MixerClose()
{
    for (MixerVoice& voice : gVoices) {
        if (IsAllocated(&voice)) {
            voice.flags.fetch_and(~MixerVoiceAllocated, std::memory_order_relaxed);
            Queue(&voice, MixerOpStopVoice);
        }
    }
    MixerFlushCommands();
    if (gDevice != 0) {
        SDL_CloseAudioDevice(gDevice);
        gDevice = 0;
    }
    if (gAccumulator != nullptr) {
        gFree(gAccumulator);
        gAccumulator = nullptr;
    }
    gAccumulatorFrames = 0;
    gFreeVoiceCount = 0;
    gOpen = false;
}

MixerSample* MixerCreateSample(bool copy, const int16_t* data, uint32_t frames, bool stereo,
                               uint32_t rate)
{
    // 2^24 frames or more would not fit the 24.8 length.
    if (data == nullptr || frames == 0 || rate == 0 || frames >= kMixerMaxFrames) {
        gError |= MixerErrorBadArgument;
        return nullptr;
    }
    MixerSample* sample = std::find_if(std::begin(gSamples), std::end(gSamples),
                                       [](const MixerSample& s) { return s.data == nullptr; });
    if (sample == std::end(gSamples)) {
        gError |= MixerErrorNoSlot;
        return nullptr;
    }
    const size_t channels = stereo ? 2 : 1;
    uint32_t flags = stereo ? static_cast<uint32_t>(MixerSampleStereo) : 0u;
    if (copy) {
        MixerAllocFunction allocate = gAllocate != nullptr ? gAllocate : DefaultAllocate;
        auto* owned = static_cast<int16_t*>(
            allocate((static_cast<size_t>(frames) + 1) * channels * sizeof(int16_t)));
        if (owned == nullptr) {
            gError |= MixerErrorNoSlot;
            return nullptr;
        }
        std::memcpy(owned, data, static_cast<size_t>(frames) * channels * sizeof(int16_t));
        // The guard frame repeats the last one, so interpolation at the very end stays flat.
        std::memcpy(owned + static_cast<size_t>(frames) * channels,
                    owned + static_cast<size_t>(frames - 1) * channels, channels * sizeof(int16_t));
        data = owned;
        flags |= MixerSampleOwnedCopy;
    }
    sample->data = data;
    sample->refCount = 0;
    sample->rate = rate;
    sample->length = frames << 8;
    sample->loopStart = 0;
    sample->loopEnd = 0;
    sample->flags = flags;
    return sample;
}

MixerSample* MixerLoadWavFile(const char* path)
{
    SDL_RWops* file = path != nullptr ? SDL_RWFromFile(path, "rb") : nullptr;
    if (file == nullptr) {
        gError |= MixerErrorFileNotOpened;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    const Sint64 size = SDL_RWsize(file);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        const size_t got = SDL_RWread(file, bytes.data(), 1, bytes.size());
        bytes.resize(got);
    }
    SDL_RWclose(file);
    return MixerLoadWavMemory(bytes.data(), bytes.size());
}

MixerSample* MixerLoadWavMemory(const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0) {
        gError |= MixerErrorBadArgument;
        return nullptr;
    }
    if (size < kRiffMagicSize || std::memcmp(bytes, kRiffMagic, kRiffMagicSize) != 0) {
        gError |= MixerErrorNotRiff;
        return nullptr;
    }
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        gError |= MixerErrorBadArgument;
        return nullptr;
    }
    // SDL's loader trusts the declared chunk sizes and would reserve a hostile size in full:
    // it reads a private copy whose sizes never run past the bytes that are really there.
    std::vector<uint8_t> file(static_cast<const uint8_t*>(bytes),
                              static_cast<const uint8_t*>(bytes) + size);
    ClampChunkSizes(file);
    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (stream == nullptr) return nullptr;
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 bufferBytes = 0;
    if (SDL_LoadWAV_RW(stream, 1, &wavFormat, &buffer, &bufferBytes) == nullptr) return nullptr;
    MixerSample* sample = nullptr;
    if (wavFormat.format == AUDIO_S16LSB && wavFormat.channels > 0) {
        const uint32_t frames = bufferBytes / 2 / wavFormat.channels;
        sample = MixerCreateSample(true, reinterpret_cast<const int16_t*>(buffer), frames,
                                   wavFormat.channels == 2, static_cast<uint32_t>(wavFormat.freq));
    }
    SDL_FreeWAV(buffer);
    return sample;
}

void MixerReleaseSample(MixerSample* sample)
{
    if (sample == nullptr || sample < gSamples || sample >= gSamples + kMixerSampleSlotCount ||
        sample->data == nullptr) {
        return;
    }
    MixerQueueCommand({SampleHandle(sample), MixerOpReleaseSample, 0, 0});
    if (!(sample->flags & MixerSampleOwnedCopy)) {
        // The caller's buffer must be free to go when this returns.
        for (MixerVoice& voice : gVoices) {
            if (IsAllocated(&voice) && voice.sample == sample) MixerStopVoice(&voice);
        }
        MixerFlushCommands();
    }
}

void MixerSetLoopPoints(MixerSample* sample, uint32_t start, uint32_t end)
{
    if (sample == nullptr || sample < gSamples || sample >= gSamples + kMixerSampleSlotCount)
        return;
    MixerQueueCommand({SampleHandle(sample), MixerOpSetLoopPoints, start, end});
}

uint32_t MixerFramesToMs(const MixerSample* sample, uint32_t frames)
{
    if (sample == nullptr || sample->rate == 0) return 0;
    const uint64_t ms = static_cast<uint64_t>(frames) * 1000 / sample->rate;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

uint32_t MixerMsToFrames(const MixerSample* sample, uint32_t milliseconds)
{
    if (sample == nullptr) return 0;
    const uint64_t frames = static_cast<uint64_t>(sample->rate) * milliseconds / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, std::numeric_limits<uint32_t>::max()));
}

MixerVoice* MixerPlaySample(MixerSample* sample)
{
    if (sample == nullptr || sample->data == nullptr) {
        gError |= MixerErrorBadArgument;
        return nullptr;
    }
    if (gFreeVoiceCount == 0) {
        gError |= MixerErrorNoSlot;
        return nullptr;
    }
    MixerVoice* voice = gFreeVoices[--gFreeVoiceCount];
    voice->flags.store(MixerVoiceAllocated | MixerVoicePlaying, std::memory_order_relaxed);
    voice->sample = sample;
    ++sample->refCount;
    Queue(voice, MixerOpStartVoice);
    Queue(voice, MixerOpSetPitch, kMixerUnity);
    Queue(voice, MixerOpSetVolume, kMixerUnity, kMixerUnity);
    return voice;
}

void MixerStopVoice(MixerVoice* voice)
{
    if (!IsAllocated(voice)) return;
    voice->flags.fetch_and(~MixerVoiceAllocated, std::memory_order_relaxed);
    Queue(voice, MixerOpStopVoice);
}

void MixerSetVoiceCallback(MixerVoice* voice, int32_t kind, MixerVoiceCallback callback,
                           uint32_t position, void* user)
{
    if (!IsAllocated(voice)) return;
    // The audio thread may be reading a playing voice's callback: re-arm it under the lock.
    DeviceLock lock;
    voice->callback = callback;
    voice->callbackPosition = position;
    voice->callbackUser = user;
    voice->callbackKind.store(kind, std::memory_order_release);
}

void MixerSetVoiceLoopCount(MixerVoice* voice, int32_t count)
{
    if (IsAllocated(voice)) Queue(voice, MixerOpSetLoopCount, static_cast<uint32_t>(count));
}

void MixerPauseVoice(MixerVoice* voice, bool paused)
{
    if (IsAllocated(voice)) Queue(voice, MixerOpPauseVoice, paused ? 1u : 0u);
}

void MixerSetVoicePosition(MixerVoice* voice, uint32_t position)
{
    if (IsAllocated(voice)) Queue(voice, MixerOpSetPosition, position);
}

void MixerSetVoiceVolume(MixerVoice* voice, int32_t left, int32_t right)
{
    if (IsAllocated(voice))
        Queue(voice, MixerOpSetVolume, static_cast<uint32_t>(left), static_cast<uint32_t>(right));
}

MixerVoice* MixerGetVoice(int index)
{
    return index >= 0 && index < kMixerVoiceCount ? &gVoices[index] : nullptr;
}

int MixerVoiceIndex(const MixerVoice* voice)
{
    return IsVoice(voice) ? static_cast<int>(voice - gVoices) : -1;
}

MixerSample* MixerGetVoiceSample(const MixerVoice* voice)
{
    return IsVoice(voice) ? voice->sample : nullptr;
}

uint32_t MixerGetVoicePosition(const MixerVoice* voice)
{
    return IsAllocated(voice) ? voice->positionSnapshot : 0;
}

bool MixerIsVoicePlaying(const MixerVoice* voice)
{
    return IsVoice(voice) &&
           (voice->flags.load(std::memory_order_relaxed) & MixerVoicePlaying) != 0;
}

void MixerFlushCommands()
{
    MixerVoice* ended[kMixerVoiceCount];
    int endedCount = 0;
    {
        DeviceLock lock;
        // Commands may be queued while this runs only from callbacks below, after the lock.
        for (const MixerCommand& command : gQueue) ApplyCommand(command);
        gQueue.clear();
        for (int a = 0; a < gActiveCount; ++a) {
            MixerVoice* voice = gActive[a];
            voice->positionSnapshot = voice->position;
            if (voice->position < voice->sample->length) {
                voice->flags.fetch_or(MixerVoicePlaying, std::memory_order_relaxed);
            } else {
                voice->flags.fetch_and(~MixerVoicePlaying, std::memory_order_relaxed);
                ended[endedCount++] = voice;
            }
        }
    }
    // The list is copied first: an end callback may flush again (releasing a caller's buffer).
    for (int e = 0; e < endedCount; ++e) {
        MixerVoice* voice = ended[e];
        if (voice->flags.load(std::memory_order_relaxed) & MixerVoicePlaying) continue;
        int32_t expected = MixerCallbackAtEnd;
        if (voice->callbackKind.compare_exchange_strong(expected, MixerCallbackNone,
                                                        std::memory_order_acq_rel) &&
            voice->callback != nullptr) {
            voice->callback(voice, voice->callbackUser);
        }
    }
    for (size_t r = 0; r < gReleaseList.size();) {
        MixerSample* sample = gReleaseList[r];
        if (sample->refCount == 0) {
            FreeSampleData(sample);
            gReleaseList.erase(gReleaseList.begin() + static_cast<std::ptrdiff_t>(r));
        } else {
            ++r;
        }
    }
}

void MixerQueueCommand(const MixerCommand& command) { gQueue.push_back(command); }

size_t MixerQueuedCommandCount() { return gQueue.size(); }

void MixerAudioCallback(void* /*user*/, uint8_t* stream, int len)
{
    if (stream == nullptr || len <= 0) return;
    auto* out = reinterpret_cast<int16_t*>(stream);
    uint32_t frames = static_cast<uint32_t>(len) / (sizeof(int16_t) * kMixerChannels);
    std::memset(stream, 0, static_cast<size_t>(len));
    if (gAccumulator == nullptr || gAccumulatorFrames == 0) return;
    // A buffer larger than the accumulator is mixed in pieces rather than overrun.
    while (frames > 0) {
        const uint32_t chunk = std::min(frames, gAccumulatorFrames);
        MixChunk(out, chunk);
        out += chunk * kMixerChannels;
        frames -= chunk;
    }
}

uint32_t MixerGetError() { return gError; }
