// The decoding loop: sound drained first, then at most one video frame per call.
#include "VCLIBNG/OggDecoder/Decoder.h"

#include <cstring>
#include <string>

namespace oggdecoder {

namespace {

// The picture region of one plane, in that plane's own pixels.
struct PlaneRegion {
    int32_t x0, y0, x1, y1;
};

PlaneRegion RegionOf(const th_info& info, int plane)
{
    // Chroma planes are halved across when the format is not 4:4:4, and down only in 4:2:0; the
    // far edges round up, so an odd picture keeps its last chroma column and row.
    const int across = plane == 0 || info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int down = plane == 0 || info.pixel_fmt != TH_PF_420 ? 0 : 1;
    const int32_t x = static_cast<int32_t>(info.pic_x);
    const int32_t y = static_cast<int32_t>(info.pic_y);
    const int32_t w = static_cast<int32_t>(info.pic_width);
    const int32_t h = static_cast<int32_t>(info.pic_height);
    return {x >> across, y >> down, (x + w + across) >> across, (y + h + down) >> down};
}

} // namespace

int32_t Decoder::DecodeNext(Packet& packet)
{
    Open();
    if (m_videoHeaders == 0 && m_audioHeaders == 0) return kNoStream;
    ogg_packet oggPacket;
    ogg_page page;
    for (;;) {
        if (m_audioHeaders != 0) {
            float** pcm = nullptr;
            const int frames = vorbis_synthesis_pcmout(&m_vorbisDsp, &pcm);
            if (frames > 0) {
                ProduceAudio(packet, pcm, frames);
                vorbis_synthesis_read(&m_vorbisDsp, frames);
                return kProduced;
            }
            const int got = ogg_stream_packetout(&m_audioStream, &oggPacket);
            if (got > 0 && vorbis_synthesis(&m_vorbisBlock, &oggPacket) == 0)
                vorbis_synthesis_blockin(&m_vorbisDsp, &m_vorbisBlock);
            if (got != 0) continue;
        }
        if (m_videoHeaders != 0) {
            const int got = ogg_stream_packetout(&m_videoStream, &oggPacket);
            if (got > 0) {
                // Header packets met again after the rewind carry granule 0, which would set
                // the codec's frame count one short for every frame up to the next page end.
                const bool header = oggPacket.bytes > 0 && (oggPacket.packet[0] & 0x80) != 0;
                if (oggPacket.granulepos >= 0 && !header)
                    th_decode_ctl(m_theora, TH_DECCTL_SET_GRANPOS, &oggPacket.granulepos,
                                  sizeof oggPacket.granulepos);
                ogg_int64_t granule = -1;
                // A duplicate frame (1) and a refused packet (negative) show nothing new.
                if (th_decode_packetin(m_theora, &oggPacket, &granule) == 0) {
                    ProduceVideo(packet, granule);
                    return kProduced;
                }
            }
            if (got != 0) continue;
        }
        if (m_endOfData) return kEndOfData;
        if (ReadData() == 0) m_endOfData = true;
        while (ogg_sync_pageout(&m_sync, &page) > 0) QueuePage(page);
    }
}

bool Decoder::SoundEnded()
{
    if (m_audioHeaders == 0) return true;
    return m_audioStream.e_o_s != 0 && ogg_stream_packetpeek(&m_audioStream, nullptr) == 0 &&
           vorbis_synthesis_pcmout(&m_vorbisDsp, nullptr) == 0;
}

void Decoder::ProduceAudio(Packet& packet, float** pcm, int frames)
{
    const int channels = m_vorbisInfo.channels;
    packet.kind = Packet::kAudio;
    packet.time = 0;
    packet.properties.clear();
    packet.properties["numchannels"] = channels;
    packet.properties["rate"] =
        m_vorbisInfo.rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m_vorbisInfo.rate);
    packet.data.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels) * 2);
    uint8_t* out = packet.data.data();
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int16_t value = SampleToPcm(pcm[c][i]);
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
}

void Decoder::ProduceVideo(Packet& packet, ogg_int64_t granule)
{
    th_ycbcr_buffer buffer;
    th_decode_ycbcr_out(m_theora, buffer);
    packet.kind = Packet::kVideo;
    // The granule time is the end of the frame's display.
    packet.time = static_cast<int64_t>(th_granule_time(m_theora, granule) * 1000000.0);
    packet.properties.clear();
    packet.properties["numplanes"] = 3;
    packet.data.clear();
    for (int p = 0; p < 3; ++p) {
        PlaneRegion region = RegionOf(m_theoraInfo, p);
        // The codec checks the picture against the frame; a plane that still cannot hold the
        // region is shown empty rather than read past its end.
        if (region.x1 > buffer[p].width || region.y1 > buffer[p].height) region = {0, 0, 0, 0};
        const int32_t width = region.x1 - region.x0;
        const int32_t height = region.y1 - region.y0;
        const std::string name = "plane" + std::to_string(p);
        packet.properties[name + "offset"] = static_cast<int32_t>(packet.data.size());
        packet.properties[name + "stride"] = width;
        packet.properties[name + "width"] = width;
        packet.properties[name + "height"] = height;
        const size_t at = packet.data.size();
        packet.data.resize(at + static_cast<size_t>(width) * static_cast<size_t>(height));
        // Rows one by one: the codec's stride is negative (its rows run bottom up in memory).
        for (int32_t r = 0; r < height; ++r) {
            const unsigned char* row = buffer[p].data +
                                       static_cast<ptrdiff_t>(region.y0 + r) * buffer[p].stride +
                                       region.x0;
            std::memcpy(packet.data.data() + at + static_cast<size_t>(r) * width, row,
                        static_cast<size_t>(width));
        }
    }
}

} // namespace oggdecoder
