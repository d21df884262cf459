/*
 * Finds the first Theora and the first Vorbis stream in Ogg data, readies a codec for each and
 * winds back to the start for decoding. Bytes go from the read callback into m_sync, pages from
 * there into one stream state per codec, and packets from those into the codecs. The header counts
 * steer the work: 0 means no such stream, 1 or 2 that headers are still due, 3 that all are in. A
 * failure while reading headers or starting a codec drops both streams, after which the object
 * stays open but holds none.
 */
#include "VCLIBNG/OggDecoder/Decoder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace oggdecoder {

namespace {

constexpr const char* kTheoraHeaderError = "Error parsing Theora stream headers; corrupt stream?\n";
constexpr const char* kVorbisHeaderError = "Error parsing Vorbis stream headers; corrupt stream?\n";
constexpr const char* kHeadersCut = "End of file while searching for codec headers.\n";

} // namespace

// The scale is 32767 both ways, so 0.5 gives 16383 and -1.0 gives -32767; it takes input beyond
// full scale, such as -1.5, to reach -32768.
int16_t SampleToPcm(float value)
{
    // NaN would fail both comparisons below and reach the integer cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const float scaled = std::trunc(value * 32767.0f);
    if (scaled > 32767.0f) return 32767;
    if (scaled < -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);
}

Decoder::Decoder(ReadCallback read, SeekCallback seek)
{
    SetCallbacks(std::move(read), std::move(seek));
}

Decoder::~Decoder()
{
    Close();
    m_read = nullptr;
    m_seek = nullptr;
}

void Decoder::SetCallbacks(ReadCallback read, SeekCallback seek)
{
    m_read = std::move(read);
    m_seek = std::move(seek);
}

// Moves one block from the read callback into m_sync. Zero stands alike for no callback, no memory
// and the end of the data, and the callers treat it as the end.
size_t Decoder::ReadData()
{
    if (!m_read) return 0;
    char* area = ogg_sync_buffer(&m_sync, static_cast<long>(kReadSize));
    if (area == nullptr) return 0;
    std::vector<uint8_t> bytes = m_read(kReadSize);
    // A callback that answers more than it was asked for is cut to the area.
    const size_t count = bytes.size() < kReadSize ? bytes.size() : kReadSize;
    if (count > 0) std::memcpy(area, bytes.data(), count);
    ogg_sync_wrote(&m_sync, static_cast<long>(count));
    return count;
}

// A non-zero header count also says that the stream state is initialised, so pagein does not meet
// an empty one.
void Decoder::QueuePage(ogg_page& page)
{
    // Each stream takes only the pages of its own serial number.
    if (m_videoHeaders != 0) ogg_stream_pagein(&m_videoStream, &page);
    if (m_audioHeaders != 0) ogg_stream_pagein(&m_audioStream, &page);
}

void Decoder::Open()
{
    // DecodeNext calls this every time, so a repeat must do nothing. The flag stays set after a
    // failure too, so a bad file is not parsed again before Close.
    if (m_opened) return;
    m_opened = true;
    ogg_sync_init(&m_sync);
    vorbis_info_init(&m_vorbisInfo);
    vorbis_comment_init(&m_vorbisComment);
    th_info_init(&m_theoraInfo);
    th_comment_init(&m_theoraComment);

    FindStreams();
    const bool headersRead = ReadRemainingHeaders();
    const bool started = headersRead && StartVideo() && StartAudio();
    if (!started) DropStreams();
    // Opening has used up the headers and perhaps some data. After the rewind decoding starts at
    // the first page, so DecodeNext meets the header packets once more.
    Rewind();
}

