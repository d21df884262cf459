// The world's own hunk readers on their own: level settings, elements with their links to the
// posse, mobile elements and the background.
#include "Elements/MWSprite.h"
#include "support/Elements/MobileTestSupport.h"
#include "support/World/EngineTestSupport.h"

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/ViewConeColourTables.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

using namespace enginetest;

namespace {

// A player character whose level record is empty: the hunk's own rules are tested here.
template <class Character>
class RecordlessCharacter : public Character {
public:
    // Consumes no bytes, so in a payload such a character is just its two-byte type code.
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};

// The creators are registered before the engine is made. Their codes do not follow the posse
// order, as Parson has code 2 but comes last, so a posse sorted by code would fail the order
// checks.
class EngineHunkTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        factory.Set(0x0001, [] { return new RecordlessCharacter<MWBrannock>; });
        factory.Set(0x0002, [] { return new RecordlessCharacter<MWParson>; });
        factory.Set(0x0003, [] { return new RecordlessCharacter<MWHollis>; });
        factory.Set(0x0004, [] { return new RecordlessCharacter<MWOpal>; });
        factory.Set(0x0005, [] { return new RecordlessCharacter<MWOlmedo>; });
        factory.Set(0x0006, [] { return new RecordlessCharacter<MWFenwu>; });
        MakeEngine();
    }
    std::vector<MWElementActorPC*> Posse()
    {
        std::vector<MWElementActorPC*> list;
        for (uint32_t i = 0; i < engine->posseList.GetCount(); ++i)
            list.push_back(*engine->posseList.GetAt(static_cast<int32_t>(i)));
        return list;
    }
};

TEST_F(EngineHunkTest, MiscSettings)
{
    struct Case {
        MiscFields fields;
        uint32_t consumed;
        uint16_t tint;
        float hearing;
    };
    MiscFields plain;
    plain.vectorX = -25;
    plain.vectorY = 13;
    plain.tint = 0x00FF8040; // red 0x40, green 0x80, blue 0xFF
    MiscFields ambient = plain;
    ambient.ambient = 1;
    ambient.start = 100;
    ambient.end = 200;
    ambient.hearing = 0.0f;
    ambient.tint = 0x00FFFFFF;
    ambient.mask = 1;
    ambient.levelByte = 7;
    ambient.cache = 99;
    // The tint is packed into 5, 6 and 5 bits: 0x40 >> 3 = 8, 0x80 >> 2 = 32 and 0xFF >> 3 = 31
    // give 0x4000 | 0x0400 | 0x001F = 0x441F. The hunk with the ambient switch on is 4 bytes
    // longer, 39 instead of 35.
    const Case cases[] = {
        {plain, 35, (0x40 >> 3) << 11 | (0x80 >> 2) << 5 | (0xFF >> 3), 1.0f},
        {ambient, 39, 0xFFFF, 0.75f},
    };
    for (const Case& c : cases) {
        // Emptied in each pass, so a hearing message found below stems from this hunk. It is
        // expected just where a stored 0 became 0.75, which a float holds exactly.
        Reports().clear();
        EXPECT_EQ(ReadPayload(MiscPayload(c.fields), &MWEngine::LoadMiscHunk), c.consumed);
        EXPECT_EQ(lastPosition, c.consumed);
        EXPECT_EQ(engine->tint, c.tint);
        EXPECT_FLOAT_EQ(MWArtificialIntelligence::gHearingCoefficient, c.hearing);
        EXPECT_EQ(Reported("Hearing coeff imported as 0, forced to 0.75"), c.hearing == 0.75f);
        EXPECT_EQ(engine->ambientSwitch, c.fields.ambient);
        EXPECT_EQ(engine->maskFlag, c.fields.mask);
        EXPECT_EQ(engine->miscLevelByte, c.fields.levelByte);
        EXPECT_EQ(engine->frameHolder.cacheSetting, c.fields.cache);
    }
    // One engine has read both hunks, so the values from here on are those of the second, ambient
    // one.
    EXPECT_EQ(engine->ambientStart, 100);
    EXPECT_EQ(engine->ambientEnd, 200);
    // The hunk stores the vector in tenths: -25 becomes -2.5 and 13 becomes 1.3. The preview
    // projectile must be given the same vector.
    EXPECT_FLOAT_EQ(engine->levelVector.x, -2.5f);
    EXPECT_FLOAT_EQ(engine->levelVector.y, 1.3f);
    EXPECT_EQ(engine->previewProjectile->levelVector, engine->levelVector);
    EXPECT_EQ(MWArtificialIntelligence::gAlertTimeBase, 300);
    // The level's three colours and the fixed fourth start the cone colour rows; the fixed
    // civilian colours end theirs.
    const std::array<std::array<uint8_t, 3>, 4> rowStarts{
        {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}, {0x90, 0x80, 0x70}, {0xFF, 0xA0, 0xFF}}};
    const int32_t rowTypes[4] = {0, 1, 2, 5};
    for (size_t row = 0; row < rowStarts.size(); ++row) {
        std::array<uint8_t, 3> rgb{};
        GetViewConeBaseColour(rgb[0], rgb[1], rgb[2], rowTypes[row]);
        EXPECT_EQ(rgb, rowStarts[row]) << "row type " << rowTypes[row];
    }
    EXPECT_EQ(gViewConeColourTable[ViewConeColours::kRampCivilianAToB], 0xAF);
    EXPECT_EQ(gViewConeColourTable[ViewConeColours::kCivilianCRed], 0xFF);
    EXPECT_EQ(gViewConeColourTable[ViewConeColours::kCivilianCGreen], 0x8E);
    EXPECT_EQ(gViewConeColourTable[ViewConeColours::kCivilianCBlue], 0x61);
    // A short hunk fails instead of reading past it.
    const std::vector<uint8_t> whole = MiscPayload(ambient).Data();
    // With 38 of 39 bytes the reader gets as far as the last field before the data runs out.
    LevelBytes cut;
    cut.Append(std::vector<uint8_t>(whole.begin(), whole.end() - 1));
    EXPECT_EQ(ReadPayload(cut, &MWEngine::LoadMiscHunk), MWEngine::kHunkFailed);
}

