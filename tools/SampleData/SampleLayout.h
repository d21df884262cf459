// Where everything of our sample mission lies: the level's size, the building, its door and
// mask, the road, the pond and the effects. The background painter, the level writer, the effect
// sprites and the tests all read these numbers, so that they always agree.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct SampleBox {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    int16_t Width() const { return static_cast<int16_t>(x1 - x0); }
    int16_t Height() const { return static_cast<int16_t>(y1 - y0); }
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A straight run of fence on the ground, from one end to the other along x or along y: the line
// its posts stand on. It is drawn there and closes the ground to walking there, so that no one
// walks through a drawn fence; an opening between two runs is a gate.
struct SampleFenceRun {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What an effect shows; each kind has its own drawing.
enum class SampleEffectKind : uint8_t {
    Smoke,
    Flag,
    Campfire,
    Water,
    Steam,
    Lantern,
};

struct SampleEffect {
    SampleEffectKind kind;
    // The sprite file (data/animations/<name>.mwf) and its one profile.
    const char* name;
    // Top left of the frame box in level pixels, and the height of its ground point above the
    // ground: the ground point lies at (left + hotX, top + hotY + height).
    int16_t left, top;
    uint16_t height;
    uint16_t frameWidth, frameHeight;
    int16_t hotX, hotY;
    uint16_t frameCount;
    // Game frames per picture.
    uint16_t frameDuration;
    // Stands behind the building, so that the building's mask covers part of it.
    bool behindBuilding;

    SampleBox Box() const
    {
        return {left, top, static_cast<int16_t>(left + frameWidth),
                static_cast<int16_t>(top + frameHeight)};
    }
    int GroundX() const { return left + hotX; }
    int GroundY() const { return top + hotY + height; }
};

inline constexpr int16_t kSampleStartX = 800;
inline constexpr int16_t kSampleStartY = 500;

// A box given relative to the start origin.
constexpr SampleBox SampleSceneBox(int x0, int y0, int x1, int y1)
{
    return {static_cast<int16_t>(kSampleStartX + x0), static_cast<int16_t>(kSampleStartY + y0),
            static_cast<int16_t>(kSampleStartX + x1), static_cast<int16_t>(kSampleStartY + y1)};
}

class SampleLayout {
public:
    // The scene's origin: everything below is placed from it. The mission's first view centres
    // on the posse member.
    static constexpr int16_t kStartX = kSampleStartX;
    static constexpr int16_t kStartY = kSampleStartY;

    static constexpr const char* kLevelName = "sample_01";
    static constexpr const char* kCampaignTitle = "Ridge of Ash";
    static constexpr const char* kMissionTitle = "Quarry Ridge";
    static constexpr uint16_t kWidth = 2048;
    static constexpr uint16_t kHeight = 1536;
    static constexpr uint16_t kMinimapWidth = 256;
    static constexpr uint16_t kMinimapHeight = 192;
    // The project-wide generator's seed for the ground's speckles.
    static constexpr uint32_t kSeed = 1847;

    // The building: its walls (the front face, whose bottom edge is where it stands), the roof
    // above them, the chimney on the roof and the door in the front wall.
    static constexpr SampleBox kWalls = SampleSceneBox(300, 300, 620, 440);
    static constexpr SampleBox kRoof = SampleSceneBox(280, 168, 640, 300);
    static constexpr SampleBox kChimney = SampleSceneBox(540, 120, 572, 200);
    static constexpr SampleBox kDoor = SampleSceneBox(440, 364, 480, 440);
    // What the building covers on the picture: the box of its mask.
    static constexpr SampleBox kMaskBox = SampleSceneBox(280, 120, 640, 440);
    // The ground the building stands on: blocking for movement and sight.
    static constexpr SampleBox kFootprint = SampleSceneBox(300, 250, 620, 440);
    // The building's height for sight.
    static constexpr float kBuildingTop = 180.0f;

    static constexpr SampleBox kRoad{0, kStartY + 760, kWidth, kStartY + 840};
    static constexpr SampleBox kLane = SampleSceneBox(900, 440, 980, 760);
    // The yard's fence, across the top of the first view.
    static constexpr SampleBox kYardFence = SampleSceneBox(20, 80, 1000, 84);
    // The fences along the road, above and below it, each open where the lane meets the road
    // and at a gate on the way from the bottom left corner up past the pond: the lower gate
    // opens along the corner, the upper lies right of it, as that way goes up and to the right.
    static constexpr int16_t kUpperRoadFenceY = kRoad.y0 - 4;
    static constexpr int16_t kLowerRoadFenceY = kRoad.y1 + 28;
    static constexpr int16_t kUpperGateX0 = 464, kUpperGateX1 = 640;
    static constexpr int16_t kLowerGateX0 = 180, kLowerGateX1 = 464;
    // Every level's fences: the road's, then the yard's.
    static constexpr std::array<SampleFenceRun, 7> kFences = {{
        {0, kUpperRoadFenceY, kUpperGateX0, kUpperRoadFenceY},
        {kUpperGateX1, kUpperRoadFenceY, kLane.x0 - 8, kUpperRoadFenceY},
        {kLane.x1 + 8, kUpperRoadFenceY, kWidth, kUpperRoadFenceY},
        {0, kLowerRoadFenceY, kLowerGateX0, kLowerRoadFenceY},
        {kLowerGateX1, kLowerRoadFenceY, kLane.x0 - 8, kLowerRoadFenceY},
        {kLane.x1 + 8, kLowerRoadFenceY, kWidth, kLowerRoadFenceY},
        {kYardFence.x0, kYardFence.y1, kYardFence.x1, kYardFence.y1},
    }};
    // The ring of stones under the campfire, its centre.
    static constexpr int16_t kFireX = kStartX + 804, kFireY = kStartY + 506;
    static constexpr SampleBox kPond = SampleSceneBox(60, 560, 300, 680);
    static constexpr SampleBox kFlagPole = SampleSceneBox(700, 220, 704, 470);

    // The posse member's ground point: in the yard in front of the building, left of its door.
    // The view that centres on him at the start shows every effect and the townsman's rounds.
    static constexpr int16_t kMemberX = kStartX + 380, kMemberY = kStartY + 450;
    // The second member's ground point: beside the first, further from the door.
    static constexpr int16_t kSecondMemberX = kStartX + 330, kSecondMemberY = kStartY + 450;
    // The ground before the door: the level's one script zone (location 0). The mission is won
    // when both members stand in it. It reaches up to just below the wall's foot, where the door's
    // middle point lies: a member sent to the ground right under the door stands there, his box
    // pushed off the wall.
    static constexpr SampleBox kDoorStep = SampleSceneBox(410, 442, 510, 500);
    // Ground points of the townsman's rounds, in walking order: from the building's right
    // corner past its door, down the pond's right side, under it, up its left side and over
    // it, then back to the first. He starts on the first.
    static const std::vector<std::pair<int16_t, int16_t>>& Rounds();

    // Whether pixel (x, y) belongs to the building's picture (roof, chimney or walls): the bits
    // of its mask.
    static bool IsBuildingPixel(int x, int y);

    static const std::vector<SampleEffect>& Effects();
};
