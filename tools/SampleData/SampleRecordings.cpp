#include "SampleData/SampleRecordings.h"

#include "SampleData/SampleCampLevel.h"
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

std::string Move(uint32_t tick, int x, int y)
{
    return std::to_string(tick) + " mouse move " + std::to_string(x) + " " + std::to_string(y) +
           "\n";
}

// The view starts at the level's left edge; the right arrow held this long scrolls it as far
// right as it goes, over the camp.
constexpr uint32_t kScrollFrames = 40;
// Held this long it shows the camp and the ground west of its fence.
constexpr uint32_t kHalfScrollFrames = 20;

// The camp's victory. The soldier on the first round comes up west of the store at about frame
// 760 and again 900 frames later; the posse sets off so as to reach the store's west side after
// he has gone by the first time, and the knife is thrown while he walks away east and south.
constexpr uint32_t kSetOff = 450;
constexpr uint32_t kStepUp = 1110;
constexpr uint32_t kThrow = 1255;
constexpr uint32_t kLift = 1300;
constexpr uint32_t kCarryOut = 1530;
// Where the knife thrower and the carrier wait, west of the store and out of the guard's view.
constexpr int kThrowerWaitX = 1040, kThrowerWaitY = 1000;
constexpr int kCarrierWaitX = 1020, kCarrierWaitY = 1035;
// Where the knife thrower throws from: beside the store's wall, within the knife's reach of the
// guard by the camp's light, and still out of his view.
constexpr int kThrowX = 1195, kThrowY = 968;
// The lock picker waits west of the store with the others and steps up behind the knife thrower;
// once the guard is down, a click on the store's door walks him to it and he picks its lock (the
// door gives at about frame 1440), a second click takes him in through the opened door.
constexpr int kPickerWaitX = 1000, kPickerWaitY = 1010;
constexpr int kPickerStepX = 1170, kPickerStepY = 975;
constexpr uint32_t kPick = 1340;
constexpr uint32_t kEnter = 1480;
// Both clicks point where a player does: at the middle of the door drawn on the store's wall.
constexpr int kStoreDoorX = (L::kDoor.x0 + L::kDoor.x1) / 2;
constexpr int kStoreDoorY = (L::kDoor.y0 + L::kDoor.y1) / 2;
// The knife comes out this many frames after the key, and the aim follows the pointer.
constexpr uint32_t kKeyHeld = 6;
constexpr uint32_t kDrawn = 30;
// A lying man is picked on his body, just above his ground point.
constexpr int kLyingHeight = 3;
// Where the carrier takes the prisoner: outside the camp's west fence.
constexpr int kOutsideX = SampleCampLevel::kCamp.x0 - 50;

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

std::string SampleRecordings::CampVictory()
{
    using Camp = SampleCampLevel;
    std::string text =
        "# The camp to victory: a knife throw, a picked lock, and the prisoner carried out.\n";
    // The knife thrower (1) and the carrier (5), each selected by his key.
    text += Key(2, "tap", "1");
    text += Key(3, "down", "Right");
    text += Key(3 + kHalfScrollFrames, "up", "Right");
    text += Click(kSetOff, kThrowerWaitX, kThrowerWaitY);
    text += Key(kSetOff + 20, "tap", "5");
    text += Click(kSetOff + 50, kCarrierWaitX, kCarrierWaitY);
    // The lock picker (3) follows them.
    text += Key(kSetOff + 70, "tap", "3");
    text += Click(kSetOff + 100, kPickerWaitX, kPickerWaitY);
    text += Click(kStepUp - 40, kPickerStepX, kPickerStepY);
    // Up to the wall, then the throw: the knife key, the pointer on the guard, the click.
    text += Key(kStepUp, "tap", "1");
    text += Click(kStepUp + 10, kThrowX, kThrowY);
    text += Key(kThrow, "down", "F");
    text += Key(kThrow + kKeyHeld, "up", "F");
    const int guardX = Camp::kGuardPost.x, guardY = Camp::kGuardPost.y - kBodyHeight;
    text += Move(kThrow + kDrawn, guardX, guardY);
    text += Click(kThrow + kDrawn + 5, guardX, guardY);
    // The carrier lifts the prisoner and carries him out.
    text += Key(kLift, "tap", "5");
    text += Click(kLift + 20, Camp::kPrisoner.x, Camp::kPrisoner.y - kLyingHeight);
    // The lock picker opens the store and hides in it from the soldier on his round, who comes
    // back west of the store as the prisoner is carried out.
    text += Key(kPick, "tap", "3");
    text += Click(kPick + 25, kStoreDoorX, kStoreDoorY);
    text += Click(kEnter, kStoreDoorX, kStoreDoorY);
    text += Key(kCarryOut - 20, "tap", "5");
    text += Click(kCarryOut, kOutsideX, Camp::kPrisoner.y + 10);
    return text;
}
