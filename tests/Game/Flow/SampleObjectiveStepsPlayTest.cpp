// The first steps of our camp's and town's objectives done in play, as the mission menu shows
// them: each mission's recording played until the man the posse must take down first is down
// (the camp's guard under the thrown knife, Don Esteban under the kick) and the level script has
// marked the step; the menu then draws that objective in the done objectives' font and the others
// still in the open ones'. A quick save made then and opened in a fresh start of the camp brings
// the done step back with it.
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Profile/MWSaveGame.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampScript.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/UI/ObjectivePanelScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using R = SampleRecordings;

// The level script's hour-glass runs once every this many ticks.
constexpr uint32_t kScriptPeriod = 25;

struct StepCase {
    const char* level;
    std::string (*recording)();
    uint32_t lastFrame;
    // The man the first step takes down (his element id), the step's objective and how many
    // objectives the script gives.
    uint16_t man;
    int32_t step;
    size_t objectives;
};
const StepCase kSteps[] = {
    {SampleCampLevel::kLevelName, &R::CampVictory, R::kCampVictoryFrames,
     SampleCampLevel::kGuardElement, SampleCampScript::kGuardDown, SampleCampScript::kObjectives},
    {SampleTownLevel::kLevelName, &R::TownVictory, R::kTownVictoryFrames,
     SampleTownLevel::kVillainElement, SampleTownScript::kVillainDown,
     SampleTownScript::kObjectives},
};

class SampleObjectiveStepsPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleobjectivesteps_")); }

    // The ticks at which the man was first seen down and the step first seen done (0: never).
    struct StepPlay {
        uint32_t downTick = 0;
        uint32_t doneTick = 0;
    };

    // Plays the case's recording until its first objective shows done, or, without that, until
    // two of the script's periods have gone by since the man went down; with `quickSave`, the
    // quick save key is pressed once the step shows and the play goes on until the save is
    // written.
    StepPlay PlayToTheStep(const StepCase& c, bool quickSave = false)
    {
        StepPlay play;
        // As the launcher starts each mission.
        menu->objectives.RemoveAll();
        RecordedRun run;
        run.level = c.level;
        run.recording = c.recording();
        run.lastFrame = c.lastFrame;
        const std::string quickSaveFile =
            MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix() +
            MWQuickSaveGame::kFileName;
        PlayRecorded(run, [&](MWGame& game) {
            const MWEngine& world = *game.engine;
            if (play.downTick == 0 && IsDown(world, c.man)) play.downTick = world.tickCounter;
            if (play.doneTick == 0 && FirstDone()) {
                play.doneTick = world.tickCounter;
                if (quickSave) TapKey(SDL_SCANCODE_F5);
            }
            const bool shown = play.doneTick != 0 && (!quickSave || FileExists(quickSaveFile));
            const bool periodGone =
                play.downTick != 0 && world.tickCounter > play.downTick + 2 * kScriptPeriod;
            if (shown || periodGone) QuitRequested = true;
        });
        QuitRequested = false;
        return play;
    }

    static bool IsDown(const MWEngine& world, uint16_t man)
    {
        for (const MWElementActorNPC* npc : world.npcList) {
            if (npc->reservedWord != man) continue;
            const int32_t posture = npc->sprite->posture;
            return npc->health <= 0 || posture == MWPositionInterface::kPostureLying ||
                   posture == MWPositionInterface::kPostureDead;
        }
        return false;
    }

    bool FirstDone() const
    {
        const MWMenu::ObjectiveEntry* first = menu->objectives.GetAt(0);
        return first != nullptr && first->done != 0;
    }

    // The menu's objectives: the step first and done, the others open; and on the menu's panel
    // the step in the done font above the others in the open one. A screen with every objective
    // open differs from the menu's only in the step's lines, and one with every objective done
    // only in the others' lines.
    void ExpectTheStepDoneAndTheRestOpen(const StepCase& c)
    {
        ASSERT_EQ(menu->objectives.GetCount(), c.objectives);
        for (uint32_t i = 0; i < c.objectives; ++i) {
            const MWMenu::ObjectiveEntry* entry = menu->objectives.GetAt(static_cast<int32_t>(i));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->id == c.step, i == 0) << i;
            EXPECT_EQ(entry->done, i == 0 ? 1 : 0) << i;
        }
        VCDrawManager& draw = *drawManager;
        menu->input = input.get();
        const auto played = menu->objectives;
        const std::vector<uint16_t> shown = objectivepanel::MenuScreen(*menu, draw);
        for (uint32_t i = 0; i < c.objectives; ++i)
            menu->objectives.GetAt(static_cast<int32_t>(i))->done = 0;
        const std::vector<uint16_t> allOpen = objectivepanel::MenuScreen(*menu, draw);
        for (uint32_t i = 0; i < c.objectives; ++i)
            menu->objectives.GetAt(static_cast<int32_t>(i))->done = 1;
        const std::vector<uint16_t> allDone = objectivepanel::MenuScreen(*menu, draw);
        menu->objectives = played;

        const int width = draw.GetScreenWidth();
        const objectivepanel::ChangedPixels doneLines =
            objectivepanel::Changed(allOpen, shown, width);
        const objectivepanel::ChangedPixels openLines =
            objectivepanel::Changed(shown, allDone, width);
        ASSERT_FALSE(doneLines.Empty()) << "the done step looks as an open objective";
        ASSERT_FALSE(openLines.Empty()) << "the open objectives look as done ones";
        EXPECT_LT(doneLines.maxY, openLines.minY);
    }
};

TEST_F(SampleObjectiveStepsPlayTest, TheMissionMenuShowsTheFirstStepDoneOnceItHappened)
{
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.level);
        const StepPlay play = PlayToTheStep(c);
        ASSERT_NE(play.downTick, 0u) << "the recording never took him down";
        EXPECT_NE(play.doneTick, 0u) << "the step never showed done";
        // Marked by the script's first period after it.
        EXPECT_GE(play.doneTick, play.downTick);
        EXPECT_LE(play.doneTick, play.downTick + kScriptPeriod);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->engine, nullptr);
        ExpectTheStepDoneAndTheRestOpen(c);
    }
}

// The done step is saved with the game: a quick save made once it shows, opened in a fresh start
// of the mission (whose script has just given every objective open), replaces the objectives with
// the saved ones, read in the load's own frame, before the script's next period could mark the
// step again.
TEST_F(SampleObjectiveStepsPlayTest, AQuickSaveMadeAfterTheStepBringsItBackDone)
{
    const StepCase& c = kSteps[0];
    const StepPlay play = PlayToTheStep(c, true);
    ASSERT_NE(play.doneTick, 0u) << "the step never showed done";

    game.reset();
    menu->objectives.RemoveAll();
    MWGame& g = Make(c.level);
    ASSERT_TRUE(g.levelLoaded);
    ASSERT_EQ(menu->objectives.GetCount(), c.objectives);
    EXPECT_FALSE(FirstDone());
    GameSettings::Current().quickLoadAtStart = 1;
    uint32_t loadedTick = 0;
    gEachFrame = [&](MWGame& game) {
        loadedTick = game.engine->tickCounter;
        QuitRequested = true;
    };
    g.Run();
    gEachFrame = nullptr;
    QuitRequested = false;
    // The saved world's clock, and no period of the script since the one that marked the step.
    EXPECT_GT(loadedTick, play.doneTick);
    EXPECT_LT(loadedTick, play.doneTick + kScriptPeriod);
    ExpectTheStepDoneAndTheRestOpen(c);
}

} // namespace
