// The mobile element, built in code on ways of the engine's hiking guide and read from CART
// records of our level writer: speed commands, command-list choices and direction conditions,
// waiting and a blocked track, the noise tit-bit, shaking parts, the railroad of a train,
// MoveBy, Olmedo's actions, the save record by version, and hostile records and saves.
#include "Elements/MWElementMobile.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/MobileRecord.h"
#include "Platform/ShellRandom.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "World/MWLine.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"
#include "support/Elements/MobileTestSupport.h"
#include "support/ReportCollector.h"
#include "support/Sound/SoundStage.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"
#include "support/World/WorldModelTestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

using mobiletest::AddWay;
using mobiletest::Waypoint;

// Command bytes, little-endian.
void Word(std::vector<uint8_t>& out, uint16_t value)
{
    // The cast after the mask keeps the low byte, which goes out first, so 0x0102 becomes the
    // bytes 02 01.
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies the float's bytes exactly as they lie in memory, so NaN and infinities pass into a
// command unchanged. Going through memcpy avoids reading the float through a pointer of another
// type.
void Float(std::vector<uint8_t>& out, float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// Five bytes: the opcode and the speed as a float. The tests on cut lists and on saves count on
// this length.
std::vector<uint8_t> SpeedCommand(float speed)
{
    std::vector<uint8_t> out{MWElementMobile::kCommandSpeed};
    Float(out, speed);
    return out;
}

// Three bytes: the opcode and a 16-bit tick count. The save tests rely on this length when they
// work out how much of a paused list is left.
std::vector<uint8_t> WaitCommand(uint16_t ticks)
{
    std::vector<uint8_t> out{MWElementMobile::kCommandWait};
    Word(out, ticks);
    return out;
}

// Waypoint command bytes: entries of (direction condition, choices), each choice a weight and
// a command list.
struct Choice {
    // Compared with a roll from 1 to 100, added to the weights of the choices before it. Weights
    // that sum to less than 100 leave some rolls without a list.
    uint8_t weight;
    std::vector<uint8_t> commands;
};
struct Entry {
    // In the tests below, 0 runs for a mobile going forward, 1 matches forward but not backward,
    // and 2 is taken when going backward.
    uint8_t condition;
    std::vector<Choice> choices;
};

// Lays out a waypoint's command block with offsets counted from its first byte. One entry with one
// choice of a five-byte speed command gives 17 bytes: the count at 0, the entry at 2, its table at
// 5 and the list at 10, where a 16-bit length precedes the five command bytes.
std::vector<uint8_t> CommandBytes(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out;
    Word(out, static_cast<uint16_t>(entries.size()));
    // Each entry takes three bytes, its condition and a 16-bit table offset, after the two bytes
    // of the count. Tables therefore start at 2 + 3 x entries, and the offsets can be computed
    // before the entries themselves are written.
    const size_t header = out.size() + 3 * entries.size();
    // Tables and lists follow the entries, each table right before its lists.
    std::vector<uint8_t> tail;
    std::vector<uint16_t> tableOffsets;
    for (const Entry& entry : entries) {
        const size_t tableAt = header + tail.size();
        tableOffsets.push_back(static_cast<uint16_t>(tableAt));
        // A table is a 16-bit count and three bytes per choice, and its lists follow directly.
        // With two choices and the table at 5, the first list begins at 5 + 2 + 6 = 13.
        size_t listAt = tableAt + 2 + 3 * entry.choices.size();
        std::vector<uint8_t> table, lists;
        Word(table, static_cast<uint16_t>(entry.choices.size()));
        for (const Choice& choice : entry.choices) {
            table.push_back(choice.weight);
            // Taken before the list is appended, so the offset leads to the list's length word and
            // not to its first command.
            Word(table, static_cast<uint16_t>(listAt + lists.size()));
            Word(lists, static_cast<uint16_t>(choice.commands.size()));
            lists.insert(lists.end(), choice.commands.begin(), choice.commands.end());
        }
        tail.insert(tail.end(), table.begin(), table.end());
        tail.insert(tail.end(), lists.begin(), lists.end());
    }
    // The entries go out after the loop above because their table offsets are known only then.
    // They must be written before the tail, since every offset counts on them filling the bytes up
    // to the header size.
    for (size_t i = 0; i < entries.size(); ++i) {
        out.push_back(entries[i].condition);
        Word(out, tableOffsets[i]);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Gives each test a fresh engine with a one-layer grid and helpers that build a mobile and run
// command bytes on it directly, without going through a level file.
class MobileTest : public enginetest::EngineFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the engine must exist before its grid can be sized.
        enginetest::EngineFixture::SetUp();
        MakeEngine();
        ASSERT_TRUE(engine->grid.SetSize(16, 16));
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        // A static shared by the mobiles, not reset with a new engine. A count left by an earlier
        // test would otherwise carry over into this one.
        MWElementMobile::gEngineSoundCountdown = 0;
    }

    // A mobile at the first waypoint of a new way, with parts, driving towards the second.
    MWElementMobile* Mobile(const std::vector<MWWaypoint*>& waypoints, int partCount = 0)
    {
        // Handed to the engine through both lists, so a test that wants to delete the mobile
        // itself has to take it out of them first.
        auto* mobile = new MWElementMobile;
        engine->elementList.push_back(mobile);
        engine->mobileList.push_back(mobile);
        mobile->walker.SetWay(AddWay(waypoints));
        const VCGeoPoint2D start(waypoints[0]->x, waypoints[0]->y);
        // The sprite stands on the first waypoint from the start, so distances along the way are
        // measured from there.
        mobile->sprite->SetPosition(start);
        mobile->sprite->Update();
        for (int i = 0; i < partCount; ++i) {
            auto* part = new MWElementFXMasked;
            part->owner = mobile;
            // Parts stand 10 apart in x, so the second part of a mobile at (0, 0) starts at (10,
            // 0).
            part->sprite->SetPosition(start.Plus(VCGeoPoint2D(10.0f * i, 0)));
            part->sprite->Update();
            engine->elementList.push_back(part);
            mobile->parts.push_back(part);
            // Offsets and parts are parallel arrays: each part needs its own entry, and a save
            // whose offset count differs from the part count is refused.
            mobile->partOffsets.push_back(VCGeoPoint2D());
        }
        return mobile;
    }

    // Runs the list from its first command, as at a waypoint.
    static void RunList(MWElementMobile& mobile, const std::vector<uint8_t>& list)
    {
        // The mobile reads straight from the caller's vector, which must therefore outlive the
        // run. The loop ends when the bytes are used up, when the position is cleared, or when a
        // command returns false.
        mobile.commandPosition = list.data();
        mobile.commandBytesLeft = static_cast<uint16_t>(list.size());
        while (mobile.commandPosition != nullptr && mobile.commandBytesLeft > 0)
            if (!mobile.RunWaypointCommand()) break;
    }
};

// ---------------------------------------------------------------------------------------------
// Speed commands

TEST_F(MobileTest, AccelerationCommandSlowsToTheTargetOverTheDistance)
{
    // A new mobile drives at speed 10, and the named waypoint is 100 away. These two numbers give
    // the expected rate.
    MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(100, 0)});
    std::vector<uint8_t> slow{MWElementMobile::kCommandAccelerate};
    // After the opcode come the target speed as a float and the 16-bit index of the waypoint at
    // which it should be reached.
    Float(slow, 0.0f);
    Word(slow, 1);
    RunList(mobile, slow);
    // The rate comes from the target of 0 itself, (0 - 100) / 200; the mobile then slows
    // towards 0.1.
    EXPECT_FLOAT_EQ(mobile.targetSpeed, 0.1f);
    // From v² = v0² + 2as: (0² - 10²) / (2 x 100) = -0.5 per tick. Using the raised target of 0.1
    // instead would give a slightly different rate.
    EXPECT_EQ(mobile.acceleration, -0.5f);
    // Speed falls by 0.5 a tick: 0.5 is left after 19 ticks, and the 20th reaches the target,
    // where the speed is held at 0.1 and the acceleration is cleared. The bound of 100 stops the
    // loop if that does not happen.
    int ticks = 0;
    while (mobile.acceleration != 0.0f && ticks < 100) {
        mobile.StepMovement();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_FLOAT_EQ(mobile.speed, 0.1f);

    // At the named waypoint already: the target speed holds at once.
    std::vector<uint8_t> here{MWElementMobile::kCommandAccelerate};
    Float(here, 6.0f);
    Word(here, 0);
    // The slowing above has moved the mobile, so it is put back on waypoint 0. The distance is
    // then zero and no rate can be found by dividing by it.
    mobile.sprite->SetPosition(VCGeoPoint2D(0, 0));
    RunList(mobile, here);
    EXPECT_FLOAT_EQ(mobile.speed, 6.0f);
    EXPECT_EQ(mobile.acceleration, 0.0f);

    // A waypoint outside the way: warned about and skipped, the list goes on.
    ReportCollector reports;
    std::vector<uint8_t> outside{MWElementMobile::kCommandAccelerate};
    Float(outside, 1.0f);
    // The way has the indices 0 and 1, so 7 names nothing. The command's length is still known,
    // which is why the speed command behind it can be found and run.
    Word(outside, 7);
    const std::vector<uint8_t> then = SpeedCommand(3.0f);
    outside.insert(outside.end(), then.begin(), then.end());
    RunList(mobile, outside);
    EXPECT_EQ(reports.Count("referencing non-existing waypoint (7)"), 1);
    // Still the target of the command before: the skipped one wrote nothing, and a plain speed
    // command sets the speed without touching the target.
    EXPECT_FLOAT_EQ(mobile.targetSpeed, 6.0f);
    EXPECT_FLOAT_EQ(mobile.speed, 3.0f);
}

// A NaN or infinite speed is dropped and the old one kept, while a huge or negative finite value
// is taken as it is. The refused command's bytes must still be consumed.
TEST_F(MobileTest, SpeedCommandTakesOnlyAFiniteSpeed)
{
    struct Case {
        const char* name;
        float value;
        float speed;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 5.0f},
        {"infinity", infinity, 5.0f},
        {"minus infinity", -infinity, 5.0f},
        {"huge", 1.0e10f, 1.0e10f},
        {"backwards", -2.5f, -2.5f},
    };
    for (const Case& c : cases) {
        MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(100, 0)});
        // Differs from the default of 10 and from the value in each case, so a kept speed can be
        // told from one that was set or reset.
        mobile.speed = 5.0f;
        std::vector<uint8_t> list = SpeedCommand(c.value);
        // A wait behind the speed command shows that exactly five bytes were stepped over: from
        // any other position its opcode and tick count would not be read as written.
        const std::vector<uint8_t> then = WaitCommand(2);
        list.insert(list.end(), then.begin(), then.end());
        RunList(mobile, list);
        EXPECT_EQ(mobile.speed, c.speed) << c.name;
        EXPECT_EQ(mobile.waitTicks, 2u) << c.name << ": the list goes on";
    }
}

