// Our camp mission played from recorded input, the path finder answering in the frame it is asked
// (as a replay must): the defeat recording walks the knife thrower into the guard's view before
// the store; the guard shoots him down and the mission ends lost on the defeat screen, where the
// state it ended in is saved. The victory recording takes the guard down with a thrown knife, has
// the lock picker open the store's locked door and slip inside, and the carrier bring the
// senseless prisoner out of the camp: the mission ends won. The README's way, played step by step
// as the game shows what each step waits for, wins too, also with its steps a little early or
// late.
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "BootMenuAssets/PixelFont.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Flow/MWGameHudTables.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleFont.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"
#include "UI/MWDialogue.h"
#include "View/MWTitBit.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSaveGameRows.h"
#include "World/MWSectorBuilding.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/Flow/SampleLauncherFixture.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;
using R = SampleRecordings;

class SampleCampPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplaycamp_")); }

    // What one play of the camp came to, beside the run's outcome.
    struct Play : RecordedOutcome {
        // The knife thrower's health at the end.
        int16_t knifeThrowerHealth = -1;
        // At the end: the guard's health, whether the knife left the thrower's hand, the
        // prisoner's ground point and health, and whether the carrier holds him.
        int16_t guardHealth = -1;
        bool knifeThrown = false;
        VCGeoPoint2D prisonerAt;
        int16_t prisonerHealth = -1;
        bool prisonerCarried = false;
        // Whether the store's door stood unlocked at the end, and the first frame the lock
        // picker was inside the store (0 when never).
        bool storeUnlocked = false;
        uint32_t pickerInStoreFrame = 0;
    };

    // Plays the recording from the first frame to the mission-end screen `endPage` ("victory" or
    // "defeat"), where the state is saved and the screen left, and at the latest to frame
    // `lastFrame`; with a quick save at frame `quickSave` when it is not 0, and a quick load
    // after it when `quickLoad`.
    Play PlayCamp(const std::string& text, const std::string& endPage, uint32_t lastFrame,
                  uint32_t quickSave = 0, bool quickLoad = false)
    {
        Play play;
        RecordedRun run;
        run.level = Camp::kLevelName;
        run.recording = text;
        run.endPage = endPage;
        run.leaveKey = endPage == "victory" ? SDL_SCANCODE_SPACE : SDL_SCANCODE_ESCAPE;
        run.lastFrame = lastFrame;
        run.quickSave = quickSave;
        run.quickLoad = quickLoad;
        static_cast<RecordedOutcome&>(play) = PlayRecorded(
            run,
            [&](MWGame& game) {
                if (play.pickerInStoreFrame == 0 && InStore(game.engine->parson))
                    play.pickerInStoreFrame = game.framesRun;
            },
            [&](MWGame& game) {
                if (game.engine->brannock != nullptr)
                    play.knifeThrowerHealth = game.engine->brannock->health;
                TakeEndFacts(*game.engine, play);
            });
        return play;
    }

    static void TakeEndFacts(MWEngine& world, Play& play)
    {
        for (MWElementActorNPC* npc : world.npcList) {
            if (npc->reservedWord == Camp::kGuardElement) play.guardHealth = npc->health;
            if (npc->reservedWord != Camp::kPrisonerElement) continue;
            play.prisonerAt = npc->GetPosition();
            play.prisonerHealth = npc->health;
            play.prisonerCarried = world.olmedo != nullptr && world.olmedo->firstBody == npc;
        }
        if (world.brannock != nullptr) play.knifeThrown = world.brannock->holdsDagger == 0;
        if (const MWConnection* door = StoreDoor())
            play.storeUnlocked = door->lockedForPlayers == 0;
    }

    // The camp's one building, the store.
    static const MWSectorBuilding* Store()
    {
        MWFastFindGrid* grid = MWFastFindGrid::gInstance;
        if (grid == nullptr || grid->GetBuildingTable().empty()) return nullptr;
        return grid->GetBuildingTable().front();
    }

    // The store's door, the way in from outside.
    static const MWConnection* StoreDoor()
    {
        const MWSectorBuilding* store = Store();
        if (store == nullptr) return nullptr;
        for (const MWConnection* connection : MWFastFindGrid::gInstance->GetConnectionTable())
            if (connection->sideB == store) return connection;
        return nullptr;
    }

    // Whether the member is the only one selected.
    static bool OnlySelected(MWEngine& world, const MWElementActorPC* member)
    {
        return world.selection.GetCount() == 1 && *world.selection.GetAt(0) == member;
    }

    static bool InStore(const MWElement* member)
    {
        const MWSectorBuilding* store = Store();
        return member != nullptr && store != nullptr && member->sprite->motionArea == store;
    }

    // The soldier on the first round, once the level has placed him.
    static MWElementActorNPC* FirstRoundsSoldier(MWEngine& world)
    {
        return PlacedNPC(world, Camp::kFirstRoundsSoldier);
    }

    // Sends the soldier to hide through his own reaction to a danger at his back, the store's
    // door ahead of him: no call for help in our plays brings a hiding about otherwise.
    static void HideFromDangerBehind(MWElementActorNPC* soldier, const MWConnection& door)
    {
        MWLocation danger = MWArtificialIntelligence::GetElementLocation(soldier, false);
        const VCGeoPoint2D here = danger.GetPoint();
        danger.x = 2.0f * here.x - door.pointA.x;
        danger.y = 2.0f * here.y - door.pointA.y;
        soldier->SeekHidingPlace(danger);
    }
};

TEST_F(SampleCampPlayTest, TheDefeatRecordingWalksIntoTheGuardsViewAndEndsLost)
{
    const Play play = PlayCamp(R::CampDefeat(), "defeat", R::kCampDefeatFrames);
    EXPECT_TRUE(play.recordingDone);
    // Shot down: the defeat screen, left for the menu.
    EXPECT_EQ(play.pages, std::vector<std::string>{"defeat"});
    EXPECT_EQ(play.result, MWGame::kQuit);
    ASSERT_NE(play.endFrame, 0u);
    EXPECT_LT(play.endFrame, R::kCampDefeatFrames);
    EXPECT_LE(play.knifeThrowerHealth, 0);
    // The state it ended in could be saved at the end screen.
    EXPECT_FALSE(play.finalState.empty());
}

