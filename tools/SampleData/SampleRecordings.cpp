#include "SampleData/SampleRecordings.h"

#include "SampleData/SampleLayout.h"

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
    std::string text = "# The town to victory: the villain kicked down and tied up.\n";
    text += Key(2, "tap", "4");
    text += Key(3, "down", "Up");
    text += Key(19, "up", "Up");
    text += Key(40, "down", "Right");
    text += Key(60, "up", "Right");
    text += Click(85, 1010, 800);
    text += Click(89, 1010, 800);
    text += Key(110, "tap", "2");
    text += Click(125, 1050, 800);
    text += Click(129, 1050, 800);
    text += Key(610, "tap", "4");
    text += Key(618, "down", "G");
    text += Key(624, "up", "G");
    text += Click(635, 1060, 940);
    text += Key(800, "tap", "2");
    text += Key(808, "down", "D");
    text += Key(814, "up", "D");
    text += Click(825, 1079, 976);
    return text;
}
