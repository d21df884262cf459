// The recorded-input text: every kind of line read, written and read back to the same events;
// comments, blank lines and CR LF ends; hostile lines refused with their line number and no
// events kept; the sample's recording reads; a file through the file layer.
#include "SampleData/InputRecording.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"

#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using K = RecordedInput::Kind;

TEST(InputRecordingTest, EveryKindOfLineReadsAndWritesBack)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read("# a comment\r\n\r\n0 key down Left Ctrl\r\n0 key up Left Ctrl\n"
                               "3 key tap F5\n4 mouse move 10 20\n9 mouse click right 0 32767",
                               error))
        << error;
    const std::vector<RecordedInput> expected = {
        {0, K::KeyDown, SDL_SCANCODE_LCTRL, 0, 0, 0},
        {0, K::KeyUp, SDL_SCANCODE_LCTRL, 0, 0, 0},
        {3, K::KeyTap, SDL_SCANCODE_F5, 0, 0, 0},
        {4, K::Move, SDL_SCANCODE_UNKNOWN, 0, 10, 20},
        {9, K::Click, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, 0, 32767},
    };
    EXPECT_EQ(recording.events, expected);
    InputRecording again;
    ASSERT_TRUE(again.Read(recording.Write(), error)) << error;
    EXPECT_EQ(again.events, expected);
}

TEST(InputRecordingTest, HostileLinesFailWithTheirLineAndKeepNoEvents)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"1 key tap F5\nx key tap F5", "line 2: bad tick"},
        {"-1 key tap F5", "line 1: bad tick"},
        {"10000001 key tap F5", "line 1: bad tick"},
        {"99999999999999999999999 key tap F5", "line 1: bad tick"},
        {"5 key tap F5\n4 key tap F5", "line 2: tick goes back"},
        {"1 key hold F5", "line 1: unknown key action"},
        {"1 key tap NoSuchKey", "line 1: unknown key name"},
        {"1 key tap", "line 1: unknown key name"},
        {"1 joystick tap 3", "line 1: unknown device"},
        {"1 mouse wave 1 2", "line 1: unknown mouse action"},
        {"1 mouse click middle 1 2", "line 1: unknown mouse button"},
        {"1 mouse move 1", "line 1: bad level point"},
        {"1 mouse move 1 2 3", "line 1: bad level point"},
        {"1 mouse move -1 2", "line 1: bad level point"},
        {"1 mouse move 1 32768", "line 1: bad level point"},
        {"1 mouse move 1x 2", "line 1: bad level point"},
        {"1 key tap F5\n" + std::string(InputRecording::kMaxLine + 1, '#'),
         "line 2: line too long"},
        {std::string(InputRecording::kMaxBytes + 1, '\n'), "line 0: recording too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        InputRecording recording;
        recording.events.resize(3);
        std::string error;
        EXPECT_FALSE(recording.Read(c.text, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(recording.events.empty());
    }
    // No more events than the bound.
    std::string many;
    for (size_t i = 0; i <= InputRecording::kMaxEvents; ++i) many += "1 key tap A\n";
    InputRecording recording;
    std::string error;
    EXPECT_FALSE(recording.Read(many, error));
    EXPECT_EQ(error,
              "line " + std::to_string(InputRecording::kMaxEvents + 1) + ": too many events");
}

// The first mission's recording: four clicks in order, each member's body then a spot of the door
// step, far enough apart to be single clicks, all before the frame the mission is won by.
TEST(InputRecordingTest, TheFirstMissionsRecordingClicksBothMembersToTheDoorStep)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(SampleRecordings::FirstMissionVictory(), error)) << error;
    ASSERT_EQ(recording.events.size(), 4u);
    using L = SampleLayout;
    for (size_t i = 0; i < 4; ++i) {
        const RecordedInput& e = recording.events[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.kind, K::Click);
        EXPECT_EQ(e.button, SDL_BUTTON_LEFT);
        if (i > 0) {
            EXPECT_GE(e.tick, recording.events[i - 1].tick + 21);
        }
        EXPECT_LT(e.tick, SampleRecordings::kFirstMissionFrames);
        EXPECT_EQ(i % 2 == 1, L::kDoorStep.Contains(e.x, e.y));
    }
    EXPECT_EQ(recording.events[0].x, L::kMemberX);
    EXPECT_EQ(recording.events[2].x, L::kSecondMemberX);
    EXPECT_LT(recording.events[1].tick, SampleRecordings::kFirstMissionMidway);
    EXPECT_GT(recording.events[2].tick, SampleRecordings::kFirstMissionMidway);
}

// The town's recording: the two runs are double clicks in the lane, every other click stands
// alone (past the interface's double-click window of 15 frames), every held key comes up, a key
// pressed twice is pressed seconds apart (a quick second press would be a double press), and all
// comes before the frame the mission is won by; the quick save's frame falls between events.
TEST(InputRecordingTest, TheTownsRecordingRunsIntoTheLaneThenKicksAndTies)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(SampleRecordings::TownVictory(), error)) << error;
    using T = SampleTownLevel;
    std::vector<const RecordedInput*> clicks;
    std::map<SDL_Scancode, std::vector<uint32_t>> presses;
    std::map<SDL_Scancode, int> held;
    for (const RecordedInput& e : recording.events) {
        EXPECT_LT(e.tick, SampleRecordings::kTownVictoryFrames);
        EXPECT_NE(e.tick, SampleRecordings::kTownVictoryMidway);
        if (e.kind == K::Click) clicks.push_back(&e);
        if (e.kind == K::KeyTap || e.kind == K::KeyDown) presses[e.key].push_back(e.tick);
        if (e.kind == K::KeyDown) ++held[e.key];
        if (e.kind == K::KeyUp) --held[e.key];
    }
    for (const auto& [key, count] : held) EXPECT_EQ(count, 0) << SDL_GetScancodeName(key);
    for (const auto& [key, ticks] : presses)
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_GE(ticks[i] - ticks[i - 1], 300u) << SDL_GetScancodeName(key);
    // Two double clicks in the lane, then the kick's click and the tie's.
    ASSERT_EQ(clicks.size(), 6u);
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        const bool secondOfDouble = i == 1 || i == 3;
        if (i < 4) {
            EXPECT_TRUE(T::kLane.Contains(clicks[i]->x, clicks[i]->y));
        } else {
            // On him at his post, or where he lies beside it.
            EXPECT_LT(
                std::hypot(clicks[i]->x - T::kVillainPost.x, clicks[i]->y - T::kVillainPost.y),
                40.0);
        }
        if (i == 0) continue;
        const uint32_t gap = clicks[i]->tick - clicks[i - 1]->tick;
        if (secondOfDouble) {
            EXPECT_LT(gap, 15u);
            EXPECT_EQ(clicks[i]->x, clicks[i - 1]->x);
        } else {
            EXPECT_GT(gap, 15u);
        }
    }
    EXPECT_LT(clicks[3]->tick, SampleRecordings::kTownVictoryMidway);
}

TEST(InputRecordingTest, AFileReadsThroughTheFileLayer)
{
    ScratchDirectory scratch("inputrecording_");
    ClearSearchPaths();
    AddSearchPath("");
    std::ofstream("play.txt", std::ios::binary) << "2 key tap F9\r\n";
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.ReadFile("play.txt", error)) << error;
    ASSERT_EQ(recording.events.size(), 1u);
    EXPECT_EQ(recording.events[0].key, SDL_SCANCODE_F9);
    EXPECT_FALSE(recording.ReadFile("missing.txt", error));
    EXPECT_EQ(error, "missing.txt: cannot be opened");
    ClearSearchPaths();
}

} // namespace
