// The input translator: every key slot at press, hold and release, the fixed keys, the crossed
// action keys, edge scrolling beside the no-scroll segments, the wheel, the commands and the
// cut-scene's hold on the player's keys.
#include "Posse/MWGameInputTranslator.h"

#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

using Keys = std::array<uint8_t, 256>;
// Slots 0 to 30 take codes 0x60 to 0x7E, so they are all different, all fit the 256-entry key
// snapshot, and none is 0, which counts as no key.
constexpr uint16_t kFirstCode = 0x60; // slot i is bound to 0x60 + i

// The key codes live in the shared active profile, so the fixture swaps in its own and puts the
// old ones back. Tests can then name a key as kFirstCode plus its slot number, whatever the player
// has bound.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        saved = profile->activeKeys.codes;
        // The profile is filled before the translator is built, so the translator cannot pick up
        // the player's own bindings.
        for (uint16_t i = 0; i < 31; ++i) profile->activeKeys.codes[i] = kFirstCode + i;
        translator = std::make_unique<MWGameInputTranslator>();
    }
    void TearDown() override
    {
        // The translator goes before the old codes return. Without the restore, later tests in the
        // same process would see the 0x60 range.
        translator.reset();
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.codes = saved;
    }

    // One pass with exactly these keys down.
    GameInput Pass(std::initializer_list<uint16_t> down)
    {
        // The snapshot starts zeroed, so a key left out of the list counts as up. A release is
        // therefore a pass with the key followed by a pass without it. The record comes back by
        // value and stays as it was when later passes run.
        Keys keys{};
        for (uint16_t code : down) keys[code] = 1;
        return translator->TranslateKeys(keys.data());
    }

    std::array<uint16_t, 31> saved{};
    std::unique_ptr<MWGameInputTranslator> translator;
};

// The member pointer lets one loop check a different field of the record for each key.
struct SlotCase {
    const char* what;
    uint16_t code;
    uint8_t GameInput::*field;
    // True means the field is 1 in the passes where the key is down. False means it stays 0 until
    // the pass after the key goes up, and is 1 there once.
    bool whileDown; // else at release
};

// Slot 20 is missing because its flag toggles instead of pulsing; LatchedKeys covers it. Slot 26
// is here for the held flag, while the request that its release flips is tested there too.
const SlotCase kSlots[] = {
    {"selectAll", kFirstCode + 11, &GameInput::selectAll, false},
    {"deselectAll", kFirstCode + 12, &GameInput::deselectAll, false},
    {"runPlans", kFirstCode + 16, &GameInput::runPlans, false},
    {"cancelPlans", kFirstCode + 17, &GameInput::cancelPlans, false},
    {"watchMode", kFirstCode + 18, &GameInput::watchMode, true},
    {"cycleBeacon", kFirstCode + 19, &GameInput::cycleBeacon, false},
    {"defaultModeHeld", kFirstCode + 21, &GameInput::defaultModeHeld, true},
    {"modifierHeld", kFirstCode + 22, &GameInput::modifierHeld, true},
    {"zoomIn", kFirstCode + 24, &GameInput::zoomIn, true},
    {"zoomOut", kFirstCode + 25, &GameInput::zoomOut, true},
    {"menuKeyHeld", kFirstCode + 26, &GameInput::menuKeyHeld, true},
    {"quickSave", kFirstCode + 27, &GameInput::quickSave, false},
    {"quickLoad", kFirstCode + 28, &GameInput::quickLoad, false},
    {"pauseToggle", kFirstCode + 30, &GameInput::pauseToggle, false},
    {"screenshot", MWGameInputTranslator::kKeySysRq, &GameInput::screenshot, false},
    {"scrollLeft", MWGameInputTranslator::kKeyLeft, &GameInput::scrollLeft, true},
    {"scrollRight", MWGameInputTranslator::kKeyRight, &GameInput::scrollRight, true},
    {"scrollUp", MWGameInputTranslator::kKeyUp, &GameInput::scrollUp, true},
    {"scrollDown", MWGameInputTranslator::kKeyDown, &GameInput::scrollDown, true},
};

TEST_F(TranslatorTest, EverySlotAtPressHoldAndRelease)
{
    // One translator serves all rows, so a row has to end with its key up and its release already
    // spent. Over the five passes selectAll reads 0, 0, 0, 1, 0 and zoomIn reads 0, 1, 1, 0, 0.
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.what);
        const uint8_t held = c.whileDown ? 1 : 0;
        const uint8_t released = c.whileDown ? 0 : 1;
        EXPECT_EQ(Pass({}).*c.field, 0);
        EXPECT_EQ(Pass({c.code}).*c.field, held);
        EXPECT_EQ(Pass({c.code}).*c.field, held);
        EXPECT_EQ(Pass({}).*c.field, released);
        EXPECT_EQ(Pass({}).*c.field, 0); // a release fires once
    }
}