// A defeat, then the quick save made before it opened from the defeat screen, then a win: the
// victory screen shows the victory's closing text, not the defeat's, and nobody fell.
TEST_F(SampleCampPlayTest, AWinAfterADefeatAndALoadEndsWithTheVictorysText)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(R::CampDefeat(), error)) << error;
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    g.engine->pathFinder->SetSynchronous(true);
    RecordedInputPlayer player(recording, *input);
    bool defeated = false;
    int32_t defeatText = -1, victoryText = -1;
    int16_t knifeThrowerHealth = -1;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        if (!defeated) {
            player.Feed(world, game.framesRun);
            // Taken in the next frame's pass.
            if (game.framesRun + 1 == R::kCampDefeatMidway) TapKey(SDL_SCANCODE_F5);
        } else {
            // Loaded: the prisoner is brought out of the camp.
            for (MWElementActorNPC* npc : world.npcList)
                if (npc->reservedWord == Camp::kPrisonerElement)
                    npc->sprite->groundPoint =
                        VCGeoPoint2D(Camp::kCamp.x0 - 40, Camp::kCamp.y1 + 40);
        }
        if (game.framesRun > R::kCampDefeatFrames + 400) QuitRequested = true;
    };
    // The end screens read the player's keys.
    menu->input = input.get();
    MenuScript script;
    // The defeat screen's quick-load key opens the quick save.
    script.Keys("defeat", {SDL_SCANCODE_F9}, 2, [&] {
        defeated = true;
        defeatText = g.engine->defeatTextIndex;
    });
    script.Keys("victory", {SDL_SCANCODE_SPACE}, 2, [&] {
        victoryText = g.engine->defeatTextIndex;
        if (g.engine->brannock != nullptr) knifeThrowerHealth = g.engine->brannock->health;
    });
    EXPECT_EQ(g.Run(), MWGame::kWon);
    gEachFrame = nullptr;
    EXPECT_EQ(script.opened, (std::vector<std::string>{"defeat", "victory"}));
    EXPECT_EQ(defeatText, SampleDialogue::kFallenText);
    EXPECT_EQ(victoryText, SampleDialogue::kVictoryText);
    EXPECT_GT(knifeThrowerHealth, 0);
    const MWDialogue& dialogue = g.engine->dialogue;
    ASSERT_GE(victoryText, 0);
    ASSERT_LT(static_cast<size_t>(victoryText), dialogue.inGameTextIds.size());
    std::u16string text;
    EXPECT_TRUE(resources->GetText(dialogue.inGameTextResource,
                                   dialogue.inGameTextIds[static_cast<size_t>(victoryText)], text));
    EXPECT_EQ(text, u"The prisoner is out of the camp, and the posse rides for San Vado.");
}

// The knife thrower takes the guard down with his knife from beside the store's wall, the lock
// picker opens the store's locked door and slips inside, the carrier lifts the senseless prisoner
// and carries him out past the camp's west fence: the level script answers won, the victory
// screen shows, nobody of the posse fell.
TEST_F(SampleCampPlayTest, TheVictoryRecordingThrowsTheKnifeAndCarriesThePrisonerOut)
{
    const Play play = PlayCamp(R::CampVictory(), "victory", R::kCampVictoryFrames);
    EXPECT_TRUE(play.recordingDone);
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    EXPECT_EQ(play.result, MWGame::kWon);
    ASSERT_NE(play.endFrame, 0u);
    EXPECT_LT(play.endFrame, R::kCampVictoryFrames);
    EXPECT_TRUE(play.knifeThrown);
    EXPECT_LE(play.guardHealth, 0);
    EXPECT_TRUE(play.prisonerCarried);
    EXPECT_GT(play.prisonerHealth, 0);
    EXPECT_FALSE(Camp::kCamp.Contains(int(play.prisonerAt.x), int(play.prisonerAt.y)));
    EXPECT_GT(play.knifeThrowerHealth, 0);
    EXPECT_TRUE(play.storeUnlocked);
    EXPECT_NE(play.pickerInStoreFrame, 0u);
    EXPECT_LT(play.pickerInStoreFrame, play.endFrame);
    EXPECT_FALSE(play.finalState.empty());
}

// A new player's keys: `1` selects the knife thrower, `F` (his fourth action key, pressed and
// held a moment) puts him in the knife-throw mode, and `M` opens the minimap.
TEST_F(SampleCampPlayTest, TheFourthActionKeyTakesTheKnifeAndTheMapKeyOpensTheMap)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read("2 key tap 1\n30 key down F\n36 key up F\n60 key tap M\n", error))
        << error;
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_NE(g.engine, nullptr);
    RecordedInputPlayer player(recording, *input);
    uint16_t modeAfterF = 0;
    bool mapOpenBeforeM = false;
    bool mapOpenAfterM = false;
    gEachFrame = [&](MWGame& game) {
        player.Feed(*game.engine, game.framesRun);
        const bool open = game.minimap.expanded != 0 ||
                          (game.minimap.animation != 0.0f && game.minimap.opening != 0);
        if (game.framesRun == 50) {
            modeAfterF = game.actionType;
            mapOpenBeforeM = open;
        }
        if (game.framesRun == 90) mapOpenAfterM = open;
        if (game.framesRun > 90) QuitRequested = true;
    };
    g.Run();
    gEachFrame = nullptr;
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(modeAfterF, hud::kMemberTable[0].modes[3].type);
    EXPECT_NE(modeAfterF, 0);
    EXPECT_FALSE(mapOpenBeforeM);
    EXPECT_TRUE(mapOpenAfterM);
}

