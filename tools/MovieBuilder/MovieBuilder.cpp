/*
 * Encodes a plan into an Ogg byte stream held in memory. Picture and SoundAt supply the raw input,
 * the two encoder classes turn it into packets and then into pages stamped with times, and Encode
 * interleaves those pages. Each encoder must be asked for its first header, then its remaining
 * headers, then its data. Both keep a reference to the plan, which therefore has to outlive them.
 */
#include "MovieBuilder/MovieBuilder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kChunkFrames = 1024;
constexpr float kVorbisQuality = 0.3f;

// A page ready for the file, with the times its stream is at before and after it.
struct TimedPage {
    double start = 0.0;
    double end = 0.0;
    std::vector<uint8_t> bytes;
};

// The header and body pointers lead into the stream's own buffers, which later libogg calls reuse,
// so the page is copied at once.
std::vector<uint8_t> PageBytes(const ogg_page& page)
{
    std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    return bytes;
}

void Flush(ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    ogg_page page;
    // Flushing forces out partly filled pages too, so packets submitted afterwards start on a
    // fresh page.
    while (ogg_stream_flush(&stream, &page) > 0) {
        const std::vector<uint8_t> bytes = PageBytes(page);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

// Pages of a stream as they fill (or all that is left when flushing), timed by the codec.
template <typename TimeOf>
void TakePages(ogg_stream_state& stream, bool flush, std::vector<TimedPage>& pages, TimeOf timeOf)
{
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0) {
        // Ogg gives a granule position of -1 to a page on which no packet ends. Such a page gets
        // its start as its end, so the next page begins at the same time.
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        // A page starts where the previous one in the list ended, so the list must hold the pages
        // of one stream only.
        const double start = pages.empty() ? 0.0 : pages.back().end;
        pages.push_back({start, granule >= 0 ? timeOf(granule) : start, PageBytes(page)});
    }
}

// A 3 × 5 digit font, one row of three bits per entry.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr uint32_t kDigitScale = 2;

bool InCounter(uint32_t index, uint32_t x, uint32_t y)
{
    // Three digits at the top left, each 3 × 5 cells of kDigitScale pixels with a gap.
    const uint32_t cellX = x / kDigitScale;
    const uint32_t cellY = y / kDigitScale;
    // Cell row 0 and cell column 0 are a blank margin.
    if (cellY < 1 || cellY > 5 || cellX < 1) return false;
    // A slot is four cells wide: three for the digit and one for the gap. With x = 12, cellX is 6,
    // which gives slot 1 and column 1.
    const uint32_t slot = (cellX - 1) / 4;
    const uint32_t column = (cellX - 1) % 4;
    if (slot > 2 || column > 2) return false;
    static constexpr uint32_t kPowers[3] = {100, 10, 1};
    // For index 237, slot 1 gives 237 / 10 % 10 = 3. Only three digits are shown, so frame 1000
    // reads 000.
    const uint32_t digit = index / kPowers[slot] % 10;
    // The highest of the three bits is the left column: a row value of 6 lights the left and
    // middle cells.
    return (kDigits[digit][cellY - 1] >> (2 - column) & 1) != 0;
}

uint8_t Luma(uint32_t index, uint32_t x, uint32_t y)
{
    if (InCounter(index, x, y)) return 235;
    static constexpr uint8_t kBars[8] = {40, 200, 90, 160, 60, 220, 120, 180};
    // Bars are 16 pixels wide and move left 4 pixels a frame: the bar at x = 16 in frame 0 reaches
    // x = 0 in frame 4. Eight bars span 128 pixels, so the pattern repeats every 32 frames.
    return kBars[((x + index * 4) / 16) % 8];
}

uint8_t Blue(uint32_t index, uint32_t cx, uint32_t cy)
{
    // Stripes of 8 chroma samples moving 2 a frame match 16 luma pixels moving 4, which keeps them
    // in step with the bars.
    return static_cast<uint8_t>(((cx + index * 2) / 8) % 2 == 0 ? 90 + cy % 8 : 170);
}

uint8_t Red(uint32_t, uint32_t cx, uint32_t cy)
{
    // Red ignores the frame number, so this plane stays still while the other two move.
    return static_cast<uint8_t>(cy < 12 ? 100 : 150 + cx % 4);
}

class VideoEncoder {
public:
    explicit VideoEncoder(const MoviePlan& plan) : m_spec(plan)
    {
        th_info info;
        th_info_init(&info);
        // Theora codes whole 16-pixel blocks, so the frame size is the rounded one, and the
        // picture size and offset tell the player which part to show.
        info.frame_width = MovieBuilder::CodedWidth(plan);
        info.frame_height = MovieBuilder::CodedHeight(plan);
        info.pic_width = plan.pictureWidth;
        info.pic_height = plan.pictureHeight;
        info.pic_x = plan.offsetX;
        info.pic_y = plan.offsetY;
        info.fps_numerator = plan.fps;
        info.fps_denominator = 1;
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        // A bitrate of zero leaves the encoder in constant-quality mode, where the quality field
        // decides.
        info.target_bitrate = 0;
        info.quality = plan.quality;
        // The low 6 bits of a granule position count the frames since the last keyframe, which
        // limits that distance to 63.
        info.keyframe_granule_shift = 6;
        // Null comes back when the settings are rejected; Ready reports this, and the destructor
        // checks for it.
        m_encoder = th_encode_alloc(&info);
        th_info_clear(&info);
        ogg_stream_init(&stream, MovieBuilder::kVideoSerial);
    }
    ~VideoEncoder()
    {
        if (m_encoder != nullptr) th_encode_free(m_encoder);
        ogg_stream_clear(&stream);
    }
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool Ready() const { return m_encoder != nullptr; }

    // The first header alone (for the first page), then the rest.
    void Headers(bool first)
    {
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        if (first) {
            // Each call hands out the next header, the identification header first. The encoder
            // remembers its place, so the later call with first = false continues from the second
            // header.
            if (th_encode_flushheader(m_encoder, &comment, &packet) > 0)
                ogg_stream_packetin(&stream, &packet);
        } else {
            while (th_encode_flushheader(m_encoder, &comment, &packet) > 0) {
                std::vector<uint8_t> cut;
                // 0x82 is the type byte of Theora's setup header. The cut keeps that byte, the six
                // letters of the codec name and two bytes more.
                if (m_spec.damage == MoviePlan::Damage::TheoraSetup && packet.packet[0] == 0x82) {
                    cut.assign(packet.packet, packet.packet + 9);
                    packet.packet = cut.data();
                    packet.bytes = static_cast<long>(cut.size());
                }
                // libogg copies the packet's bytes here, so cut may go out of scope afterwards.
                ogg_stream_packetin(&stream, &packet);
            }
        }
        th_comment_clear(&comment);
    }

    void Frames(std::vector<TimedPage>& pages)
    {
        const uint32_t width = MovieBuilder::CodedWidth(m_spec);
        const uint32_t height = MovieBuilder::CodedHeight(m_spec);
        // Luma 16 with chroma 128 is black in studio range. Every frame overwrites the same
        // picture region, so the border around it keeps these values.
        std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(width * height, 16),
                                          std::vector<uint8_t>(width * height / 4, 128),
                                          std::vector<uint8_t>(width * height / 4, 128)};
        for (uint32_t index = 0; index < m_spec.frames; ++index) {
            const MoviePicture picture = MovieBuilder::Picture(m_spec, index);
            Place(picture.y, picture.width, picture.height, m_spec.offsetX, m_spec.offsetY,
                  planes[0], width);
            // Halving rounds down, as in Picture, so an odd offset of 5 puts the chroma region at
            // column 2 in both places.
            Place(picture.cb, picture.chromaWidth, picture.chromaHeight, m_spec.offsetX / 2,
                  m_spec.offsetY / 2, planes[1], width / 2);
            Place(picture.cr, picture.chromaWidth, picture.chromaHeight, m_spec.offsetX / 2,
                  m_spec.offsetY / 2, planes[2], width / 2);
            th_ycbcr_buffer buffer;
            for (int p = 0; p < 3; ++p) {
                const uint32_t shift = p == 0 ? 0 : 1;
                buffer[p].width = static_cast<int>(width >> shift);
                buffer[p].height = static_cast<int>(height >> shift);
                buffer[p].stride = static_cast<int>(width >> shift);
                buffer[p].data = planes[p].data();
            }
            th_encode_ycbcr_in(m_encoder, buffer);
            ogg_packet packet;
            // The flag marks the final frame, so that its last packet carries the end-of-stream
            // mark. Packets are drained before the next frame is submitted.
            while (th_encode_packetout(m_encoder, index + 1 == m_spec.frames, &packet) > 0)
                ogg_stream_packetin(&stream, &packet);
            TakePages(stream, false, pages, [this](ogg_int64_t g) { return Time(g); });
        }
        TakePages(stream, true, pages, [this](ogg_int64_t g) { return Time(g); });
    }

    ogg_stream_state stream{};

private:
    // Theora's granule time is the end of the frame, which suits a page's end time.
    double Time(ogg_int64_t granule) const { return th_granule_time(m_encoder, granule); }

    static void Place(const std::vector<uint8_t>& from, uint32_t w, uint32_t h, uint32_t x,
                      uint32_t y, std::vector<uint8_t>& to, uint32_t stride)
    {
        // Rows are copied without bounds checks; the region fits because CodedWidth and
        // CodedHeight are never less than the offset plus the picture.
        for (uint32_t r = 0; r < h; ++r) std::memcpy(&to[(y + r) * stride + x], &from[r * w], w);
    }

    const MoviePlan& m_spec;
    th_enc_ctx* m_encoder = nullptr;
};

