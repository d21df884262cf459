// The hover of Opal's mirror dazzles the people watching her at the lit point, unless she only
// plans or stands in a shadow; Olmedo's stone: the hover's cursor and the villain it picks out,
// a click on a villain throws at it, and holding the button on a new villain throws once.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/RecordingNPC.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A villain that answers every action type over its body.
class PointedVillain : public UnfilteredNPC<MWElementActorNPCVillain> {
public:
    // Compares the point with the sprite's bounding box, edges included, so the centre of that
    // box, where the Olmedo tests point and click, lies on the villain whatever size his sprite
    // has.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class OpalOlmedoPathsTest : public GroundOrderFixture {
protected:
    // The rectangle takes in (410, 510), where the last case of the mirror test puts Opal, and
    // leaves out the spots the tests use for the villains, for Olmedo and for Opal's other cases.
    void AddToLevel() override
    {
        // A shadow in the yard, (380, 480) to (440, 540).
        auto* shadow = new MWSectorShadow;
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(380, 480), VCGeoPoint2D(440, 480),
                                           VCGeoPoint2D(440, 540), VCGeoPoint2D(380, 540)}) {
            shadow->AddPoint(corner);
            // The box is grown corner by corner beside the outline, so that both describe the same
            // rectangle by the time the sector is registered.
            shadow->box.IncludePoint(corner);
        }
        ASSERT_TRUE(engine->grid.RegisterSector(shadow, 0, true));
    }
    void TearDown() override
    {
        // The mirror test points this at the engine's own grid. The borrowed pointer is dropped
        // before the base fixture tears down; in the Olmedo tests opal stays null and there is
        // nothing to drop.
        if (opal != nullptr) opal->grid = nullptr;
        GroundOrderFixture::TearDown();
    }
    // Sets the mode on both sides at once. These tests call the mode functions directly, with no
    // dispatcher pass in between to bring the engine's mode into line with the record's.
    void Enter(uint16_t mode)
    {
        record.actionMode = mode;
        engine->currentActionMode = mode;
    }
    void Place(MWElement& element, float x, float y)
    {
        element.sprite->SetPosition(VCGeoPoint2D(x, y));
        element.sprite->Update();
    }
    // A villain in the yard facing the point (or away from it), its gaze along.
    PointedVillain* VillainAt(float x, float y, const VCGeoPoint2D& facing, bool watching = true)
    {
        auto* villain = NewActor<PointedVillain>();
        Place(*villain, x, y);
        villain->sprite->motionArea = yard;
        // The list must hold the villain once: he is added here unless creating him has already
        // put him there.
        if (std::find(engine->npcList.begin(), engine->npcList.end(), villain) ==
            engine->npcList.end())
            engine->npcList.push_back(villain);
        // Left at its full length: the same factor scales the dot product of each direction tried,
        // so it can't change which one wins.
        const VCGeoVector2D towards(facing.x - x, facing.y - y);
        uint16_t best = 0;
        // Starts far below what yard distances can give, so that direction 0 is accepted even when
        // its dot product is negative.
        float bestDot = -1e9f;
        for (uint16_t d = 0; d < 16; ++d) {
            villain->sprite->direction = villain->sprite->targetDirection = d;
            // Tries the sixteen directions and keeps the largest dot product. For someone looking
            // away the sign is flipped, so the direction pointing most nearly backwards wins
            // instead.
            const float dot = villain->GetFacingVector().Dot(towards) * (watching ? 1.0f : -1.0f);
            if (dot > bestDot) {
                bestDot = dot;
                best = d;
            }
        }
        // The loop leaves the sprite at direction 15, so the winner has to be put back before the
        // gaze is taken from the facing.
        villain->sprite->direction = villain->sprite->targetDirection = best;
        villain->vision.gaze = villain->GetFacingVector();
        villain->vision.reAim = 0;
        return villain;
    }
    // Height is taken off y, because a higher point is drawn further up the screen: an eye at y
    // 300 and height 50 lands at y 250.
    static VCGeoPoint2D EyeOnScreen(const MWElementActorHuman& actor)
    {
        MWVector3D eye;
        actor.GetEyePoint(eye);
        return VCGeoPoint2D(eye.x, eye.y - eye.z);
    }
    Member<MWOpal>* opal = nullptr;
};

