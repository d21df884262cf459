// Speed of the sprite frame cache: decoding a 64 x 96 frame (target under 5 us) beside a plain
// copy of as many pixels, and an Allocate/Free pair among 1,000 live blocks (target under 1 us)
// beside a malloc/free pair, measured in the same run.
#include "Elements/MWFramePageAllocator.h"
#include "Elements/MWFramePicture.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/BenchTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 96;

// A figure-like picture: an ellipse of varied colours on the key, a few holes inside.
std::vector<uint16_t> Figure()
{
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, MWFramePicture::kColourKey);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (x - 32.0f) / 28.0f, dy = (y - 48.0f) / 46.0f;
            if (dx * dx + dy * dy <= 1.0f && (x * 7 + y * 3) % 23 != 0)
                pixels[size_t(y) * kWidth + x] = static_cast<uint16_t>(x * 977 + y * 131);
        }
    return pixels;
}

// A fixed recurrence, the same everywhere.
uint32_t gState = 2024;
uint32_t Next()
{
    gState = gState * 1103515245u + 12345u;
    return gState >> 8;
}

} // namespace

int main()
{
    constexpr int kRepeats = 20000;
    const std::vector<uint8_t> data = SpritePictureEncoder::Encode(kWidth, kHeight, Figure());
    std::vector<uint16_t> target(size_t(kWidth) * kHeight);
    std::vector<uint16_t> source(target.size(), 0x1234);
    VCViewport viewport;
    viewport.width = kWidth;
    viewport.height = kHeight;
    viewport.pitch = kWidth * 2;
    viewport.bitsPerPixel = 16;
    viewport.pixels = target.data();

    const double decode = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i)
            MWFramePicture::Decode(viewport, data, kWidth, kHeight,
                                   MWFramePicture::DecodeMode::Copy);
    });
    const double copy = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i) {
            std::memcpy(target.data(), source.data(), target.size() * 2);
            asm volatile("" ::"r"(target.data()) : "memory");
        }
    });
    std::printf("decode of a 64x96 frame: %.3f us (plain copy of its pixels %.3f us)\n",
                decode / kRepeats * 1e6, copy / kRepeats * 1e6);
    PrintRatio("decode 64x96, 20,000 times", decode, copy, "< 5 us each");

    // 1,000 live blocks of picture-like sizes; each round frees one and allocates anew.
    MWFramePageAllocator allocator;
    std::vector<uint8_t*> blocks(1000);
    std::vector<void*> heapBlocks(1000);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const uint32_t size = 200 + Next() % 4000;
        blocks[i] = allocator.Allocate(size);
        heapBlocks[i] = std::malloc(size);
    }
    constexpr int kPairs = 200000;
    std::vector<uint32_t> picks(kPairs), sizes(kPairs);
    for (int i = 0; i < kPairs; ++i) {
        picks[i] = Next() % 1000;
        sizes[i] = 200 + Next() % 4000;
    }
    const double pairs = BestSeconds(5, [&] {
        for (int i = 0; i < kPairs; ++i) {
            allocator.Free(blocks[picks[i]]);
            blocks[picks[i]] = allocator.Allocate(sizes[i]);
        }
    });
    const double heap = BestSeconds(5, [&] {
        for (int i = 0; i < kPairs; ++i) {
            std::free(heapBlocks[picks[i]]);
            heapBlocks[picks[i]] = std::malloc(sizes[i]);
            asm volatile("" ::"r"(heapBlocks[picks[i]]) : "memory");
        }
    });
    std::printf("Allocate/Free pair among 1,000 live blocks: %.3f us (malloc/free %.3f us)\n",
                pairs / kPairs * 1e6, heap / kPairs * 1e6);
    PrintRatio("Allocate/Free, 200,000 pairs", pairs, heap, "< 1 us each");
    std::printf("  (%zu pages, %zu free blocks at the end)\n", allocator.GetPageCount(),
                allocator.GetFreeBlocks().size());
    for (void* block : heapBlocks) std::free(block);
    return 0;
}