class AudioEncoder {
public:
    explicit AudioEncoder(const MoviePlan& plan) : m_spec(plan)
    {
        vorbis_info_init(&m_info);
        // Zero means success. On failure the analysis state and block are never set up, and the
        // destructor skips them.
        m_ready = vorbis_encode_init_vbr(&m_info, static_cast<long>(plan.channels),
                                         static_cast<long>(plan.rate), kVorbisQuality) == 0;
        vorbis_comment_init(&m_comment);
        if (m_ready) {
            vorbis_analysis_init(&m_dsp, &m_info);
            vorbis_block_init(&m_dsp, &m_block);
        }
        ogg_stream_init(&stream, MovieBuilder::kAudioSerial);
    }
    ~AudioEncoder()
    {
        if (m_ready) {
            // libvorbis wants the reverse of the setup order: block, then analysis state, with the
            // info it refers to cleared last.
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        ogg_stream_clear(&stream);
    }
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool Ready() const { return m_ready; }

    void Headers(bool first)
    {
        if (first) {
            ogg_packet comment, setup;
            // Unlike Theora's encoder, this call yields all three headers at once, so the comment
            // and setup headers are stored until Headers(false).
            vorbis_analysis_headerout(&m_dsp, &m_comment, &m_id, &comment, &setup);
            m_commentBytes.assign(comment.packet, comment.packet + comment.bytes);
            m_setupBytes.assign(setup.packet, setup.packet + setup.bytes);
            // The cut has to precede the lines that take the vector's pointer and size for the
            // stored packet.
            if (m_spec.damage == MoviePlan::Damage::VorbisSetup) m_setupBytes.resize(9);
            m_later[0] = comment;
            m_later[1] = setup;
            // The stored packets point into these vectors, which must stay unchanged until the
            // second call has submitted them.
            m_later[0].packet = m_commentBytes.data();
            m_later[1].packet = m_setupBytes.data();
            m_later[1].bytes = static_cast<long>(m_setupBytes.size());
            ogg_stream_packetin(&stream, &m_id);
            return;
        }
        ogg_stream_packetin(&stream, &m_later[0]);
        ogg_stream_packetin(&stream, &m_later[1]);
    }

    void Samples(std::vector<TimedPage>& pages)
    {
        for (uint32_t done = 0; done < m_spec.soundFrames;) {
            // The last chunk takes what is left: 44100 frames make 43 chunks of 1024 and one of
            // 68.
            const uint32_t n = std::min(kChunkFrames, m_spec.soundFrames - done);
            // The buffer has one float array per channel, and the samples count only once
            // vorbis_analysis_wrote reports them.
            float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(n));
            for (uint32_t c = 0; c < m_spec.channels; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    buffer[c][i] = MovieBuilder::SoundAt(m_spec, done + i, c);
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(n));
            Drain(pages, false);
            done += n;
        }
        // Writing zero samples declares the end of the sound, which lets the encoder release its
        // remaining blocks and mark the last packet.
        vorbis_analysis_wrote(&m_dsp, 0);
        Drain(pages, true);
    }