TEST_F(OpalOlmedoPathsTest, TheMirrorsHoverDazzlesThoseWatchingHerAtTheLitPoint)
{
    opal = Selected<Member<MWOpal>>(100, 100);
    opal->abilityAvailable.fill(1);
    opal->grid = &engine->grid;
    engine->opal = opal;
    Enter(19);
    // Each later row departs from the first in one respect: the watcher's facing, planning, or
    // where Opal stands. The villains are turned by her place in that row, so in the shadow case
    // the watcher does face her and the shadow alone makes the difference.
    const struct {
        const char* name;
        VCGeoPoint2D opalAt;
        bool watching;
        uint8_t planning;
        bool dazzled;
    } cases[] = {
        {"watching her", {100, 100}, true, 0, true},
        {"looking away", {100, 100}, false, 0, false},
        {"only planning", {100, 100}, true, 1, false},
        {"she stands in a shadow", {410, 510}, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(*opal, c.opalAt.x, c.opalAt.y);
        auto* watcher = VillainAt(250, 300, c.opalAt, c.watching);
        // Another one watching her, away from the light.
        auto* aside = VillainAt(150, 500, c.opalAt, true);
        record.planMode = c.planning;
        // The light is aimed at the watcher's eye rather than his feet. The other villain stands
        // about 224 away (100 across, 200 down), so he shows that watching her isn't enough
        // without being at the lit point.
        engine->HoverMirrorMode(record, EyeOnScreen(*watcher));
        EXPECT_EQ(watcher->attentionDiverted != 0, c.dazzled);
        EXPECT_EQ(aside->attentionDiverted, 0);
        // The villains of one case must not be found by the hover of the next, which expects its
        // own pair of them.
        watcher->active = 0;
        engine->npcList.erase(std::remove(engine->npcList.begin(), engine->npcList.end(), watcher),
                              engine->npcList.end());
        engine->npcList.erase(std::remove(engine->npcList.begin(), engine->npcList.end(), aside),
                              engine->npcList.end());
    }
}

class OlmedoStonePathsTest : public OpalOlmedoPathsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the engine and the record used below are the
        // base fixture's. Olmedo is put at (100, 100), from which the distances in these tests are
        // counted.
        OpalOlmedoPathsTest::SetUp();
        olmedo = Selected<Member<MWOlmedo>>(100, 100);
        olmedo->sprite->worldPoint = MWVector3D(100, 100, 0);
        engine->olmedo = olmedo;
        Enter(24);
    }
    // Gathers the steps with command 131 from the sequences queued for Olmedo, in queue order. The
    // pointers are borrowed from those sequences and end with them, so the tests ask again after
    // each action rather than keep a list.
    std::vector<const MWSequenceElement*> Stones() const
    {
        std::vector<const MWSequenceElement*> stones;
        for (const MWSequence* sequence : QueuedFor(olmedo))
            for (const auto& step : sequence->elements)
                if (step->command == 131) stones.push_back(step.get());
        return stones;
    }
    Member<MWOlmedo>* olmedo = nullptr;
};