// A player points at the store's door where it is drawn on the wall: with the lock picker
// selected the cursor says that the lock yields to him, with the knife thrower that the door is
// locked. The victory recording clicks there to have the lock picked and to go in.
TEST_F(SampleCampPlayTest, ThePointerOverTheStoreDoorsPictureShowsItsLockCursor)
{
    const SampleBox& door = SampleLayout::kDoor;
    const int doorX = (door.x0 + door.x1) / 2;
    struct Case {
        const char* key;
        uint16_t cursor;
    };
    // Just below the door's top, in its middle, and just above its threshold.
    for (const int y : {door.y0 + 4, (door.y0 + door.y1) / 2, door.y1 - 4}) {
        for (const Case& c :
             {Case{"3", MWEngine::kCursorParsonPicks}, Case{"1", MWEngine::kCursorLocked}}) {
            SCOPED_TRACE(std::string("member key ") + c.key + ", y " + std::to_string(y));
            InputRecording recording;
            std::string error;
            // The view scrolled over the camp, then the pointer on the door.
            const std::string text = std::string("2 key tap ") + c.key +
                                     "\n3 key down Right\n23 key up Right\n60 mouse move " +
                                     std::to_string(doorX) + " " + std::to_string(y) + "\n";
            ASSERT_TRUE(recording.Read(text, error)) << error;
            game.reset();
            QuitRequested = false;
            MWGame& g = Make(Camp::kLevelName);
            ASSERT_NE(g.engine, nullptr);
            RecordedInputPlayer player(recording, *input);
            uint16_t cursor = 0;
            gEachFrame = [&](MWGame& game) {
                player.Feed(*game.engine, game.framesRun);
                if (game.framesRun == 80) cursor = game.engine->cursorId;
                if (game.framesRun > 80) QuitRequested = true;
            };
            g.Run();
            gEachFrame = nullptr;
            EXPECT_TRUE(player.Done());
            EXPECT_EQ(cursor, c.cursor);
        }
    }
}

// The pointer on the store's door tells only the selected member who is inside: the lock picker at
// the opened door sees the plain door until the pointer has rested on it a while, then the amber
// door of an empty store; inside, he sees it at once; the carrier, far from the door, sees the
// plain door. The victory recording up to its entry into the store, the pointer left on the door
// by the click that had the lock picked.
TEST_F(SampleCampPlayTest, TheStoreDoorTellsTheSelectedMemberAtItOrInItWhoIsInside)
{
    // The recording's click that takes the lock picker in.
    constexpr uint32_t kRecordedEntry = 1480;
    // What a pass takes to act on an input pushed in the frame before.
    constexpr uint32_t kSettled = 3;
    const SampleBox& doorBox = SampleLayout::kDoor;
    const int doorX = (doorBox.x0 + doorBox.x1) / 2, doorY = (doorBox.y0 + doorBox.y1) / 2;

    enum class Phase {
        AtTheDoor,
        GoingIn,
        Inside,
        CarrierSelected,
        Done
    };
    Phase phase = Phase::AtTheDoor;
    uint32_t openedAt = 0, occupancyAt = 0, insideAt = 0, carrierAt = 0;
    float nearest = 1e9f;
    std::vector<uint16_t> beforeOccupancy;
    uint16_t inside = 0, carrier = 0;
    RecordedRun run;
    run.level = Camp::kLevelName;
    run.recording = RecordingBefore(R::CampVictory(), kRecordedEntry);
    run.lastFrame = kRecordedEntry + 400;
    PlayRecorded(run, [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        const MWConnection* door = StoreDoor();
        if (door == nullptr || world.parson == nullptr || door->lockedForPlayers != 0) return;
        auto push = [&](const RecordedInput& event) { GiveNow(world, event); };
        switch (phase) {
        case Phase::AtTheDoor: {
            if (openedAt == 0) openedAt = frame;
            const VCGeoPoint2D at = world.parson->sprite->GetPosition();
            nearest = std::min(nearest, std::max(std::fabs(at.x - door->middlePoint.x),
                                                 std::fabs(at.y - door->middlePoint.y)));
            if (world.cursorId != MWEngine::kCursorDoorEmpty) {
                // The pass that opened the lock still showed the lock pick.
                if (frame > openedAt) beforeOccupancy.push_back(world.cursorId);
                break;
            }
            occupancyAt = frame;
            push({frame, RecordedInput::Kind::Click, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, doorX,
                  doorY});
            phase = Phase::GoingIn;
            break;
        }
        case Phase::GoingIn:
            if (!InStore(world.parson)) break;
            insideAt = frame;
            phase = Phase::Inside;
            break;
        case Phase::Inside:
            if (frame < insideAt + kSettled) break;
            inside = world.cursorId;
            push({frame, RecordedInput::Kind::KeyTap, SDL_SCANCODE_5, 0, 0, 0});
            carrierAt = frame;
            phase = Phase::CarrierSelected;
            break;
        case Phase::CarrierSelected:
            if (frame < carrierAt + kSettled) break;
            carrier = world.cursorId;
            phase = Phase::Done;
            QuitRequested = true;
            break;
        case Phase::Done: break;
        }
    });
    ASSERT_NE(openedAt, 0u) << "the lock did not give";
    ASSERT_NE(occupancyAt, 0u) << "the pointer resting on the door never showed the empty store";
    std::printf("door open at frame %u, the empty store shown at %u, the lock picker within %.0f "
                "of the door's point\n",
                openedAt, occupancyAt, nearest);
    // A step from the door, he is near it; the plain door until the pointer has rested on it.
    EXPECT_LT(nearest, 40.0f);
    EXPECT_GE(occupancyAt - openedAt, 60u);
    EXPECT_TRUE(std::all_of(beforeOccupancy.begin(), beforeOccupancy.end(),
                            [](uint16_t cursor) { return cursor == MWEngine::kCursorDoor; }));
    ASSERT_NE(insideAt, 0u) << "the click on the door did not take him in";
    EXPECT_EQ(inside, MWEngine::kCursorDoorEmpty);
    EXPECT_EQ(carrier, MWEngine::kCursorDoor);
}