    ogg_stream_state stream{};

private:
    void Drain(std::vector<TimedPage>& pages, bool last)
    {
        ogg_packet packet;
        // Blocks do not line up with the chunks written, so a call may produce none or several.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            // No packet is passed because the bitrate manager collects the block and hands the
            // packets out below.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) > 0) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(stream, false, pages, [this](ogg_int64_t g) { return Time(g); });
            }
        }
        if (last) TakePages(stream, true, pages, [this](ogg_int64_t g) { return Time(g); });
    }
    // A Vorbis granule position counts sample frames, so 22050 at a rate of 44100 is 0.5 seconds.
    double Time(ogg_int64_t granule) const { return double(granule) / double(m_spec.rate); }

    const MoviePlan& m_spec;
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    bool m_ready = false;
    ogg_packet m_id{};
    ogg_packet m_later[2]{};
    std::vector<uint8_t> m_commentBytes;
    std::vector<uint8_t> m_setupBytes;
};

} // namespace

// Adding 15 and clearing the low four bits rounds up to a multiple of 16: a 64-pixel picture at
// offset 3 needs 80. A requested width below that minimum has no effect.
uint32_t MovieBuilder::CodedWidth(const MoviePlan& plan)
{
    const uint32_t least = (plan.pictureWidth + plan.offsetX + 15) & ~15u;
    return std::max(least, (plan.frameWidth + 15) & ~15u);
}