TEST_F(OlmedoStonePathsTest, TheHoverPicksOutTheVillainAndRefusesBeyondReach)
{
    auto* villain = VillainAt(300, 200, VCGeoPoint2D(100, 100));
    const VCGeoPoint2D onHim = villain->sprite->GetBoundingBox().GetCenter();
    // Planning: the stone cursor wherever it points, and the villain under it flashes.
    record.planMode = 1;
    // Cleared beforehand, so that the 1 expected below can come from nothing but this hover.
    villain->flashRequest = 0;
    engine->HoverOlmedoThrowMode(record, onHim);
    EXPECT_EQ(engine->cursorId, 166);
    EXPECT_EQ(villain->flashRequest, 1);
    engine->HoverOlmedoThrowMode(record, VCGeoPoint2D(100, 600) /* 500 away */);
    EXPECT_EQ(engine->cursorId, 166);
    // Not planning: beyond 461.2 the cursor refuses and the preview goes.
    record.planMode = 0;
    // Set to the opposite of what is expected, to show that the refusing hover itself takes the
    // preview away.
    engine->previewShown = 1;
    villain->flashRequest = 0;
    engine->HoverOlmedoThrowMode(record, VCGeoPoint2D(100, 600));
    EXPECT_EQ(engine->cursorId, 167);
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(villain->flashRequest, 0);
}

TEST_F(OlmedoStonePathsTest, AClickOnAVillainThrowsAtHim)
{
    auto* villain = VillainAt(300, 200, VCGeoPoint2D(100, 100));
    const VCGeoPoint2D onHim = villain->sprite->GetBoundingBox().GetCenter();
    engine->ExecuteOlmedoThrowMode(record, onHim);
    // An assertion rather than an expectation: it stops the test before the lines below index an
    // empty list.
    ASSERT_EQ(Stones().size(), 1u);
    EXPECT_EQ(Stones()[0]->target, villain);
    EXPECT_EQ(Stones()[0]->point, onHim);
    EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
    EXPECT_EQ(record.actionMode, 24);

    // Planned at him: marker 2 over him and the mode ends.
    engine->sequenceManager.sequences.clear();
    // With the queue emptied above, the same click is repeated under planning. It now ends in a
    // planned action on Olmedo and closes the mode, where the direct throw left mode 24 on.
    record.planMode = 1;
    engine->ExecuteOlmedoThrowMode(record, onHim);
    ASSERT_NE(olmedo->plannedAction, nullptr);
    EXPECT_EQ(olmedo->plannedAction->GetElementAt(0)->target, villain);
    const auto icons = PlannedIcons(engine->titBits);
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons.back().subtype, 2);
    EXPECT_EQ(icons.back().element, villain);
    EXPECT_EQ(record.actionMode, 0);
}

TEST_F(OlmedoStonePathsTest, HoldingOnANewVillainThrowsOnceAndEndsTheMode)
{
    auto* first = VillainAt(300, 200, VCGeoPoint2D(100, 100));
    auto* second = VillainAt(200, 350, VCGeoPoint2D(100, 100));
    const VCGeoPoint2D onFirst = first->sprite->GetBoundingBox().GetCenter();
    const VCGeoPoint2D onSecond = second->sprite->GetBoundingBox().GetCenter();
    // The held-button bit, set by hand because no dispatcher pass fills the record here.
    record.mouseEvents = 0x40;
    engine->ThrowStoneWhileHeld(record, onFirst);
    ASSERT_EQ(Stones().size(), 1u);
    EXPECT_EQ(Stones()[0]->target, first);
    EXPECT_EQ(engine->heldTarget, first);
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 1);
    EXPECT_EQ(engine->stillPasses, -100);
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(engine->stillCountFrozen, 1);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);

    // Held on the same villain: nothing more; moved onto another: one more stone at him.
    Enter(24);
    // Entering the mode again doesn't touch heldTarget, which still names the first villain. That
    // memory is what stops a second stone at him, and what lets the next call through once the
    // pointer is on someone else.
    engine->ThrowStoneWhileHeld(record, onFirst);
    EXPECT_EQ(Stones().size(), 1u);
    engine->ThrowStoneWhileHeld(record, onSecond);
    ASSERT_EQ(Stones().size(), 2u);
    EXPECT_EQ(Stones()[1]->target, second);
    EXPECT_EQ(engine->heldTarget, second);
}

} // namespace