TEST_F(MobileTest, ListsThatDoNotFitTheirBytesOrHoldUnknownOpcodesEnd)
{
    MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(100, 0)});
    ReportCollector reports;
    // A speed command cut after two of its five bytes: the bytes-left count must not wrap.
    const std::vector<uint8_t> cut{MWElementMobile::kCommandSpeed, 0x00};
    RunList(mobile, cut);
    EXPECT_EQ(mobile.commandPosition, nullptr);
    EXPECT_EQ(mobile.commandBytesLeft, 0);
    EXPECT_FLOAT_EQ(mobile.speed, 10.0f);
    EXPECT_EQ(reports.Count("runs past its list"), 1);

    // The length of an unknown opcode is not known either, so there is no telling where the next
    // command starts. The list has to end here, unlike one with a bad waypoint index.
    std::vector<uint8_t> unknown{0x42};
    const std::vector<uint8_t> then = SpeedCommand(2.0f);
    unknown.insert(unknown.end(), then.begin(), then.end());
    RunList(mobile, unknown);
    EXPECT_EQ(reports.Count("Unknown mobile element waypoint command"), 1);
    EXPECT_EQ(mobile.commandPosition, nullptr);
    EXPECT_FLOAT_EQ(mobile.speed, 10.0f) << "nothing after the unknown opcode runs";
}

// ---------------------------------------------------------------------------------------------
// Choosing a command list at a waypoint

TEST_F(MobileTest, WeightsPickTheListByTheRoll)
{
    // 30 and 70 cover every roll, while 30 and 30 leave the rolls from 61 to 100 without a list.
    for (uint8_t second : {uint8_t(70), uint8_t(30)}) {
        const std::vector<uint8_t> bytes = CommandBytes(
            {{0, {{30, SpeedCommand(1.0f)}, {second, SpeedCommand(2.0f)}}}});
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            // Seeding twice with the same value lets the test see the roll the mobile is about to
            // draw. This works only while neither building the mobile nor anything else before the
            // choice draws a random number.
            ShellSeedRandom(seed);
            const int32_t roll = ShellRand() % 100 + 1;
            ShellSeedRandom(seed);
            MWElementMobile& mobile =
                *Mobile({Waypoint(0, 0, bytes), Waypoint(100, 0), Waypoint(200, 0)});
            mobile.speed = 5.0f;
            // Set by hand as if the mobile had just arrived here. Running the commands clears it
            // again once the list is finished.
            mobile.currentWaypoint = mobile.GetWalkerWaypoint();
            mobile.RunWaypointCommands();
            // The weights are added up in order. With 30 and 30, a roll of 45 takes the second
            // list, and a roll of 75 takes none and leaves the speed at 5.
            const float expected = roll <= 30 ? 1.0f : roll <= 30 + second ? 2.0f : 5.0f;
            EXPECT_FLOAT_EQ(mobile.speed, expected) << "weights 30/" << int(second) << " roll "
                                                    << roll;
            EXPECT_EQ(mobile.walker.current, 1) << "the mobile drives on in any case";
            EXPECT_EQ(mobile.currentWaypoint, nullptr);
        }
    }
}