uint32_t MovieBuilder::CodedHeight(const MoviePlan& plan)
{
    const uint32_t least = (plan.pictureHeight + plan.offsetY + 15) & ~15u;
    // The request is rounded as well, so asking for 50 gives 64.
    return std::max(least, (plan.frameHeight + 15) & ~15u);
}

namespace {

// The plan's own picture in studio-range Y'CbCr (the coefficients of standard definition); each
// chroma sample is the mean of the picture pixels its 2 x 2 block covers.
void OwnPicture(const MoviePlan& plan, uint32_t index, MoviePicture& picture)
{
    const auto channels = [&](uint32_t x, uint32_t y, double& r, double& g, double& b) {
        const uint32_t c = plan.colour(index, x, y);
        r = (c >> 16 & 0xFF) / 255.0;
        g = (c >> 8 & 0xFF) / 255.0;
        b = (c & 0xFF) / 255.0;
    };
    const auto byte = [](double v) {
        // Adding 0.5 makes the truncating cast round to nearest, and the clamp comes first because
        // converting an out-of-range double is undefined.
        return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
    };
    double r, g, b;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            channels(x, y, r, g, b);
            // Studio-range luma runs from 16 for black to 16 + 219 = 235 for white.
            picture.y[y * picture.width + x] = byte(16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b));
        }
    const uint32_t cx0 = plan.offsetX / 2, cy0 = plan.offsetY / 2;
    for (uint32_t cy = 0; cy < picture.chromaHeight; ++cy)
        for (uint32_t cx = 0; cx < picture.chromaWidth; ++cx) {
            double sr = 0, sg = 0, sb = 0;
            int n = 0;
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    // Signed arithmetic is needed because a block can begin before the picture. At
                    // offset 5, cx0 is 2 and the first block covers frame columns 4 and 5, which
                    // are picture columns -1 and 0; the first is skipped.
                    const int64_t x = int64_t{(cx0 + cx) * 2 + dx} - plan.offsetX;
                    const int64_t y = int64_t{(cy0 + cy) * 2 + dy} - plan.offsetY;
                    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                    channels(static_cast<uint32_t>(x), static_cast<uint32_t>(y), r, g, b);
                    sr += r;
                    sg += g;
                    sb += b;
                    ++n;
                }
            // Dividing by the pixels actually found keeps edge samples from darkening towards the
            // border.
            if (n > 0) {
                sr /= n;
                sg /= n;
                sb /= n;
            }
            const double luma = 0.299 * sr + 0.587 * sg + 0.114 * sb;
            // The divisors, 2 × (1 - 0.114) and 2 × (1 - 0.299), scale the differences to ±0.5.
            // Pure blue has luma 0.114, so cb is 128 + 224 × 0.886 / 1.772 = 240.
            picture.cb[cy * picture.chromaWidth + cx] = byte(128 + 224 * (sb - luma) / 1.772);
            picture.cr[cy * picture.chromaWidth + cx] = byte(128 + 224 * (sr - luma) / 1.402);
        }
}

} // namespace

