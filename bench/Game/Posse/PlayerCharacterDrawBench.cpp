// Times a frame of the six posse members (their whole Draw: cooldowns, fade, render of the frame
// and blit), beside a bare render and blit of the same frames in the same run (target: at most 2
// times the baseline). Run under Xvfb.
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Elements/MWSpriteRow.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchTimer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kWidth = 48;
constexpr uint16_t kHeight = 80;
// The fill colour round the figure. Its value, 1984, must stay outside the range of the figure's
// own colours, or pixels inside the ellipse would count as background too.
constexpr uint16_t kKey = 0x07C0;
constexpr int kFrames = 500;

// A figure-like picture: an ellipse of varied colours on the key.
std::vector<uint16_t> Figure()
{
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, kKey);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Half-axes of 20 and 38 about (24, 40) keep the ellipse within x 4 to 44 and y 2 to
            // 78, so a border of key pixels remains on every side.
            const float dx = (x - 24.0f) / 20.0f, dy = (y - 40.0f) / 38.0f;
            // Inside the ellipse x is at least 4, so a colour is at least 4 * 977 + 1 = 3909 and
            // never equals the key. The largest possible sum, 47 * 977 + 79 * 131 + 1 = 56269,
            // still fits 16 bits.
            if (dx * dx + dy * dy <= 1.0f)
                pixels[size_t(y) * kWidth + x] = static_cast<uint16_t>(x * 977 + y * 131 + 1);
        }
    return pixels;
}

} // namespace

int main()
{
    if (!OpenBenchGL(640, 480)) return 1;
    VCDrawManager manager;
    manager.Initialize(640, 480, 0);
    auto engine = std::make_unique<MWEngine>(&manager, nullptr);
    MWFrameHolder holder;
    const std::vector<uint8_t> data = SpritePictureEncoder::Encode(kWidth, kHeight, Figure());
    auto record = std::make_unique<MWFrameRecord>();
    record->width = kWidth;
    record->height = kHeight;
    // The length is that of the encoded picture, not width times height.
    record->dataLength = static_cast<uint32_t>(data.size());
    record->pixels = new uint8_t[data.size()];
    std::memcpy(record->pixels, data.data(), data.size());
    holder.frames.push_back(std::move(record));

    std::vector<std::unique_ptr<MWElementActorPC>> posse;
    posse.push_back(std::make_unique<MWBrannock>());
    posse.push_back(std::make_unique<MWHollis>());
    posse.push_back(std::make_unique<MWParson>());
    posse.push_back(std::make_unique<MWOpal>());
    posse.push_back(std::make_unique<MWOlmedo>());
    posse.push_back(std::make_unique<MWFenwu>());
    for (size_t i = 0; i < posse.size(); ++i) {
        MWElementActorPC& pc = *posse[i];
        MWSprite& sprite = *pc.sprite;
        // All six sprites point to the one holder, so it has to outlive the posse.
        sprite.frameHolder = &holder;
        sprite.drawManager = &manager;
        auto row = std::make_unique<MWSpriteRow>();
        row->frames.PushBack(MWSpriteFrame{0, 1, 0, {0, 0}, 0});
        sprite.rows.Clear();
        sprite.rows.PushBack(std::move(row));
        // Left edges run from 40 to 490 in steps of 90. The last figure ends at x 538 and y 180,
        // so each lies whole inside the 640 by 480 view and none overlap.
        sprite.topLeft = {40.0f + 90.0f * static_cast<float>(i), 100.0f};
        // The corner is written straight into the field, so its flag has to be set by hand.
        sprite.validFlags |= MWPositionInterface::kTopLeftValid;
        pc.drawManager = &manager;
        pc.grid = nullptr;
        pc.pictureSurface = static_cast<int32_t>(manager.CreateSurface(kWidth, kHeight, 0));
        pc.outlineSurface = static_cast<int32_t>(manager.CreateSurface(kWidth + 4, kHeight, 0));
    }
    const VCGeoBoundingBox2D view(0, 0, 640, 480);
    // One timed pass makes 500 * 6 = 3,000 Draw calls.
    const double drawn = BestSeconds(7, [&] {
        for (int f = 0; f < kFrames; ++f)
            for (auto& pc : posse) pc->Draw(kVCScreenSurfaceId, 1.0f, view, 0, 0);
    });
    const double bare = BestSeconds(7, [&] {
        for (int f = 0; f < kFrames; ++f)
            for (auto& pc : posse) {
                MWSprite& sprite = *pc->sprite;
                // A sprite that fails this or the rectangle step below is skipped without a blit,
                // which would make the baseline cheaper.
                if (!sprite.UpdateFrameRect(view)) continue;
                MWSpriteRenderRequest request;
                request.surface = pc->pictureSurface;
                sprite.RenderFrame(request);
                VCGeoBoundingBox2D source, destination;
                if (!sprite.ComputeBlitRects(view, 1.0f, source, destination)) continue;
                manager.Blit(static_cast<VCSurfaceId>(pc->pictureSurface), &source,
                             kVCScreenSurfaceId, &destination, kVCBlitColorKey);
            }
    });
    PrintRatio("A frame of the six posse members, 500 times", drawn, bare, "<= 2x");
    // Both times are seconds for 500 frames: 0.005 s prints as 10 us a frame of all six members.
    std::printf("draw %.2f us a frame, bare render and blit %.2f us, ratio %.2f: %s\n",
                drawn / kFrames * 1e6, bare / kFrames * 1e6, drawn / bare,
                drawn <= 2.0 * bare ? "met" : "NOT met");
    posse.clear();
    // A missed target shows only in the printed text; the exit code stays 0.
    return 0;
}
