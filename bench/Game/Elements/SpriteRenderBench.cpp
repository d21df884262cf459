// Speed of a sprite's frame render on the CPU side (the upload waits for the next blit): a
// 64 x 96 frame cut by 3 level masks (target under 20 us), beside the same lock, plain decode
// and release without masks, measured in the same run. Run under Xvfb.
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Elements/MWSpriteRow.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "support/BenchGL.h"
#include "support/BenchTimer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 96;
constexpr uint16_t kKey = 0x07C0;

// A figure-like picture: an ellipse of varied colours on the key.
std::vector<uint16_t> Figure()
{
    // Every pixel starts as the key, and only those inside the ellipse are overwritten.
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, kKey);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The centre is (32, 48) with half axes 28 and 46, so the figure spans x 4 to 60 and y
            // 2 to 94 and leaves a border of key on all sides.
            const float dx = (x - 32.0f) / 28.0f, dy = (y - 48.0f) / 46.0f;
            if (dx * dx + dy * dy <= 1.0f)
                pixels[size_t(y) * kWidth + x] = static_cast<uint16_t>(x * 977 + y * 131 + 1);
        }
    return pixels;
}

// A mask over (x, y, width 64, height) whose rows alternate literal and repeated runs.
MWMask* MakeMask(float x, float y, uint16_t height)
{
    auto* mask = new MWMask();
    mask->flags = MWMask::kFlagFootProfile;
    // The profile is a flat line at y = 1000, far below the sprite's ground point at y = 196, so
    // all three masks stand on the same side of the sprite.
    mask->footProfile.AddPoint({0, 1000});
    mask->footProfile.AddPoint({1000, 1000});
    mask->box = VCGeoBoundingBox2D(x, y, x + 64, y + height);
    std::vector<uint8_t> data;
    for (uint16_t row = 0; row < height; ++row) {
        // The pattern changes from row to row and repeats after four: 0xF0, 0x78, 0x3C, 0x1E.
        const uint8_t bits = static_cast<uint8_t>(0xF0 >> (row % 4));
        const uint8_t runs[] = {0x83, 0xFF, 3, bits, 0x0F, 0xAA, 0x82, 0x00};
        // Each row is led by its length in bytes, here 8, and so takes 9 bytes in all.
        data.push_back(sizeof runs);
        data.insert(data.end(), std::begin(runs), std::end(runs));
    }
    // The size is held in 16 bits: 40 rows make 360 bytes, and a mask of more than 7,281 rows
    // would no longer fit.
    mask->dataSize = static_cast<uint16_t>(data.size());
    mask->data = std::make_unique<uint8_t[]>(data.size());
    std::memcpy(mask->data.get(), data.data(), data.size());
    return mask;
}

} // namespace

int main()
{
    if (!OpenBenchGL(640, 480)) return 1;
    VCDrawManager manager;
    manager.Initialize(640, 480, 0);
    MWFrameHolder holder;
    const std::vector<uint8_t> data = SpritePictureEncoder::Encode(kWidth, kHeight, Figure());
    auto record = std::make_unique<MWFrameRecord>();
    record->width = kWidth;
    record->height = kHeight;
    // The length is that of the encoded bytes, not width times height, and must match the array
    // allocated and copied below.
    record->dataLength = static_cast<uint32_t>(data.size());
    record->pixels = new uint8_t[data.size()];
    std::memcpy(record->pixels, data.data(), data.size());
    holder.frames.push_back(std::move(record));

    MWFastFindGrid grid;
    grid.SetSize(8, 8);
    grid.SetLayerCount(1);
    // Each mask overlaps the sprite's box, (100, 100) to (164, 196), in its own band: y 110 to
    // 150, 150 to 180, and 180 to 196. Moving a box or the sprite can leave fewer masks to cut.
    grid.RegisterMask(MakeMask(90, 110, 40), 0, true);
    grid.RegisterMask(MakeMask(110, 150, 30), 0, true);
    grid.RegisterMask(MakeMask(80, 180, 40), 0, true);
    grid.CompactTables();

    MWSprite sprite;
    // The sprite is wired by hand to objects declared before it, so they are still alive when it
    // is destroyed.
    sprite.frameHolder = &holder;
    sprite.drawManager = &manager;
    sprite.grid = &grid;
    auto row = std::make_unique<MWSpriteRow>();
    row->frames.PushBack(MWSpriteFrame{0, 1, 0, {0, 0}, 0});
    sprite.rows.PushBack(std::move(row));
    sprite.topLeft = {100, 100};
    // The ground point is the middle of the frame's bottom edge: 100 + 64 / 2 = 132 and 100 + 96 =
    // 196.
    sprite.groundPoint = {132, 196};
    const VCSurfaceId surface = manager.CreateSurface(kWidth, kHeight, 0);

    MWSpriteRenderRequest request;
    request.surface = static_cast<int32_t>(surface);
    request.applyMasks = 1;
    request.outlineColour = 0x0F0F;
    constexpr int kRepeats = 20000;
    const double masked = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i) sprite.RenderFrame(request);
    });
    // The flag is read after the timed renders; if it is zero, the figure does not measure
    // masking.
    if (sprite.masked == 0) std::printf("warning: no mask applied\n");
    const double plain = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i) {
            VCViewport view;
            // Both loops use the same surface, and each lock here is paired with a release before
            // the next pass.
            manager.LockViewport(surface, view, kVCLockWrite);
            holder.DrawFrame(view, 0);
            manager.ReleaseViewport(view);
        }
    });
    // The times cover a whole run of 20,000 renders, so the target of 20 us each corresponds to
    // 0.4 s a run.
    std::printf("RenderFrame 64x96 with 3 masks: %.3f us (lock, plain decode, release %.3f us)\n",
                masked / kRepeats * 1e6, plain / kRepeats * 1e6);
    PrintRatio("RenderFrame 64x96, 3 masks, 20,000 times", masked, plain, "< 20 us each");
    return 0;
}
