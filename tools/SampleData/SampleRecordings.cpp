#include "SampleData/SampleRecordings.h"

#include "SampleData/SampleLayout.h"
#include "SampleData/SampleTownLevel.h"

namespace {

using L = SampleLayout;

// A click on a member picks him on his body, above his ground point.
constexpr int kBodyHeight = 20;
// The interface waits this long after a click for its double click: the clicks of a recording
// lie further apart, so that each is a click of its own.
constexpr uint32_t kClickGap = 25;

std::string Click(uint32_t tick, int x, int y)
{
    return std::to_string(tick) + " mouse click left " + std::to_string(x) + " " +
           std::to_string(y) + "\n";
}

std::string Key(uint32_t tick, const char* action, const char* name)
{
    return std::to_string(tick) + " key " + action + " " + name + "\n";
}

// A double click: the second click within the interface's double-click window.
constexpr uint32_t kDoubleClickGap = 4;

std::string DoubleClick(uint32_t tick, int x, int y)
{
    return Click(tick, x, y) + Click(tick + kDoubleClickGap, x, y);
}

// The member keys follow the portraits (Brannock, Hollis, Parson, Opal, Olmedo, Fenwu); Opal's
// fifth action key takes her kick, Hollis's third his rope.
constexpr const char* kOpalKey = "4";
constexpr const char* kHollisKey = "2";
constexpr const char* kKickKey = "G";
constexpr const char* kTieKey = "D";
// An action key is held a few frames, as a hand presses it.
constexpr uint32_t kActionKeyHeld = 6;
// The town's view starts over the posse's corner; Up, then Right, held this long (the view goes
// on a little after the key comes up) bring the lane and the villain's post into it.
constexpr uint32_t kTownScrollUpFrames = 16;
constexpr uint32_t kTownScrollRightFrames = 20;
// Where Opal's kick from the lane lays the villain, and a click on a lying man's body.
constexpr int kFallenVillainX = 1079;
constexpr int kFallenVillainY = 986;
constexpr int kLyingBodyHeight = 10;

// The view starts at the level's left edge; the right arrow held this long scrolls it as far
// right as it goes, over the camp.
constexpr uint32_t kScrollFrames = 40;

} // namespace

std::string SampleRecordings::FirstMissionVictory()
{
    const SampleBox& step = L::kDoorStep;
    const int stepY = (step.y0 + step.y1) / 2;
    // Two spots on the step, a third of its width from either end.
    const int firstX = step.x0 + step.Width() / 3;
    const int secondX = step.x1 - step.Width() / 3;
    std::string text = "# The first mission to victory: both members to the door step.\n";
    text += Click(2, L::kMemberX, L::kMemberY - kBodyHeight);
    text += Click(2 + kClickGap, firstX, stepY);
    text += Click(2 + 2 * kClickGap, L::kSecondMemberX, L::kSecondMemberY - kBodyHeight);
    text += Click(2 + 3 * kClickGap, secondX, stepY);
    return text;
}

std::string SampleRecordings::CampDefeat()
{
    std::string text = "# The camp to defeat: the knife thrower walks into the guard's view.\n";
    // "1" selects the first member of the posse, the knife thrower.
    text += Key(2, "tap", "1");
    text += Key(3, "down", "Right");
    text += Key(3 + kScrollFrames, "up", "Right");
    text += Click(3 + kScrollFrames + 10, kCampDefeatSpotX, kCampDefeatSpotY);
    return text;
}

std::string SampleRecordings::TownVictory()
{
    using T = SampleTownLevel;
    std::string text = "# The town to victory: the villain kicked down and tied up.\n";
    text += Key(2, "tap", kOpalKey);
    // Up, then Right, held until the lane and the villain's post are in view.
    text += Key(3, "down", "Up");
    text += Key(3 + kTownScrollUpFrames, "up", "Up");
    text += Key(40, "down", "Right");
    text += Key(40 + kTownScrollRightFrames, "up", "Right");
    // Both run into the lane: a double click on a spot of it each.
    const int laneY = T::kLane.y0 + 40;
    text += DoubleClick(85, T::kLane.x0 + 50, laneY);
    text += Key(110, "tap", kHollisKey);
    text += DoubleClick(125, T::kLane.x0 + 90, laneY);
    // The villain stands at his post by frame 600: Opal's kick on his body, a second later.
    text += Key(640, "tap", kOpalKey);
    text += Key(648, "down", kKickKey);
    text += Key(648 + kActionKeyHeld, "up", kKickKey);
    text += Click(665, T::kVillainPost.x, T::kVillainPost.y - kBodyHeight);
    // He lies by frame 820: Hollis's tie, clicked on him where he fell.
    text += Key(840, "tap", kHollisKey);
    text += Key(848, "down", kTieKey);
    text += Key(848 + kActionKeyHeld, "up", kTieKey);
    text += Click(870, kFallenVillainX, kFallenVillainY - kLyingBodyHeight);
    return text;
}