// A soldier in the store, the lock picker at the opened door: the pointer rested on the door
// turns red, and the number of soldiers inside, one, shows just above the pointer, its digit
// drawn whole on the screen in the tooltip font's white, clear of the pointer's picture. The
// soldier on the first round is sent to hide in the store by his own hiding reaction (as when he
// runs from danger at his back), walking his own way in. The victory recording up to its entry
// into the store; the pointer is taken off the door and put back once he is inside.
TEST_F(SampleCampPlayTest, ASoldierInTheStoreShowsAsHisNumberOverThePointerRestingOnTheDoor)
{
    constexpr uint32_t kRecordedEntry = 1480;
    const SampleBox& doorBox = SampleLayout::kDoor;
    const int doorX = (doorBox.x0 + doorBox.x1) / 2, doorY = (doorBox.y0 + doorBox.y1) / 2;
    // Open ground south-east of the door, away from its patch.
    const int awayX = doorX + 150, awayY = doorY + 160;
    const auto isDoorCursor = [](uint16_t id) {
        return id == MWEngine::kCursorDoor || id == MWEngine::kCursorDoorCivilians ||
               id == MWEngine::kCursorDoorVillains || id == MWEngine::kCursorDoorEmpty;
    };

    enum class Phase {
        Opening,
        Hiding,
        PointerAway,
        PointerBack,
        Done
    };
    Phase phase = Phase::Opening;
    uint32_t insideAt = 0, addedAt = 0;
    uint16_t cursorWhenAdded = 0, number = 0, numbersAdded = 0;
    VCGeoPoint2D numberAt, pointerWorld, pointerScreen;
    // The digit's cells, scaled, under the font's blank rows, and the screen there.
    const int scale = SampleFont::kScale;
    const int glyphW = PixelFont::kGlyphWidth * scale, glyphH = PixelFont::kGlyphHeight * scale;
    VCGeoBoundingBox2D glyphBox;
    std::vector<uint16_t> shown;
    RecordedRun run;
    run.level = Camp::kLevelName;
    run.recording = RecordingBefore(R::CampVictory(), kRecordedEntry);
    run.lastFrame = kRecordedEntry + 900;
    PlayRecorded(run, [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        const MWConnection* door = StoreDoor();
        MWElementActorNPC* soldier = FirstRoundsSoldier(world);
        if (door == nullptr || soldier == nullptr || world.parson == nullptr ||
            door->lockedForPlayers != 0)
            return;
        auto push = [&](const RecordedInput& event) { GiveNow(world, event); };
        switch (phase) {
        case Phase::Opening: {
            // The lock has given: the soldier runs from danger at his back into the store.
            HideFromDangerBehind(soldier, *door);
            phase = Phase::Hiding;
            break;
        }
        case Phase::Hiding:
            if (!InStore(soldier)) break;
            insideAt = frame;
            push({frame, RecordedInput::Kind::Move, SDL_SCANCODE_UNKNOWN, 0, awayX, awayY});
            phase = Phase::PointerAway;
            break;
        case Phase::PointerAway:
            if (isDoorCursor(world.cursorId)) break;
            push({frame, RecordedInput::Kind::Move, SDL_SCANCODE_UNKNOWN, 0, doorX, doorY});
            phase = Phase::PointerBack;
            break;
        case Phase::PointerBack:
            for (const MWTitBit::Icon& icon : world.titBits.icons) {
                if (icon.kind != MWTitBit::kNumber || icon.element != nullptr) continue;
                ++numbersAdded;
                addedAt = frame;
                number = icon.subtype;
                numberAt = VCGeoPoint2D(icon.point.x, icon.point.y);
                cursorWhenAdded = world.cursorId;
                pointerWorld = world.lastWorldPoint;
                pointerScreen = input->GetCursorPoint();
                // The text's top-left on the screen, the digit under the font's blank rows.
                const float x = (icon.point.x - world.cameraPosition.x) * world.zoom;
                const float y = (icon.point.y - world.cameraPosition.y) * world.zoom +
                                float(SampleFont::kLeading);
                glyphBox = VCGeoBoundingBox2D(x, y, x + float(glyphW), y + float(glyphH));
                shown = ScreenPixels(*drawManager, glyphBox);
                phase = Phase::Done;
                QuitRequested = true;
            }
            break;
        case Phase::Done: break;
        }
    });
    ASSERT_NE(insideAt, 0u) << "the soldier did not get into the store";
    ASSERT_NE(addedAt, 0u) << "no number over the pointer resting on the door";
    std::printf("the soldier in the store at frame %u, his number added by %u, %.0f above the "
                "pointer\n",
                insideAt, addedAt, pointerWorld.y - numberAt.y);
    EXPECT_EQ(numbersAdded, 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(cursorWhenAdded, MWEngine::kCursorDoorVillains);
    // Over the pointer: straight above its point, the digit wholly above it on the screen.
    EXPECT_EQ(numberAt.x, pointerWorld.x);
    EXPECT_LT(numberAt.y, pointerWorld.y);
    EXPECT_LE(glyphBox.max.y, pointerScreen.y);
    // The screen shows the digit "1" and nothing else in the tooltip font's white there.
    ASSERT_EQ(shown.size(), size_t(glyphW * glyphH));
    std::string expected, seen;
    for (int y = 0; y < glyphH; ++y) {
        for (int x = 0; x < glyphW; ++x) {
            expected += PixelFont::IsSet('1', x / scale, y / scale) ? '#' : '.';
            seen += shown[size_t(y * glyphW + x)] == SampleFont::kInk ? '#' : '.';
        }
        expected += '\n';
        seen += '\n';
    }
    EXPECT_EQ(seen, expected);
}

// Olmedo walks into the store where a soldier hides: rather than be shot there, he fights him, and
// the soldier, thrown from the doorway, falls back onto the ground and lies there knocked down,
// within the throw's reach of the doorway; Olmedo is unhurt. The victory recording up to the
// knife's throw; then, each given once the game shows what it waits for, the lock picker selected
// and sent to the store's door, which he opens, and the soldier on the first round sent to hide in
// it by his own hiding reaction (as in the case above); once he is inside, Olmedo selected and
// sent to the door.
TEST_F(SampleCampPlayTest, OlmedoWalkingInOnASoldierInTheStoreKnocksHimDown)
{
    constexpr uint32_t kRecordedEnd = 1300;
    // How far from the doorway's middle the soldier is thrown: 10 to 10 + 31 x 3.125 units.
    constexpr float kThrowShortest = 10.0f, kThrowLongest = 10.0f + 31.0f * 3.125f;
    const SampleBox& doorBox = SampleLayout::kDoor;
    const int doorX = (doorBox.x0 + doorBox.x1) / 2, doorY = (doorBox.y0 + doorBox.y1) / 2;
    // Where the lock picker waits once it has given, along the store's front west of its door,
    // and how near it he stands there.
    constexpr int kAsideX = 1170, kAsideY = 975;
    constexpr float kAtPlace = 12.0f;
    enum class Phase {
        SelectPicker,
        PickLock,
        Opening,
        SteppingAside,
        Hiding,
        SelectCarrier,
        SendCarrier,
        WalkingIn,
        Done
    };
    Phase phase = Phase::SelectPicker;
    uint32_t carrierInAt = 0, knockedDownAt = 0;
    int16_t carrierHealth = -1;
    float fromDoor = 0.0f;
    RecordedRun run;
    run.level = Camp::kLevelName;
    run.recording = RecordingBefore(R::CampVictory(), kRecordedEnd);
    run.lastFrame = kRecordedEnd + 1500;
    PlayRecorded(run, [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        const MWConnection* door = StoreDoor();
        MWElementActorNPC* soldier = FirstRoundsSoldier(world);
        if (frame < kRecordedEnd || door == nullptr || soldier == nullptr ||
            world.parson == nullptr || world.olmedo == nullptr)
            return;
        auto tap = [&](SDL_Scancode key) {
            GiveNow(world, {frame, RecordedInput::Kind::KeyTap, key, 0, 0, 0});
        };
        auto clickDoor = [&] {
            GiveNow(world, {frame, RecordedInput::Kind::Click, SDL_SCANCODE_UNKNOWN,
                            SDL_BUTTON_LEFT, doorX, doorY});
        };
        switch (phase) {
        case Phase::SelectPicker:
            tap(SDL_SCANCODE_3);
            phase = Phase::PickLock;
            break;
        case Phase::PickLock:
            if (!OnlySelected(world, world.parson)) break;
            clickDoor();
            phase = Phase::Opening;
            break;
        case Phase::Opening:
            // The lock has given: the lock picker steps aside, out of the doorway.
            if (door->lockedForPlayers != 0) break;
            GiveNow(world, {frame, RecordedInput::Kind::Click, SDL_SCANCODE_UNKNOWN,
                            SDL_BUTTON_LEFT, kAsideX, kAsideY});
            phase = Phase::SteppingAside;
            break;
        case Phase::SteppingAside: {
            const VCGeoPoint2D p = world.parson->sprite->groundPoint;
            if (std::hypot(p.x - float(kAsideX), p.y - float(kAsideY)) > kAtPlace) break;
            HideFromDangerBehind(soldier, *door);
            phase = Phase::Hiding;
            break;
        }
        case Phase::Hiding:
            if (!InStore(soldier)) break;
            tap(SDL_SCANCODE_5);
            phase = Phase::SelectCarrier;
            break;
        case Phase::SelectCarrier:
            if (!OnlySelected(world, world.olmedo)) break;
            clickDoor();
            phase = Phase::SendCarrier;
            break;
        case Phase::SendCarrier:
            if (!InStore(world.olmedo)) break;
            carrierInAt = frame;
            phase = Phase::WalkingIn;
            break;
        case Phase::WalkingIn:
            // Knocked down: turned over, lying where he was thrown.
            if (soldier->turnedOver == 0) break;
            knockedDownAt = frame;
            fromDoor = soldier->sprite->groundPoint.VectorFrom(door->middlePoint).Length();
            carrierHealth = world.olmedo->health;
            phase = Phase::Done;
            QuitRequested = true;
            break;
        case Phase::Done: break;
        }
    });
    ASSERT_NE(carrierInAt, 0u) << "Olmedo did not get into the store";
    std::printf("Olmedo in the store at frame %u, the soldier knocked down at %u, %.0f from the "
                "doorway\n",
                carrierInAt, knockedDownAt, fromDoor);
    ASSERT_NE(knockedDownAt, 0u) << "the soldier in the store was never knocked down";
    EXPECT_GE(fromDoor, kThrowShortest - 1.0f);
    EXPECT_LE(fromDoor, kThrowLongest + 1.0f);
    EXPECT_EQ(carrierHealth, 100) << "Olmedo was hurt";
}

// The camp lies by day: the soldier on the first round sees as far as his view reaches. The
// victory recording up to the picked lock, the lock picker left before the store's door and the
// knife thrower by its wall: coming back up the camp's west side towards them, the soldier notices
// them (he leaves his round, alerted, knowing of a member) before he is past the store.
TEST_F(SampleCampPlayTest, TheSoldierOnHisRoundNoticesTheMembersBeforeTheStore)
{
    constexpr uint32_t kAfterThePick = 1400;
    constexpr uint32_t kPastTheStore = 1800;
    std::string text;
    std::istringstream lines(R::CampVictory());
    for (std::string line; std::getline(lines, line);)
        if (line.empty() || line[0] == '#' || std::stoul(line) < kAfterThePick) text += line + "\n";
    RecordedRun run;
    run.level = Camp::kLevelName;
    run.recording = text;
    run.lastFrame = kPastTheStore;
    int32_t alertState = 0, routineState = -1;
    bool knowsAMember = false;
    PlayRecorded(run, [&](MWGame& game) {
        for (MWElementActorNPC* npc : game.engine->npcList) {
            if (npc->reservedWord != Camp::kFirstRoundsSoldier) continue;
            if (game.framesRun == kAfterThePick) routineState = npc->state;
            alertState = std::max(alertState, npc->alertState);
            for (const int32_t awareness : npc->awareness) knowsAMember |= awareness > 0;
        }
    });
    // On his round when the lock was picked; then noticing.
    EXPECT_EQ(routineState, 2);
    EXPECT_GE(alertState, 1);
    EXPECT_TRUE(knowsAMember);
}

// The way the README gives a new player, played with the keys and the mouse on the real camp, each
// step taken when the game shows what the README tells the player to wait for: Brannock and
// Olmedo wait outside the camp's west fence, level with the store's front, while the soldier on
// the round walks up the camp's west side; once he has walked east past the guard, both set off,
// Brannock to the ground below the store's wall west of the guard, Olmedo to the prisoner, whom
// he takes up; Brannock throws his knife once he stands, and Olmedo carries the prisoner out past
// the west fence once he holds him. Parson stays where he starts.
struct CampWay {
    // Frames from the soldier's passing the guard to the set-off (negative: before, by as long as
    // his walk takes over as many frames), from Brannock's standing still at the wall to the
    // knife key, and from Olmedo's holding the prisoner to the click outside the fence.
    int32_t setOff = 0;
    uint32_t throwAfter = 0;
    uint32_t carryAfter = 0;
};

class SampleCampWayTest : public SampleCampPlayTest {
protected:
    // The game runs 25 frames a second.
    static constexpr int32_t kSecond = 25;
    // Where the two wait, outside the camp's west fence, and where each is sent.
    static constexpr int kBrannockWaitX = Camp::kCamp.x0 - 70, kBrannockWaitY = 1000;
    static constexpr int kOlmedoWaitX = Camp::kCamp.x0 - 70, kOlmedoWaitY = 1040;
    static constexpr int kThrowX = Camp::kGuardPost.x - 105, kThrowY = 968;
    static constexpr int kOutsideX = Camp::kCamp.x0 - 60;
    // A standing man is picked on his body, a lying one just above his ground point.
    static constexpr int kBodyHeight = 20;
    static constexpr int kLyingHeight = 3;
    // The knife comes out this many frames after its key, and the aim follows the pointer.
    static constexpr uint32_t kKeyHeld = 6;
    static constexpr uint32_t kDrawn = 30;
    // A hand's pause between two steps.
    static constexpr uint32_t kStepGap = 5;
    // The latest frame of a play: the soldier passes the guard the first time at about frame
    // 1030; the win follows within some 700 frames.
    static constexpr uint32_t kLastFrame = 2600;

    // What the play came to: the frames of its steps and of its end, and who was hit.
    struct WayPlay {
        uint32_t result = 0;
        std::vector<std::string> pages;
        uint32_t passedGuard = 0, setOff = 0, standing = 0, thrown = 0, guardDown = 0, lifted = 0,
                 carryClick = 0, endFrame = 0;
        std::vector<std::string> hits;
        bool soldierNoticed = false;
    };

    WayPlay PlayTheWay(const CampWay& way)
    {
        WayPlay play;
        // Brannock (1) and Olmedo (5) to their places outside the fence, the view scrolled half
        // way over the camp.
        std::string text;
        text += "2 key tap 1\n3 key down Right\n23 key up Right\n";
        text += "30 mouse click left " + std::to_string(kBrannockWaitX) + " " +
                std::to_string(kBrannockWaitY) + "\n";
        text += "50 key tap 5\n";
        text += "80 mouse click left " + std::to_string(kOlmedoWaitX) + " " +
                std::to_string(kOlmedoWaitY) + "\n";
        RecordedRun run;
        run.level = Camp::kLevelName;
        run.recording = text;
        run.lastFrame = kLastFrame;
        // Inputs the play decides on the way, each fed in its frame. One hand is on the keys and
        // the mouse: a step of several inputs starts once the step before it is done.
        InputRecording steps;
        size_t fed = 0;
        uint32_t busyUntil = 0;
        using K = RecordedInput::Kind;
        const auto step = [&](uint32_t wanted, std::vector<RecordedInput> inputs) {
            const uint32_t start = std::max(wanted, busyUntil);
            for (RecordedInput& input : inputs) {
                input.tick += start;
                input.button = SDL_BUTTON_LEFT;
                steps.events.push_back(input);
            }
            busyUntil = steps.events.back().tick + kStepGap;
            return start;
        };
        bool westLeg = false;
        float lastX = 0.0f;
        std::vector<float> eastward;
        VCGeoPoint2D brannockWas;
        uint32_t brannockStill = 0;
        std::map<uint16_t, int16_t> health;
        const RecordedOutcome outcome = PlayRecorded(
            run,
            [&](MWGame& game) {
                MWEngine& world = *game.engine;
                const uint32_t frame = game.framesRun;
                MWElementActorNPC* soldier = FirstRoundsSoldier(world);
                MWElementActorNPC* guard = PlacedNPC(world, Camp::kGuardElement);
                MWElementActorNPC* prisoner = PlacedNPC(world, Camp::kPrisonerElement);
                if (soldier == nullptr || guard == nullptr || prisoner == nullptr ||
                    world.brannock == nullptr || world.olmedo == nullptr)
                    return;
                for (MWElementActorHuman* member :
                     {static_cast<MWElementActorHuman*>(world.brannock),
                      static_cast<MWElementActorHuman*>(world.olmedo),
                      static_cast<MWElementActorHuman*>(world.parson)}) {
                    auto [known, fresh] = health.try_emplace(member->reservedWord, member->health);
                    if (!fresh && known->second != member->health)
                        play.hits.push_back("member " + std::to_string(member->reservedWord) +
                                            " hit at frame " + std::to_string(frame));
                    known->second = member->health;
                }
                for (const int32_t awareness : soldier->awareness)
                    play.soldierNoticed |= awareness > 0;
                // The soldier's walk: up the west side, then east along the store's front.
                const VCGeoPoint2D s = soldier->sprite->groundPoint;
                if (s.x < Camp::kGuardPost.x - 150 && s.y > 1050) westLeg = true;
                const bool onFront = westLeg && s.y < 1015;
                if (onFront && play.passedGuard == 0) eastward.push_back(s.x - lastX);
                lastX = s.x;
                if (play.setOff == 0 && (onFront || play.passedGuard != 0)) {
                    // His pace over the last second, for a set-off before he passes the guard.
                    float pace = 0.0f;
                    const size_t n = std::min<size_t>(eastward.size(), kSecond);
                    for (size_t i = eastward.size() - n; i < eastward.size(); ++i)
                        pace += eastward[i];
                    pace = n != 0 ? pace / float(n) : 0.0f;
                    if (play.passedGuard == 0 && onFront && s.x >= Camp::kGuardPost.x)
                        play.passedGuard = frame;
                    const bool due =
                        way.setOff >= 0
                            ? play.passedGuard != 0 &&
                                  frame >= play.passedGuard + uint32_t(way.setOff)
                            : pace > 0.0f && s.x >= Camp::kGuardPost.x + pace * float(way.setOff);
                    if (due)
                        play.setOff = step(frame, {{0, K::KeyTap, SDL_SCANCODE_1},
                                                   {10, K::Click, {}, 0, kThrowX, kThrowY},
                                                   {20, K::KeyTap, SDL_SCANCODE_5},
                                                   {30,
                                                    K::Click,
                                                    {},
                                                    0,
                                                    Camp::kPrisoner.x,
                                                    Camp::kPrisoner.y - kLyingHeight}});
                }
                // Brannock at the wall, standing: the knife, aimed at the guard, thrown.
                const VCGeoPoint2D b = world.brannock->sprite->groundPoint;
                const bool still = b.x == brannockWas.x && b.y == brannockWas.y;
                brannockStill = still ? brannockStill + 1 : 0;
                brannockWas = b;
                if (play.setOff != 0 && play.standing == 0 && brannockStill >= 5 &&
                    std::fabs(b.x - kThrowX) < 15 && std::fabs(b.y - kThrowY) < 15) {
                    play.standing = frame;
                    const int guardX = Camp::kGuardPost.x,
                              guardY = Camp::kGuardPost.y - kBodyHeight;
                    step(frame + way.throwAfter, {{0, K::KeyTap, SDL_SCANCODE_1},
                                                  {2, K::KeyDown, SDL_SCANCODE_F},
                                                  {2 + kKeyHeld, K::KeyUp, SDL_SCANCODE_F},
                                                  {kDrawn, K::Move, {}, 0, guardX, guardY},
                                                  {kDrawn + 5, K::Click, {}, 0, guardX, guardY}});
                }
                if (play.thrown == 0 && play.standing != 0 && world.brannock->holdsDagger == 0)
                    play.thrown = frame;
                if (play.guardDown == 0 && guard->health <= 0) play.guardDown = frame;
                // Olmedo holding the prisoner: out past the west fence.
                if (play.lifted == 0 && world.olmedo->firstBody == prisoner) {
                    play.lifted = frame;
                    play.carryClick =
                        step(frame + way.carryAfter,
                             {{0, K::KeyTap, SDL_SCANCODE_5},
                              {10, K::Click, {}, 0, kOutsideX, Camp::kPrisoner.y + 10}});
                }
                // The steps are fed in frame order.
                std::stable_sort(
                    steps.events.begin() + static_cast<std::ptrdiff_t>(fed), steps.events.end(),
                    [](const RecordedInput& a, const RecordedInput& b) { return a.tick < b.tick; });
                while (fed < steps.events.size() && steps.events[fed].tick <= frame)
                    GiveNow(world, steps.events[fed++]);
            },
            [&](MWGame& game) { play.endFrame = game.framesRun; });
        play.result = outcome.result;
        play.pages = outcome.pages;
        return play;
    }

    void ExpectTheWayWins(const CampWay& way)
    {
        const WayPlay play = PlayTheWay(way);
        std::printf("passed the guard %u, set off %u, standing %u, thrown %u, guard down %u, "
                    "lifted %u, carry click %u, won %u\n",
                    play.passedGuard, play.setOff, play.standing, play.thrown, play.guardDown,
                    play.lifted, play.carryClick, play.endFrame);
        ASSERT_NE(play.setOff, 0u) << "the soldier never walked east past the guard";
        EXPECT_NE(play.lifted, 0u) << "Olmedo did not take the prisoner up";
        // Thrown as soon as Brannock stands, the knife takes the guard down before the win; one
        // thrown later may come after it, which the win does not wait for.
        if (way.throwAfter == 0) {
            EXPECT_NE(play.thrown, 0u) << "the knife was not thrown";
            EXPECT_NE(play.guardDown, 0u) << "the guard is not down";
        }
        EXPECT_EQ(play.hits, std::vector<std::string>{});
        EXPECT_FALSE(play.soldierNoticed) << "the soldier on the round noticed the posse";
        EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
        EXPECT_EQ(play.result, MWGame::kWon);
        EXPECT_NE(play.endFrame, 0u) << "not won by frame " << kLastFrame;
    }
};

// Each case a play of its own: the set-off as the soldier walks past the guard, three seconds
// before and after that, and ten seconds after (he is then on his way down the camp's east side);
// the knife thrown three seconds after Brannock stands; the carry out begun three seconds after
// Olmedo holds the prisoner.
TEST_F(SampleCampWayTest, SettingOffAsTheSoldierPassesTheGuardWins) { ExpectTheWayWins({0, 0, 0}); }
TEST_F(SampleCampWayTest, SettingOffThreeSecondsEarlierWins)
{
    ExpectTheWayWins({-3 * kSecond, 0, 0});
}
TEST_F(SampleCampWayTest, SettingOffThreeSecondsLaterWins)
{
    ExpectTheWayWins({3 * kSecond, 0, 0});
}
TEST_F(SampleCampWayTest, SettingOffTenSecondsLaterWins) { ExpectTheWayWins({10 * kSecond, 0, 0}); }
TEST_F(SampleCampWayTest, TheKnifeThreeSecondsLaterWins) { ExpectTheWayWins({0, 3 * kSecond, 0}); }
TEST_F(SampleCampWayTest, TheCarryOutThreeSecondsLaterWins)
{
    ExpectTheWayWins({0, 0, 3 * kSecond});
}

// One play of the defeat recording in a program of its own, its final state written where the
// comparison below asks; skipped when the test program runs as a whole.
TEST_F(SampleCampPlayTest, OnePlayOfTheDefeatRecording)
{
    if (finalstate::PlayOutput().empty()) GTEST_SKIP() << "a play started by the comparison";
    const Play play = PlayCamp(R::CampDefeat(), "defeat", R::kCampDefeatFrames,
                               finalstate::PlayQuickSaveFrame(), finalstate::PlayQuickLoads());
    EXPECT_EQ(play.pages, std::vector<std::string>{"defeat"});
    EXPECT_LE(play.knifeThrowerHealth, 0);
    ASSERT_FALSE(play.finalState.empty());
    EXPECT_TRUE(finalstate::WritePlayOutput(play.finalState, play.facts));
}

// One play of the victory recording in a program of its own, as the defeat's above.
TEST_F(SampleCampPlayTest, OnePlayOfTheVictoryRecording)
{
    if (finalstate::PlayOutput().empty()) GTEST_SKIP() << "a play started by the comparison";
    const Play play = PlayCamp(R::CampVictory(), "victory", R::kCampVictoryFrames,
                               finalstate::PlayQuickSaveFrame(), finalstate::PlayQuickLoads());
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    EXPECT_EQ(play.result, MWGame::kWon);
    ASSERT_FALSE(play.finalState.empty());
    EXPECT_TRUE(finalstate::WritePlayOutput(play.finalState, play.facts));
}

// Plays the case `play` four times in programs of its own (two plain runs, a quick save at
// `midway`, a quick save and load): the same end each time.
void ExpectSameEndOverTwoRunsAndAfterAQuickLoad(const std::string& text, const std::string& play,
                                                uint32_t midway, const std::string& tag)
{
    ASSERT_NO_FATAL_FAILURE(finalstate::ExpectNoEventBetweenSaveAndLoad(text, midway));
    finalstate::ExpectTheSameEndOverFourPlays(play, midway, tag);
}

TEST(SampleCampFinalStateTest, TheDefeatEndsInTheSameBytesOverTwoRunsAndAfterAQuickLoad)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    ExpectSameEndOverTwoRunsAndAfterAQuickLoad(R::CampDefeat(),
                                               "SampleCampPlayTest.OnePlayOfTheDefeatRecording",
                                               R::kCampDefeatMidway, "campfinal");
}

