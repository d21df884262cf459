// Fuzz target: the Ogg movie decoder over bytes in memory, fed through its read and seek
// callbacks as the cinematic player feeds it a file, decoded to the end (or a bound on the
// packets, for inputs that loop on their own pages), with a rewind half-way.
#include "VCLIBNG/OggDecoder/Decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPacketBound = 4000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    oggdecoder::Decoder decoder(
        [&](size_t n) {
            const size_t count = std::min(n, size - at);
            std::vector<uint8_t> out(data + at, data + at + count);
            at += count;
            return out;
        },
        [&](oggdecoder::seekmode_t mode, int64_t offset) {
            const int64_t base = mode == oggdecoder::SeekFromStart     ? 0
                                 : mode == oggdecoder::SeekFromCurrent ? int64_t(at)
                                                                       : int64_t(size);
            at = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, int64_t(size)));
            return int64_t(at);
        });
    oggdecoder::Packet packet;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kPacketBound / 2; ++i)
            if (decoder.DecodeNext(packet) != oggdecoder::Decoder::kProduced) break;
        decoder.Rewind();
    }
    return 0;
}