TEST_F(MobileTest, DirectionConditionsPickTheEntry)
{
    const std::vector<uint8_t> forwardOnly = CommandBytes({{1, {{100, SpeedCommand(1.0f)}}}});
    // The first entry does not match a mobile going backward, so the search has to go on to the
    // second one.
    const std::vector<uint8_t> both = CommandBytes(
        {{1, {{100, SpeedCommand(1.0f)}}}, {2, {{100, SpeedCommand(2.0f)}}}});
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        uint8_t forward;
        float speed;
    };
    const Case cases[] = {
        {"forward entry, going forward", &forwardOnly, 1, 1.0f},
        {"forward entry, going backward: no commands", &forwardOnly, 0, 5.0f},
        {"second entry, going backward", &both, 0, 2.0f},
    };
    for (const Case& c : cases) {
        MWElementMobile& mobile =
            *Mobile({Waypoint(0, 0), Waypoint(100, 0, *c.bytes), Waypoint(200, 0)});
        // The middle waypoint has a neighbour on both sides, so the next index shows the direction
        // taken: 2 at x 200 going forward, 0 at x 0 going backward. The mobile sets out even when
        // no entry matches.
        mobile.walker.SetWaypointIndex(1);
        mobile.walker.forward = c.forward;
        mobile.speed = 5.0f;
        mobile.currentWaypoint = mobile.GetWalkerWaypoint();
        mobile.RunWaypointCommands();
        EXPECT_FLOAT_EQ(mobile.speed, c.speed) << c.name;
        EXPECT_EQ(mobile.walker.current, c.forward != 0 ? 2 : 0) << c.name;
        EXPECT_EQ(mobile.sprite->targetPoint, VCGeoPoint2D(c.forward != 0 ? 200 : 0, 0))
            << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting

TEST_F(MobileTest, WaitKeepsTheMobileAtTheWaypointThenRunsTheRest)
{
    // The speed command sits behind the wait in the same list, so the speed tells whether the rest
    // has run yet.
    std::vector<uint8_t> list = WaitCommand(25);
    const std::vector<uint8_t> then = SpeedCommand(3.0f);
    list.insert(list.end(), then.begin(), then.end());
    const std::vector<uint8_t> bytes = CommandBytes({{0, {{100, list}}}});
    MWElementMobile& mobile = *Mobile({Waypoint(0, 0, bytes), Waypoint(100, 0)}, 1);
    mobile.speed = 5.0f;
    mobile.currentWaypoint = mobile.GetWalkerWaypoint();
    // The first update runs the list as far as the wait. It takes nothing off the count, which
    // therefore still reads 25 afterwards.
    mobile.Update();
    EXPECT_EQ(mobile.waitTicks, 25u);
    EXPECT_FLOAT_EQ(mobile.parts[0]->speedFactor, MWElementMobile::kStillFactor);
    // Each update takes one tick off and does nothing else to the mobile: the place and the old
    // speed stay, even in the update that brings the count to 0.
    for (int tick = 0; tick < 25; ++tick) {
        mobile.Update();
        EXPECT_EQ(mobile.sprite->groundPoint, VCGeoPoint2D(0, 0)) << "tick " << tick;
        EXPECT_FLOAT_EQ(mobile.speed, 5.0f);
    }
    EXPECT_EQ(mobile.waitTicks, 0u);
    // The update after the last waiting tick runs the rest of the list and picks the next
    // waypoint. Driving begins with the one after that, at the new speed of 3.
    mobile.Update();
    EXPECT_FLOAT_EQ(mobile.speed, 3.0f);
    EXPECT_EQ(mobile.walker.current, 1);
    mobile.Update();
    EXPECT_EQ(mobile.sprite->groundPoint, VCGeoPoint2D(3, 0)) << "drives on";
}

TEST_F(MobileTest, ATrainWaitsWhileItsTrackIsBlocked)
{
    MWElementMobile& train = *Mobile({Waypoint(0, 0), Waypoint(400, 0)});
    train.moving = 1;
    // Built by hand and not registered with the grid, so it lives on the stack and must be taken
    // from the train before the test ends.
    MWSectorRailroad railroad;
    // A track from x -50 to 450 and y -50 to 50: the blocker at (150, 0) is on it, the same x at y
    // 200 is not.
    for (const VCGeoPoint2D& corner : {VCGeoPoint2D(-50, -50), VCGeoPoint2D(450, -50),
                                       VCGeoPoint2D(450, 50), VCGeoPoint2D(-50, 50)})
        railroad.AddPoint(corner);
    railroad.GetShapeClass();
    railroad.train = &train;
    railroad.limitPoint = VCGeoPoint2D(100, 0);
    railroad.sideVector = VCGeoVector2D(0, 1);
    train.railroad = &railroad;
    TestElement blocker;
    blocker.kind = 3;
    blocker.sprite->SetPosition(VCGeoPoint2D(150, 0));
    railroad.AddElement(&blocker);

    // The count goes from 2 to 1 and then stays at 1 while the track is blocked, however many
    // updates follow. It can reach 0 only once the blocker is gone.
    train.waitTicks = 2;
    train.Update();
    train.Update();
    EXPECT_EQ(train.waitTicks, 1u) << "blocked: one more tick";
    for (int i = 0; i < 5; ++i) train.Update();
    EXPECT_EQ(train.waitTicks, 1u);
    EXPECT_EQ(train.sprite->groundPoint, VCGeoPoint2D(0, 0));
    blocker.sprite->SetPosition(VCGeoPoint2D(150, 200)); // off the track
    train.Update();
    EXPECT_EQ(train.waitTicks, 0u);
    // The railroad is a local and goes away with this test, while the train belongs to the engine
    // and outlives it.
    train.railroad = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sounds, shaking and moving

TEST_F(MobileTest, NoiseTitBitCadenceFollowsTheSpeed)
{
    // The first tit-bit comes at tick 11 whatever the speed, then the gap shrinks as the mobile
    // gets faster: 5 ticks at 0.5, 3 at 2.5 and 1 from 4 on. The expected gaps fit 5 less the
    // whole part of the speed, taken without its sign and kept at 1 or more. Infinity and NaN get
    // the shortest gap.
    struct Case {
        float speed;
        std::vector<int> ticks; // the first ticks (from 1) with a tit-bit
    };
    const Case cases[] = {
        {0.5f, {11, 16, 21}},
        {2.5f, {11, 14, 17}},
        {6.0f, {11, 12, 13}},
        {-6.0f, {11, 12, 13}},
        {4.0f, {11, 12, 13}},
        {1.0e10f, {11, 12, 13}},
        {std::numeric_limits<float>::infinity(), {11, 12, 13}},
        {std::numeric_limits<float>::quiet_NaN(), {11, 12, 13}},
    };
    for (const Case& c : cases) {
        // The engine is shared by the cases, so icons from the one before are removed. Each case
        // also gets a new mobile, whose own countdown starts afresh.
        engine->titBits.icons.clear();
        MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(100, 0)});
        mobile.hasSounds = 1;
        mobile.speed = c.speed;
        mobile.waitTicks = 1000; // standing: only the sounds run
        std::vector<int> ticks;
        // 21 ticks are just enough for the slowest case, whose third tit-bit comes on the last of
        // them.
        for (int tick = 1; tick <= 21 && ticks.size() < 3; ++tick) {
            const size_t before = engine->titBits.icons.size();
            mobile.Update();
            if (engine->titBits.icons.size() > before) {
                ticks.push_back(tick);
                EXPECT_EQ(engine->titBits.icons.back().kind, 4u);
            }
        }
        EXPECT_EQ(ticks, c.ticks) << "speed " << c.speed;
    }
}

TEST_F(MobileTest, AMobileGivesItsSoundSourcesBack)
{
    MWElementMobile* mobile = Mobile({Waypoint(0, 0), Waypoint(100, 0)});
    // This test deletes the mobile itself, so the engine must not keep pointers to it.
    engine->elementList.pop_back();
    engine->mobileList.pop_back();
    // Slots can be empty, so their number says nothing; the filled ones are counted. Before the
    // first source there may be no manager at all, which counts as zero.
    const auto registered = [this] {
        size_t count = 0;
        if (sound.sourceManager != nullptr)
            for (const MWSoundSource* source : sound.sourceManager->GetSlots())
                count += source != nullptr;
        return count;
    };
    const size_t before = registered();
    mobile->hasSounds = 1;
    mobile->CreateSoundSources();
    ASSERT_EQ(registered(), before + 3);
    // Copied now because the mobile's own fields are gone after the delete. From then on these are
    // only addresses to look up and must not be dereferenced.
    const std::vector<MWSoundSource*> made{mobile->engineSources[0], mobile->engineSources[1],
                                           mobile->brakeSource};
    delete mobile;
    EXPECT_EQ(registered(), before);
    for (MWSoundSource* source : made) EXPECT_LT(sound.sourceManager->IndexOf(source), 0);

    // A finished mission leaves none behind.
    MWElementMobile* kept = Mobile({Waypoint(0, 0), Waypoint(100, 0)});
    // This one stays in the engine's lists, so taking down the engine has to delete it and give
    // its three sources back. The sound system outlives the engine and can still be asked.
    kept->hasSounds = 1;
    kept->CreateSoundSources();
    ASSERT_EQ(registered(), before + 3);
    engine.reset();
    EXPECT_EQ(registered(), before);
}