// In Ogg the first pages of all streams come ahead of any other page, so the search ends at the
// first page without the beginning mark. Each first page is tried in a temporary stream state, as
// Theora and then as Vorbis.
void Decoder::FindStreams()
{
    ogg_page page;
    while (!m_dataPageSeen && ReadData() > 0) {
        while (ogg_sync_pageout(&m_sync, &page) > 0) {
            if (!ogg_page_bos(&page)) {
                // The page has already left m_sync, so it is queued here or its packets would be
                // lost.
                QueuePage(page);
                m_dataPageSeen = true;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            ogg_packet packet;
            const bool hasPacket = ogg_stream_packetout(&test, &packet) > 0;
            if (hasPacket && m_videoHeaders == 0 &&
                th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_theoraSetup, &packet) > 0) {
                // The byte copy hands the buffers inside test over to the member, so test must not
                // be cleared on this path.
                std::memcpy(&m_videoStream, &test, sizeof test);
                m_videoHeaders = 1;
            } else if (hasPacket && m_audioHeaders == 0 &&
                       vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) >= 0) {
                std::memcpy(&m_audioStream, &test, sizeof test);
                m_audioHeaders = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
}

// The count starts at 1 from FindStreams. True means no error, not that all three headers are in:
// an empty queue answers true as well, and ReadRemainingHeaders then fetches another page.
bool Decoder::TakeVideoHeaders()
{
    ogg_packet packet;
    while (m_videoHeaders > 0 && m_videoHeaders < 3) {
        const int got = ogg_stream_packetout(&m_videoStream, &packet);
        if (got == 0) return true;
        // A data packet before the last header, a hole or a refused header.
        if (got < 0 ||
            th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_theoraSetup, &packet) <= 0) {
            std::fputs(kTheoraHeaderError, stderr);
            return false;
        }
        ++m_videoHeaders;
    }
    return true;
}

bool Decoder::TakeAudioHeaders()
{
    ogg_packet packet;
    while (m_audioHeaders > 0 && m_audioHeaders < 3) {
        const int got = ogg_stream_packetout(&m_audioStream, &packet);
        if (got == 0) return true;
        // Vorbis reports an accepted header as 0, where th_decode_headerin answers a positive
        // value.
        if (got < 0 || vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) != 0) {
            std::fputs(kVorbisHeaderError, stderr);
            return false;
        }
        ++m_audioHeaders;
    }
    return true;
}

bool Decoder::ReadRemainingHeaders()
{
    const auto needsMore = [this] {
        return (m_videoHeaders > 0 && m_videoHeaders < 3) ||
               (m_audioHeaders > 0 && m_audioHeaders < 3);
    };
    ogg_page page;
    while (needsMore()) {
        // Queued packets are used up before another page is taken, and pages in m_sync before more
        // bytes are read.
        if (!TakeVideoHeaders() || !TakeAudioHeaders()) return false;
        if (!needsMore()) break;
        if (ogg_sync_pageout(&m_sync, &page) > 0) {
            QueuePage(page);
        } else if (ReadData() == 0) {
            std::fputs(kHeadersCut, stderr);
            return false;
        }
    }
    return true;
}

bool Decoder::StartVideo()
{
    if (m_videoHeaders == 0) {
        // Initialised again after clearing, because Close clears these structures whether or not
        // there was a video stream.
        th_info_clear(&m_theoraInfo);
        th_comment_clear(&m_theoraComment);
        th_info_init(&m_theoraInfo);
        th_comment_init(&m_theoraComment);
        return true;
    }
    const th_info& info = m_theoraInfo;
    // Both limits count: 4096x1024 is exactly at the pixel limit and passes, while 4096x1040 keeps
    // to the side limit and is still refused. Widening to 64 bits comes before the product, so it
    // cannot wrap.
    if (info.frame_width > kMaxFrameSide || info.frame_height > kMaxFrameSide ||
        uint64_t{info.frame_width} * info.frame_height > kMaxFramePixels) {
        std::fprintf(stderr, "Theora frame %ux%u is too large.\n", info.frame_width,
                     info.frame_height);
        return false;
    }
    m_theora = th_decode_alloc(&m_theoraInfo, m_theoraSetup);
    if (m_theora == nullptr) {
        std::fputs(kTheoraHeaderError, stderr);
        return false;
    }
    // A zero denominator is shown as 0 fps; 30000/1001 prints as 29.97.
    const double fps =
        info.fps_denominator != 0 ? double(info.fps_numerator) / info.fps_denominator : 0.0;
    std::printf("Ogg logical stream %lx is Theora %dx%d %.02f fps",
                static_cast<unsigned long>(m_videoStream.serialno), int(info.pic_width),
                int(info.pic_height), fps);
    switch (info.pixel_fmt) {
    case TH_PF_420: std::printf(" 4:2:0 video\n"); break;
    case TH_PF_422: std::printf(" 4:2:2 video\n"); break;
    case TH_PF_444: std::printf(" 4:4:4 video\n"); break;
    default: std::printf(" video\n  (UNKNOWN Chroma sampling!)\n"); break;
    }
    if (info.pic_width != info.frame_width || info.pic_height != info.frame_height)
        std::printf("  Frame content is %dx%d with offset (%d,%d).\n", int(info.frame_width),
                    int(info.frame_height), int(info.pic_x), int(info.pic_y));
    return true;
}

