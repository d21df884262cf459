/*
 * Paints the level's background on one canvas, shrinks it to a minimap and stores canvases as
 * compressed 16-bit pictures. Paint works from back to front, so each step covers what lies under
 * it and the order of calls decides what shows. The speckles come from a generator seeded afresh
 * each time, which keeps the result repeatable. PictureRecord gets its bytes by saving a file
 * through SavePicture, reading it back and deleting it.
 */
#include "SampleData/SampleBackground.h"

#include "SampleData/SampleLayout.h"

#include "LevelWriter/LevelBytes.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include <cmath>
#include <cstdio>

namespace {

// Gives the builder the picture's protected pixel setter.
class CanvasPicture : public VCPictureSixteen {
public:
    explicit CanvasPicture(const SampleCanvas& canvas)
    {
        SetCompression(kCompressionBzip2);
        // The last argument is a size in bytes, two per pixel. Width and height are cut to 16
        // bits, so neither side of the canvas may exceed 65535.
        SetPixels(kFormatRGB565, static_cast<uint16_t>(canvas.Width()),
                  static_cast<uint16_t>(canvas.Height()), canvas.Pixels().data(),
                  uint64_t{canvas.Pixels().size()} * 2);
    }
};

constexpr uint16_t kGrass = SampleBackground::kGrass;
constexpr uint16_t kGrassDark = SampleBackground::kGrassDark;
constexpr uint16_t kGrassLight = SampleBackground::kGrassLight;
// None of the colours from here on may equal a grass colour: IsGrass goes by exact value, and the
// camp's painter covers the pixels it accepts.
constexpr uint16_t kRoad = Rgb565(168, 140, 96);
constexpr uint16_t kRut = Rgb565(140, 112, 74);
constexpr uint16_t kFence = Rgb565(92, 60, 32);
constexpr uint16_t kPlank = Rgb565(150, 98, 54);
constexpr uint16_t kPlankSeam = Rgb565(112, 70, 36);
constexpr uint16_t kRoofTile = Rgb565(142, 46, 36);
constexpr uint16_t kRoofLine = Rgb565(100, 30, 24);
constexpr uint16_t kStone = Rgb565(128, 124, 118);
constexpr uint16_t kDoor = Rgb565(64, 38, 20);
constexpr uint16_t kBrass = Rgb565(220, 190, 80);
constexpr uint16_t kWindow = Rgb565(40, 52, 70);
constexpr uint16_t kWater = Rgb565(44, 92, 150);
constexpr uint16_t kShore = Rgb565(120, 104, 72);
constexpr uint16_t kPole = Rgb565(60, 48, 40);

void Ground(SampleCanvas& c)
{
    // Seeding here makes the speckles independent of earlier draws. Each pixel takes one draw, row
    // by row, so another loop order or an extra draw would change the picture.
    ShellSeedRandom(SampleLayout::kSeed);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // Draws from 0 to 2047 give 0 and a dark speckle, 2048 to 4095 give 1 and a light one;
            // the rest leave the plain fill.
            const int r = ShellRand() >> 11;
            if (r == 0) c.Plot(x, y, kGrassDark);
            if (r == 1) c.Plot(x, y, kGrassLight);
        }
}

void Road(SampleCanvas& c, const SampleBox& box, bool horizontal)
{
    c.FillRect(box.x0, box.y0, box.Width(), box.Height(), kRoad);
    // Two wheel ruts along the road.
    if (horizontal) {
        // The ruts start at one and two thirds of the road's breadth: a road 60 high has them at
        // rows 20 and 40, each 4 thick.
        c.FillRect(box.x0, box.y0 + box.Height() / 3, box.Width(), 4, kRut);
        c.FillRect(box.x0, box.y0 + 2 * box.Height() / 3, box.Width(), 4, kRut);
    } else {
        c.FillRect(box.x0 + box.Width() / 3, box.y0, 4, box.Height(), kRut);
        c.FillRect(box.x0 + 2 * box.Width() / 3, box.y0, 4, box.Height(), kRut);
    }
}

// Posts every 32 pixels joined by two rails, along y from x0 to x1, and a post at either end, so
// that where a run stops short of the next one the gate between them shows.
void Fence(SampleCanvas& c, int x0, int x1, int y)
{
    c.FillRect(x0, y - 14, x1 - x0, 3, kFence);
    c.FillRect(x0, y - 6, x1 - x0, 3, kFence);
    // The loop stops short of the end post's place so that no post sticks out past x1. A run from
    // 0 to 100 gets posts at 0, 32 and 64, then the end post at 94.
    for (int x = x0; x < x1 - 6; x += 32) c.FillRect(x, y - 20, 6, 22, kFence);
    c.FillRect(x1 - 6, y - 20, 6, 22, kFence);
}

