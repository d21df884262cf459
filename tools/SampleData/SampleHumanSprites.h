// Draws the sample mission's two people, the posse member and the townsman, as sprite files of
// one profile each: every animation the actor, human and player-character code plays for
// standing, crouching, walking, running, lying down, crawling and getting up, in all 16
// directions, drawn from a small jointed figure seen from above at the level's slant. The feet
// that carry the weight stay put on the ground from frame to frame: a frame's step is exactly
// the distance the drawn stride moves the body.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <cstdint>
#include <vector>

// The colours of one person's clothes.
struct SampleHumanLook {
    const char* name;
    uint16_t hat, skin, shirt, trousers, boots, belt;
};

// One animation: its frames, the game ticks each shows and the ground each step covers.
struct SampleHumanAnimation {
    uint16_t id;
    uint16_t frames;
    uint16_t duration;
    uint16_t step;
};

// Where the limbs that carry the body are in a frame (the feet; the hands for the crawl):
// ahead of the ground point along the facing, and above the ground (0: planted).
struct SampleHumanContacts {
    float forward[2] = {0.0f, 0.0f};
    float lift[2] = {0.0f, 0.0f};
};

// A body off its feet, for the rows of people knocked down, killed, tied or carried.
enum class SampleHumanBody {
    // Knocked back: it falls onto its back, the head behind the way it faces.
    kFallingBack,
    // Dying: the knees give and it falls onto its face, the head ahead.
    kFallingForward,
    // Lying on its back, the head ahead.
    kOnBack,
    // Lying on its face, the head ahead: where the dying fall ends.
    kFaceDown,
    // Hanging face down over a carrier's shoulder, the head behind him.
    kCarried,
};

class SampleHumanSprites {
public:
    static constexpr uint16_t kStand = 0;
    static constexpr uint16_t kCrouch = 1;
    static constexpr uint16_t kWalk = 3;
    static constexpr uint16_t kRun = 5;
    static constexpr uint16_t kLieDown = 6;
    static constexpr uint16_t kLying = 7;
    static constexpr uint16_t kCrawl = 9;
    static constexpr uint16_t kGetUp = 10;
    static constexpr uint16_t kDirections = 16;

    static constexpr uint16_t kFrameWidth = 64;
    static constexpr uint16_t kFrameHeight = 96;
    // The ground point in the frame.
    static constexpr int16_t kHotX = 32;
    static constexpr int16_t kHotY = 64;

    // The posture boxes of the level record, in frame pixels round the ground point: standing
    // (the path graph's first footprint, 8 by 8) and lying (its second, 16 by 12). The lying
    // box's centre is the actor's ground point.
    static constexpr uint8_t kStandingFootprint = 0;
    static constexpr uint8_t kLyingFootprint = 1;
    static constexpr uint16_t kStandingBox[4] = {kHotX - 4, kHotY - 4, kHotX + 4, kHotY + 4};
    static constexpr uint16_t kLyingBox[4] = {kHotX - 8, kHotY - 6, kHotX + 8, kHotY + 6};

    static const SampleHumanLook& Member();
    // The second member: the first's build in a red shirt and a dark hat.
    static const SampleHumanLook& SecondMember();
    static const SampleHumanLook& Townsman();
    // In file order; each has one row per direction.
    static const std::vector<SampleHumanAnimation>& Animations();

    // One picture of an animation in a direction (0 faces up the screen, then clockwise).
    static SampleCanvas Frame(const SampleHumanLook& look, const SampleHumanAnimation& animation,
                              uint16_t direction, uint16_t frame);
    // A frame of the walk carrying a body across the shoulders, both hands up holding it.
    static SampleCanvas CarryingFrame(const SampleHumanLook& look, uint16_t direction,
                                      uint16_t frame);
    // Raising the hands facing `direction`: `raised` runs from 0 (at the sides, as standing) to
    // 1 (held up, the hands beside and above the hat whichever way the figure faces).
    static SampleCanvas HandsUpFrame(const SampleHumanLook& look, uint16_t direction, float raised);
    // A body off its feet facing `direction`: `progress` runs from 0 (still standing) to 1 (down)
    // for the falls; the lying and carried bodies take no progress.
    static SampleCanvas BodyFrame(const SampleHumanLook& look, SampleHumanBody body,
                                  uint16_t direction, float progress = 1.0f);
    static SampleHumanContacts Contacts(const SampleHumanAnimation& animation, uint16_t frame);
    // The whole file: pictures, then the profile named after the look.
    static SpriteFile Build(const SampleHumanLook& look);
};
