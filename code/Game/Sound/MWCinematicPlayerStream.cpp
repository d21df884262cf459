// The cinematic player's stream: decoding ahead of the ring, the ring's refills by the voice's
// position, the clock and the pictures it makes due.
#include "Sound/MWCinematicPlayer.h"

#include "Common/GameClock.h"

#include "Platform/FramePresentation.h"
#include "Platform/NameHash.h"
#include "Platform/ShaderRegistry.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// With both sides held to this, a plane takes at most 67,108,864 bytes of row storage.
constexpr int32_t kMaxPlaneSide = 8192;

} // namespace

// Fills the sound and picture queues until 16384 samples, four rings' worth, are waiting or
// WantsMorePictures declines. FeedRing is called between packets, so the queue may shrink while
// this loop fills it.
void MWCinematicPlayer::Decode()
{
    if (m_decoderFinished) return;
    // A film without an audio track never delivers sound; ending it here lets FeedRing start the
    // game clock at once.
    if (!m_soundFinished && !m_decoder.HasAudio()) SoundFinished();
    oggdecoder::Packet packet;
    while (m_pending.size() - m_pendingFirst < kLeadSamples && WantsMorePictures()) {
        // Any result other than a produced packet, a failure as much as the end, finishes
        // decoding; the pictures and sound already queued are still played.
        if (m_decoder.DecodeNext(packet) != oggdecoder::Decoder::kProduced) {
            m_decoderFinished = true;
            if (!m_soundFinished) SoundFinished();
            return;
        }
        if (packet.kind == oggdecoder::Packet::kVideo) {
            m_frames.push_back(std::move(packet));
            // The packet was moved into the queue, so a fresh one replaces it before the next
            // decode.
            packet = oggdecoder::Packet{};
            gMostFramesHeld = std::max(gMostFramesHeld, m_frames.size());
        } else if (packet.kind == oggdecoder::Packet::kAudio) {
            TakeSound(packet);
        } else {
            // A packet that is neither picture nor sound ends this pass only, and the next call
            // decodes on.
            return;
        }
        if (!m_soundFinished && m_decoder.SoundEnded()) SoundFinished();
        // A long run of pictures must not keep a running ring waiting.
        if (m_sample != nullptr) FeedRing();
    }
}

// Sound other than 44.1 kHz stereo: mono is doubled, channels past the second are left out,
// and the ring plays at the sound's own rate.
void MWCinematicPlayer::TakeSound(const oggdecoder::Packet& packet)
{
    const int32_t channels = packet.Property("numchannels");
    const int32_t rate = packet.Property("rate");
    // Sound that arrives after the end was declared is dropped, since the queue has already been
    // padded.
    if (channels <= 0 || m_soundFinished) return;
    // The rate is fixed by the first usable packet, because the mixer sample is created with it
    // and the clock divides by it.
    if (!m_rateKnown) {
        m_rate = rate > 0 ? static_cast<uint32_t>(rate) : kMixerRate;
        m_rateKnown = true;
    }
    // Two bytes per sample: 4096 bytes of six-channel sound make 341 whole frames, and the odd
    // bytes left over are ignored.
    const size_t frames = packet.data.size() / 2 / static_cast<size_t>(channels);
    const uint8_t* in = packet.data.data();
    for (size_t i = 0; i < frames; ++i) {
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&left, in, 2);
        std::memcpy(&right, channels > 1 ? in + 2 : in, 2);
        m_pending.push_back(left);
        m_pending.push_back(right);
        in += static_cast<size_t>(channels) * 2;
    }
}

// The last sound is padded with silence to a whole ring, so the ring takes all of it.
void MWCinematicPlayer::SoundFinished()
{
    m_soundFinished = true;
    // With 5000 samples pending, 5000 % 4096 is 904, so 3192 zeros bring it to 8192. Refills of
    // 2048 then come out even, with no remainder left behind. An empty queue gets no padding.
    const size_t pending = m_pending.size() - m_pendingFirst;
    if (pending % kRingSamples != 0)
        m_pending.resize(m_pending.size() + kRingSamples - pending % kRingSamples, 0);
}

// A silent film, or pictures past the end of the sound, must not be decoded whole into memory.
bool MWCinematicPlayer::WantsMorePictures()
{
    // Sound comes first: with less than a ring pending, decoding goes on however many pictures
    // pile up, or the ring could neither start nor be refilled.
    if (!m_soundFinished && m_pending.size() - m_pendingFirst < kRingSamples) return true;
    if (m_frames.empty()) return true;
    // Before any clock runs it stands at 0.
    return m_frames.back().time <= ClockMicros() + kFramesAheadMicros;
}

