// Speed of decoding a four-second 640 × 360 clip (25 frames a second, 44.1 kHz stereo) from
// memory, every picture and sample, beside a bare copy of the same bytes in the same run.
// Target: at least three times faster than real time in a release build.
#include "MovieBuilder/MovieBuilder.h"
#include "VCLIBNG/OggDecoder/Decoder.h"
#include "support/BenchTimer.h"
#include "support/Sound/MemoryMovie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFrames = 100;
constexpr uint32_t kFps = 25;

// Decodes the whole clip; the pictures decoded.
uint32_t DecodeAll(const std::vector<uint8_t>& bytes)
{
    MemoryMovie movie(bytes);
    oggdecoder::Decoder decoder(movie.Reader(), movie.Seeker());
    oggdecoder::Packet packet;
    uint32_t pictures = 0;
    while (decoder.DecodeNext(packet) == oggdecoder::Decoder::kProduced)
        if (packet.kind == oggdecoder::Packet::kVideo) ++pictures;
    return pictures;
}

} // namespace

int main()
{
    MoviePlan plan = MovieBuilder::Standard(kFrames);
    plan.pictureWidth = 640;
    plan.pictureHeight = 360;
    plan.quality = 48;
    const std::vector<uint8_t> bytes = MovieBuilder::Encode(plan).bytes;
    const double length = double(kFrames) / kFps;
    // The decoder's messages go to the standard outputs; they are printed once here.
    uint32_t pictures = 0;
    const double decode = BestSeconds(5, [&] { pictures = DecodeAll(bytes); });
    std::vector<uint8_t> copy(bytes.size());
    const double bare = BestSeconds(5, [&] {
        // In the decoder's 4,096-byte reads, as a file would hand them out.
        for (size_t at = 0; at < bytes.size(); at += 4096) {
            const size_t count = std::min<size_t>(4096, bytes.size() - at);
            std::vector<uint8_t> chunk(bytes.begin() + static_cast<ptrdiff_t>(at),
                                       bytes.begin() + static_cast<ptrdiff_t>(at + count));
            std::memcpy(copy.data() + at, chunk.data(), count);
        }
    });
    std::printf("\nclip: %u pictures of 640x360, %.1f s, %zu bytes\n", pictures, length,
                bytes.size());
    PrintRatio("decode the whole clip", decode, bare, ">= 3x real time");
    std::printf("%-44s %9.1fx real time (target >= 3x)\n", "decoding speed", length / decode);
    return pictures == kFrames && length / decode >= 3.0 ? 0 : 1;
}
