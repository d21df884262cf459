// The level load: both passes over a hunk file, the length checks, unknown hunks, progress,
// the post-load steps and the level script's start, and hostile files of every shape.
#include "Elements/MWSprite.h"
#include "support/Elements/MobileTestSupport.h"
#include "support/World/EngineTestSupport.h"

#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMinimap.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"

using namespace enginetest;

namespace {

// Builds level files hunk by hunk in memory, writes them to the levels folder and runs them
// through MWEngine::LoadLevel, then judges each load by its result, the collected reports, the
// loading screen and the world's members. The helpers here give a level that loads and the offsets
// where its hunks end, so that a test can damage it at a known place. Factory entries, settings
// and the level script have to be in place before the load that uses them. Reports and the loading
// screen outlast a single load, so tests that loop over cases clear the reports wherever an older
// one could answer for a newer one.
class EngineLoadTest : public EngineFixture {
protected:
    // A small level whose hunks all read: MISC, ELEM (an object and a liar telling the truth),
    // an unknown hunk, an empty CART.
    static HunkFile SmallLevel()
    {
        HunkFile level;
        level.Hunk("MISC", MiscPayload({}));
        LevelBytes truthful;
        // The first byte is how many bytes follow the two leading ones, the second a signed error
        // in the length the element claims. Here it reads 2 + 1 = 3 bytes and claims 3 + 0, so the
        // hunk's length adds up.
        truthful.U8(1).U8(0).U8(0xAB);
        level.Hunk("ELEM", ElementPayload({{0x0301, ObjectRecord(1, 3)}, {kLiarCode, truthful}}));
        level.Hunk("ZZZZ", LevelBytes().U32(7));
        level.Hunk("CART", LevelBytes().U32(5).U16(0));
        return level;
    }
    // Offsets at which the small level's hunks end.
    static std::vector<size_t> HunkEnds(const HunkFile& level)
    {
        std::vector<size_t> ends;
        const auto& d = level.Data();
        // A hunk is a four-byte tag, a four-byte little-endian length and the payload, with
        // nothing before the first one. The MISC payload is 35 bytes, so the first end is 8 + 35 =
        // 43. The lengths are taken as they stand, so this is for well-formed levels.
        for (size_t at = 0; at + 8 <= d.size();) {
            const uint32_t length = d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | d[at + 7] << 24;
            at += 8 + length;
            ends.push_back(at);
        }
        return ends;
    }
};

// The catalogues are read before the level: an empty but valid pair loads the level, a pair that
// a catalogue refuses fails it, with the catalogue's report, and leaves that catalogue empty.
// Each case writes its pair in a folder of its own, apart from the sample pair other programs
// read.
TEST_F(EngineLoadTest, ALevelLoadsOnlyWithACatalogueLoadThatSucceeds)
{
    using namespace CatalogueWriter;
    const Catalogue sample = SampleCatalogue();
    const LevelBytes weapons = WeaponsFileBytes(sample.weapons);
    const LevelBytes characters = CharactersFileBytes(sample.characters);
    struct Case {
        const char* name;
        // Empty bytes mean that the file is not written at all, unlike the "empty pair" case,
        // whose files exist and hold no records.
        std::vector<uint8_t> weapons;
        std::vector<uint8_t> characters;
        bool loads;
        const char* report;
    };
    // The cut falls nine bytes into the second weapon record, so one whole record comes before the
    // failure. The last case declares 65535 characters but holds just the sample's records, so
    // reading runs off the end of the file.
    const Case cases[] = {
        {"empty pair", WeaponsFileBytes({}).Data(), CharactersFileBytes({}).Data(), true, ""},
        {"no weapons", {}, characters.Data(), false, "Unable to locate weapon profile file"},
        {"no characters", weapons.Data(), {}, false, "Unable to locate character profile file"},
        {"cut weapon record", weapons.Prefix(kHeaderBytes + kWeaponRecordBytes + 9),
         characters.Data(), false, "Serialize failed reason is"},
        {"character count past the end", weapons.Data(),
         CharactersFileBytes(sample.characters, kVersion, 65535).Data(), false,
         "Serialize failed reason is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory folder("catalogues_");
        std::filesystem::create_directories(kLevelsFolder);
        std::filesystem::create_directories("data/configuration");
        if (!c.weapons.empty()) {
            ASSERT_TRUE(LevelBytes::WriteFile(kWeaponsPath, c.weapons));
        }
        if (!c.characters.empty()) {
            ASSERT_TRUE(LevelBytes::WriteFile(kCharactersPath, c.characters));
        }
        WriteLevel("small", SmallLevel());
        ReportCollector reports;
        MWEngine& world = MakeEngine();
        EXPECT_EQ(world.LoadLevel("small"), c.loads) << reports.Texts();
        // The level's name is kept on success; after a failed load it has to be empty.
        EXPECT_EQ(world.levelName, c.loads ? "small" : "");
        if (!c.loads) {
            EXPECT_GE(reports.Count(c.report), 1) << reports.Texts();
        }
        // A firearm is expected just where the load fails although the weapons file is the whole
        // sample, that is, when the characters are at fault. The cut file must give none, even
        // though its first record was complete.
        EXPECT_EQ(MWArmsTrader::Instance()->FindFirearm(1) == nullptr,
                  c.loads || c.weapons != weapons.Data());
        // The mirror of the check above. In both bad-weapons cases the characters file is whole
        // and its profile must be found, so a refused weapons file must not keep the characters
        // from being read.
        EXPECT_EQ(MWPsychoanalyst::Instance()->FindProfile(-2) == nullptr,
                  c.loads || c.characters != characters.Data());
        // The world ends while the case's scratch folder still exists; the folder, declared in the
        // same pass, goes right after it.
        engine.reset();
    }
}

TEST_F(EngineLoadTest, LevelOfUnknownHunksLoadsWithoutProgress)
{
    HunkFile level;
    // A tag shorter than four letters is padded with spaces, which is why the report for "ab"
    // below ends in two of them.
    level.Hunk("XXXX", LevelBytes().U32(1).U32(2)).Hunk("ab", LevelBytes()).Hunk("QQQQ", {});
    WriteLevel("unknown", level);
    ASSERT_TRUE(ScriptStringsWriter::Write(std::string(kLevelsFolder) + "/unknown.stf", {"Howdy"}));
    MWEngine& world = MakeEngine();
    EXPECT_TRUE(world.LoadLevel("unknown"));
    // Three unknown hunks make a total of 3: each is counted as one step even though its payload
    // is skipped.
    EXPECT_EQ(MWLoadingScreen::gInstance.total, 3);
    // Only the post-load redraw: skipped hunks add nothing.
    EXPECT_EQ(MWLoadingScreen::gInstance.refreshCount, 1u);
    EXPECT_TRUE(Reported("Skipping unknow hunk XXXX\n"));
    EXPECT_TRUE(Reported("Skipping unknow hunk ab  \n"));
    EXPECT_FALSE(MWLoadingScreen::gInstance.isOpen);
    EXPECT_EQ(world.levelName, "unknown");
    // The script strings come from the level's own .stf beside it.
    EXPECT_EQ(ScriptStringTable::Strings(), std::vector<std::string>{"Howdy"});
}

TEST_F(EngineLoadTest, ProgressTotalWeighsElementsAndSoundBanks)
{
    HunkFile level;
    // At one step each these six hunks would total 6. The expected 28 comes from the heavier ELEM
    // and FXBK hunks, and ELEM appears twice to show that its weight is counted per hunk.
    level.Hunk("ELEM", ElementPayload({}))
        .Hunk("FXBK", LevelBytes().U32(3).U16(0).U32(0).U16(0).U16(0).U16(0))
        .Hunk("ELEM", ElementPayload({}))
        .Hunk("MISC", MiscPayload({}))
        .Hunk("DLGS", {})
        .Hunk("ZZZZ", {});
    WriteLevel("weights", level);
    MWEngine& world = MakeEngine();
    EXPECT_TRUE(world.LoadLevel("weights"));
    EXPECT_EQ(MWLoadingScreen::gInstance.total, 28);
    // The bar has to end exactly at the total, although ZZZZ is counted in it and then skipped.
    EXPECT_FLOAT_EQ(MWLoadingScreen::gInstance.done, 28.0f);
}

TEST_F(EngineLoadTest, LengthMismatchStopsTheLoadBeforeLaterReaders)
{
    struct Case {
        const char* name;
        HunkFile level;
        // Null where no particular message is expected and the failed load is the whole check.
        const char* report;
    };
    LevelBytes longMisc = MiscPayload({});
    longMisc.U8(0); // one byte more than the reader takes
    LevelBytes liar;
    liar.U8(2).U8(0xFF).U16(0); // reads 4 bytes, claims 3
    LevelBytes quietLiar;
    quietLiar.U8(1).U8(0xFF).U8(0); // reads 3, claims 2, and the hunk declares what it claims
    // This hunk follows the bad one in each case. Its code makes a RecordObject, so finding one in
    // the element list would prove that reading went on too far.
    const LevelBytes later = ElementPayload({{0x0301, ObjectRecord(1, 1)}});
    std::vector<Case> cases;
    // The hunk declares its 36 bytes and the reader takes 35. The report gives the declared length
    // first.
    cases.push_back({"long", HunkFile().Hunk("MISC", longMisc).Hunk("ELEM", later),
                     "Processed and expected length are not matching in hunk MISC.(36 != 35)"});
    // Four bytes, a two-byte count and a two-byte type code come before the record. With its 4
    // bytes the hunk is 8 + 4 = 12 long, but the element claims 3, which makes 8 + 3 = 11.
    cases.push_back(
        {"liar", HunkFile().Hunk("ELEM", ElementPayload({{kLiarCode, liar}})).Hunk("ELEM", later),
         "Processed and expected length are not matching in hunk ELEM.(12 != 11)"});
    // Here the sums agree: the hunk declares 10 and the element claims 8 + 2 = 10. The payload is
    // really 8 + 3 = 11 bytes, so comparing lengths alone would let it through and the next hunk
    // would be read from the wrong place.
    cases.push_back({"quiet",
                     HunkFile()
                         .HunkDeclaring("ELEM", 10, ElementPayload({{kLiarCode, quietLiar}}))
                         .Hunk("ELEM", later),
                     nullptr});
    for (Case& c : cases) {
        Reports().clear();
        WriteLevel(c.name, c.level);
        MWEngine& world = MakeEngine();
        EXPECT_FALSE(world.LoadLevel(c.name)) << c.name;
        if (c.report != nullptr) {
            EXPECT_TRUE(Reported(c.report)) << c.name;
        }
        // The hunk after the bad one was never read.
        for (MWElement* element : world.elementList)
            EXPECT_EQ(dynamic_cast<RecordObject*>(element), nullptr) << c.name;
        // A failed load leaves the loading screen open.
        EXPECT_TRUE(MWLoadingScreen::gInstance.isOpen) << c.name;
    }
}

TEST_F(EngineLoadTest, BrokenFilesFailThroughTheLoad)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* report;
    };
    const std::vector<uint8_t> misc = HunkFile().Hunk("MISC", MiscPayload({})).Data();
    // Puts the damaged bytes behind a complete MISC hunk, so the failure comes after a hunk that
    // reads well and not at the very start of the file.
    auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes = misc;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // The first two tails end inside the tag and inside the length. "past" declares 9 bytes and
    // has 2. "huge" declares 0xFFFFFFF0: added in 32 bits to the 43 bytes of MISC and the 8 of its
    // own header it wraps round to 35, an offset inside the file, so a plain sum would not notice
    // it.
    const Case cases[] = {
        {"tag", with({'E', 'L'}), "Inconsistent level file"},
        {"length", with({'E', 'L', 'E', 'M', 1, 0}), "Inconsistent level file"},
        {"past", with({'Z', 'Z', 'Z', 'Z', 9, 0, 0, 0, 1, 2}), "Inconsistent level file"},
        {"huge", with({'E', 'L', 'E', 'M', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         "Inconsistent level file"},
    };
    for (const Case& c : cases) {
        // All four cases expect the same text, so a report left over from one would satisfy the
        // next.
        Reports().clear();
        ASSERT_TRUE(
            LevelBytes::WriteFile(std::string(kLevelsFolder) + "/" + c.name + ".mwd", c.bytes));
        MWEngine& world = MakeEngine();
        EXPECT_FALSE(world.LoadLevel(c.name)) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name;
    }
    Reports().clear();
    MWEngine& world = MakeEngine();
    // A missing file has its own report, distinct from that of a damaged one.
    EXPECT_FALSE(world.LoadLevel("no_such_level"));
    EXPECT_TRUE(Reported("Unable to locate state file"));
}

TEST_F(EngineLoadTest, EveryTruncationFailsCleanlyUnlessItEndsAHunk)
{
    const HunkFile level = SmallLevel();
    WriteLevel("whole", level);
    // The uncut level has to load first; otherwise the failures below would say nothing about the
    // cuts.
    ASSERT_TRUE(MakeEngine().LoadLevel("whole"));
    const std::vector<size_t> ends = HunkEnds(level);
    const size_t size = level.Data().size();
    for (size_t cut = 0; cut < size; ++cut) {
        const std::vector<uint8_t> prefix(level.Data().begin(), level.Data().begin() + cut);
        ASSERT_TRUE(LevelBytes::WriteFile(std::string(kLevelsFolder) + "/cut.mwd", prefix));
        // A cut at a hunk's end leaves a shorter but well-formed level, and an empty file counts
        // as a level without hunks. With MISC ending at 43, a cut at 43 loads while 42 and 44
        // fail.
        const bool atHunkEnd = cut == 0 || std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(MakeEngine().LoadLevel("cut"), atHunkEnd) << "cut at " << cut;
    }
}

TEST_F(EngineLoadTest, OnlyTheTwoExactNamesMarkLevel25)
{
    WriteLevel("level_25", HunkFile());
    const std::pair<const char*, uint8_t> cases[] = {
        {"Level_25", 1}, {"level_25", 1}, {"LEVEL_25", 0}, {"level_25 ", 0}, {"Level_250", 0}};
    for (const auto& [name, flag] : cases) {
        MWEngine& world = MakeEngine();
        // The result is left unchecked because the near misses need have no file of their own; the
        // flag is what counts here.
        world.LoadLevel(name);
        EXPECT_EQ(world.level25Flag, flag) << name;
    }
}

// Level 25 is played twice the size: Brannock, made by its load, carries a firearm that kills
// nobody at point-blank range there; in any other level it keeps the catalogue's share.
TEST_F(EngineLoadTest, Level25TakesPointBlankKillsFromBrannocksFirearm)
{
    ASSERT_TRUE(charactertest::WriteCharacterSprite());
    HunkFile level;
    level.Hunk("ELEM", ElementPayload({{CharacterRecord::kBrannockTypeCode,
                                        charactertest::Character(150, 100).Write()}}));
    // Both files hold the same bytes, so the name is the one difference between the two loads.
    // They are written in lower case and asked for with a capital, so finding them must not depend
    // on case.
    WriteLevel("level_25", level);
    WriteLevel("level_24", level);
    const std::pair<const char*, bool> cases[] = {{"Level_25", true}, {"Level_24", false}};
    for (const auto& [name, twice] : cases) {
        SCOPED_TRACE(name);
        MWEngine& world = MakeEngine();
        ASSERT_TRUE(world.LoadLevel(name));
        EXPECT_EQ(world.level25Flag, twice ? 1 : 0);
        ASSERT_NE(world.brannock, nullptr);
        ASSERT_NE(world.brannock->weapon, nullptr);
        // One comparison covers both levels: zero is required in level 25 and refused in level 24.
        EXPECT_EQ(world.brannock->weapon->lethalPercent == 0, twice);
    }
}

// Fenwu's animal with an empty level record.
class RecordlessAnimal : public MWElementActorAnimal {
public:
    RecordlessAnimal() : MWElementActorAnimal(7) {}
    // The result is the number of bytes taken from the file. Zero agrees with the empty record
    // this element is given, so the hunk's length still adds up.
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};

TEST_F(EngineLoadTest, ScriptStartsAfterThePostLoadSteps)
{
    // Code 7 is both the factory entry and the type the animal is constructed with. It must be set
    // before the load, which creates elements through the factory.
    factory.Set(0x0007, [] { return new RecordlessAnimal; });
    HunkFile level;
    ASSERT_TRUE(charactertest::WriteCharacterSprite());
    // The animal's record stands after Fenwu's, and the load has to join the two: it is the
    // companion checked below. The three records also give the element count of 3.
    level.Hunk(
        "ELEM",
        ElementPayload(
            {{CharacterRecord::kFenwuTypeCode, charactertest::Character(100, 100).Write()},
             {0x0007, {}},
             {CharacterRecord::kBrannockTypeCode, charactertest::Character(150, 100).Write()}}));
    WriteLevel("scripted", level);
    ASSERT_TRUE(ScriptStringsWriter::Write(std::string(kLevelsFolder) + "/scripted.stf", {"Line"}));
    for (uint8_t option : {1, 0}) {
        // The script is loaded before the world is made because the world binds to it in its
        // constructor.
        LoadLevelScript(true);
        GameSettings::Current().scriptOptions = option;
        // Declared before the world is made and still alive when the world is reset, so the load
        // can hand it the companion and the world does not outlast it.
        MWMinimap minimap;
        MWEngine& world = MakeEngine();
        world.viewSize = VCGeoVector2D(640, 480);
        std::vector<std::string> seen;
        // Set once the world is built, so it sees what the load triggers and not what construction
        // does. The checks run inside the event because after LoadLevel returns they could not
        // tell whether a step came before or after the script's start.
        OnScriptEvent() = [&](const std::string& event) {
            // Steps 1 to 13 are done when the script starts.
            EXPECT_FALSE(MWLoadingScreen::gInstance.isOpen) << event;
            EXPECT_FLOAT_EQ(MWLoadingScreen::gInstance.done, MWLoadingScreen::gInstance.total)
                << event;
            EXPECT_EQ(world.loadedElementCount, 3u) << event;
            EXPECT_EQ(ScriptStringTable::Strings().size(), 1u) << event;
            EXPECT_EQ(minimap.companion, world.fenwu->companion) << event;
            EXPECT_EQ(world.brannock->highlightRestarts, 1u) << event;
            EXPECT_NE(world.shadowPolygon->raster, nullptr) << event;
            EXPECT_EQ(world.frameHolder.finishCount, 1u) << event;
            seen.push_back(event);
        };
        EXPECT_TRUE(world.LoadLevel("scripted"));
        // The handler refers to this pass's locals, so it is removed before any assertion can
        // leave the test.
        OnScriptEvent() = nullptr;
        ASSERT_NE(world.fenwu, nullptr);
        EXPECT_NE(world.fenwu->companion, nullptr);
        EXPECT_EQ(world.fenwu->companion->active, 0);
        if (option == 1) {
            EXPECT_EQ(ScriptCalls(), (std::vector<ScriptCall>{{"Initialize", 0}, {"Briefing", 0}}));
            EXPECT_EQ(seen, (std::vector<std::string>{"Initialize", "Briefing"}));
        } else {
            // With the option off the level still loads and gets its companion, but neither of the
            // two script functions may be called.
            EXPECT_TRUE(ScriptCalls().empty());
        }
        // The world is bound to the script machine, so it ends first; the next pass then loads the
        // script afresh.
        engine.reset();
        VCSimpleVirtualMachine::Shutdown();
    }
}

TEST_F(EngineLoadTest, PostLoadStepsPlaceEveryElement)
{
    struct Masked : RecordObject {
        // Counts its calls, so that the test can tell one refresh from none or several.
        int32_t RefreshMaskSector() override
        {
            ++refreshes;
            return -1;
        }
        uint32_t refreshes = 0;
    };
    // A mobile whose one-byte record is its moving byte; an effect rides on the moving one.
    struct Cart : MWElementMobile {
        uint32_t LoadFromLevel(VCFile& file) override
        {
            // Serialize answers zero on success. Returning 0 bytes on failure keeps the claimed
            // length from matching the hunk.
            if (file.Serialize(&moving, 1) != 0) return 0;
            if (moving != 0) {
                mobiletest::GiveTrainTrack(*this);
                rider = new MWElementFXMasked;
                rider->owner = this;
                // The effect has no record of its own in the file. It reaches the world's element
                // list through its owner's parts.
                parts.push_back(rider);
            }
            return 1;
        }
        MWElementFXMasked* rider = nullptr;
    };
    factory.Set(0x0301, [] { return new Masked; });
    factory.SetMobileCreator([] { return new Cart; });
    // With the mask set in MISC, the post-load steps have to refresh the object's mask sector
    // once.
    MiscFields masked;
    masked.mask = 1;
    HunkFile level;
    // The CART payload holds a count of 2 and then one byte per mobile: the first moves and
    // carries an effect, the second stands still.
    level.Hunk("MISC", MiscPayload(masked))
        .Hunk("ELEM", ElementPayload({{0x0301, ObjectRecord(1, 1)}}))
        .Hunk("CART", LevelBytes().U32(5).U16(2).U8(1).U8(0));
    WriteLevel("placed", level);
    MWPlayerProfileManager::GetActiveProfile()->graphicConfig.optionByte1 = 4;
    MWEngine& world = MakeEngine();
    // Points the focus at an element that is not part of the level, so the null checked at the end
    // can only come from the load clearing it.
    world.focusElement = world.previewProjectile.get();
    ASSERT_TRUE(world.LoadLevel("placed"));
    // Changed back before the elements are checked. They must still show 4, so each holds the
    // value the option had during the load.
    MWPlayerProfileManager::GetActiveProfile()->graphicConfig.optionByte1 = 1;
    // One object and two carts come from the file and the effect makes four. The effect stands
    // right after its owner, which puts the standing cart at index 3; the casts below rely on that
    // order.
    ASSERT_EQ(world.elementList.size(), 4u);
    auto* object = static_cast<Masked*>(world.elementList[0]);
    auto* moving = static_cast<Cart*>(world.elementList[1]);
    auto* standing = static_cast<Cart*>(world.elementList[3]);
    EXPECT_EQ(world.elementList[2], moving->rider);
    EXPECT_EQ(object->refreshes, 1u);
    for (MWElement* element : world.elementList) {
        EXPECT_EQ(element->sprite->depthPlacements, 1u);
        EXPECT_EQ(element->tintOption, 4);
    }
    // Moving mobiles and what rides on them keep their display layer.
    EXPECT_EQ(object->sprite->displayLayerComputations, 1u);
    EXPECT_EQ(standing->sprite->displayLayerComputations, 1u);
    EXPECT_EQ(moving->sprite->displayLayerComputations, 0u);
    EXPECT_EQ(moving->rider->sprite->displayLayerComputations, 0u);
    EXPECT_EQ(world.loadedElementCount, 4u);
    EXPECT_EQ(world.focusElement, nullptr);
    EXPECT_EQ(MWSprite::gMovingMobileCount, 1u);
}

TEST_F(EngineLoadTest, HostileElementHunks)
{
    struct Case {
        const char* name;
        LevelBytes payload;
        const char* report;
    };
    LevelBytes bigCount;
    // The count promises 65535 elements, but after it come one type code and no record.
    bigCount.U32(28).U16(65535).U16(0x0301);
    LevelBytes bgnd;
    bgnd.U32(4).U16(40);
    for (int i = 0; i < 40; ++i) bgnd.U8('a');
    std::vector<Case> cases;
    cases.push_back({"unknown", ElementPayload({{0x4242, ObjectRecord(1, 1)}}),
                     "Unknow object in hunk elem index=0"});
    // The first element is good and the second code yields no object, so the hunk has to fail
    // partway through.
    cases.push_back(
        {"objectless", ElementPayload({{0x0301, ObjectRecord(1, 1)}, {0x2001, {}}}), nullptr});
    cases.push_back({"count", bigCount, nullptr});
    for (Case& c : cases) {
        Reports().clear();
        WriteLevel(c.name, HunkFile().Hunk("ELEM", c.payload));
        MWEngine& world = MakeEngine();
        EXPECT_FALSE(world.LoadLevel(c.name)) << c.name;
        if (c.report != nullptr) {
            EXPECT_TRUE(Reported(c.report)) << c.name;
        }
        // Nothing was sized by the count the payload cannot hold.
        EXPECT_LT(world.elementList.capacity(), 65535u) << c.name;
    }
    WriteLevel("longname", HunkFile().Hunk("BGND", bgnd));
    EXPECT_FALSE(MakeEngine().LoadLevel("longname"));
    // A background picture named outside the levels' folder.
    for (const std::string name : {"../levels/x", "..\\x", "C:x"}) {
        // The three names leave the folder by a slash, a backslash and a drive letter. The first
        // even climbs out and comes back into a folder called levels, and is refused all the same,
        // because the name itself is judged.
        LevelBytes outside;
        outside.U32(4).U16(static_cast<uint16_t>(name.size()));
        for (char c : name) outside.U8(static_cast<uint8_t>(c));
        Reports().clear();
        WriteLevel("outside", HunkFile().Hunk("BGND", outside));
        EXPECT_FALSE(MakeEngine().LoadLevel("outside")) << name;
        EXPECT_TRUE(Reported("Background " + name + " is not a plain name")) << name;
    }
    // A failed construction stops the hunk as well.
    factory.Set(0x0301, [] { return nullptr; });
    WriteLevel("failed", HunkFile().Hunk("ELEM", ElementPayload({{0x0301, ObjectRecord(1, 1)}})));
    EXPECT_FALSE(MakeEngine().LoadLevel("failed"));
}

} // namespace