MoviePicture MovieBuilder::Picture(const MoviePlan& plan, uint32_t index)
{
    MoviePicture picture;
    picture.width = plan.pictureWidth;
    picture.height = plan.pictureHeight;
    const uint32_t cx0 = plan.offsetX / 2;
    const uint32_t cy0 = plan.offsetY / 2;
    // The right edge rounds up and the left edge down. A picture 32 wide covers 16 chroma columns
    // at offset 0 but 17 at offset 1.
    picture.chromaWidth = (plan.offsetX + plan.pictureWidth + 1) / 2 - cx0;
    picture.chromaHeight = (plan.offsetY + plan.pictureHeight + 1) / 2 - cy0;
    picture.y.resize(picture.width * picture.height);
    picture.cb.resize(picture.chromaWidth * picture.chromaHeight);
    picture.cr.resize(picture.cb.size());
    if (plan.colour) {
        OwnPicture(plan, index, picture);
        return picture;
    }
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            picture.y[y * picture.width + x] = Luma(index, x, y);
    for (uint32_t y = 0; y < picture.chromaHeight; ++y)
        for (uint32_t x = 0; x < picture.chromaWidth; ++x) {
            picture.cb[y * picture.chromaWidth + x] = Blue(index, x, y);
            picture.cr[y * picture.chromaWidth + x] = Red(index, x, y);
        }
    return picture;
}

float MovieBuilder::Tone(const MoviePlan& plan, uint32_t i, uint32_t c)
{
    // Channel 0 gets 440 Hz and any other channel 660 Hz.
    const double hz = c == 0 ? 440.0 : 660.0;
    return static_cast<float>(plan.amplitude * std::sin(2.0 * kPi * hz * i / plan.rate));
}

float MovieBuilder::SoundAt(const MoviePlan& plan, uint32_t i, uint32_t c)
{
    if (plan.sound.empty()) return Tone(plan, i, c);
    // The channel plays no part here, so the plan's samples are repeated on each one.
    return i < plan.sound.size() ? plan.sound[i] : 0.0f;
}

Movie MovieBuilder::Encode(const MoviePlan& plan)
{
    Movie movie;
    const bool video = plan.frames > 0;
    const bool audio = plan.soundFrames > 0;
    VideoEncoder pictures(plan);
    AudioEncoder sound(plan);
    // Both encoders are always constructed, but only those the plan uses need to be ready. On
    // failure the returned movie is empty.
    if ((video && !pictures.Ready()) || (audio && !sound.Ready())) return movie;
    // Every stream's first page comes first, then the rest of the headers.
    if (video) {
        pictures.Headers(true);
        Flush(pictures.stream, movie.bytes);
    }
    if (audio) {
        sound.Headers(true);
        Flush(sound.stream, movie.bytes);
    }
    if (video) {
        pictures.Headers(false);
        Flush(pictures.stream, movie.bytes);
    }
    if (audio) {
        sound.Headers(false);
        Flush(sound.stream, movie.bytes);
    }
    // Taken before any data page is added, so it marks the exact end of the header pages.
    movie.headerBytes = movie.bytes.size();
    // Data pages of both streams by the time each begins (sound first at a tie), so that a
    // player finds the sound of a moment before its pictures.
    std::vector<TimedPage> soundPages, picturePages;
    if (audio) sound.Samples(soundPages);
    if (video) pictures.Frames(picturePages);
    std::vector<TimedPage> pages;
    // std::merge takes from its first range when neither element is less, so soundPages must stay
    // the first argument for sound to win ties. It also keeps the order within each list, which
    // Ogg's page sequence numbers require.
    std::merge(soundPages.begin(), soundPages.end(), picturePages.begin(), picturePages.end(),
               std::back_inserter(pages),
               [](const TimedPage& a, const TimedPage& b) { return a.start < b.start; });
    for (const TimedPage& page : pages)
        movie.bytes.insert(movie.bytes.end(), page.bytes.begin(), page.bytes.end());
    return movie;
}
