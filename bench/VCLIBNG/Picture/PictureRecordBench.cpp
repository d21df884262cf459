// Reading a compressed 1920 x 1080 picture record from a file, beside the bare library call that
// decompresses the same bytes in the same run (target: within 10 %). Like the reader, the bare
// call gets new input and output buffers each time; on this kind of virtual machine first-touch
// page faults cost a good share of the time, so the figure into a warm buffer is printed too.
// bzip2's figures also move by up to 20 % with nothing but the heap layout left by the call
// before (which of the two runs first); the runs alternate so that neither is favoured.
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "support/BenchPicture.h"
#include "support/BenchTimer.h"

#include <algorithm>
#include <bzlib.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

const int kRuns = BenchCount(15);

// A background-like picture: broad gradients with a little grain.
std::vector<uint16_t> Background()
{
    std::vector<uint16_t> out(size_t(kBenchWidth) * kBenchHeight);
    uint32_t state = 7;
    for (uint32_t y = 0; y < kBenchHeight; ++y)
        for (uint32_t x = 0; x < kBenchWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t grain = (state >> 29) & 1;
            out[size_t(y) * kBenchWidth + x] = static_cast<uint16_t>(
                ((x * 31 / kBenchWidth) << 11) | (((y * 63 / kBenchHeight) ^ grain) << 5) |
                ((x / 64 + y / 64) & 0x1F));
        }
    return out;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> out(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    if (f) std::fclose(f);
    return out;
}

} // namespace

int main()
{
    const std::string folder = "/tmp/mw_bench_picture/";
    std::filesystem::create_directories(folder);
    ClearSearchPaths();
    AddSearchPath("");
    const std::vector<uint16_t> pixels = Background();
    const uint32_t raw = uint32_t(pixels.size() * 2);
    std::printf("1920 x 1080 record, %u bytes of pixels, best of %d runs\n", raw, kRuns);

    for (uint32_t compression :
         {VCPictureSixteen::kCompressionZlib, VCPictureSixteen::kCompressionBzip2}) {
        const std::string path = folder + (compression == 1 ? "zlib.pic" : "bzip2.pic");
        BenchPicture<VCPictureSixteen> picture;
        picture.Fill(pixels);
        picture.SetCompression(compression);
        if (!picture.Save(path)) return 1;
        const std::vector<uint8_t> file = ReadAll(path);
        if (file.size() <= 12) return 1;
        const uint8_t* packed = file.data() + 12;
        const uint32_t packedSize = uint32_t(file.size() - 12);
        std::vector<uint8_t> out(raw);

        bool ok = true;
        auto bareCall = [&](uint8_t* into, const uint8_t* from) {
            if (compression == 1) {
                uLongf length = raw;
                ok = ok && uncompress(into, &length, from, packedSize) == Z_OK && length == raw;
            } else {
                unsigned int length = raw;
                ok = ok &&
                     BZ2_bzBuffToBuffDecompress(
                         reinterpret_cast<char*>(into), &length,
                         const_cast<char*>(reinterpret_cast<const char*>(from)), packedSize, 0,
                         0) == BZ_OK &&
                     length == raw;
            }
        };
        const double warm = BestSeconds(kRuns, [&] { bareCall(out.data(), packed); });
        // The bare call and the reader take turns, each going first every other time: the heap
        // left by one call changes the speed of the next, and a busy machine slows both alike.
        auto bareFresh = [&] {
            std::unique_ptr<uint8_t[]> from(new uint8_t[packedSize]);
            std::memcpy(from.get(), packed, packedSize);
            std::unique_ptr<uint8_t[]> into(new uint8_t[raw]);
            bareCall(into.get(), from.get());
        };
        auto reader = [&] {
            VCPictureSixteen back;
            ok = ok && back.Load(path) && back.GetDataSize() == raw;
        };
        double bare = 1e30, ours = 1e30;
        for (int run = 0; run < 2 * kRuns; ++run) {
            if (run % 2 == 0) bare = std::min(bare, BestSeconds(1, bareFresh));
            ours = std::min(ours, BestSeconds(1, reader));
            if (run % 2 == 1) bare = std::min(bare, BestSeconds(1, bareFresh));
        }
        if (!ok) {
            std::printf("a read failed\n");
            return 1;
        }
        std::printf("%s: %u bytes stored\n", compression == 1 ? "zlib" : "bzip2", packedSize);
        PrintRatio(compression == 1 ? "Load, zlib (vs bare uncompress)"
                                    : "Load, bzip2 (vs bare BuffToBuffDecompress)",
                   ours, bare, ">= 90%, i.e. within 10 %");
        PrintRatio("  the same against a warm output buffer", ours, warm, "information");
    }
    if (!std::getenv("MW_KEEP_BENCH_FILES")) std::filesystem::remove_all(folder);
    return 0;
}