TEST_F(TranslatorTest, LatchedKeys)
{
    // The menu request flips at each release; two releases unconsumed leave it clear.
    const uint16_t menu = kFirstCode + 26;
    Pass({menu});
    // The request appears in the release pass and stays at 1 in the next one, since a pass without
    // a key change does not clear it.
    EXPECT_EQ(Pass({}).menuRequested, 1);
    EXPECT_EQ(Pass({}).menuRequested, 1);
    Pass({menu});
    EXPECT_EQ(Pass({}).menuRequested, 0);

    // The head-up display toggle starts on and flips at release.
    const uint16_t hud = kFirstCode + 20;
    EXPECT_EQ(Pass({}).hudToggle, 1);
    EXPECT_EQ(Pass({hud}).hudToggle, 1);
    EXPECT_EQ(Pass({}).hudToggle, 0);
    EXPECT_EQ(Pass({}).hudToggle, 0);

    // Left Shift with F11 flips the command line once per press and is taken out of the
    // caller's snapshot.
    Keys keys{};
    keys[MWGameInputTranslator::kKeyF11] = keys[MWGameInputTranslator::kKeyLeftShift] = 1;
    EXPECT_EQ(translator->TranslateKeys(keys.data()).commandLineOpen, 1);
    EXPECT_EQ(keys[MWGameInputTranslator::kKeyF11] + keys[MWGameInputTranslator::kKeyLeftShift], 0);
    // The first call zeroed both keys in this same array, so here they read as up and the flag
    // holds. They must be set again to make the second press, which closes the line.
    EXPECT_EQ(translator->TranslateKeys(keys.data()).commandLineOpen, 1);
    keys[MWGameInputTranslator::kKeyF11] = keys[MWGameInputTranslator::kKeyLeftShift] = 1;
    EXPECT_EQ(translator->TranslateKeys(keys.data()).commandLineOpen, 0);

    // The watch latch keeps the watch mode on without its key.
    translator->SetCommandState(0);
    // Command 0 sets the latch and command 1 clears it. No key is down in either pass, so the
    // latch alone decides the result.
    EXPECT_EQ(Pass({}).watchMode, 1);
    translator->SetCommandState(1);
    EXPECT_EQ(Pass({}).watchMode, 0);
}

TEST_F(TranslatorTest, ActionKeysCrossSlotsOneAndTwo)
{
    // The index is the action and the value is its slot: action 1 gives slot 2, code 0x62, and
    // action 2 gives slot 1, code 0x61. Actions 11 and 12 are crossed as well, to slots 14 and 13.
    const uint16_t expected[18] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 13, 15, 23, 28, 29, 30};
    for (uint16_t action = 0; action < 18; ++action)
        EXPECT_EQ(translator->GetActionKey(action), kFirstCode + expected[action]) << action;
    // Past the 18 actions the answer is 0, the same code that stands for no key.
    EXPECT_EQ(translator->GetActionKey(18), 0);
    EXPECT_EQ(translator->GetActionKey(0xFFFF), 0);
}

TEST_F(TranslatorTest, CodesPastTheKeyArrayAreUnbound)
{
    // 0x1FF does not fit the 256-entry array. Cut to eight bits it would become 0xFF, a key that
    // is down in the next pass, and quickSave would fire at its release.
    translator->slots[27] = 0x1FF;
    translator->slots[18] = 0xFFFF;
    translator->slots[12] = 0;
    Keys keys{};
    keys.fill(1);
    translator->TranslateKeys(keys.data());
    keys.fill(0);
    const GameInput& r = translator->TranslateKeys(keys.data());
    EXPECT_EQ(r.quickSave, 0);
    EXPECT_EQ(r.watchMode, 0);
    EXPECT_EQ(r.deselectAll, 0); // code 0 is no key
    // Slot 28 keeps its code 0x7C, so its release shows that the two passes did run and that the
    // zeros above come from the codes.
    EXPECT_EQ(r.quickLoad, 1);
}

