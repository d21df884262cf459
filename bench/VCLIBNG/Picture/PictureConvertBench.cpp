// RGB565 <-> 24-bit conversion of a 1920 x 1080 picture beside memcpy of the 24-bit picture's
// bytes in the same run (target: the conversions at least 30 % of memcpy's speed).
#include "VCLIBNG/Picture/VCPicture.h"
#include "support/BenchPicture.h"
#include "support/BenchTimer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 30;

} // namespace

int main()
{
    std::vector<uint16_t> pixels(size_t(kBenchWidth) * kBenchHeight);
    uint32_t state = 1;
    for (auto& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = static_cast<uint16_t>(state >> 16);
    }
    BenchPicture<VCPicture> picture;
    if (!picture.Fill(pixels)) return 1;

    const size_t bytes24 = size_t(kBenchWidth) * kBenchHeight * 3;
    std::vector<uint8_t> from(bytes24, 1), to(bytes24, 0);
    const double copy = BestSeconds(kRuns, [&] {
        std::memcpy(to.data(), from.data(), bytes24);
        asm volatile("" : : "r"(to.data()) : "memory");
    });

    // Each conversion allocates its new buffer, as it does in the game.
    const double to24 = BestSeconds(kRuns, [&] {
        picture.ConvertTo(VCPicture::kFormatRGB24);
        picture.ConvertTo(VCPicture::kFormatRGB565);
    });
    double only24 = 1e30, only565 = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        only24 =
            std::min(only24, BestSeconds(1, [&] { picture.ConvertTo(VCPicture::kFormatRGB24); }));
        only565 =
            std::min(only565, BestSeconds(1, [&] { picture.ConvertTo(VCPicture::kFormatRGB565); }));
    }
    std::printf("1920 x 1080, %zu bytes at 24 bits, best of %d runs\n", bytes24, kRuns);
    PrintRatio("565 -> 24-bit", only24, copy, ">= 30%");
    PrintRatio("24-bit -> 565", only565, copy, ">= 30%");
    PrintRatio("round trip (vs two memcpy)", to24, 2 * copy, ">= 30%");
    return 0;
}