void Building(SampleCanvas& c)
{
    using L = SampleLayout;
    // Roof first: tiles in rows, darker lines between them.
    for (int y = L::kRoof.y0; y < L::kRoof.y1; ++y)
        for (int x = L::kRoof.x0; x < L::kRoof.x1; ++x)
            if (L::IsBuildingPixel(x, y))
                c.Plot(x, y, (y - L::kRoof.y0) % 12 < 2 ? kRoofLine : kRoofTile);
    // The chimney goes over the finished tiles; painted earlier, it would be lost under the roof
    // where the two overlap.
    c.FillRect(L::kChimney.x0, L::kChimney.y0, L::kChimney.Width(), L::kChimney.Height(), kStone);
    c.FrameRect(L::kChimney.x0, L::kChimney.y0, L::kChimney.Width(), 8, kRoofLine);
    // Walls of vertical planks.
    for (int x = L::kWalls.x0; x < L::kWalls.x1; ++x)
        c.FillRect(x, L::kWalls.y0, 1, L::kWalls.Height(),
                   (x - L::kWalls.x0) % 16 == 0 ? kPlankSeam : kPlank);
    c.FillRect(L::kWalls.x0, L::kWalls.y0, L::kWalls.Width(), 4, kRoofLine);
    // Both windows stand 40 pixels in from their end of the wall: 88 is that margin plus the
    // window's width of 48.
    for (int windowX : {L::kWalls.x0 + 40, L::kWalls.x1 - 88}) {
        c.FillRect(windowX, L::kWalls.y0 + 40, 48, 36, kWindow);
        c.FrameRect(windowX, L::kWalls.y0 + 40, 48, 36, kPlankSeam);
    }
    c.FillRect(L::kDoor.x0, L::kDoor.y0, L::kDoor.Width(), L::kDoor.Height(), kDoor);
    c.FillRect(L::kDoor.x1 - 10, L::kDoor.y0 + 38, 4, 4, kBrass);
}

} // namespace

SampleCanvas SampleBackground::Paint()
{
    using L = SampleLayout;
    // The canvas starts as plain grass, so Ground has only the speckles to add.
    SampleCanvas c(L::kWidth, L::kHeight, kGrass);
    Ground(c);
    Road(c, L::kRoad, true);
    Road(c, L::kLane, false);
    for (const SampleFenceRun& run : L::kFences) Fence(c, run.x0, run.x1, run.y0);
    // The shore is 8 pixels wider on each side and 6 higher above and below; the water painted
    // next leaves it showing as a rim.
    c.FillEllipse(L::kPond.x0 - 8, L::kPond.y0 - 6, L::kPond.Width() + 16, L::kPond.Height() + 12,
                  kShore);
    c.FillEllipse(L::kPond.x0, L::kPond.y0, L::kPond.Width(), L::kPond.Height(), kWater);
    Building(c);
    c.FillRect(L::kFlagPole.x0, L::kFlagPole.y0, L::kFlagPole.Width(), L::kFlagPole.Height(),
               kPole);
    // A ring of stones under the campfire.
    for (int k = 0; k < 10; ++k) {
        // The step is a tenth of a full turn in radians, so ten stones close the ring. Radii of 22
        // and 9 flatten it, and taking off 4 and 3 centres each 8 by 6 stone on its point.
        const float a = k * 0.6283185f;
        c.FillEllipse(static_cast<int>(L::kFireX + 22 * std::cos(a)) - 4,
                      static_cast<int>(L::kFireY + 9 * std::sin(a)) - 3, 8, 6, kStone);
    }
    return c;
}

SampleCanvas SampleBackground::Minimap(const SampleCanvas& background)
{
    // Whole-number division drops any remainder, so the background's sides should be multiples of
    // the minimap's, and no smaller than them, or a factor becomes 0.
    return background.Shrunk(background.Width() / SampleLayout::kMinimapWidth,
                             background.Height() / SampleLayout::kMinimapHeight);
}

bool SampleBackground::SavePicture(const SampleCanvas& canvas, const std::string& path)
{
    CanvasPicture picture(canvas);
    return picture.Save(path);
}

std::vector<uint8_t> SampleBackground::PictureRecord(const SampleCanvas& canvas,
                                                     const std::string& scratchPath)
{
    // An empty result means failure, which callers must test for, as the camp level's file list
    // does before it builds the level.
    if (!SavePicture(canvas, scratchPath)) return {};
    std::vector<uint8_t> bytes = LevelBytes::ReadFile(scratchPath);
    std::remove(scratchPath.c_str());
    return bytes;
}