TEST_F(MobileTest, EngineSoundsPlayAgainAfterTheyEnd)
{
    SoundStage stage;
    stage.Start(sound);
    stage.AddSourceSound(117);
    MWElementMobile* mobile = Mobile({Waypoint(0, 0), Waypoint(100, 0)});
    mobile->hasSounds = 1;
    mobile->CreateSoundSources();
    // A level without placed sources has no clock: the mobile's first engine source takes the
    // registry's first slot, and still plays once per puff and stays the mobile's.
    MWSoundSource* puff = mobile->engineSources[0];
    ASSERT_EQ(sound.sourceManager->IndexOf(puff), 0);
    // A single round would not show whether the source survives the end of its sound. The second
    // needs it registered, idle and without a voice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Asking only marks the source; the update gives it a voice. After the mixing has played
        // the sound out, the next update notices the end and releases the voice.
        puff->RequestPlay();
        sound.Update();
        ASSERT_GE(puff->voiceIndex, 0);
        SoundStage::Mix(8);
        sound.Update();
        EXPECT_GE(sound.sourceManager->IndexOf(puff), 0);
        EXPECT_EQ(puff->active, 0);
        EXPECT_LT(puff->voiceIndex, 0);
    }
}

TEST_F(MobileTest, ShakingPartsJitterWithinOne)
{
    MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(1000, 0)}, 2);
    mobile.shake = 1;
    mobile.speed = 5.0f;
    const VCGeoPoint2D start0 = mobile.parts[0]->sprite->groundPoint;
    // The sum of the moves so far. A part must stand at its start plus this sum plus its current
    // offset; if old offsets were not replaced, the part would drift away from the mobile.
    VCGeoPoint2D moved;
    VCGeoPoint2D previous;
    float largest = 0.0f;
    for (int tick = 0; tick < 300; ++tick) {
        mobile.MoveBy(VCGeoVector2D(5, 0));
        moved = moved.Plus(VCGeoPoint2D(5, 0));
        const VCGeoPoint2D offset = mobile.partOffsets[0];
        // An offset wanders by at most 0.5 per axis and call, so a part trembles instead of
        // jumping about. The small margin allows for float rounding.
        EXPECT_LE(std::fabs(offset.x - previous.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(offset.y - previous.y), 0.5f + 1e-5f);
        ASSERT_LE(std::fabs(offset.x), 1.0f);
        ASSERT_LE(std::fabs(offset.y), 1.0f);
        const VCGeoPoint2D at = mobile.parts[0]->sprite->groundPoint;
        EXPECT_NEAR(at.x, start0.x + moved.x + offset.x, 1e-3f);
        EXPECT_NEAR(at.y, start0.y + offset.y, 1e-3f);
        // Without this the test would also pass for parts that do not shake at all.
        largest = std::max(largest, std::fabs(offset.x));
        previous = offset;
    }
    EXPECT_GT(largest, 0.5f) << "the offsets do wander";
    // At speed 5 the factor is 0.2, and the mobile of the next test has 0.1 at speed 10: both
    // equal 1 / speed.
    EXPECT_FLOAT_EQ(mobile.parts[1]->speedFactor, 0.2f);
}