bool Decoder::StartAudio()
{
    if (m_audioHeaders == 0) {
        vorbis_info_clear(&m_vorbisInfo);
        vorbis_comment_clear(&m_vorbisComment);
        vorbis_info_init(&m_vorbisInfo);
        vorbis_comment_init(&m_vorbisComment);
        return true;
    }
    if (vorbis_synthesis_init(&m_vorbisDsp, &m_vorbisInfo) != 0) {
        std::fputs(kVorbisHeaderError, stderr);
        return false;
    }
    vorbis_block_init(&m_vorbisDsp, &m_vorbisBlock);
    // Tells DropStreams that the block and the DSP state exist and need clearing.
    m_vorbisStarted = true;
    std::fprintf(stderr, "Ogg logical stream %lx is Vorbis %d channel %ld Hz audio.\n",
                 static_cast<unsigned long>(m_audioStream.serialno), m_vorbisInfo.channels,
                 m_vorbisInfo.rate);
    return true;
}

// After a failed opening the file is treated as holding no stream at all.
void Decoder::DropStreams()
{
    // Each release hangs on a pointer, flag or count that is reset with it, so a second call, as
    // from Close after a failed Open, frees nothing twice.
    if (m_theoraSetup != nullptr) th_setup_free(m_theoraSetup);
    m_theoraSetup = nullptr;
    if (m_theora != nullptr) th_decode_free(m_theora);
    m_theora = nullptr;
    if (m_vorbisStarted) {
        vorbis_block_clear(&m_vorbisBlock);
        vorbis_dsp_clear(&m_vorbisDsp);
    }
    m_vorbisStarted = false;
    if (m_videoHeaders != 0) ogg_stream_clear(&m_videoStream);
    if (m_audioHeaders != 0) ogg_stream_clear(&m_audioStream);
    m_videoHeaders = 0;
    m_audioHeaders = 0;
}

void Decoder::Rewind()
{
    if (m_seek) m_seek(SeekFromStart, 0);
    // The sync layer may still hold pages from further on: they must not come before the
    // file's beginning again.
    if (m_opened) ogg_sync_reset(&m_sync);
    // The reset drops queued pages and partial packets but keeps the serial number, so the stream
    // still accepts its own pages.
    if (m_videoHeaders != 0) ogg_stream_reset(&m_videoStream);
    if (m_audioHeaders != 0) ogg_stream_reset(&m_audioStream);
    // A fresh codec: the old one would go on counting frames from where it stopped until the
    // next page's granule, and predict from pictures of the end of the file. The setup is kept
    // for this until the decoder closes.
    if (m_theora != nullptr) {
        th_decode_free(m_theora);
        m_theora = th_decode_alloc(&m_theoraInfo, m_theoraSetup);
        // Sound is given up along with the picture here; with the counts at 0, DecodeNext does not
        // go on to use a null codec.
        if (m_theora == nullptr) DropStreams();
    }
    m_endOfData = false;
}

void Decoder::Close()
{
    if (!m_opened) return;
    // The streams go first, because the Vorbis DSP state refers to m_vorbisInfo and must be
    // cleared before it.
    DropStreams();
    th_info_clear(&m_theoraInfo);
    th_comment_clear(&m_theoraComment);
    vorbis_comment_clear(&m_vorbisComment);
    vorbis_info_clear(&m_vorbisInfo);
    ogg_sync_clear(&m_sync);
    m_opened = false;
    // Left set, this would make FindStreams skip its search at a later Open.
    m_dataPageSeen = false;
    m_endOfData = false;
}

} // namespace oggdecoder