// Advances the ring by at most one step, chosen by its state: start it, refill the free half, or
// do nothing while both halves are full. It is cheap enough to be called several times in a pass.
void MWCinematicPlayer::FeedRing()
{
    const int32_t state = m_ringState.load();
    const size_t pending = m_pending.size() - m_pendingFirst;
    if (state == kRingNotStarted) {
        // The game clock without a ring means there was no sound or no device, so there is nothing
        // to start.
        if (m_gameClock) return;
        if (pending >= kRingSamples) {
            if (!StartRing()) FollowGameClock();
        } else if (m_soundFinished) {
            FollowGameClock();
        }
        return;
    }
    if (state != kRingFirstHalfFree && state != kRingSecondHalfFree) return;
    if (!m_gameClock && pending < kHalfSamples) {
        // The decoder is behind: the state stays as it is, so the next call tries the same half
        // again.
        if (!m_soundFinished) return;
        // GiveHalf runs after the switch of clocks and therefore writes silence.
        FollowGameClock();
    }
    GiveHalf(state);
}

bool MWCinematicPlayer::StartRing()
{
    m_sample = MixerCreateSample(false, m_ring.data(), kRingFrames, true, m_rate);
    if (m_sample != nullptr) m_voice = MixerPlaySample(m_sample);
    if (m_voice == nullptr) {
        // No sound device: the pictures follow the game clock and the sound is dropped.
        if (m_sample != nullptr) MixerReleaseSample(m_sample);
        m_sample = nullptr;
        m_pending.clear();
        m_pendingFirst = 0;
        m_soundFinished = true;
        return false;
    }
    MixerSetLoopPoints(m_sample, 0, m_sample->length);
    MixerSetVoiceLoopCount(m_voice, -1);
    // The voice is held while the ring is filled, so that it does not play the ring before the
    // first sound is in it.
    MixerPauseVoice(m_voice, true);
    // The state is set before the callback is installed; the other way round, this store could
    // wipe out a half the audio thread had just reported free.
    m_ringState.exchange(kRingWaiting);
    MixerSetVoiceCallback(m_voice, MixerCallbackAtPosition, CinematicAudioAtMiddle,
                          kHalfFrames << 8, &m_ringState);
    // The time base is the count of bytes given before this fill, 0 here. The fill then adds 4096
    // samples of two bytes, so the first refill starts at 8192.
    m_timeBase = m_bytesGiven;
    m_bytesGiven += kRingSamples * 2;
    std::copy_n(m_pending.begin() + static_cast<ptrdiff_t>(m_pendingFirst), kRingSamples,
                m_ring.begin());
    m_pendingFirst += kRingSamples;
    MixerPauseVoice(m_voice, false);
    MixerFlushCommands();
    return true;
}

// The free half gets the next pending sound, or silence once the game clock has taken over.
void MWCinematicPlayer::GiveHalf(int32_t state)
{
    const bool first = state == kRingFirstHalfFree;
    // As in StartRing, the state is cleared before the next callback can set it.
    m_ringState.exchange(kRingWaiting);
    // The callbacks alternate: once the first half is refilled, the next event is the voice's
    // return to the start, which frees the second.
    MixerSetVoiceCallback(m_voice, MixerCallbackAtPosition,
                          first ? CinematicAudioAtStart : CinematicAudioAtMiddle,
                          first ? 0 : kHalfFrames << 8, &m_ringState);
    int16_t* half = m_ring.data() + (first ? 0 : kHalfSamples);
    // The voice keeps looping under the game clock, so old sound has to be overwritten or it would
    // be heard again.
    if (m_gameClock) {
        std::fill_n(half, kHalfSamples, int16_t{0});
        return;
    }
    m_timeBase = m_bytesGiven;
    m_bytesGiven += kHalfSamples * 2;
    std::copy_n(m_pending.begin() + static_cast<ptrdiff_t>(m_pendingFirst), kHalfSamples, half);
    m_pendingFirst += kHalfSamples;
    // Samples already used are erased only when they make up half the vector, which spares moving
    // the rest at every refill. With 16384 held and none added, that happens at 8192.
    if (m_pendingFirst >= m_pending.size() / 2) {
        m_pending.erase(m_pending.begin(),
                        m_pending.begin() + static_cast<ptrdiff_t>(m_pendingFirst));
        m_pendingFirst = 0;
    }
}

