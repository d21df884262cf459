// The software audio mixer: 16-bit samples played on 64 voices into the SDL audio device
// (44,100 Hz, signed 16-bit, stereo). One mixer per process; the shell opens and closes it.
//
// The game never touches the mixing state directly: every change is queued as a command and
// the queue is applied under the audio-device lock by MixerFlushCommands, once per presented
// frame. Voices and samples are handed out as pointers into fixed tables; queued commands name
// them by a 32-bit handle (slot number + 1), never by pointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct MixerVoice;

using MixerAllocFunction = void* (*)(size_t size);
using MixerFreeFunction = void (*)(void* block);
// End callbacks run on the main thread during a flush; position callbacks run on SDL's audio
// thread and must only do what is safe there (an atomic store).
using MixerVoiceCallback = void (*)(MixerVoice* voice, void* user);

constexpr uint32_t kMixerRate = 44100;
constexpr int kMixerChannels = 2;
constexpr uint16_t kMixerBufferFrames = 1024;
constexpr int kMixerVoiceCount = 64;
constexpr int kMixerSampleSlotCount = 32767;
constexpr int kMixerQueueCapacity = 1024; // commands between two flushes before the queue grows
constexpr uint32_t kMixerUnity = 256;     // volume and pitch of 256 leave the sound as it is
constexpr uint32_t kMixerMaxFrames =
    1u << 24; // a sample must be shorter: its 24.8 length must fit 32 bits
constexpr int32_t kMixerVolumeLimit =
    65535; // keeps products in 32 bits and 64 voices inside the accumulator

enum MixerSampleFlag : uint32_t {
    MixerSampleStereo = 1u,    // interleaved left, right
    MixerSampleOwnedCopy = 2u, // the mixer's own copy with one guard frame after the end
};

enum MixerVoiceFlag : uint32_t {
    MixerVoicePaused = 1u,
    MixerVoicePlaying = 2u, // still playing as of the last flush
    MixerVoiceAllocated = 4u,
};

enum MixerCallbackKind : int32_t {
    MixerCallbackNone = 0,
    MixerCallbackAtEnd = 1,      // main thread, at the first flush after the voice ended
    MixerCallbackAtPosition = 2, // audio thread, when the play position passes callbackPosition
};

enum MixerErrorBit : uint32_t {
    MixerErrorBadArgument = 1u,
    MixerErrorNoSlot = 2u, // no free voice or sample slot
    MixerErrorFileNotOpened = 4u,
    MixerErrorNotRiff = 8u,
};

enum MixerOperation : uint32_t {
    MixerOpReleaseSample = 1,
    MixerOpSetLoopPoints = 2,
    MixerOpStartVoice = 3,
    MixerOpStopVoice = 4,
    MixerOpPauseVoice = 5,
    MixerOpSetVolume = 6,
    MixerOpSetPitch = 7,
    MixerOpSetPosition = 8,
    MixerOpSetLoopCount = 9,
};

// One slot of the sample table; free while data is empty. Positions and lengths are 24.8 frames.
struct MixerSample {
    const int16_t* data = nullptr;
    int32_t refCount = 0;
    uint32_t rate = 0;
    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // a loop exists only when loopStart < loopEnd
    uint32_t flags = 0;
};

// One of the 64 voices. The audio thread reads it only while it is in the active list; the main
// thread changes what the audio thread reads only under the device lock. The two words that both
// threads write outside the lock are atomic.
struct MixerVoice {
    std::atomic<int32_t> callbackKind{MixerCallbackNone};
    MixerVoiceCallback callback = nullptr;
    uint32_t callbackPosition = 0;
    void* callbackUser = nullptr;
    MixerVoice** activeSlot = nullptr;
    MixerSample* sample = nullptr;
    uint32_t position = 0;
    uint32_t step = 0;
    int32_t loopCount = 0; // -1 endless
    int32_t pitch = 0;
    int32_t volumeLeft = 0;
    int32_t volumeRight = 0;
    uint32_t positionSnapshot = 0;
    std::atomic<uint32_t> flags{0};
};

// One queued change: target is a voice or sample handle (slot number + 1).
struct MixerCommand {
    uint32_t target;
    uint32_t operation;
    uint32_t argument1;
    uint32_t argument2;
};

// Opens the default output device; 0, or -1 when no device opens (the game then runs silent).
// Either function may be empty: SDL's allocator is used.
int MixerOpen(MixerAllocFunction allocate, MixerFreeFunction release);
// Opens the mixing state without a device, for tests and tools that drive MixerAudioCallback
// themselves. Same state as MixerOpen; there is simply no audio thread.
int MixerOpenWithoutDevice(MixerAllocFunction allocate, MixerFreeFunction release);
// Stops every voice, flushes, closes the device and frees the accumulator. Samples stay.
void MixerClose();

MixerSample* MixerCreateSample(bool copy, const int16_t* data, uint32_t frames, bool stereo,
                               uint32_t rate);
MixerSample* MixerLoadWavFile(const char* path);
MixerSample* MixerLoadWavMemory(const void* bytes, size_t size);
void MixerReleaseSample(MixerSample* sample);
void MixerSetLoopPoints(MixerSample* sample, uint32_t start, uint32_t end);
uint32_t MixerFramesToMs(const MixerSample* sample, uint32_t frames);
uint32_t MixerMsToFrames(const MixerSample* sample, uint32_t milliseconds);

MixerVoice* MixerPlaySample(MixerSample* sample);
void MixerStopVoice(MixerVoice* voice);
void MixerSetVoiceCallback(MixerVoice* voice, int32_t kind, MixerVoiceCallback callback,
                           uint32_t position, void* user);
void MixerSetVoiceLoopCount(MixerVoice* voice, int32_t count);
void MixerPauseVoice(MixerVoice* voice, bool paused);
void MixerSetVoicePosition(MixerVoice* voice, uint32_t position);
void MixerSetVoiceVolume(MixerVoice* voice, int32_t left, int32_t right);

MixerVoice* MixerGetVoice(int index);
int MixerVoiceIndex(const MixerVoice* voice);
MixerSample* MixerGetVoiceSample(const MixerVoice* voice);
uint32_t MixerGetVoicePosition(const MixerVoice* voice);
bool MixerIsVoicePlaying(const MixerVoice* voice);

// Applies the queued commands under the device lock, then runs the end callbacks and frees
// released samples that no voice plays any more. Main thread only.
void MixerFlushCommands();

// The queue writer behind every operation above. Producers may queue more than
// kMixerQueueCapacity commands between two flushes: the queue then grows (main thread only).
void MixerQueueCommand(const MixerCommand& command);
size_t MixerQueuedCommandCount();

// The device's callback: mixes every active voice into len bytes of signed 16-bit stereo.
void MixerAudioCallback(void* user, uint8_t* stream, int len);

// The error word (bits of MixerErrorBit; every bit when no device opened); cleared by opening.
uint32_t MixerGetError();
