// Our camp and town missions played from their recordings, watching how their people are drawn:
// every animation any person is given during play has a row with frames in the person's sprite,
// and a person lying, dead or carried (the senseless prisoner, the knifed guard, the prisoner on
// the carrier's shoulders, the kicked and tied villain) shows a picture of a body off its feet,
// not a figure standing.
#include "Elements/MWElement.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/ReportCollector.h"
#include "support/SamplePeoplePictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace missionrun;
using R = SampleRecordings;
using P = MWPositionInterface;

using samplepeople::PictureOf;

class SamplePosesPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleposes_")); }

    // A person seen down: the sprite file, animation, direction and frame shown, and the posture.
    using Shown = std::tuple<std::string, int32_t, uint16_t, uint16_t, int32_t>;

    struct Watch {
        std::set<std::string> people;
        std::set<int32_t> posturesDown;
        std::set<Shown> standingPictures;
        std::string missing;
    };

    // Plays the recording to its victory; each person down (lying, held or dead) whose picture
    // has stood still a while is measured against the same person's standing picture in that
    // direction.
    Watch Play(const char* level, const std::string& text, uint32_t frames)
    {
        Watch watch;
        ReportCollector reports;
        std::map<const MWElement*, std::pair<std::tuple<uint16_t, uint16_t>, int>> still;
        std::set<Shown> shownDown;
        RecordedRun run;
        run.level = level;
        run.recording = text;
        run.lastFrame = frames;
        const RecordedOutcome outcome = PlayRecorded(run, [&](MWGame& game) {
            for (const MWElement* e : game.engine->elementList) {
                if (e == nullptr || !e->IsHuman() || e->active == 0) continue;
                const MWSprite& sprite = *e->sprite;
                watch.people.insert(sprite.fileName);
                auto& [shown, ticks] = still[e];
                const auto now = std::make_tuple(sprite.currentRow, sprite.currentFrame);
                ticks = now == shown ? ticks + 1 : 0;
                shown = now;
                const bool down = sprite.posture == P::kPostureLying ||
                                  sprite.posture == P::kPostureHeld ||
                                  sprite.posture == P::kPostureDead;
                // A fall takes a few ticks a frame; a body down holds its picture.
                if (!down || ticks != 12) continue;
                watch.posturesDown.insert(sprite.posture);
                const uint16_t direction = static_cast<uint16_t>(
                    sprite.currentRow - sprite.GetAnimationRowIndex(sprite.currentAnimation, 0));
                shownDown.insert({sprite.fileName, sprite.currentAnimation, direction,
                                  sprite.currentFrame, sprite.posture});
            }
        });
        for (const Shown& shown : shownDown) {
            const auto& [file, animation, direction, frame, posture] = shown;
            const SpriteFilePicture* picture = PictureOf(file, animation, direction, frame);
            const SpriteFilePicture* standing = PictureOf(file, 0, direction, 0);
            EXPECT_TRUE(picture != nullptr && standing != nullptr) << file << " " << animation;
            if (picture == nullptr || standing == nullptr) continue;
            if (samplepeople::ShowsStanding(file, *picture, direction))
                watch.standingPictures.insert(shown);
        }
        EXPECT_EQ(outcome.pages, std::vector<std::string>{"victory"});
        for (const ReportCollector::Report& report : reports.Reports())
            if (report.text.find("non-existing animation") != std::string::npos)
                for (const std::string& person : watch.people)
                    if (report.text.find(person) != std::string::npos &&
                        watch.missing.find(report.text) == std::string::npos)
                        watch.missing += report.text + "\n";
        return watch;
    }

    static std::string Describe(const std::set<Shown>& shown)
    {
        std::string text;
        for (const auto& [file, animation, direction, frame, posture] : shown)
            text += file + " animation " + std::to_string(animation) + " direction " +
                    std::to_string(direction) + " frame " + std::to_string(frame) + " posture " +
                    std::to_string(posture) + "\n";
        return text;
    }
};

// The guard knifed dead, the senseless prisoner lying and then carried over the carrier's
// shoulders out of the camp.
TEST_F(SamplePosesPlayTest, TheCampsDeadSenselessAndCarriedAreDrawnDown)
{
    const Watch watch = Play(SampleCampLevel::kLevelName, R::CampVictory(), R::kCampVictoryFrames);
    EXPECT_EQ(watch.missing, "");
    EXPECT_EQ(watch.posturesDown,
              (std::set<int32_t>{P::kPostureLying, P::kPostureHeld, P::kPostureDead}));
    EXPECT_TRUE(watch.standingPictures.empty()) << Describe(watch.standingPictures);
}

// The villain kicked down, lying senseless, then tied up on the ground.
TEST_F(SamplePosesPlayTest, TheTownsKickedAndTiedVillainIsDrawnDown)
{
    const Watch watch = Play(SampleTownLevel::kLevelName, R::TownVictory(), R::kTownVictoryFrames);
    EXPECT_EQ(watch.missing, "");
    EXPECT_EQ(watch.posturesDown, std::set<int32_t>{P::kPostureLying});
    EXPECT_TRUE(watch.standingPictures.empty()) << Describe(watch.standingPictures);
}

} // namespace