void MWCinematicPlayer::FollowGameClock()
{
    // The time is read before m_gameClock is set, while ClockMicros still answers from the ring;
    // the new clock then goes on from that value without a jump.
    m_clockBaseMicros = ClockMicros();
    m_clockStartMs = CurrentGameClock().now();
    m_gameClock = true;
}

// While the ring leads, time moves in steps, one per refill: at 44100 Hz a time base of 8192 bytes
// gives 46439 microseconds and the next, 12288, gives 69659. Under the game clock, the 32-bit
// difference survives a wrap: from 4294967290 to 10 is 16 ms.
int64_t MWCinematicPlayer::ClockMicros() const
{
    if (m_gameClock)
        return m_clockBaseMicros +
               int64_t{static_cast<uint32_t>(CurrentGameClock().now() - m_clockStartMs)} * 1000;
    if (m_sample == nullptr) return 0;
    // The ring's byte rate: frames of four bytes.
    return static_cast<int64_t>(m_timeBase) * 1000000 / (int64_t{m_rate} * 4);
}

void MWCinematicPlayer::ShowDueFrame()
{
    // Without a running clock, ClockMicros answers 0, which would already make a picture stamped 0
    // due before its sound starts.
    if (m_sample == nullptr && !m_gameClock) return;
    const int64_t now = ClockMicros();
    // Late pictures are skipped: with pictures at 0, 40000 and 80000 and the clock at 90000, due
    // becomes 3, the third is shown and all three are dropped.
    size_t due = 0;
    while (due < m_frames.size() && m_frames[due].time <= now) ++due;
    if (due == 0) return;
    // Show works on a reference into the queue, so the erase has to come after it.
    Show(m_frames[due - 1]);
    m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<ptrdiff_t>(due));
}

void MWCinematicPlayer::Show(const oggdecoder::Packet& frame)
{
    // The buffer is kept between calls, so pictures of the same size reuse its memory.
    static std::vector<uint8_t> rows;
    glActiveTexture(GL_TEXTURE0);
    // The copied rows have no padding; OpenGL's default alignment of 4 would misread a width that
    // is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int p = 0; p < 3; ++p) {
        const std::string name = "plane" + std::to_string(p);
        const int32_t width = frame.Property(name + "width");
        const int32_t height = frame.Property(name + "height");
        const int32_t offset = frame.Property(name + "offset");
        const int32_t stride = frame.Property(name + "stride");
        // The last row needs only its width, not a full stride: two rows of width 3 and stride 4
        // at offset 0 need 7 bytes. The 64-bit sum cannot wrap.
        const bool fits =
            width > 0 && height > 0 && width <= kMaxPlaneSide && height <= kMaxPlaneSide &&
            offset >= 0 && stride >= width &&
            uint64_t(offset) + uint64_t(height - 1) * uint64_t(stride) + uint64_t(width) <=
                frame.data.size();
        // Nothing is presented or counted for such a picture, but ShowDueFrame still removes it
        // from the queue, so the film goes on.
        if (!fits) return;
        rows.resize(size_t(width) * size_t(height));
        for (int32_t r = 0; r < height; ++r)
            std::memcpy(rows.data() + size_t(r) * size_t(width),
                        frame.data.data() + size_t(offset) + size_t(r) * size_t(stride),
                        size_t(width));
        glBindTexture(GL_TEXTURE_2D, m_textures[size_t(p)]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     rows.data());
    }
    ShaderProgram& program = UseShaderProgram(kShaderKeyVideo);
    SetProgramSampler(program, kShaderSamplerVideoY, m_textures[0]);
    SetProgramSampler(program, kShaderSamplerVideoU, m_textures[1]);
    SetProgramSampler(program, kShaderSamplerVideoV, m_textures[2]);
    // Plane 0 sets the size of the picture; the other planes may have sizes of their own.
    const RenderTarget target{0, 0, static_cast<uint32_t>(frame.Property("plane0width")),
                              static_cast<uint32_t>(frame.Property("plane0height"))};
    if (gFrameObserver != nullptr) gFrameObserver(frame, program, target);
    PresentFrame(target, &program, true);
    ++gFramesShown;
}
