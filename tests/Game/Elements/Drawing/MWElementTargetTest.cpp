// Script targets on the shared GL window, from records of our level writer, sprite files of our
// sprite builder and a level script whose events report to the test through natives: the record
// and its placement reports, binding the script class, the first animation, the steps a target
// accepts, the actions it allows, cursors, blasts and gazes, acting on it and its save.
#include "Elements/MWElementTarget.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementProjectile.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/TargetRecord.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOpal.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"
#include "support/Elements/EffectTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"
#include "support/TestElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace effecttest;

// The events of the script class "Bell", in native order.
const char* const kEvents[] = {"Clicked", "Hit",     "Shooted",       "Stabbed",
                               "Dagger",  "Blasted", "ReallyBlasted", "Gazed"};

struct Raised {
    std::string event;
    int32_t argument;
    // The current script element during the event.
    uint32_t element;
    bool operator==(const Raised&) const = default;
};

std::vector<Raised>& RaisedEvents()
{
    static std::vector<Raised> raised;
    return raised;
}

// "Bell": every event hands its argument to the native of its number; "Clicked" also counts its
// calls in the object's variable, so that a save has machine state to carry.
std::string BellScript()
{
    using namespace scripttest;
    ProgramBuilder p;
    ClassBuilder& bell = p.Class("Bell", 4);
    for (uint32_t native = 0; native < std::size(kEvents); ++native) {
        bell.Function(kEvents[native], 8)
            .Op(Q_GETPARAM, Vol(0), 0, 0)
            .Op(Q_NATIVEPARAM, Vol(0))
            .Op(Q_NATIVECALL, native);
        if (native == 0) bell.Op(Q_LOADI, Vol(4), 0, 1).Op(Q_ADDI, Obj(0), Obj(0), Vol(4));
        bell.Op(Q_RETURN);
    }
    return p.Write();
}

template <uint32_t Native>
int32_t RecordEvent(const NativeArgumentBlock& arguments)
{
    RaisedEvents().push_back({kEvents[Native], arguments.Cell(0), CurrentScriptElement::Get()});
    return 0;
}

template <uint32_t... Natives>
void BindRecorders(ScriptNative* table, std::integer_sequence<uint32_t, Natives...>)
{
    ((table[Natives] = &RecordEvent<Natives>), ...);
}

// "bell": animation 3 (a red picture, then a blue one) and animation 5 (the blue one), hot point
// (2, 3); "late": only animation 184; "bare": no rows at all.
SpriteFile BellSprites()
{
    SpriteFile file;
    file.frameWidth = 6;
    file.frameHeight = 4;
    file.pictures = {SolidSpritePicture(6, 4, kRed), SolidSpritePicture(6, 4, kBlue)};
    SpriteFileProfile bell;
    bell.name = "bell";
    bell.hotX = 2;
    bell.hotY = 3;
    SpriteFileRow ring;
    ring.animation = 3;
    ring.frames = {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    SpriteFileRow still;
    still.animation = 5;
    still.frames = {{1, 1, 0, 0, 0, 0}};
    bell.rows = {ring, still};
    bell.firstFactor = 2;
    SpriteFileProfile late = bell;
    late.name = "late";
    SpriteFileRow last;
    last.animation = 184;
    last.frames = {{0, 1, 0, 0, 0, 0}};
    late.rows = {last};
    late.firstFactor = 1;
    SpriteFileProfile bare = bell;
    bare.name = "bare";
    bare.rows.clear();
    bare.firstFactor = 0;
    file.profiles = {bell, late, bare};
    return file;
}

class TargetTest : public EffectTest {
protected:
    void SetUp() override
    {
        // Before the world, whose machine is the first and builds the native table.
        VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
            BindRecorders(table, std::make_integer_sequence<uint32_t, std::size(kEvents)>());
        });
        EffectTest::SetUp();
        ASSERT_TRUE(WriteSpriteFile(BellSprites()).WriteFile("data/animations/bell.mwf"));
        RaisedEvents().clear();
        ASSERT_TRUE(SCBWriter::SaveFile("bells.scb", BellScript()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("bells"));
        GameSettings::Current().scriptOptions = 1;
        // The walkable area 0 covers the level; area 1 is a sector of another kind.
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        MWSector::ResetIdCounter();
        walkable = new MWSector(MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges);
        other = new MWSector(MWSector::kKindMaterial);
        ASSERT_TRUE(engine->grid.RegisterSector(walkable, 0, true));
        ASSERT_TRUE(engine->grid.RegisterSector(other, 0, true));
        ASSERT_EQ(walkable->id, 0);
        ASSERT_EQ(other->id, 1);
    }
    void TearDown() override
    {
        effects.clear();
        engine->grid.GetSightObstacleTable().clear();
        VCSimpleVirtualMachine::Shutdown();
        VMCoreCustom::SetNativeBinder(nullptr);
        EffectTest::TearDown();
    }

    // A clickable "bell" target: picture top-left (100, 50), ground point (102, 53).
    static TargetRecord Bell(uint32_t flags = MWElementTarget::kFlagClick)
    {
        TargetRecord record;
        record.effect = Record(100, 50, 0, "bell");
        record.effect.spriteFile = "bell";
        record.x = 102;
        record.y = 53;
        record.motionArea = 0;
        record.flags = flags;
        record.className = "Bell";
        return record;
    }
    MWElementTarget* LoadTarget(const TargetRecord& record, uint32_t* consumed = nullptr)
    {
        return LoadElement<MWElementTarget>(record.Write(), consumed);
    }
    // Draws the target once, so that its picture surface holds the current frame.
    void Show(MWElementTarget& target)
    {
        ClearView();
        target.Draw(static_cast<int32_t>(view), 1.0f, {96, 40, 160, 88}, 0, 0);
    }
    static std::unique_ptr<MWSequenceElement> Step(int32_t command, MWElement* cause = nullptr,
                                                   int32_t value = 0)
    {
        auto step = std::make_unique<MWSequenceElement>();
        step->command = command;
        step->target = cause;
        step->count = value;
        return step;
    }

    MWSector* walkable = nullptr;
    MWSector* other = nullptr;
};