TEST(SampleCampFinalStateTest, TheVictoryEndsInTheSameBytesOverTwoRunsAndAfterAQuickLoad)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    ExpectSameEndOverTwoRunsAndAfterAQuickLoad(R::CampVictory(),
                                               "SampleCampPlayTest.OnePlayOfTheVictoryRecording",
                                               R::kCampVictoryMidway, "campwin");
}

// The launcher as the program runs it from its menus, the profile standing at the camp: the
// victory recording fed from each frame of the camp (the path finder answering in the frame it is
// asked), the victory screen left, and the campaign's next mission, the town, started and left.
std::vector<std::string> gCampLauncherSteps;
std::unique_ptr<RecordedInputPlayer> gCampLauncherPlayer;
InputRecording gCampLauncherRecording;

void ObserveCampLauncher(const std::string& step)
{
    gCampLauncherSteps.push_back(step);
    if (step == "load profiles") {
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 1;
    }
}

void FeedCampLauncherMission(MWGame& game)
{
    // Once the camp has ended, the next mission is only started and left.
    for (const std::string& step : gCampLauncherSteps)
        if (step.rfind("result ", 0) == 0) QuitRequested = true;
    if (QuitRequested || game.framesRun == 0 || game.input == nullptr || game.engine == nullptr)
        return;
    if (!gCampLauncherPlayer) {
        game.engine->pathFinder->SetSynchronous(true);
        gCampLauncherPlayer =
            std::make_unique<RecordedInputPlayer>(gCampLauncherRecording, *game.input);
    }
    gCampLauncherPlayer->Feed(*game.engine, game.framesRun);
    if (game.framesRun > R::kCampVictoryFrames) QuitRequested = true;
}