TEST_F(MobileTest, MoveByMovesEverythingItCarries)
{
    MWElementMobile& mobile = *Mobile({Waypoint(100, 100), Waypoint(400, 100)}, 1);
    // A square reaching 20 to each side of (100, 100), so its lowest corner is (80, 80) and ends
    // at (85, 77) after the move.
    mobiletest::GiveSquareFootprint(mobile, VCGeoPoint2D(100, 100), 20.0f);
    auto* obstacle = new MWSightObstacle;
    obstacle->groundBox = VCGeoBoundingBox2D(90, 90, 110, 110);
    mobile.sightObstacles.push_back(obstacle);
    mobile.bounds = obstacle->groundBox;
    mobile.operatingPoint = VCGeoPoint2D(130, 100);
    mobile.r1 = VCGeoPoint2D(80, 100);
    mobile.r2 = VCGeoPoint2D(120, 100);
    // The first two are the place of the sound and move along. The third has to keep its 10.
    mobile.soundPoint[0] = 100;
    mobile.soundPoint[1] = 110;
    mobile.soundPoint[2] = 10;
    TestElement driver;
    driver.sprite->SetPosition(VCGeoPoint2D(130, 100));
    mobile.SetOperatorPC(&driver);
    // Taken as values before the move, since the lines and points themselves are shifted in place.
    const VCGeoPoint2D line0 = (*mobile.lines.GetAt(0))->p0;
    const VCGeoPoint2D point0 = **mobile.points.GetAt(0);
    const VCGeoPoint2D part0 = mobile.parts[0]->sprite->groundPoint;

    // Different amounts in x and y, one of them negative, so swapped axes or a lost sign would
    // show.
    const VCGeoVector2D v(5, -3);
    mobile.MoveBy(v);
    EXPECT_EQ(mobile.sprite->groundPoint, VCGeoPoint2D(105, 97));
    EXPECT_EQ(mobile.sprite->previousGroundPoint, VCGeoPoint2D(100, 100));
    EXPECT_EQ(mobile.lastMove, v);
    EXPECT_EQ(*mobile.outline.GetPoint(0), VCGeoPoint2D(85, 77));
    EXPECT_EQ(mobile.boundingBox.min, VCGeoPoint2D(85, 77));
    EXPECT_EQ(mobile.bounds.min, VCGeoPoint2D(95, 87));
    EXPECT_EQ((*mobile.lines.GetAt(0))->p0, line0.Plus(v));
    EXPECT_EQ(VCGeoPoint2D(**mobile.points.GetAt(0)), point0.Plus(v));
    EXPECT_EQ(mobile.operatingPoint, VCGeoPoint2D(135, 97));
    EXPECT_EQ(mobile.r1, VCGeoPoint2D(85, 97));
    EXPECT_EQ(mobile.r2, VCGeoPoint2D(125, 97));
    EXPECT_EQ(driver.sprite->groundPoint, VCGeoPoint2D(135, 97));
    EXPECT_EQ(mobile.parts[0]->sprite->groundPoint, part0.Plus(v));
    EXPECT_FLOAT_EQ(mobile.soundPoint[0], 105);
    EXPECT_FLOAT_EQ(mobile.soundPoint[1], 107);
    EXPECT_FLOAT_EQ(mobile.soundPoint[2], 10);
    EXPECT_FLOAT_EQ(mobile.parts[0]->speedFactor, 0.1f);
    // A reciprocal of the speed has no value at 0, so a standing mobile gets the fixed still
    // factor.
    mobile.speed = 0.0f;
    mobile.MoveBy(VCGeoVector2D());
    EXPECT_FLOAT_EQ(mobile.parts[0]->speedFactor, MWElementMobile::kStillFactor);
    // The driver is a local element and would leave the mobile with a dangling pointer.
    mobile.SetOperatorPC(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The railroad of a train

TEST_F(MobileTest, ATrainLaysItsRailroadAndLines)
{
    // The way runs from right to left; the track is ordered by x.
    MWElementMobile& train = *Mobile({Waypoint(400, 100), Waypoint(200, 100), Waypoint(0, 100)}, 1);
    // The helper put the mobile at the way's first point, (400, 100). It is moved to the middle so
    // that the footprint's crossings lie well inside the track.
    train.sprite->SetPosition(VCGeoPoint2D(200, 100));
    train.sprite->Update();
    mobiletest::GiveSquareFootprint(train, VCGeoPoint2D(200, 100), 20.0f);
    train.moving = 1;
    // The two display lines run at this distance from the way, y 130 and 70. The sector itself
    // reaches 20 further, to y 150 and 50.
    train.trackHalfWidth = 30.0f;
    train.displayOrder = 2; // stored plus 1
    MWSector* sector = nullptr;
    MWLine* first = nullptr;
    MWLine* second = nullptr;
    ASSERT_EQ(train.BuildRailroadSectors(3, sector, first, second),
              MWElementMobile::RailroadResult::Built);
    auto* railroad = static_cast<MWSectorRailroad*>(sector);
    EXPECT_EQ(train.railroad, railroad);
    EXPECT_EQ(railroad->train, &train);
    // Travelling towards smaller x, the front point is the left crossing.
    EXPECT_EQ(train.r2, VCGeoPoint2D(180, 100));
    EXPECT_EQ(train.r1, VCGeoPoint2D(220, 100));
    EXPECT_EQ(railroad->trackDirection, VCGeoVector2D(1, 0));
    EXPECT_NEAR(railroad->sideVector.x, 0.0f, 1e-6f);
    EXPECT_NEAR(railroad->sideVector.y, 1.0f, 1e-6f);
    // The track is laid from smaller to larger x although the way runs the other way, so the
    // corners start at the left end.
    const std::vector<VCGeoPoint2D> corners{{0, 150}, {0, 50}, {400, 50}, {400, 150}};
    ASSERT_EQ(railroad->GetPointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(railroad->GetPoint(i)->x, corners[i].x, 1e-4f) << i;
        EXPECT_NEAR(railroad->GetPoint(i)->y, corners[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(railroad->box.min, VCGeoPoint2D(0, 50));
    // The reference is the track's end: (400, 100) plus the front point's offset.
    EXPECT_EQ(railroad->limitPoint, VCGeoPoint2D(380, 100));
    EXPECT_EQ(train.r3, VCGeoPoint2D(380, 100));
    EXPECT_EQ(train.backReference, VCGeoPoint2D(420, 100));
    // Layers: 3 - 2 x 2 = -1, the sprites one above.
    EXPECT_EQ(train.sprite->displayLayer, 0);
    EXPECT_EQ(train.parts[0]->sprite->displayLayer, 0);
    // The results come back as base pointers, and the casts are valid only because the call
    // reported the railroad as built.
    auto* front = static_cast<MWLineDisplayOrder*>(first);
    auto* back = static_cast<MWLineDisplayOrder*>(second);
    EXPECT_EQ(front->level, -1);
    EXPECT_EQ(front->front, 1);
    EXPECT_EQ(front->owner, &train);
    EXPECT_NEAR(front->p0.y, 130.0f, 1e-4f);
    EXPECT_NEAR(front->p1.x, 400.0f, 1e-4f);
    EXPECT_EQ(back->front, 0);
    EXPECT_NEAR(back->p0.y, 70.0f, 1e-4f);
    EXPECT_EQ(railroad->frontLine, front);
    EXPECT_EQ(railroad->backLine, back);
    // Points from the left end to the right one, like the track direction, and not along the way's
    // own order.
    VCGeoVector2D track;
    train.GetTrackVector(track);
    EXPECT_EQ(track, VCGeoVector2D(400, 0));
    // Nobody registered them: the grid would own them.
    train.railroad = nullptr;
    delete railroad;
    delete front;
    delete back;
}

TEST_F(MobileTest, ARailroadWithoutTwoCrossingsOrLengthFails)
{
    ReportCollector reports;
    MWSector* sector = nullptr;
    MWLine* first = nullptr;
    MWLine* second = nullptr;
    // The mobile is not marked as a train, which is an answer of its own and not a failure.
    MWElementMobile& standing = *Mobile({Waypoint(0, 0), Waypoint(400, 0)});
    EXPECT_EQ(standing.BuildRailroadSectors(1, sector, first, second),
              MWElementMobile::RailroadResult::NotATrain);

    MWElementMobile& away = *Mobile({Waypoint(0, 0), Waypoint(400, 0)});
    away.moving = 1;
    // The footprint covers y 280 to 320 and the way runs along y 0, so the outline is not crossed
    // and there are no front and back points to build from.
    mobiletest::GiveSquareFootprint(away, VCGeoPoint2D(200, 300), 20.0f);
    EXPECT_EQ(away.BuildRailroadSectors(1, sector, first, second),
              MWElementMobile::RailroadResult::Failed);
    EXPECT_EQ(reports.Count("does not cross its outline twice"), 1);

    // A way that ends where it starts has a distance of zero between its ends, and no track
    // direction can be derived from that. The footprint lies on the way, so the check for two
    // crossings is passed first.
    MWElementMobile& loop = *Mobile({Waypoint(0, 0), Waypoint(100, 0), Waypoint(0, 0)});
    loop.moving = 1;
    mobiletest::GiveSquareFootprint(loop, VCGeoPoint2D(0, 0), 20.0f);
    EXPECT_EQ(loop.BuildRailroadSectors(1, sector, first, second),
              MWElementMobile::RailroadResult::Failed);
    EXPECT_EQ(reports.Count("track has no length"), 1);
    // Failed calls leave the results and the train's own pointer as they were, so a caller has
    // nothing to delete.
    EXPECT_EQ(sector, nullptr);
    EXPECT_EQ(loop.railroad, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Olmedo drives

TEST_F(MobileTest, OnlyOlmedoDrivesAnOperableMobile)
{
    MWElementMobile& mobile = *Mobile({Waypoint(0, 0), Waypoint(100, 0)}, 1);
    mobile.operable = 1;
    // An operable mobile can be taken over while it stands; the refusal below with this flag
    // cleared is the same request made of a moving one.
    mobile.stopped = 1;
    mobile.operatingPoint = VCGeoPoint2D(20, 0);
    MWOlmedo olmedo;
    MWBrannock brannock;
    const MWElementEvent* cursor = mobile.GetCursorEvent(&olmedo);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->cursorId, 144);
    EXPECT_EQ(mobile.GetCursorEvent(&brannock), nullptr);
    mobile.SetOperatorPC(&olmedo);
    EXPECT_EQ(mobile.GetCursorEvent(&olmedo), nullptr) << "he drives it already";
    mobile.SetOperatorPC(nullptr);

    // Brannock is refused for an action that is then tried with Olmedo, and Olmedo for action 3:
    // both the person and the action number count.
    EXPECT_FALSE(mobile.CanPerformAction(VCGeoPoint2D(0, 0), &brannock, 1));
    EXPECT_FALSE(mobile.CanPerformAction(VCGeoPoint2D(0, 0), &olmedo, 3));
    mobile.stopped = 0;
    EXPECT_FALSE(mobile.CanPerformAction(VCGeoPoint2D(0, 0), &olmedo, 1)) << "moving";
    mobile.stopped = 1;

    // Planned: the walk to the operating point and the drive with him.
    GameInput input;
    // In plan mode the click stores two sequences on Olmedo instead of acting at once, and the
    // mode is switched off by the call.
    input.planMode = 1;
    mobile.PerformAction(input, VCGeoPoint2D(0, 0), 0, &olmedo);
    EXPECT_EQ(input.planMode, 0);
    ASSERT_NE(olmedo.plannedAction, nullptr);
    // Tests for an empty sequence before taking its first element, so that a missing step fails
    // the assertion below instead of reading past the vector.
    const MWSequenceElement* walk = olmedo.plannedAction->elements.empty() ? nullptr : olmedo.plannedAction->elements[0].get();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->command, MWStepCommand::kApproach);
    EXPECT_EQ(walk->point, VCGeoPoint2D(20, 0));
    ASSERT_NE(olmedo.plannedJointAction, nullptr);
    const MWSequenceElement* drive = olmedo.plannedJointAction->elements.empty()
                                            ? nullptr
                                            : olmedo.plannedJointAction->elements[0].get();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->command, 133);
    EXPECT_EQ(drive->target, &mobile);
    ASSERT_FALSE(engine->titBits.icons.empty());
    EXPECT_EQ(engine->titBits.icons.back().kind, 2u);
    EXPECT_EQ(engine->titBits.icons.back().subtype, 17);

    // Brannock is refused; Olmedo sets out.
    mobile.PerformAction(0, VCGeoPoint2D(0, 0), 0, &brannock);
    EXPECT_EQ(brannock.lastVoiceLine, 0);
    mobile.PerformAction(0, VCGeoPoint2D(0, 0), 0, &olmedo);
    EXPECT_EQ(olmedo.lastVoiceLine, 1) << "on his way";

    // Commands from a sequence reach the mobile here. The two it knows change its stopped flag and
    // mark the step done at once.
    MWSequenceElement go;
    go.command = MWStepCommand::kMobileMoveOn;
    mobile.HandleSequenceCommand(&go);
    EXPECT_EQ(mobile.stopped, 0);
    EXPECT_EQ(go.state, MWSequenceElement::kDone);
    MWSequenceElement stop;
    stop.command = MWStepCommand::kMobileStop;
    mobile.HandleSequenceCommand(&stop);
    EXPECT_EQ(mobile.stopped, 1);
    // A command the mobile does not handle must not be reported as done, or the sequence would go
    // on as if it had been carried out.
    MWSequenceElement other;
    other.command = 45;
    mobile.HandleSequenceCommand(&other);
    EXPECT_NE(other.state, MWSequenceElement::kDone);
}

// ---------------------------------------------------------------------------------------------
// The save record

class MobileSaveTest : public MobileTest {
protected:
    // A driving mobile with one part, paused in the middle of a waypoint's list.
    MWElementMobile* Saved()
    {
        // Eight bytes: a wait of three and a speed command of five. Paused after the wait, the
        // mobile has five bytes left to run.
        std::vector<uint8_t> list = WaitCommand(5);
        const std::vector<uint8_t> then = SpeedCommand(3.0f);
        list.insert(list.end(), then.begin(), then.end());
        MWElementMobile* mobile =
            Mobile({Waypoint(0, 0, CommandBytes({{0, {{100, list}}}})), Waypoint(100, 0)}, 1);
        mobiletest::GiveSquareFootprint(*mobile, VCGeoPoint2D(0, 0), 10.0f);
        return mobile;
    }
    // Gives the saved fields values a fresh mobile does not have. The floats have exact binary
    // forms, so they come back equal, and 7.25 also serves as a mark to find the speed in the
    // bytes.
    static void Drive(MWElementMobile& mobile)
    {
        mobile.speed = 7.25f;
        mobile.targetSpeed = 2.0f;
        mobile.acceleration = -0.125f;
        mobile.partsAnimation = 3;
        mobile.noiseCountdown = 4;
        mobile.operatingPoint = VCGeoPoint2D(12, 3);
        mobile.r1 = VCGeoPoint2D(-10, 0);
        mobile.r2 = VCGeoPoint2D(10, 0);
        mobile.partOffsets[0] = VCGeoPoint2D(0.25f, -0.5f);
        mobile.currentWaypoint = mobile.GetWalkerWaypoint();
        mobile.RunWaypointCommands(); // paused by the wait, three bytes run
        // Replaces the 5 that the wait command has just set. The four bytes differ, so a wrong
        // width or byte order would show up on loading.
        mobile.waitTicks = 0x01020304;
    }
    std::vector<uint8_t> Save(MWElementMobile& mobile, uint32_t version)
    {
        WorldModelTestFile out;
        EXPECT_TRUE(mobile.Serialize(out.Writing(version)));
        return out.Written();
    }
    bool Load(MWElementMobile& mobile, const std::vector<uint8_t>& bytes, uint32_t version)
    {
        WorldModelTestFile in;
        return mobile.Serialize(in.Reading(bytes, version));
    }
    // Returns the place of the first match, or the size of the data when there is none, so callers
    // must check the result before using it.
    static size_t Find(const std::vector<uint8_t>& bytes, float value)
    {
        uint8_t pattern[4];
        std::memcpy(pattern, &value, 4);
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (std::memcmp(bytes.data() + i, pattern, 4) == 0) return i;
        return bytes.size();
    }
};

TEST_F(MobileSaveTest, VersionsAddTheSoundsAndTheAnimals)
{
    MWElementMobile& mobile = *Saved();
    Drive(mobile);
    // Animals are saved as references to elements. The mobile that is loaded lives in the same
    // engine, so the reference can be looked up again there.
    engine->elementList.push_back(new TestElement); // an element the reference resolves to
    mobile.animalsNear.AddTail(engine->elementList.back());
    // Each pair differs only in the mobile's own fields: the sound part from 262 (two indices
    // and the braking byte), the second engine source from 276, the animals from 286.
    struct Pair {
        uint32_t before, from;
        size_t added;
    };
    // Five bytes are two 16-bit indices and the braking byte. Three are the index of the second
    // engine source and the byte that says which engine is next. Eight are a 32-bit count and one
    // 32-bit reference, because the mobile has one animal near.
    for (const Pair& p : {Pair{261, 262, 5}, Pair{275, 276, 3}, Pair{285, 286, 8}})
        EXPECT_EQ(Save(mobile, p.from).size(), Save(mobile, p.before).size() + p.added)
            << "versions " << p.before << " and " << p.from;
    struct Case {
        uint32_t version;
        bool animals;
    };
    // Versions on both sides of each change are loaded. Version 200 is below all of them and still
    // brings the animals back.
    const Case cases[] = {{261, false}, {262, false}, {275, false}, {276, false},
                          {285, false}, {286, true},  {295, true},  {200, true}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Save(mobile, c.version);
        MWElementMobile& loaded = *Saved();
        ASSERT_TRUE(Load(loaded, bytes, c.version)) << "version " << c.version;
        EXPECT_FLOAT_EQ(loaded.speed, 7.25f);
        EXPECT_FLOAT_EQ(loaded.acceleration, -0.125f);
        EXPECT_EQ(loaded.waitTicks, 0x01020304u);
        EXPECT_EQ(loaded.partsAnimation, 3u);
        EXPECT_EQ(loaded.operatingPoint, VCGeoPoint2D(12, 3));
        EXPECT_EQ(loaded.partOffsets[0], VCGeoPoint2D(0.25f, -0.5f));
        EXPECT_EQ(loaded.currentWaypoint, loaded.GetWalkerWaypoint());
        ASSERT_NE(loaded.commandPosition, nullptr);
        // Each mobile has its own copy of the commands, so the pointers differ by design. What
        // must agree is the distance from the start of the list, here 3.
        EXPECT_EQ(loaded.commandPosition - loaded.currentWaypoint->commands.get(),
                  mobile.commandPosition - mobile.currentWaypoint->commands.get());
        EXPECT_EQ(loaded.commandBytesLeft, 5);
        EXPECT_EQ(loaded.animalsNear.GetCount(), c.animals ? 1u : 0u) << c.version;
    }
    // The position is saved from the start waypoint: a loaded mobile carries its outline there.
    mobile.MoveBy(VCGeoVector2D(30, 0));
    MWElementMobile& moved = *Saved();
    ASSERT_TRUE(Load(moved, Save(mobile, 295), 295));
    // The footprint was built from -10 to 10 around the start waypoint, and the loaded position is
    // 30 further on: -10 + 30 = 20. The crossing point r2 was at 10 and was moved to 40 before the
    // save.
    EXPECT_EQ(moved.boundingBox.min, VCGeoPoint2D(20, -10));
    EXPECT_EQ(moved.r2, VCGeoPoint2D(40, 0));
}

TEST_F(MobileSaveTest, HostileSavesFailTheRecord)
{
    MWElementMobile& mobile = *Saved();
    Drive(mobile);
    const std::vector<uint8_t> good = Save(mobile, 295);
    // The offsets below are counted from the place of the speed, so adding or reordering fields
    // near it means changing them too.
    const size_t speedAt = Find(good, 7.25f);
    ASSERT_LT(speedAt, good.size());
    // The part's record comes first; the mobile's fields start at its stopped byte.
    WorldModelTestFile partOnly;
    ASSERT_TRUE(mobile.parts[0]->Serialize(partOnly.Writing(295)));
    const size_t fieldsAt = partOnly.Written().size();
    // The 32-bit command offset begins ten bytes ahead of the speed: its own four bytes, then a
    // field of two and one of four.
    const size_t offsetAt = speedAt - 4 - 2 - 4;
    const size_t animalsAt = speedAt + 12 + 16;
    // After the animals (none) the three sound indices, the next engine and the braking byte;
    // then the element's record and nothing else.
    const size_t baseAt = animalsAt + 4 + 8;
    WorldModelTestFile base;
    // The qualified call writes the base element's part alone, without the mobile's fields.
    ASSERT_TRUE(mobile.MWElement::Serialize(base.Writing(295)));
    const std::vector<uint8_t> elementBytes = base.Written();
    // Pins the layout assumed above. If a field were added, this would fail first, instead of the
    // patches below silently hitting the wrong bytes.
    ASSERT_EQ(good.size(), baseAt + elementBytes.size());
    EXPECT_TRUE(std::equal(elementBytes.begin(), elementBytes.end(), good.begin() + baseAt));

    // Returns a copy of the good save with one field overwritten, low byte first. A value of
    // 0x8000 with width 4 writes 00 80 00 00.
    const auto patched = [&](size_t at, uint32_t value, size_t width) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    uint32_t nan;
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan, &quiet, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One field is wrong at a time. The mobile has one part, so an offset count of 2 must be
    // refused, and the list is eight bytes long, far short of 0x8000. The huge counts have to be
    // caught before anything is sized or read by them.
    const Case cases[] = {
        {"offset count not the part count", patched(fieldsAt + 1, 2, 4)},
        {"offset count 0xFFFFFFFF", patched(fieldsAt + 1, 0xFFFFFFFF, 4)},
        {"command offset past the list", patched(offsetAt, 0x8000, 4)},
        {"command offset 0xFFFFFFFE", patched(offsetAt, 0xFFFFFFFE, 4)},
        {"speed NaN", patched(speedAt, nan, 4)},
        {"animal count 0xFFFFFFFF", patched(animalsAt, 0xFFFFFFFF, 4)},
        {"no element record", std::vector<uint8_t>(good.begin(), good.begin() + baseAt)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + speedAt)},
    };
    for (const Case& c : cases) {
        // A new mobile for each case, as a failed load may have changed some of its fields
        // already.
        MWElementMobile& loaded = *Saved();
        EXPECT_FALSE(Load(loaded, c.bytes, 295)) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Level records

class MobileRecordTest : public MobileTest {
protected:
    void SetUp() override
    {
        MobileTest::SetUp();
        // Way 0 of the records below, with the indices 0 to 2. Its middle point (300, 100) is
        // where a record that starts at waypoint 1 places its mobile.
        AddWay({Waypoint(100, 100), Waypoint(300, 100), Waypoint(500, 100)});
    }
    // A record that loads without complaint. Other tests change single fields of it, so a failure
    // there comes from the changed field.
    static MobileRecord Sound()
    {
        MobileRecord record;
        // Corners are relative to the mobile's place: (-20, -10) ends up at (280, 90) when it
        // starts at (300, 100). The operating point is relative in the same way.
        record.footprint = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}};
        record.hasSounds = 1;
        record.soundA = 5;
        record.soundB = 6;
        record.soundC = 7;
        record.shake = 1;
        record.operable = 1;
        record.operatingX = 30;
        record.operatingY = 0;
        record.way = 0;
        record.startWaypoint = 1;
        record.train = 1;
        record.trackHalfWidth = 12;
        record.displayOrder = 0;
        return record;
    }
    // Returns the number of bytes used, which equals the payload's size for a good hunk, or the
    // failure value.
    uint32_t Read(const LevelBytes& payload)
    {
        return ReadPayload(payload, &MWEngine::LoadMobileHunk);
    }
};

TEST_F(MobileRecordTest, ATrainIsReadPlacedAndLaysItsRailroad)
{
    const LevelBytes payload = MobileRecord::Hunk({Sound()});
    EXPECT_EQ(Read(payload), payload.Size());
    ASSERT_EQ(engine->mobileList.size(), 1u);
    MWElementMobile& mobile = *engine->mobileList[0];
    EXPECT_EQ(mobile.sprite->groundPoint, VCGeoPoint2D(300, 100));
    EXPECT_EQ(*mobile.outline.GetPoint(0), VCGeoPoint2D(280, 90));
    EXPECT_EQ(mobile.lines.GetCount(), 4u);
    EXPECT_EQ(mobile.points.GetCount(), 4u);
    EXPECT_EQ((*mobile.lines.GetAt(0))->outerRadius, 15.0f);
    EXPECT_EQ(mobile.operatingPoint, VCGeoPoint2D(330, 100));
    EXPECT_FLOAT_EQ(mobile.soundPoint[0], 305);
    // The second and third sound values are both added to the mobile's y: 6 + 7 + 100 = 113. The
    // first one goes to x, 300 + 5.
    EXPECT_FLOAT_EQ(mobile.soundPoint[1], 6 + 7 + 100);
    EXPECT_EQ(mobile.stopped, 1) << "an operable mobile waits for its driver";
    EXPECT_EQ(mobile.displayOrder, 1);
    EXPECT_FLOAT_EQ(mobile.trackHalfWidth, 12.0f);
    ASSERT_NE(mobile.railroad, nullptr);
    // This train heads for larger x, so its front point is the right-hand crossing, the mirror
    // image of the train built by hand above.
    EXPECT_EQ(mobile.r2, VCGeoPoint2D(320, 100));
    EXPECT_EQ(mobile.r1, VCGeoPoint2D(280, 100));
    EXPECT_EQ(MWSprite::gMovingMobileCount, 1u);

    // Once started, it runs the start waypoint's commands and sets out for the next one.
    EXPECT_EQ(mobile.currentWaypoint, mobile.GetWalkerWaypoint());
    // Cleared here in place of a driver, since an operable mobile stays where it is after loading.
    mobile.stopped = 0;
    mobile.Update();
    EXPECT_EQ(mobile.walker.current, 2);
    EXPECT_EQ(mobile.facing, VCGeoVector2D(1, 0));
    // The first update spent its turn at the start waypoint. This one drives on at the default
    // speed of 10, and the front point moves along from 320 to 330.
    mobile.Update();
    EXPECT_EQ(mobile.sprite->groundPoint, VCGeoPoint2D(310, 100));
    EXPECT_EQ(mobile.r2, VCGeoPoint2D(330, 100));
    EXPECT_EQ(mobile.parts.size(), 0u);
}

// The level's big gun is the mobile one of whose parts is drawn from the sprite file of that
// name: the hunk remembers it, and a level without it has none.
TEST_F(MobileRecordTest, APartDrawnFromTheBigGunsSpriteMakesItsMobileTheLevelsBigGun)
{
    SpriteFile file;
    file.frameWidth = 4;
    file.frameHeight = 4;
    file.pictures = {SolidSpritePicture(4, 4, 0xF800)};
    SpriteFileProfile profile;
    profile.name = "gun";
    SpriteFileRow row;
    row.frames = {{0, 1, 0, 0, 0, 0}};
    profile.rows = {row};
    file.profiles = {profile};
    // The files are written below the working directory, where the game looks for its animations,
    // and they must be there before a record naming them is read.
    std::filesystem::create_directories("data/animations");
    // The game opens its files by their names in lower case.
    for (const char* name : {"level10_big gattling", "level10_wagon"})
        ASSERT_TRUE(
            WriteSpriteFile(file).WriteFile(std::string("data/animations/") + name + ".mwf"));
    const auto mobileDrawnFrom = [](const char* sprite) {
        MobileRecord record = Sound();
        // Not trains, so no railroad is laid and three mobiles can share one way.
        record.train = 0;
        EffectRecord part;
        part.spriteFile = sprite;
        part.profile = "gun";
        part.x = 300;
        part.y = 100;
        part.height = 5;
        record.parts = {part};
        return record;
    };
    const LevelBytes wagon = MobileRecord::Hunk({mobileDrawnFrom("Level10_Wagon")});
    ASSERT_EQ(Read(wagon), wagon.Size());
    ASSERT_EQ(engine->mobileList.size(), 1u);
    ASSERT_EQ(engine->mobileList[0]->parts.size(), 1u) << "the part is read";
    EXPECT_EQ(engine->mainMobile, nullptr);
    // Read into the same engine, so its two mobiles join the first one as numbers 1 and 2. The
    // wagon comes first to show that the sprite decides and not the order.
    const LevelBytes both = MobileRecord::Hunk(
        {mobileDrawnFrom("Level10_Wagon"), mobileDrawnFrom("Level10_Big Gattling")});
    ASSERT_EQ(Read(both), both.Size());
    ASSERT_EQ(engine->mobileList.size(), 3u);
    EXPECT_EQ(engine->mainMobile, engine->mobileList[2]);
}

TEST_F(MobileRecordTest, AWayLongerThanTheWalkerCountsFailsTheRecord)
{
    struct Case {
        size_t waypoints;
        uint16_t start;
        bool read;
    };
    // The last index allowed is 255, the most eight bits can hold. The way of 257 fails although
    // it starts at waypoint 1, so the length of the way is what counts and not the start alone.
    const Case cases[] = {{256, 255, true}, {257, 1, false}, {300, 280, false}};
    for (const Case& c : cases) {
        // A new engine drops the earlier case's ways and mobiles, and with them the grid's
        // settings, which have to be made again.
        MakeEngine();
        engine->grid.SetSize(16, 16);
        engine->grid.SetLayerCount(1);
        std::vector<MWWaypoint*> waypoints;
        for (size_t i = 0; i < c.waypoints; ++i)
            waypoints.push_back(Waypoint(static_cast<int16_t>(100 + i), 100));
        ReportCollector reports;
        MobileRecord record = Sound();
        record.way = AddWay(waypoints);
        record.startWaypoint = c.start;
        const LevelBytes payload = MobileRecord::Hunk({record});
        if (c.read) {
            ASSERT_EQ(Read(payload), payload.Size()) << c.waypoints;
            EXPECT_EQ(engine->mobileList.back()->walker.current, c.start);
        } else {
            EXPECT_EQ(Read(payload), MWEngine::kHunkFailed) << c.waypoints;
            EXPECT_EQ(reports.Count("more than a walker can step through"), 1) << c.waypoints;
        }
    }
}

TEST_F(MobileRecordTest, ARailroadKeepsNoLineTheGridRefused)
{
    // The layer's line list is full: the railroad is registered, its two lines are refused.
    for (size_t i = 0; i < MWFastFindGrid::kMaxListEntries; ++i) {
        auto* line = new MWLine;
        line->p0 = VCGeoPoint2D(900, 900);
        line->p1 = VCGeoPoint2D(901, 900);
        ASSERT_TRUE(engine->grid.RegisterLine(line, 0, true)) << i;
    }
    const LevelBytes payload = MobileRecord::Hunk({Sound()});
    EXPECT_EQ(Read(payload), MWEngine::kHunkFailed);
    MWSectorRailroad* railroad = nullptr;
    // The table can have empty slots. The kind is compared before the cast because other sorts of
    // sectors may stand in the same table.
    for (MWSector* sector : engine->grid.GetSectorTable())
        if (sector != nullptr && sector->kindBits == MWSectorRailroad::kKind)
            railroad = static_cast<MWSectorRailroad*>(sector);
    ASSERT_NE(railroad, nullptr) << "the grid owns the railroad";
    // The refused lines belong to nobody and are not kept, so the railroad in the grid and the
    // mobile in its list must both have dropped their pointers to them.
    EXPECT_EQ(railroad->frontLine, nullptr);
    EXPECT_EQ(railroad->backLine, nullptr);
    // A failed hunk does not take back what it has already added: the mobile is still in the
    // engine's list, which is why its pointers matter.
    ASSERT_EQ(engine->mobileList.size(), 1u);
    EXPECT_EQ(engine->mobileList[0]->railroad, nullptr);
    EXPECT_EQ(engine->mobileList[0]->frontLine, nullptr);
}

TEST_F(MobileRecordTest, HostileRecordsFailTheHunk)
{
    ReportCollector reports;
    // Builds a hunk from the good record with one change. The declared counts replace the true
    // ones in the bytes while the data behind them stays as it was.
    const auto with = [](auto change) {
        MobileRecord record = Sound();
        change(record);
        return MobileRecord::Hunk({record});
    };
    struct Case {
        const char* name;
        LevelBytes payload;
    };
    // The way has the indices 0 to 2, so 3 is the first value past it. The shifted footprint lies
    // at y 150 to 160, and the track at y 100 does not cross it.
    const Case cases[] = {
        {"parts 0xFFFF, none there", with([](MobileRecord& r) { r.declaredParts = 0xFFFF; })},
        {"obstacles 0xFFFF", with([](MobileRecord& r) { r.declaredObstacles = 0xFFFF; })},
        {"corners 0xFFFF", with([](MobileRecord& r) { r.declaredCorners = 0xFFFF; })},
        {"start past the way", with([](MobileRecord& r) { r.startWaypoint = 3; })},
        {"no such way", with([](MobileRecord& r) { r.way = 9; })},
        {"reference past the way", with([](MobileRecord& r) { r.referenceWaypoint = 3; })},
        {"footprint away from the track",
         with([](MobileRecord& r) { r.footprint = {{0, 50}, {10, 50}, {10, 60}, {0, 60}}; })},
        {"mobiles 0xFFFF", MobileRecord::Hunk({Sound()}, 5, 0xFFFF)},
    };
    // A fresh engine each time, because a hunk that fails halfway may leave a mobile behind.
    for (const Case& c : cases) {
        MakeEngine();
        engine->grid.SetSize(16, 16);
        engine->grid.SetLayerCount(1);
        AddWay({Waypoint(100, 100), Waypoint(300, 100), Waypoint(500, 100)});
        EXPECT_EQ(Read(c.payload), MWEngine::kHunkFailed) << c.name;
    }
    // Every cut of a sound record fails the hunk without reading past its bytes.
    const LevelBytes whole = MobileRecord::Hunk({Sound()});
    // Stops one byte short of the full size, so the complete hunk, which would load, is not among
    // the cuts.
    for (size_t cut = 6; cut < whole.Size(); ++cut) {
        MakeEngine();
        engine->grid.SetSize(16, 16);
        engine->grid.SetLayerCount(1);
        AddWay({Waypoint(100, 100), Waypoint(300, 100), Waypoint(500, 100)});
        LevelBytes part;
        // Copies just the first bytes into a payload of its own, so the reader is given the
        // shortened size and the rest is not there to be read by accident.
        part.Append(std::vector<uint8_t>(whole.Data().begin(), whole.Data().begin() + cut));
        EXPECT_EQ(Read(part), MWEngine::kHunkFailed) << "cut at " << cut;
    }
}

} // namespace
