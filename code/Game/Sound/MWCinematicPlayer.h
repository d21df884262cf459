// The cinematic player behind MWCampaign::PlayCinematic: one movie full screen, its sound
// streamed through one looping mixer voice whose position is the clock, its pictures shown as
// the clock reaches them, until it ends or the player skips it. A modal loop on the main
// thread; only the two position callbacks run on the audio thread. One object per play.
#pragma once

#include "VCLIBNG/OggDecoder/Decoder.h"
#include "VCLIBNG/OggDecoder/Packet.h"

#include "Platform/Mixer.h"
#include "Platform/RenderTarget.h"
#include "Platform/ShaderProgram.h"

#include <GL/glew.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class VCFile;

// Reads up to n bytes of the file, cut to what was read.
std::vector<uint8_t> CinematicReadLambda(VCFile& file, size_t n);
// VCFile::Seek with origin 0 from the start, 1 from the position, 2 (and anything else) the end.
int64_t CinematicSeekLambda(VCFile& file, oggdecoder::seekmode_t mode, int64_t offset);
// Position callbacks of the ring's voice (audio thread): each only stores its state value.
void CinematicAudioAtMiddle(MixerVoice* voice, void* user);
void CinematicAudioAtStart(MixerVoice* voice, void* user);

class MWCinematicPlayer {
public:
    static constexpr const char* kFolder = "Data\\Cinematics\\";
    // The ring: 2048 stereo frames, refilled a half at a time.
    static constexpr uint32_t kRingFrames = 2048;
    static constexpr uint32_t kHalfFrames = kRingFrames / 2;
    static constexpr size_t kRingSamples = kRingFrames * 2;
    static constexpr size_t kHalfSamples = kHalfFrames * 2;
    // The decoder runs this many samples ahead of the ring.
    static constexpr size_t kLeadSamples = 16384;
    // Pictures are decoded at most this far ahead of the clock.
    static constexpr int64_t kFramesAheadMicros = 2000000;
    // Ring states.
    static constexpr int32_t kRingNotStarted = 0;
    static constexpr int32_t kRingFirstHalfFree = 1;
    static constexpr int32_t kRingSecondHalfFree = 2;
    static constexpr int32_t kRingWaiting = 3;

    // The file a campaign name plays: the folder, then the name with its first ".bik" as ".ogv".
    static std::string CinematicPath(const std::string& name);
    // False (reported) when the file cannot be found; true once played or skipped.
    static bool Play(const std::string& name);

    // Tests: told of each picture just before it is presented, with the video program and the
    // target it is drawn with.
    using FrameObserver = void (*)(const oggdecoder::Packet& frame, ShaderProgram& program,
                                   const RenderTarget& target);
    static void SetFrameObserver(FrameObserver observer);
    // Tests: the most pictures held at once during the last play, and how many were shown.
    static size_t LastMostFramesHeld();
    static size_t LastFramesShown();

    explicit MWCinematicPlayer(VCFile& file);
    ~MWCinematicPlayer();
    MWCinematicPlayer(const MWCinematicPlayer&) = delete;
    MWCinematicPlayer& operator=(const MWCinematicPlayer&) = delete;

    void Run();

private:
    void ClearScreen();
    void TakeInput();
    void HoldSound(bool held);
    void Decode();
    void TakeSound(const oggdecoder::Packet& packet);
    void SoundFinished();
    bool WantsMorePictures();
    void FeedRing();
    bool StartRing();
    void GiveHalf(int32_t half);
    void FollowGameClock();
    int64_t ClockMicros() const;
    void ShowDueFrame();
    void Show(const oggdecoder::Packet& frame);
    void End();

    static FrameObserver gFrameObserver;
    static size_t gMostFramesHeld;
    static size_t gFramesShown;

    oggdecoder::Decoder m_decoder;
    std::vector<int16_t> m_pending;
    size_t m_pendingFirst = 0;
    std::array<int16_t, kRingSamples> m_ring{};
    MixerSample* m_sample = nullptr;
    MixerVoice* m_voice = nullptr;
    std::atomic<int32_t> m_ringState{kRingNotStarted};
    uint32_t m_rate = kMixerRate;
    bool m_rateKnown = false;
    uint64_t m_bytesGiven = 0;
    uint64_t m_timeBase = 0;
    // Once the sound is all given (or there never was any) the game clock takes over from the
    // last time base.
    bool m_gameClock = false;
    int64_t m_clockBaseMicros = 0;
    uint32_t m_clockStartMs = 0;
    std::deque<oggdecoder::Packet> m_frames;
    std::array<GLuint, 3> m_textures{};
    bool m_skip = false;
    bool m_decoderFinished = false;
    bool m_soundFinished = false;
    bool m_screenNeedsClearing = false;
    bool m_soundHeld = false;
};