TEST_F(TranslatorTest, EdgeScrollingBesideTheNoScrollSegments)
{
    const float w = 1024.0f, h = 768.0f;
    // With a height of 768 this segment covers y 722 to 765 on the left edge. The next covers x 2
    // to 46 on the bottom row, 767.
    translator->AddNoScrollSegment({0.0f, h - 46.0f}, {0.0f, h - 3.0f});
    translator->AddNoScrollSegment({2.0f, h - 1.0f}, {46.0f, h - 1.0f});
    EXPECT_EQ(translator->segmentsChanged, 1);
    struct Case {
        VCGeoPoint2D point;
        uint8_t left, right, up, down;
    } cases[] = {
        {{0.0f, h - 10.0f}, 0, 0, 0, 0}, // on the bottom-left segment
        {{0.0f, h - 47.0f}, 1, 0, 0, 0}, // one pixel above it
        {{10.0f, h - 1.0f}, 0, 0, 0, 0},    {{50.0f, h - 1.0f}, 0, 0, 0, 1},
        {{w - 1.0f, 300.0f}, 0, 1, 0, 0},   {{0.0f, 0.0f}, 1, 0, 1, 0},
        {{w - 1.0f, h - 1.0f}, 0, 1, 0, 1}, {{500.0f, 300.0f}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        // The key pass comes first because the mouse step adds to the record it leaves. Without
        // it, flags from the previous point could still be set.
        Pass({});
        const GameInput& r = translator->TranslateMouse(c.point, 0);
        EXPECT_EQ(r.scrollLeft, c.left);
        EXPECT_EQ(r.scrollRight, c.right);
        EXPECT_EQ(r.scrollUp, c.up);
        EXPECT_EQ(r.scrollDown, c.down);
    }
    translator->ClearNoScrollSegments();
    Pass({});
    // This is the first point of the table, blocked until the segments were cleared.
    EXPECT_EQ(translator->TranslateMouse({0.0f, h - 10.0f}, 0).scrollLeft, 1);
}

TEST_F(TranslatorTest, WheelStepsZoomForOnePassUnlessTheKeyHolds)
{
    // This point touches no edge, so the wheel is the only mouse input.
    const VCGeoPoint2D middle(500.0f, 300.0f);
    Pass({});
    EXPECT_EQ(translator->TranslateMouse(middle, 120).zoomIn, 1);
    Pass({});
    EXPECT_EQ(translator->TranslateMouse(middle, 0).zoomIn, 0);
    EXPECT_EQ(translator->TranslateMouse(middle, -120).zoomOut, 1);
    Pass({});
    EXPECT_EQ(translator->TranslateMouse(middle, 0).zoomOut, 0);
    Pass({kFirstCode + 24});
    // The wheel is still, yet zoomIn stays 1: the mouse step must not clear what the held key has
    // set.
    EXPECT_EQ(translator->TranslateMouse(middle, 0).zoomIn, 1);
}

TEST_F(TranslatorTest, CommandsSetAndClearTheirFlags)
{
    struct Case {
        uint32_t on, off;
        uint8_t GameInput::*field;
    } cases[] = {
        {0, 1, &GameInput::watchLatched},   {2, 3, &GameInput::planMode},
        {4, 5, &GameInput::hudToggle},      {6, 7, &GameInput::reloadRequested},
        {9, 10, &GameInput::menuRequested}, {11, 12, &GameInput::examineMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        EXPECT_TRUE(translator->SetCommandState(c.on));
        EXPECT_EQ(translator->record.*c.field, 1);
        EXPECT_TRUE(translator->SetCommandState(c.off));
        EXPECT_EQ(translator->record.*c.field, 0);
    }
    EXPECT_TRUE(translator->SetCommandState(8));
    EXPECT_EQ(translator->record.commandLineOpen, 1);
    // The latch follows command 5: a released toggle key turns it back on.
    translator->SetCommandState(5);
    // Command 5 left the flag at 0, so this release turns it to 1. A toggle state kept apart from
    // the record would still be on and would flip to 0.
    Pass({kFirstCode + 20});
    EXPECT_EQ(Pass({}).hudToggle, 1);
    const GameInput before = translator->record;
    EXPECT_TRUE(translator->SetCommandState(13));
    // Command 13 lies past the last one tested to act. It still returns true, but the 25 bytes
    // from menuKeyHeld on must match the copy taken before.
    EXPECT_EQ(std::memcmp(&before.menuKeyHeld, &translator->record.menuKeyHeld, 25), 0);
}

TEST_F(TranslatorTest, CutSceneKeepsOnlyMenuCommandLineAndPause)
{
    // The sound is declared first so that it outlives the engine that holds its address.
    MWSound sound;
    MWEngine engine(nullptr, &sound);
    engine.cutSceneFlag = 1;
    // Four keys go down together and up together, so one release pass shows which of them get
    // through.
    Pass({kFirstCode + 26, kFirstCode + 30, kFirstCode + 27, MWGameInputTranslator::kKeyLeft});
    GameInput r = Pass({});
    EXPECT_EQ(r.menuRequested, 1);
    EXPECT_EQ(r.pauseToggle, 1);
    EXPECT_EQ(r.quickSave, 0);
    EXPECT_EQ(Pass({MWGameInputTranslator::kKeyLeft}).scrollLeft, 0);
    // The corner scrolls left and up in the edge test, and a wheel of 120 zooms in; both are held
    // back here.
    EXPECT_EQ(translator->TranslateMouse({0.0f, 0.0f}, 120).scrollLeft, 0);
    EXPECT_EQ(translator->record.zoomIn, 0);
    Keys keys{};
    keys[MWGameInputTranslator::kKeyF11] = keys[MWGameInputTranslator::kKeyLeftShift] = 1;
    EXPECT_EQ(translator->TranslateKeys(keys.data()).commandLineOpen, 1);
    engine.cutSceneFlag = 0;
}

TEST_F(TranslatorTest, ResetKeysForgetsHeldKeys)
{
    Pass({kFirstCode + 27});
    translator->ResetKeys();
    // Without the reset, this pass would see the key go up and report quickSave as 1.
    EXPECT_EQ(Pass({}).quickSave, 0); // no release: the press was forgotten
    EXPECT_EQ(MWGameInputTranslator::Current(), translator.get());
}

} // namespace