TEST_F(TargetTest, RecordLengthIsTheEffectsPlusSixteenPlusTheName)
{
    const struct {
        const char* name;
        std::string className;
        bool loads;
    } cases[] = {
        {"no name", "", true},
        {"a name", "Bell", true},
        {"32 bytes", std::string(32, 'B'), true},
        {"33 bytes", std::string(33, 'B'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        TargetRecord record = Bell(0x4F);
        record.className = c.className;
        uint32_t consumed = 0;
        MWElementTarget* target = LoadTarget(record, &consumed);
        ASSERT_EQ(target != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(consumed, 0u);
            continue;
        }
        EXPECT_EQ(consumed, record.effect.Size() + 16 + c.className.size());
        EXPECT_EQ(consumed, record.Size());
        EXPECT_EQ(target->kind, MWElementKind::kTarget);
        EXPECT_EQ(target->targetFlags, 0x4Fu);
        EXPECT_EQ(target->sprite->groundPoint, VCGeoPoint2D(102, 53));
        EXPECT_EQ(target->sprite->motionArea, walkable);
        EXPECT_EQ(reports.Count("VERBOTEN"), 0) << reports.Texts();
    }

    // A record cut anywhere, a name running past the end, or a motion area that names no
    // sector is no record.
    const LevelBytes whole = Bell().Write();
    for (size_t cut = Bell().effect.Size(); cut < whole.bytes.size(); ++cut) {
        LevelBytes part;
        part.Append(std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + cut));
        EXPECT_EQ(LoadElement<MWElementTarget>(part, nullptr, false), nullptr) << "cut at " << cut;
    }
    TargetRecord lost = Bell();
    lost.motionArea = 9;
    ReportCollector reports;
    EXPECT_EQ(LoadTarget(lost), nullptr);
}

// A whole level: the default element table makes type code 0x0800 a target that reads its
// record, and the hunk's length matches exactly; a name a byte too long fails the hunk.
TEST_F(TargetTest, LevelLoadCreatesTargetsFromTheirTypeCode)
{
    GameSettings::Current().scriptOptions = 0;
    const LevelBytes bgnd = BackgroundHunk();
    for (size_t length : {32u, 33u}) {
        SCOPED_TRACE(length);
        TargetRecord record = Bell(0x4F);
        record.motionArea = 0xFFFF;
        record.className = std::string(length, 'B');
        LevelBytes elem;
        elem.U32(28).U16(2);
        elem.U16(TargetRecord::kTypeCode).Append(record.Write());
        elem.U16(EffectRecord::kTypeCode).Append(Record(30, 20, 12).Write());
        ASSERT_TRUE(HunkFile().Hunk("BGND", bgnd).Hunk("ELEM", elem).Save("levels/bells.mwd"));
        ReportCollector reports;
        engine.reset();
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        const bool loaded = engine->LoadLevel("bells");
        ASSERT_EQ(loaded, length == 32) << reports.Texts();
        if (!loaded) continue;
        ASSERT_EQ(engine->elementList.size(), 2u);
        MWElement* first = engine->elementList[0];
        EXPECT_EQ(first->typeCode, TargetRecord::kTypeCode);
        ASSERT_EQ(first->kind, MWElementKind::kTarget);
        EXPECT_EQ(static_cast<MWElementTarget*>(first)->targetFlags, 0x4Fu);
        EXPECT_EQ(MWElementTarget::gTargets,
                  std::vector<MWElementTarget*>{static_cast<MWElementTarget*>(first)});
    }
}

TEST_F(TargetTest, PlacementReportsTable)
{
    auto onArea = std::make_unique<MWSightObstacle>(4u);
    onArea->groundBox = VCGeoBoundingBox2D(90, 40, 120, 60);
    auto elsewhere = std::make_unique<MWSightObstacle>(4u);
    elsewhere->groundBox = VCGeoBoundingBox2D(0, 0, 20, 20);
    auto wall = std::make_unique<MWSightObstacle>(0u);
    engine->grid.GetSightObstacleTable() = {nullptr, onArea.get(), elsewhere.get(), wall.get()};
    const char* notMotion = "VERBOTEN : Target not lying on motion area (102.000000,53.000000) !";
    const char* notView = "VERBOTEN : Target not lying on view area (102.000000,53.000000) !";
    const char* wrongView = "VERBOTEN : Target lying on wrong view area (102.000000,53.000000) !";
    const struct {
        const char* name;
        uint16_t motionArea;
        uint16_t viewArea;
        std::vector<const char*> reports;
        MWSightObstacle* view;
    } cases[] = {
        {"walkable, no view area", 0, 0, {}, nullptr},
        {"no motion area", 0xFFFF, 0, {notMotion}, nullptr},
        {"not a motion area", 1, 0, {notMotion}, nullptr},
        {"on its view area", 0, 1, {}, onArea.get()},
        {"beside its view area", 0, 2, {wrongView}, elsewhere.get()},
        {"not a view area", 0, 3, {notView, wrongView}, wall.get()},
        {"past the table", 0, 4, {notView}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        TargetRecord record = Bell();
        record.layer = 0;
        record.motionArea = c.motionArea;
        record.viewArea = c.viewArea;
        MWElementTarget* target = LoadTarget(record);
        ASSERT_NE(target, nullptr);
        std::vector<std::string> texts;
        for (const auto& report : reports.Reports())
            if (report.text.starts_with("VERBOTEN")) texts.push_back(report.text);
        EXPECT_EQ(texts, std::vector<std::string>(c.reports.begin(), c.reports.end()));
        EXPECT_EQ(target->sprite->viewArea, c.view);
    }
}

TEST_F(TargetTest, ScriptClassIsBoundOnlyWithTheScriptOption)
{
    const struct {
        const char* name;
        uint8_t option;
        const char* className;
        bool bound;
        bool pointer;
        bool reported;
    } cases[] = {
        {"option on", 1, "Bell", true, true, false},
        {"missing class", 1, "Gong", false, true, true},
        {"option off", 0, "Bell", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings::Current().scriptOptions = c.option;
        ReportCollector reports;
        TargetRecord record = Bell();
        record.className = c.className;
        MWElementTarget* target = LoadTarget(record);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->IsBound(), c.bound);
        EXPECT_EQ(target->script == static_cast<VMCore*>(target), c.pointer);
        EXPECT_EQ(target->script == nullptr, !c.pointer);
        EXPECT_EQ(reports.Count(MWElementTarget::kMissingClass), c.reported ? 1 : 0);
        // A click step is released in every case; only a bound class hears it.
        RaisedEvents().clear();
        auto click = Step(172, target);
        EXPECT_TRUE(target->AcceptSequence(click.get()));
        EXPECT_EQ(click->state, MWSequenceElement::kDone);
        EXPECT_EQ(RaisedEvents().size(), c.bound ? 1u : 0u);
    }
}

TEST_F(TargetTest, FirstAnimationOfTheSprite)
{
    const struct {
        const char* profile;
        int32_t animation;
        bool plays;
    } cases[] = {{"bell", 3, true}, {"late", 184, true}, {"bare", 184, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        TargetRecord record = Bell();
        record.effect.profile = c.profile;
        MWElementTarget* target = LoadTarget(record);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->animation, c.animation);
        // The tick plays the current row; a sprite without rows plays nothing.
        const uint16_t tick = target->sprite->tick;
        target->Update();
        EXPECT_EQ(target->sprite->tick != tick, c.plays);
    }
}

TEST_F(TargetTest, AcceptSequenceTable)
{
    TestElement cause;
    const int32_t handle = static_cast<int32_t>(cause.GetHandle());
    const struct {
        int32_t command;
        uint32_t flags;
        const char* event;
    } cases[] = {
        {45, 0x08, "Hit"},     {46, 0x08, "Hit"},    {47, 0x04, "Shooted"},
        {48, 0x01, "Stabbed"}, {49, 0x02, "Dagger"}, {172, 0x00, "Clicked"},
    };
    for (uint8_t option : {1, 0}) {
        GameSettings::Current().scriptOptions = option;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            SCOPED_TRACE(option);
            // With its flag: released, and the event raised with the target current.
            MWElementTarget* target = LoadTarget(Bell(c.flags));
            ASSERT_NE(target, nullptr);
            RaisedEvents().clear();
            auto step = Step(c.command, &cause);
            EXPECT_TRUE(target->AcceptSequence(step.get()));
            EXPECT_EQ(step->state, MWSequenceElement::kDone);
            if (option == 1) {
                EXPECT_EQ(RaisedEvents(),
                          (std::vector<Raised>{{c.event, handle, target->GetHandle()}}));
            } else {
                EXPECT_TRUE(RaisedEvents().empty());
            }
            if (c.flags == 0) continue;
            // Every other flag set but its own: accepted, untouched.
            MWElementTarget* without = LoadTarget(Bell(0x4F & ~c.flags));
            RaisedEvents().clear();
            auto ignored = Step(c.command, &cause);
            EXPECT_TRUE(without->AcceptSequence(ignored.get()));
            EXPECT_EQ(ignored->state, MWSequenceElement::kPending);
            EXPECT_TRUE(RaisedEvents().empty());
        }
    }
    // Any other command is accepted and left as it was.
    MWElementTarget* target = LoadTarget(Bell(0xFF));
    auto walk = Step(MWStepCommand::kGoTo, &cause);
    EXPECT_TRUE(target->AcceptSequence(walk.get()));
    EXPECT_EQ(walk->state, MWSequenceElement::kPending);
}

// Steps 32 and 34 play an animation from its first frame, once (mode 0) or held (mode 8); an
// animation the sprite has no row for leaves the one playing as it was.
TEST_F(TargetTest, AnimationStepsTable)
{
    const struct {
        int32_t command;
        int32_t wanted;
        int32_t animation;
        int32_t mode;
    } cases[] = {
        {32, 5, 5, 0},   {34, 5, 5, 8},   {34, 3, 3, 8},  {32, 4, 3, 0},
        {34, 184, 3, 0}, {32, 185, 3, 0}, {32, -1, 3, 0}, {34, 70000, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        MWElementTarget* target = LoadTarget(Bell());
        ASSERT_NE(target, nullptr);
        target->Update();
        target->Update();
        const uint16_t row = target->sprite->currentRow;
        auto step = Step(c.command, nullptr, c.wanted);
        EXPECT_TRUE(target->AcceptSequence(step.get()));
        EXPECT_EQ(step->state, MWSequenceElement::kDone);
        EXPECT_EQ(target->animation, c.animation);
        EXPECT_EQ(target->animationMode, c.mode);
        if (c.animation != c.wanted) {
            EXPECT_EQ(target->sprite->currentRow, row);
            continue;
        }
        EXPECT_EQ(target->sprite->currentAnimation, c.wanted);
        EXPECT_EQ(target->sprite->currentRow, target->sprite->firstRows[size_t(c.wanted)]);
        EXPECT_EQ(target->sprite->currentFrame, 0);
        // The next tick starts the first frame; held on its last frame, the single frame of
        // animation 5 does not count its ticks.
        target->Update();
        EXPECT_EQ(target->sprite->currentFrame, 0);
        EXPECT_EQ(target->sprite->tick, c.wanted == 5 && c.mode == 8 ? 0xFFFF : 0);
    }
}

TEST_F(TargetTest, UnwantedBitsAreTheTargetsOwnOrder)
{
    const struct {
        uint32_t kind;
        uint16_t bit;
    } cases[] = {
        {MWElementKind::kBrannock, 1}, {MWElementKind::kHollis, 2},  {MWElementKind::kParson, 4},
        {MWElementKind::kOpal, 8},     {MWElementKind::kOlmedo, 16}, {MWElementKind::kFenwu, 32},
        {MWElementKind::kNPC, 0},      {MWElementKind::kHorse, 0},   {MWElementKind::kTarget, 0},
    };
    for (const auto& c : cases) {
        TestElement element;
        element.kind = c.kind;
        EXPECT_EQ(MWElementTarget::GetUnwantedBit(&element), c.bit) << c.kind;
    }
    EXPECT_EQ(MWElementTarget::GetUnwantedBit(nullptr), 0);
}

// Flags × action types × actors: the flag of the action, then the pixel test; a click also
// needs the actor to be wanted; a stab only Brannock's; Brannock clicks a target his knife
// stuck in whatever the flags say.
TEST_F(TargetTest, CanPerformActionTable)
{
    MWBrannock brannock;
    MWOpal opal;
    TestElement knife;
    const VCGeoPoint2D hit(103, 52);
    const VCGeoPoint2D miss(99, 52);
    const struct {
        const char* name;
        uint32_t flags;
        bool stuck;
        bool opalUnwanted;
        bool brannock[8];
        bool opal[8];
    } cases[] = {
        // Action types 0 to 7.
        {"click", 0x40, false, false, {0, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}},
        {"click, Opal unwanted",
         0x40,
         false,
         true,
         {0, 1, 1, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"shoot", 0x04, false, false, {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0}},
        {"stab", 0x01, false, false, {0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"hit", 0x08, false, false, {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"dagger", 0x02, false, false, {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"all", 0xFF, false, false, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 0, 0, 1, 1}},
        {"none, knife stuck",
         0x00,
         true,
         false,
         {0, 1, 1, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementTarget* target = LoadTarget(Bell(c.flags));
        ASSERT_NE(target, nullptr);
        if (c.stuck) target->AttachProjectile(&knife);
        if (c.opalUnwanted) target->SetUnwantedPC(&opal);
        Show(*target);
        for (int type = 0; type < 8; ++type) {
            SCOPED_TRACE(type);
            EXPECT_EQ(target->CanPerformAction(hit, &brannock, type), c.brannock[type]);
            EXPECT_EQ(target->CanPerformAction(hit, &opal, type), c.opal[type]);
            // Off the picture, without an actor, or inactive: never.
            EXPECT_FALSE(target->CanPerformAction(miss, &brannock, type));
            EXPECT_FALSE(target->CanPerformAction(hit, nullptr, type));
        }
        target->active = 0;
        EXPECT_FALSE(target->CanPerformAction(hit, &brannock, 1));
        EXPECT_FALSE(target->CanPerformAction(hit, &brannock, 6));
    }
    // A knife stuck in the target is hidden until it is picked up, and can be forgotten.
    MWElementTarget* target = LoadTarget(Bell());
    target->AttachProjectile(&knife);
    EXPECT_EQ(target->stuckProjectile, &knife);
    EXPECT_EQ(knife.active, 0);
    target->AttachProjectile(nullptr);
    EXPECT_EQ(target->stuckProjectile, nullptr);
}

TEST_F(TargetTest, CursorsAndTheSharedRecord)
{
    MWBrannock brannock;
    TestElement knife;
    engine->brannock = &brannock;
    const auto cursor = [](MWElementEvent* event) -> int {
        return event == nullptr ? 0 : event->cursorId;
    };
    MWElementTarget* clickable = LoadTarget(Bell(MWElementTarget::kFlagClick));
    MWElementTarget* plain = LoadTarget(Bell(MWElementTarget::kFlagShoot));
    EXPECT_EQ(cursor(clickable->GetCursorEvent(&brannock)), 116);
    EXPECT_EQ(cursor(plain->GetCursorEvent(&brannock)), 0);
    // One record serves every target.
    EXPECT_EQ(clickable->GetCursorEvent(&brannock), LoadTarget(Bell())->GetCursorEvent(nullptr));
    EXPECT_EQ(clickable->GetCursorEvent(nullptr)->element, clickable);

    // A knife stuck in it: 179 while Brannock has none in hand, then it is forgotten.
    plain->AttachProjectile(&knife);
    EXPECT_EQ(cursor(plain->GetCursorEvent(&brannock)), 179);
    brannock.items[1] = &knife;
    EXPECT_EQ(cursor(plain->GetCursorEvent(&brannock)), 179);
    brannock.holdsItem[1] = 1;
    EXPECT_EQ(cursor(plain->GetCursorEvent(&brannock)), 0);
    EXPECT_EQ(plain->stuckProjectile, nullptr);
    // Without Brannock in the posse nobody holds the knife.
    engine->brannock = nullptr;
    clickable->AttachProjectile(&knife);
    EXPECT_EQ(cursor(clickable->GetCursorEvent(nullptr)), 179);

    // The record lives until the last target goes.
    EXPECT_EQ(MWElementTarget::gTargets.size(), 3u);
    effects.clear();
    EXPECT_TRUE(MWElementTarget::gTargets.empty());
    auto fresh = std::make_unique<MWElementTarget>();
    fresh->targetFlags = MWElementTarget::kFlagClick;
    EXPECT_EQ(cursor(fresh->GetCursorEvent(nullptr)), 116);
}

// Strictly within range (squared 3D distance below the range squared): "Blasted" from a
// projectile, "ReallyBlasted" from anything else, "Gazed" for gazes; nothing without scripts.
TEST_F(TargetTest, BlastsAndGazesReachTargetsStrictlyInRange)
{
    MWElementTarget* near = LoadTarget(Bell());
    MWElementTarget* edge = LoadTarget(Bell());
    MWElementTarget* far = LoadTarget(Bell());
    ASSERT_NE(far, nullptr);
    near->sprite->worldPoint = MWVector3D(10, 20, 0);
    edge->sprite->worldPoint = MWVector3D(13, 24, 0); // 5 from the centre
    far->sprite->worldPoint = MWVector3D(10, 20, 12);
    MWElementProjectile stone;
    stone.kind = MWElementKind::kProjectile;
    TestElement barrel;
    barrel.kind = MWElementKind::kObject;
    const MWVector3D centre(10, 20, 0);
    const auto raised = [&](std::initializer_list<const MWElementTarget*> targets,
                            const char* event, const MWElement* cause) {
        std::vector<Raised> out;
        for (const MWElementTarget* t : targets)
            out.push_back({event, static_cast<int32_t>(cause->GetHandle()), t->GetHandle()});
        return out;
    };
    MWElementTarget::BlastTargets(centre, 5, &stone);
    EXPECT_EQ(RaisedEvents(), raised({near}, "Blasted", &stone));
    RaisedEvents().clear();
    MWElementTarget::BlastTargets(centre, 6, &barrel);
    EXPECT_EQ(RaisedEvents(), raised({near, edge}, "ReallyBlasted", &barrel));
    RaisedEvents().clear();
    MWElementTarget::GazeTargets(centre, 13, &stone);
    EXPECT_EQ(RaisedEvents(), raised({near, edge, far}, "Gazed", &stone));
    RaisedEvents().clear();
    GameSettings::Current().scriptOptions = 0;
    MWElementTarget::BlastTargets(centre, 100, &barrel);
    MWElementTarget::GazeTargets(centre, 100, &barrel);
    EXPECT_TRUE(RaisedEvents().empty());
}

class TargetActionTest : public TargetTest {
protected:
    void SetUp() override
    {
        TargetTest::SetUp();
        brannock = std::make_unique<MWBrannock>();
        opal = std::make_unique<MWOpal>();
        for (MWElementActorPC* member : {static_cast<MWElementActorPC*>(brannock.get()),
                                         static_cast<MWElementActorPC*>(opal.get())}) {
            member->sprite->SetPosition(VCGeoPoint2D(40, 60));
            member->sprite->motionArea = walkable;
            member->sprite->Update();
        }
    }
    void TearDown() override
    {
        opal.reset();
        brannock.reset();
        TargetTest::TearDown();
    }
    static std::vector<int32_t> Commands(const MWSequence* sequence)
    {
        std::vector<int32_t> out;
        if (sequence == nullptr) return out;
        for (const auto& step : sequence->elements) out.push_back(step->command);
        return out;
    }
    std::unique_ptr<MWBrannock> brannock;
    std::unique_ptr<MWOpal> opal;
};

TEST_F(TargetActionTest, PlannedActionsAndTheirIcon)
{
    TestElement knife;
    const struct {
        const char* name;
        uint32_t flags;
        bool stuck;
        bool brannock;
        uint32_t orderFlags;
        std::vector<int32_t> joint;
        bool pickUp;
    } cases[] = {
        {"click, walking", 0x40, false, false, 0, {172}, false},
        {"click, running", 0x40, false, false, 0x8, {172}, false},
        {"knife, Brannock", 0x00, true, true, 0, {172, 95}, true},
        {"knife and click, Brannock", 0x40, true, true, 0x8, {172, 95}, true},
        {"knife, Opal clicks", 0x40, true, false, 0, {172}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementTarget* target = LoadTarget(Bell(c.flags));
        ASSERT_NE(target, nullptr);
        if (c.stuck) target->AttachProjectile(&knife);
        MWElementActorPC* actor = c.brannock ? static_cast<MWElementActorPC*>(brannock.get())
                                             : static_cast<MWElementActorPC*>(opal.get());
        engine->titBits.icons.clear();
        GameInput input;
        input.planMode = 1;
        target->PerformAction(input, VCGeoPoint2D(103, 52), c.orderFlags, actor);
        EXPECT_EQ(input.planMode, 0);
        const bool run = (c.orderFlags & 0x8) != 0;
        // The plan: follow to the target, at the distance of its hot point 40 for the knife.
        ASSERT_EQ(Commands(actor->plannedAction.get()), std::vector<int32_t>{81});
        const MWSequenceElement& follow = *actor->plannedAction->elements[0];
        EXPECT_EQ(follow.actor, actor);
        EXPECT_EQ(follow.target, nullptr);
        EXPECT_EQ(follow.point, target->sprite->groundPoint);
        EXPECT_EQ(follow.sector, walkable);
        EXPECT_EQ(follow.valueA, target->sprite->layer);
        EXPECT_EQ(follow.actionCode, run ? 5 : 3);
        EXPECT_EQ(follow.amount, c.pickUp ? target->sprite->DistanceToHotPoint(40) : 0.0f);
        // The joint plan: the target clicks itself for the character, who then picks the knife.
        ASSERT_EQ(Commands(actor->plannedJointAction.get()), c.joint);
        const auto& joint = actor->plannedJointAction->elements;
        EXPECT_EQ(joint[0]->actor, target);
        EXPECT_EQ(joint[0]->target, actor);
        if (c.pickUp) {
            EXPECT_EQ(joint[1]->actor, actor);
            EXPECT_EQ(joint[1]->target, target);
            EXPECT_GT(joint[1]->stepIndex, joint[0]->stepIndex);
        }
        // A run adds the raised copy behind the icon.
        ASSERT_EQ(engine->titBits.icons.size(), run ? 2u : 1u);
        const MWTitBit::Icon& icon = engine->titBits.icons[0];
        EXPECT_EQ(icon.kind, 2u);
        EXPECT_EQ(icon.subtype, 22);
        EXPECT_EQ(icon.element, target);
        EXPECT_EQ(icon.key, actor);
        EXPECT_EQ(engine->titBits.icons.back().subtype == MWTitBit::kRaisedIcon, run);
        actor->SetPlannedAction(nullptr);
        actor->SetPlannedJointAction(nullptr);
    }
    // Nothing to click and no knife to pick: nothing planned, the byte stays.
    MWElementTarget* shootOnly = LoadTarget(Bell(MWElementTarget::kFlagShoot));
    GameInput input;
    input.planMode = 1;
    shootOnly->PerformAction(input, VCGeoPoint2D(103, 52), 0, opal.get());
    EXPECT_EQ(input.planMode, 1);
    EXPECT_EQ(opal->plannedAction, nullptr);
}

TEST_F(TargetActionTest, DirectActionsWalkThereOrSayThereIsNoWay)
{
    MWSequenceManager& manager = *MWSequenceManager::gInstance;
    TestElement knife;
    MWElementTarget* target = LoadTarget(Bell());
    ASSERT_NE(target, nullptr);

    // A run order without planning only switches the character to running.
    brannock->sprite->posture = 1;
    GameInput input;
    target->PerformAction(input, VCGeoPoint2D(103, 52), 0x8, brannock.get());
    EXPECT_EQ(brannock->actionCode, MWActionCode::kRun2);
    EXPECT_TRUE(manager.sequences.empty());
    EXPECT_EQ(brannock->voiceLineCount, 0u);
    brannock->sprite->posture = 0;

    // In the same area: the walk, then the click (and the pick-up for Brannock's knife).
    target->PerformAction(input, VCGeoPoint2D(103, 52), 0, opal.get());
    ASSERT_EQ(manager.sequences.size(), 1u);
    EXPECT_EQ(Commands(manager.sequences[0].get()), (std::vector<int32_t>{2, 23, 172}));
    EXPECT_EQ(manager.sequences[0]->elements[2]->actor, target);
    EXPECT_EQ(opal->lastVoiceLine, 1);
    target->AttachProjectile(&knife);
    target->PerformAction(input, VCGeoPoint2D(103, 52), 0, brannock.get());
    ASSERT_EQ(manager.sequences.size(), 2u);
    EXPECT_EQ(Commands(manager.sequences[1].get()), (std::vector<int32_t>{2, 23, 172, 95}));
    EXPECT_EQ(manager.sequences[1]->elements[1]->amount, target->sprite->DistanceToHotPoint(40));
    EXPECT_EQ(brannock->lastVoiceLine, 1);

    // Another area without a way there: voice line 5 and no sequence.
    target->sprite->motionArea = other;
    target->PerformAction(input, VCGeoPoint2D(103, 52), 0, opal.get());
    EXPECT_EQ(manager.sequences.size(), 2u);
    EXPECT_EQ(opal->lastVoiceLine, 5);
    // The slot without a command record acts now too.
    target->sprite->motionArea = walkable;
    target->PerformAction(uint16_t{0}, VCGeoPoint2D(103, 52), 0, opal.get());
    EXPECT_EQ(manager.sequences.size(), 3u);
}

class TargetSaveTest : public TargetTest {
protected:
    std::vector<uint8_t> Save(MWElementTarget& target)
    {
        VCFile file;
        EXPECT_EQ(file.Open("save.bin", VCFile::ModeWrite), VCFileNoError);
        file.version = 0x127;
        EXPECT_TRUE(target.Serialize(file));
        file.Close();
        return LevelBytes::ReadFile("save.bin");
    }
    bool Restore(MWElementTarget& target, const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(LevelBytes::WriteFile("restore.bin", bytes));
        VCFile file;
        EXPECT_EQ(file.Open("restore.bin", VCFile::ModeRead), VCFileNoError);
        file.version = 0x127;
        return target.Serialize(file);
    }
    static int32_t Clicks(MWElementTarget& target)
    {
        int32_t clicks = 0;
        std::memcpy(&clicks, target.ObjectVariables().At(0), 4);
        return clicks;
    }
};

TEST_F(TargetSaveTest, RoundTripWithTheMachinesState)
{
    // The world's element, found by its id on loading; the world deletes it.
    auto* knife = new TestElement;
    knife->id = 77;
    engine->elementList.push_back(knife);
    MWElementTarget* saved = LoadTarget(Bell());
    ASSERT_NE(saved, nullptr);
    auto animate = Step(34, nullptr, 5);
    saved->AcceptSequence(animate.get());
    saved->unwantedMask = 0x28;
    saved->AttachProjectile(knife);
    for (int i = 0; i < 3; ++i) {
        auto click = Step(172);
        saved->AcceptSequence(click.get());
    }
    ASSERT_EQ(Clicks(*saved), 3);
    const std::vector<uint8_t> bytes = Save(*saved);
    // Animation, mode, mask, the knife's id lead the record.
    const std::vector<uint8_t> head = {5, 0, 0, 0, 8, 0, 0, 0, 0x28, 0, 77, 0, 0, 0};
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

    MWElementTarget* restored = LoadTarget(Bell(0x0F));
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(Restore(*restored, bytes));
    EXPECT_EQ(restored->animation, 5);
    EXPECT_EQ(restored->animationMode, 8);
    EXPECT_EQ(restored->unwantedMask, 0x28);
    EXPECT_EQ(restored->stuckProjectile, knife);
    EXPECT_EQ(Clicks(*restored), 3);
    // The flags come from the level file, not the save.
    EXPECT_EQ(restored->targetFlags, 0x0Fu);

    // Every cut fails.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ReportCollector reports;
        ASSERT_FALSE(Restore(*restored, {bytes.begin(), bytes.begin() + cut})) << "cut at " << cut;
    }
}

} // namespace