TEST_F(EngineHunkTest, EmptyElementHunk)
{
    // Six bytes are the header alone; a hunk without elements is valid and must not count as
    // failed.
    EXPECT_EQ(ReadPayload(ElementPayload({}), &MWEngine::LoadElementHunk), 6u);
    EXPECT_TRUE(engine->elementList.empty());
    EXPECT_TRUE(engine->carriedItems.empty());
    EXPECT_EQ(engine->posseList.GetCount(), 0u);
}

// A horse whose level record is empty.
class RecordHorse : public MWElementActorHorse {
public:
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};

TEST_F(EngineHunkTest, ASaddleNamesTheHorseThatWearsIt)
{
    factory.Set(0x0201, [] { return new RecordHorse; });
    // The last argument of a record is the owner's index in the hunk, counted from 0: 1 is the
    // second horse, 0 the first, and 40 lies past the five entries.
    const LevelBytes payload = ElementPayload({
        {0x0201, {}},
        {0x0201, {}},
        {0x110B, ObjectRecord(1, 1, 1)},  // the second horse wears it
        {0x110B, ObjectRecord(0, 1, 0)},  // inactive: no saddle
        {0x110B, ObjectRecord(1, 1, 40)}, // owner outside the hunk: nothing
    });
    ReadPayload(payload, &MWEngine::LoadElementHunk);
    MWEngine& world = *engine;
    ASSERT_EQ(world.elementList.size(), 5u);
    auto* first = dynamic_cast<MWElementActorHorse*>(world.elementList[0]);
    auto* second = dynamic_cast<MWElementActorHorse*>(world.elementList[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A worn saddle stays in the element list and is linked to its horse as well, which becomes
    // parked. The inactive saddle names the first horse, so that one must have neither link nor
    // mark.
    EXPECT_EQ(second->saddleElement, world.elementList[2]);
    EXPECT_EQ(second->parked, 1);
    EXPECT_EQ(first->saddleElement, nullptr);
    EXPECT_EQ(first->parked, 0);
}

TEST_F(EngineHunkTest, ItemsLinkToTheirMembers)
{
    // Members first: Olmedo, Hollis, Parson; then their items.
    const LevelBytes payload = ElementPayload({
        {0x0005, {}},
        {0x0003, {}},
        {0x0002, {}},
        {0x1103, ObjectRecord(1, 12)},    // Olmedo carries it
        {0x110D, ObjectRecord(0, 4)},     // inactive: Olmedo's second
        {0x110D, ObjectRecord(1, 5)},     // active: stays in the world
        {0x110B, ObjectRecord(1, 1, 1)},  // names Hollis, who is no horse: nothing
        {0x110B, ObjectRecord(1, 1, 40)}, // owner outside the hunk: nothing
        {0x110A, ObjectRecord(1, 2)},     // Fenwu is absent: stays in the world
        {0x1115, ObjectRecord(0, 9)},     // inactive: Parson's second count
        {0x110C, ObjectRecord(1, 0, -1, 1)},
    });
    const uint32_t consumed = ReadPayload(payload, &MWEngine::LoadElementHunk);
    // After the six-byte header come eleven two-byte codes and a record for each of the eight
    // objects; the three members add nothing beyond their codes.
    EXPECT_EQ(consumed, 6 + 11 * 2 + 8 * RecordObject::kRecordBytes);
    EXPECT_EQ(lastPosition, payload.Size());
    MWEngine& world = *engine;
    ASSERT_NE(world.olmedo, nullptr);
    ASSERT_NE(world.hollis, nullptr);
    ASSERT_NE(world.parson, nullptr);
    EXPECT_EQ(world.hollis->powderTrails, &world.powderMarks);
    // Carried items leave the element list and become templates, with the record's count as the
    // member's stock. The type code decides which state is carried: 0x1103 is taken when active,
    // 0x110D when inactive.
    ASSERT_EQ(world.carriedItems.size(), 2u);
    EXPECT_EQ(world.carriedItems[0]->typeCode, 0x1103);
    EXPECT_EQ(world.carriedItems[1]->typeCode, 0x110D);
    EXPECT_EQ(world.olmedo->placeTemplate, world.carriedItems[0]);
    EXPECT_EQ(world.olmedo->placeCount, 12);
    EXPECT_EQ(world.olmedo->throwTemplate, world.carriedItems[1]);
    EXPECT_EQ(world.olmedo->throwCount, 4);
    EXPECT_EQ(world.parson->secondFirearmRounds, 9);
    // Members and uncarried items in file order.
    std::vector<uint16_t> codes;
    for (MWElement* e : world.elementList) codes.push_back(e->typeCode);
    EXPECT_EQ(codes,
              (std::vector<uint16_t>{5, 3, 2, 0x110D, 0x110B, 0x110B, 0x110A, 0x1115, 0x110C}));
    EXPECT_EQ(world.hollis->heldObject, nullptr);
    EXPECT_EQ(world.olmedo->heldObject, nullptr);
    EXPECT_EQ(world.parson->heldObject, nullptr);
    // Index 8 is the 0x110C object, as the code list has just shown, so the cast holds. Its record
    // asks for a preload, which loading carries out once and then clears.
    auto* preloaded = static_cast<RecordObject*>(world.elementList[8]);
    EXPECT_EQ(preloaded->preload, 0);
    EXPECT_EQ(preloaded->sprite->preloadCount, 1u);
    // Posse order: Hollis, Olmedo, Parson of Brannock, Hollis, Opal, Olmedo, Fenwu, Parson.
    EXPECT_EQ(Posse(), (std::vector<MWElementActorPC*>{world.hollis, world.olmedo, world.parson}));
    // Carried items have script handles too: nine listed elements and two carried ones make 11.
    EXPECT_EQ(ScriptActorTable::Handles().size(), 11u);
}

TEST_F(EngineHunkTest, BrannockAndParsonItemsFillTheirFields)
{
    // The first value of a record tells where a thing is: 0 puts the watch and the dagger in
    // Brannock's hands, 1 leaves the personal object on the ground. The flask template differs,
    // being active and yet moved to the carried items.
    const LevelBytes payload = ElementPayload({
        {0x0001, {}},
        {0x0002, {}},
        {0x1105, ObjectRecord(0, 1)},      // the watch in his hand
        {0x1107, ObjectRecord(0, 1)},      // the dagger in his hand
        {0x1102, ObjectRecord(1, 1)},      // the personal object on the ground
        {0x1109, ObjectRecord(1, 6)},      // the flask template: the item list
        {0x1115, ObjectRecord(1, 40)},     // active: not read
        {0x1115, ObjectRecord(0, 0xFFFF)}, // inactive: stops at the largest count
    });
    ReadPayload(payload, &MWEngine::LoadElementHunk);
    MWEngine& world = *engine;
    ASSERT_NE(world.brannock, nullptr);
    ASSERT_NE(world.parson, nullptr);
    EXPECT_EQ(world.brannock->watch, world.elementList[2]);
    EXPECT_EQ(world.brannock->holdsWatch, 1);
    EXPECT_EQ(world.brannock->holdsDagger, 1);
    EXPECT_EQ(world.parson->personalObject, world.elementList[4]);
    EXPECT_EQ(world.parson->holdsPersonalObject, 0);
    ASSERT_EQ(world.carriedItems.size(), 1u);
    EXPECT_EQ(world.parson->throwTemplate, world.carriedItems[0]);
    EXPECT_EQ(world.parson->throwCount, 6);
    // 0xFFFF is 65535, more than the signed 16-bit maximum of 32767, where the count stops.
    // Squeezed into 16 signed bits it would read as -1.
    EXPECT_EQ(world.parson->secondFirearmRounds, 32767);
    EXPECT_EQ(world.GetItemCount(2), 32767);
    EXPECT_EQ(world.GetItemCount(4), 3);
    EXPECT_EQ(world.GetItemCount(5), 6);
    EXPECT_TRUE(world.IsModeStillAvailable(5));
    EXPECT_TRUE(world.IsModeStillAvailable(15));
    // Mode 11 depends on Parson holding the object, not on its existence: personalObject is set,
    // but holdsPersonalObject is 0.
    EXPECT_FALSE(world.IsModeStillAvailable(11)) << "the object lies on the ground";
}

TEST_F(EngineHunkTest, FenwusStocksComeFromHerObjectsAndStopAtTheLargestCount)
{
    // With Fenwu in the hunk, 0x110A becomes her carried stock; in ItemsLinkToTheirMembers, where
    // she is absent, the same code stays an element of the world.
    const LevelBytes payload = ElementPayload({
        {0x0006, {}},
        {0x110A, ObjectRecord(1, 40000)}, // peanuts: more than her stock holds
        {0x110E, ObjectRecord(1, 6)},     // lumina doses
    });
    ReadPayload(payload, &MWEngine::LoadElementHunk);
    MWEngine& world = *engine;
    ASSERT_NE(world.fenwu, nullptr);
    ASSERT_EQ(world.carriedItems.size(), 2u);
    EXPECT_EQ(world.fenwu->peanutTemplate, world.carriedItems[0]);
    // 40000 wrapped into a signed 16-bit number would be 40000 - 65536 = -25536, a negative stock,
    // so the count stops at 32767 instead.
    EXPECT_EQ(world.fenwu->peanutCount, 32767);
    EXPECT_EQ(world.fenwu->luminaDoseTemplate, world.carriedItems[1]);
    EXPECT_EQ(world.fenwu->luminaDoseCount, 6);
    EXPECT_EQ(world.GetItemCount(7), 6);
    EXPECT_EQ(world.GetItemCount(8), 32767);
}

TEST_F(EngineHunkTest, OpalsCardsComeFromHerObjectAndStopAtTheLargestCount)
{
    const LevelBytes payload = ElementPayload({
        {0x0004, {}}, {0x1106, ObjectRecord(1, 40000)}, // cards: more than her stock holds
    });
    ReadPayload(payload, &MWEngine::LoadElementHunk);
    MWEngine& world = *engine;
    ASSERT_NE(world.opal, nullptr);
    EXPECT_EQ(world.opal->groundKnown, 1) << "her ground is worked out as she is made";
    ASSERT_EQ(world.carriedItems.size(), 1u);
    EXPECT_EQ(world.opal->throwItem, world.carriedItems[0]);
    EXPECT_EQ(world.opal->throwItemCount, 32767);
    EXPECT_EQ(world.GetItemCount(6), 32767);
    EXPECT_TRUE(world.IsModeStillAvailable(20));
    // Emptying the stock by hand shows that both the mode and the item count follow the member's
    // present field and are not fixed at loading.
    world.opal->throwItemCount = 0;
    EXPECT_FALSE(world.IsModeStillAvailable(20));
    EXPECT_EQ(world.GetItemCount(6), 0);
}

TEST_F(EngineHunkTest, PosseOrderAndAppendingHunks)
{
    // A mobile hunk before two element hunks: each appends to the element list.
    struct Rider : MWElementMobile {
        uint32_t LoadFromLevel(VCFile& file) override
        {
            uint8_t record;
            if (file.Serialize(&record, 1) != 0) return 0;
            // Each mobile brings one part, which takes a place in the element list behind it. That
            // is why the second mobile is at index 2, and why the list ends with 2 * 2 + 2 = 6
            // entries.
            parts.push_back(new MWElementFXMasked);
            mobiletest::GiveTrainTrack(*this);
            return 1;
        }
    };
    factory.SetMobileCreator([] { return new Rider; });
    // The hunk has 4 bytes, a two-byte count of 2 and one byte for each Rider: 4 + 2 + 1 + 1 = 8.
    // The element hunks below also take 8, a six-byte header and one two-byte code.
    EXPECT_EQ(ReadPayload(LevelBytes().U32(5).U16(2).U8(0).U8(1), &MWEngine::LoadMobileHunk), 8u);
    EXPECT_EQ(ReadPayload(ElementPayload({{0x0002, {}}}), &MWEngine::LoadElementHunk), 8u);
    EXPECT_EQ(ReadPayload(ElementPayload({{0x0001, {}}}), &MWEngine::LoadElementHunk), 8u);
    MWEngine& world = *engine;
    ASSERT_EQ(world.elementList.size(), 6u);
    ASSERT_EQ(world.mobileList.size(), 2u);
    EXPECT_EQ(world.elementList[0], world.mobileList[0]);
    EXPECT_EQ(world.elementList[2], world.mobileList[1]);
    EXPECT_EQ(world.mainMobile, nullptr) << "no part drawn from the big gun's sprite";
    EXPECT_EQ(MWSprite::gMovingMobileCount, 2u);
    EXPECT_EQ(world.elementList[4], world.parson);
    EXPECT_EQ(world.elementList[5], world.brannock);
    // Parson was loaded first, yet Brannock leads: members take their fixed place in the posse,
    // while the element list keeps the order of loading.
    EXPECT_EQ(Posse(), (std::vector<MWElementActorPC*>{world.brannock, world.parson}));
}

// A 16-bit picture of the given size, built through the picture record's own writer.
class TestPicture : public VCPictureSixteen {
public:
    TestPicture(uint16_t width, uint16_t height)
    {
        // The cast makes the product a size_t instead of an int. SetPixels takes the size in
        // bytes, hence the factor 2 for 16-bit pixels.
        std::vector<uint16_t> pixels(size_t(width) * height, 0x07E0);
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

TEST_F(EngineHunkTest, BackgroundSizesTheGrid)
{
    TestPicture background(1000, 700);
    ASSERT_TRUE(background.Save(std::string(kLevelsFolder) + "/prairie.mwm"));
    TestPicture minimap(20, 14);
    ASSERT_TRUE(minimap.Save(std::string(kLevelsFolder) + "/minimap.bin"));
    const std::vector<uint8_t> record =
        LevelBytes::ReadFile(std::string(kLevelsFolder) + "/minimap.bin");
    LevelBytes payload;
    // The name is stored as its length, 7, and its characters without a closing zero; the minimap
    // record follows. The background picture is not in the payload but is found by this name as a
    // .mwm file in the levels folder.
    payload.U32(4).U16(7);
    for (char ch : std::string("prairie")) payload.U8(ch);
    payload.Append(record);
    EXPECT_EQ(ReadPayload(payload, &MWEngine::LoadBackgroundHunk), 6 + 7 + record.size());
    // Only whole cells of 64 units count: 1000 / 64 = 15.6 gives 15 columns and 700 / 64 = 10.9
    // gives 10 rows. The level size keeps the full 1000 by 700.
    EXPECT_EQ(engine->grid.GetColumns(), 15);
    EXPECT_EQ(engine->grid.GetRows(), 10);
    EXPECT_EQ(engine->levelSize, VCGeoVector2D(1000, 700));

    // A missing picture, a name of 32 bytes and a minimap past the payload fail the hunk.
    struct Case {
        std::string name;
        size_t recordBytes;
    };
    // The missing picture comes with a complete minimap record, and the record that is one byte
    // short comes with a picture that exists, so in these two cases a single cause makes the hunk
    // fail.
    for (const Case& c : {Case{"absent", record.size()}, Case{std::string(32, 'p'), 0},
                          Case{"prairie", record.size() - 1}}) {
        // A new engine for each case, so that no grid or size from an earlier load is left in it.
        MakeEngine();
        LevelBytes bad;
        const std::string& name = c.name;
        bad.U32(4).U16(static_cast<uint16_t>(name.size()));
        for (char ch : name) bad.U8(ch);
        bad.Append(std::vector<uint8_t>(record.begin(), record.begin() + c.recordBytes));
        EXPECT_EQ(ReadPayload(bad, &MWEngine::LoadBackgroundHunk), MWEngine::kHunkFailed) << name;
    }
}

} // namespace
