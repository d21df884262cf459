// The pull-style decoder of an Ogg file holding a Theora video stream and a Vorbis audio stream
// (either may be missing), on the Xiph reference libraries. It knows nothing of files: the
// caller gives a read and a seek callback. One object per movie, used on one thread.
#pragma once

#include "VCLIBNG/OggDecoder/Packet.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace oggdecoder {

enum seekmode_t : int32_t {
    SeekFromStart = 0,
    SeekFromCurrent = 1,
    SeekFromEnd = 2,
};

// Up to n bytes; an empty vector means the end of the data.
using ReadCallback = std::function<std::vector<uint8_t>(size_t n)>;
// The answer is ignored.
using SeekCallback = std::function<int64_t(seekmode_t mode, int64_t offset)>;

// A Vorbis sample as 16 bits: truncated towards zero, clamped, NaN as silence.
int16_t SampleToPcm(float value);

class Decoder {
public:
    static constexpr size_t kReadSize = 4096;
    // What DecodeNext answers.
    static constexpr int32_t kProduced = 0;
    static constexpr int32_t kNoStream = 1;
    static constexpr int32_t kEndOfData = 2;
    // The largest frame this decoder accepts, so that a hostile header cannot make the codec
    // allocate its reference frames by the gigabyte.
    static constexpr uint32_t kMaxFrameSide = 4096;
    static constexpr uint64_t kMaxFramePixels = 2048ull * 2048ull;

    Decoder(ReadCallback read, SeekCallback seek);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void SetCallbacks(ReadCallback read, SeekCallback seek);
    // Reads the stream headers; once only.
    void Open();
    // 0 with the next audio block or video frame in the packet; 1 when the file has neither
    // stream; 2 at the end of the data (again at every later call).
    int32_t DecodeNext(Packet& packet);
    // Back to the beginning of the file.
    void Rewind();
    void Close();

    bool HasVideo() const { return m_videoHeaders != 0; }
    bool HasAudio() const { return m_audioHeaders != 0; }
    // True once no more sound can come: no audio stream, or its last page has been read and
    // every sample of it handed out (pictures may still follow).
    bool SoundEnded();

private:
    size_t ReadData();
    void QueuePage(ogg_page& page);
    // Opening, as the steps of the reference player.
    void FindStreams();
    bool ReadRemainingHeaders();
    bool TakeVideoHeaders();
    bool TakeAudioHeaders();
    bool StartVideo();
    bool StartAudio();
    void DropStreams();
    // Decoding.
    void ProduceAudio(Packet& packet, float** pcm, int frames);
    void ProduceVideo(Packet& packet, ogg_int64_t granule);

    ReadCallback m_read;
    SeekCallback m_seek;
    ogg_sync_state m_sync{};
    ogg_stream_state m_videoStream{};
    th_info m_theoraInfo{};
    th_comment m_theoraComment{};
    th_setup_info* m_theoraSetup = nullptr;
    th_dec_ctx* m_theora = nullptr;
    int m_videoHeaders = 0;
    ogg_stream_state m_audioStream{};
    vorbis_info m_vorbisInfo{};
    vorbis_comment m_vorbisComment{};
    vorbis_dsp_state m_vorbisDsp{};
    vorbis_block m_vorbisBlock{};
    bool m_vorbisStarted = false;
    int m_audioHeaders = 0;
    bool m_opened = false;
    bool m_dataPageSeen = false;
    bool m_endOfData = false;
};

} // namespace oggdecoder