class SampleCampLauncherTest : public SampleLauncherFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            EnterLauncher("samplecamplauncher_", ObserveCampLauncher, FeedCampLauncherMission));
        std::string error;
        ASSERT_TRUE(gCampLauncherRecording.Read(R::CampVictory(), error)) << error;
        gCampLauncherSteps.clear();
        gCampLauncherPlayer.reset();
    }
    void TearDown() override
    {
        SampleLauncherFixture::TearDown();
        gCampLauncherPlayer.reset();
    }
};

TEST_F(SampleCampLauncherTest, TheCampWonFromItsRecordingMovesTheCampaignOnToTheTown)
{
    MenuScript script;
    script.Choose("main", 0).Choose("mission", 0);
    script.Keys("victory", {SDL_SCANCODE_SPACE}, 2);
    EXPECT_EQ(LauncherMain(), 0);
    ASSERT_NE(gCampLauncherPlayer, nullptr);
    EXPECT_TRUE(gCampLauncherPlayer->Done());
    std::vector<std::string> missions;
    for (const std::string& step : gCampLauncherSteps)
        if (step.rfind("mission ", 0) == 0 || step.rfind("result ", 0) == 0)
            missions.push_back(step);
    // Won (2), then the town, left at once (5).
    EXPECT_EQ(missions, (std::vector<std::string>{
                            std::string("mission ") + Camp::kLevelName, "result 2",
                            std::string("mission ") + SampleTownLevel::kLevelName, "result 5"}));
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile()->currentMission, 2u);
    EXPECT_EQ(std::vector<std::string>(script.opened.begin(), script.opened.begin() + 3),
              (std::vector<std::string>{"main", "mission", "victory"}));
}

} // namespace
