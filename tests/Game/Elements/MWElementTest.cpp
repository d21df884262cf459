// The element base: kind tests, the type-code table, draw order, lookup by id, postures, the
// save record at every boundary of its version table, and the dispatch of event chains.
#include "Elements/MWElement.h"

#include <gtest/gtest.h>

#include "Elements/MWElementEvent.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementTypeCode.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWEngine.h"
#include "World/MWSectorRailroad.h"
#include "support/Sound/SoundStage.h"
#include "support/TestElement.h"
#include "support/World/WorldModelTestFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the calls to OnDeath, so a test can tell a death that was handled from a posture that was
// merely set.
class DyingElement : public TestElement {
public:
    void OnDeath() override { ++deaths; }
    int deaths = 0;
};

TEST(ElementFrameStepTest, TheStepLengthOfTheCurrentRow)
{
    // The camera follows a walker by this: steps 6, 0, 4 over durations 3, 0 (one tick), 2.
    TestElement element;
    // The average is the sum of steps over the sum of ticks, with a duration of 0 counted as one
    // tick: (6 + 0 + 4) / (3 + 1 + 2) = 10 / 6.
    auto row = std::make_unique<MWSpriteRow>();
    for (const auto& [duration, step] : {std::pair<uint16_t, uint16_t>{3, 6}, {0, 0}, {2, 4}}) {
        MWSpriteFrame frame;
        frame.duration = duration;
        frame.step = step;
        row->frames.PushBack(frame);
    }
    row->ComputeStepLength();
    // The empty row goes in first, which puts the measured one at index 1. That way the current
    // row must really be looked up, and row 0 also covers a row with no frames, whose step is 0
    // and not a division by zero.
    element.sprite->rows.PushBack(std::make_unique<MWSpriteRow>());
    element.sprite->rows.PushBack(std::move(row));
    element.sprite->currentRow = 1;
    EXPECT_FLOAT_EQ(element.GetFrameStep(), 10.0f / 6.0f);
    element.sprite->currentRow = 0;
    EXPECT_EQ(element.GetFrameStep(), 0.0f);
    // A row past the table has no step.
    element.sprite->currentRow = 7;
    EXPECT_EQ(element.GetFrameStep(), 0.0f);
}

TEST(ElementKindTest, EveryKindAgainstEveryMaskedTest)
{
    // Columns: actor, object, mobile, animal, projectile, human, NPC, player character, target,
    // villain, civilian, horse.
    struct Row {
        uint32_t kind;
        const char* expected;
    };
    // Kinds are compared under a mask and not bit by bit. 0x00F contains the bit of 0x008 and yet
    // is no target, and the single bit 0x010 turns the civilian 0x007 into the villain 0x017. The
    // higher digits pick out one member of a group: 0x103 is a horse, while 0x203 is an animal but
    // not a horse.
    const Row rows[] = {
        {0x000, "000000000000"}, {0x001, "010000000000"}, {0x002, "001000000000"},
        {0x003, "100100000000"}, {0x004, "000000000000"}, {0x005, "010010000000"},
        {0x007, "100001100010"}, {0x008, "000000001000"}, {0x00F, "100001010000"},
        {0x017, "100001100100"}, {0x103, "100100000001"}, {0x203, "100100000000"},
        {0x10F, "100001010000"}, {0x20F, "100001010000"}, {0x30F, "100001010000"},
        {0x40F, "100001010000"}, {0x50F, "100001010000"}, {0x60F, "100001010000"},
    };
    using namespace MWElementKind;
    // The order here must match the columns listed above, because each test's answer becomes the
    // character at its own position in the string.
    bool (*const tests[])(uint32_t) = {IsActor,      IsObject,  IsMobile,   IsAnimal,
                                       IsProjectile, IsHuman,   IsNPC,      IsPlayerCharacter,
                                       IsTarget,     IsVillain, IsCivilian, IsHorse};
    TestElement element;
    for (const Row& row : rows) {
        std::string got;
        for (auto test : tests) got += test(row.kind) ? '1' : '0';
        EXPECT_EQ(got, row.expected) << std::hex << row.kind;
        element.kind = row.kind;
        // The member and the free function must agree for every kind, so that callers can use
        // either.
        EXPECT_EQ(element.IsHuman(), IsHuman(row.kind)) << std::hex << row.kind;
    }
}

TEST(ElementTypeCodeTest, TableAndCodesWithoutElement)
{
    using C = MWElementTypeCode::ElementClass;
    struct Row {
        uint16_t code;
        C elementClass;
        int16_t subtype;
    };
    // A subtype of -1 marks a code whose class needs none. Where there is one it can't be worked
    // out from the code by a fixed offset: 0x1101 gives projectile 6, but 0x110A, nine codes
    // later, gives 13.
    const Row rows[] = {
        {0x0001, C::Brannock, -1},   {0x0006, C::Fenwu, -1},    {0x0007, C::Animal, 7},
        {0x0101, C::Villain, -1},    {0x0102, C::Civilian, -1}, {0x0201, C::Horse, -1},
        {0x0210, C::Animal, 1},      {0x0215, C::Animal, 6},    {0x0301, C::Object, -1},
        {0x0800, C::Target, -1},     {0x1001, C::Effect, -1},   {0x1101, C::Projectile, 6},
        {0x110A, C::Projectile, 13}, {0x110B, C::Object, 11},   {0x1117, C::Object, 18},
    };
    for (const Row& row : rows) {
        const MWElementTypeCode::Entry* entry = MWElementTypeCode::Find(row.code);
        ASSERT_NE(entry, nullptr) << std::hex << row.code;
        EXPECT_EQ(entry->elementClass, row.elementClass) << std::hex << row.code;
        EXPECT_EQ(entry->subtype, row.subtype) << std::hex << row.code;
    }
    EXPECT_EQ(MWElementTypeCode::Table().size(), 41u);
    const MWElementFactory& factory = MWElementFactory::Default();
    for (const MWElementTypeCode::Entry& entry : MWElementTypeCode::Table()) {
        // The factory hands over ownership, so each element is held in a unique_ptr. Walking the
        // whole table makes sure that a code added there can also be created.
        std::unique_ptr<MWElement> made(factory.Create(entry.code));
        EXPECT_NE(made, nullptr) << std::hex << entry.code;
    }
    // Known codes without a class, and codes outside the table, make nothing.
    for (uint16_t code : {0x1002, 0x2001, 0x2002}) {
        EXPECT_TRUE(MWElementTypeCode::IsKnownWithoutElement(code));
        EXPECT_EQ(MWElementTypeCode::Find(code), nullptr);
        EXPECT_EQ(factory.Create(code), nullptr);
    }
    // Several of these sit right next to valid codes: 0x0008 follows 0x0007, 0x0216 follows
    // 0x0215, and 0x1100 and 0x1118 enclose the range from 0x1101 to 0x1117. A range check that is
    // too wide by one would show here.
    for (uint16_t code : {0x0000, 0x0008, 0x0216, 0x1100, 0x1118, 0xFFFF}) {
        EXPECT_FALSE(MWElementTypeCode::IsKnownWithoutElement(code));
        EXPECT_EQ(MWElementTypeCode::Find(code), nullptr) << std::hex << code;
        EXPECT_EQ(factory.Create(code), nullptr) << std::hex << code;
    }
    // The animals' kinds follow their subtype.
    std::unique_ptr<MWElement> fenwusAnimal(factory.Create(0x0007));
    std::unique_ptr<MWElement> horse(factory.Create(0x0201));
    EXPECT_EQ(fenwusAnimal->kind, MWElementKind::kAnimalSubtype7);
    EXPECT_EQ(horse->kind, MWElementKind::kHorse);
}

// Checks that the comparison is a strict order with no ties between different elements, then that
// sorting gives one result from every starting order. NaN needs its own rule, since a plain
// less-than answers false for it both ways and sorting would then depend on the input.
TEST(ElementDrawOrderTest, OneOrderFromAnyPermutation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Placing {
        int32_t layer;
        float depth;
    };
    // Listed in draw order: layer first, then depth with NaN after every number of the layer,
    // NaNs and equal depths by id.
    const Placing placings[] = {{-1, 500.0f}, {0, -3.0f}, {0, 10.0f},  {0, 10.0f},
                                {0, nan},     {0, nan},   {2, -100.0f}};
    // Ids are handed out in order of creation, so resetting the counter and creating the elements
    // in listed order makes a lower id mean an earlier place.
    MWElement::gElementCounter = 0;
    std::vector<std::unique_ptr<TestElement>> owned;
    std::vector<MWElement*> expected;
    for (const Placing& placing : placings) {
        owned.push_back(std::make_unique<TestElement>());
        owned.back()->sprite->displayLayer = placing.layer;
        owned.back()->sprite->depth = placing.depth;
        expected.push_back(owned.back().get());
    }
    for (MWElement* a : expected) {
        // An element never comes before itself. Together with the next check, where exactly one of
        // each pair comes first, this is what the standard sorts require of a comparison.
        EXPECT_FALSE(a->CompareDrawOrder(*a));
        for (MWElement* b : expected) {
            if (a == b) continue;
            EXPECT_NE(a->CompareDrawOrder(*b), b->CompareDrawOrder(*a));
        }
    }
    std::vector<MWElement*> order = expected;
    // next_permutation stops after the last arrangement in pointer order, so it must begin with
    // the first one. Otherwise fewer than 7! = 5040 arrangements would be tried.
    std::sort(order.begin(), order.end());
    int permutations = 0;
    do {
        // A copy is sorted, because the permutation loop needs its own order untouched to find the
        // next one.
        std::vector<MWElement*> sorted = order;
        std::stable_sort(sorted.begin(), sorted.end(), CompareDrawOrderCallback);
        ASSERT_EQ(sorted, expected) << "permutation " << permutations;
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 5040);
}

// The engine's own sort must give exactly what a stable sort with the comparison gives, including
// where ties are left in list order. The standard sort serves as the reference on 600 elements in
// 20 shuffled orders.
TEST(ElementDrawOrderTest, TheWorldsSortGivesTheComparisonsOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The values where an ordering by bits and an ordering by comparison can part: NaN of both
    // signs, the two zeros, which compare equal, both infinities, and numbers too small for the
    // normal format.
    const float depths[] = {nan, -nan, -0.0f, 0.0f, inf, -inf, 1e-40f, -1e-40f, 3.5f, -3.5f, 1e30f};
    const auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<std::unique_ptr<TestElement>> owned;
    uint32_t state = 7;
    const auto next = [&](uint32_t range) {
        // A fixed seed and wrapping 32-bit arithmetic give the same numbers in every run, so a
        // failing round can be repeated. The shift drops the low bits, which vary least in a
        // generator of this form.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int i = 0; i < 600; ++i) {
        owned.push_back(std::make_unique<TestElement>());
        TestElement& e = *owned.back();
        e.sprite->displayLayer = static_cast<int32_t>(next(5)) - 2;
        // Every fiftieth element gets an extreme layer, six of them the lowest and six the
        // highest. A sort that subtracts layers or packs them into too few bits would overflow on
        // these.
        if (i % 50 == 0) e.sprite->displayLayer = i % 100 == 0 ? INT32_MIN : INT32_MAX;
        e.sprite->depth = depths[next(std::size(depths))];
        // Some ids repeat, so that ties keep the list's order.
        e.id = next(400);
    }
    for (int round = 0; round < 20; ++round) {
        engine->elementList.clear();
        // The list is refilled in a fixed order and then shuffled from the end, each entry
        // swapping with one at or before it. Each round therefore differs only through the
        // generator's state.
        for (auto& e : owned) engine->elementList.push_back(e.get());
        for (size_t i = engine->elementList.size(); i > 1; --i)
            std::swap(engine->elementList[i - 1],
                      engine->elementList[next(static_cast<uint32_t>(i))]);
        // Copied before the engine sorts, so that both sorts start from the same order. Without
        // that, elements that tie completely could end up in different places.
        std::vector<MWElement*> expected = engine->elementList;
        std::stable_sort(expected.begin(), expected.end(), CompareDrawOrderCallback);
        engine->SortElementsForDrawing();
        ASSERT_EQ(engine->elementList, expected) << round;
        // Sorted already: left as it is.
        engine->SortElementsForDrawing();
        ASSERT_EQ(engine->elementList, expected) << round;
    }
    // The elements belong to the vector declared after the engine and so are destroyed before it.
    // Clearing the list keeps the engine from holding pointers to them.
    engine->elementList.clear();
}

TEST(ElementLookupTest, BothListsPastEmptyEntries)
{
    MWElement::gElementCounter = 10;
    // Take the ids 10, 11 and 12 in this order from the counter set above.
    TestElement a, b, c;
    const std::vector<MWElement*> main = {nullptr, &a, nullptr};
    const std::vector<MWElement*> items = {nullptr, nullptr, &c};
    // The match sits behind an empty entry, so the search has to skip nulls and not stop at the
    // first one. The next check does the same in the second list, which is reached only after the
    // first has no match.
    EXPECT_EQ(FindElementById(10, main, items), &a);
    EXPECT_EQ(FindElementById(12, main, items), &c);
    EXPECT_EQ(FindElementById(11, main, items), nullptr); // b is in neither list
    EXPECT_EQ(FindElementById(99, {}, {}), nullptr);
    EXPECT_EQ(b.id, 11u);
}

// Setting the dead posture always takes effect, but OnDeath is called only from tick 2 on. At
// ticks 0 and 1 the element is simply dead from the start, with nothing handled.
TEST(ElementPostureTest, DeathIsFinalAndHandledOnlyOnceTheLevelRuns)
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (uint32_t tick : {0u, 1u, 2u, 50u}) {
        engine->tickCounter = tick;
        DyingElement element;
        element.SetPosture(2);
        EXPECT_EQ(element.sprite->posture, 2);
        element.SetPosture(MWPositionInterface::kPostureDead);
        EXPECT_EQ(element.deaths, tick >= 2 ? 1 : 0) << tick;
        EXPECT_EQ(element.sprite->previousPosture, 2);
        // None of these may bring the element back, not even the value -1, and none may cause a
        // second death call. The count is compared again afterwards for that reason.
        for (int32_t posture : {0, 2, 13, 14, 15, -1}) element.SetPosture(posture);
        EXPECT_EQ(element.sprite->posture, MWPositionInterface::kPostureDead) << tick;
        EXPECT_EQ(element.deaths, tick >= 2 ? 1 : 0) << tick;
    }
}

// An element is matched to a railroad through the grid cell it stands in, not through the outline
// itself. That is why (1023.5, 703.5) registers although the corners stop at 1023 and 703: it
// still lies in the last cell of the 16 by 11 grid.
TEST(ElementRailroadTest, RegistersOnlyInsideTheGridOnLayerZero)
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    auto& railroad = *new MWSectorRailroad; // the grid's once registered
    for (const VCGeoPoint2D& corner : {VCGeoPoint2D(0, 0), VCGeoPoint2D(1023, 0),
                                       VCGeoPoint2D(1023, 703), VCGeoPoint2D(0, 703)}) {
        railroad.AddPoint(corner);
        // The box is widened separately for every corner, so that it encloses the whole outline
        // before the sector is registered with the grid.
        railroad.box.IncludePoint(corner);
    }
    ASSERT_TRUE(engine->grid.SetSize(16, 11));
    ASSERT_TRUE(engine->grid.SetLayerCount(1));
    ASSERT_TRUE(engine->grid.RegisterSector(&railroad, 0, true));
    ASSERT_TRUE(engine->grid.CompactTables());
    struct Case {
        VCGeoPoint2D at;
        uint16_t layer;
        bool registered;
    };
    // The grid is 1024 x 704: points on or past its far edges have no cell.
    const Case cases[] = {
        {{50, 50}, 0, true},      {{1023.5f, 703.5f}, 0, true}, {{50, 50}, 1, false},
        {{-1, 50}, 0, false},     {{1024, 50}, 0, false},       {{50, 704}, 0, false},
        {{5000, 9000}, 0, false},
    };
    for (const Case& c : cases) {
        TestElement element;
        element.sprite->SetPosition(c.at);
        element.sprite->layer = c.layer;
        element.RegisterWithRailroadSectors();
        EXPECT_EQ(railroad.elements.IndexOf(static_cast<MWElement*>(&element), true) >= 0,
                  c.registered)
            << c.at.x << "," << c.at.y << " layer " << c.layer;
        // The railroad outlives the element, which is destroyed at the end of this round, so its
        // pointer has to leave the list first.
        railroad.elements.RemoveAll();
    }
}

// Distinct values in every saved field.
void Fill(MWElement& e)
{
    // The three colours have different digits, so a load that mixes up their order is noticed.
    // They are saved in the order 3, 1, 2 or not at all, depending on the version.
    e.colour3 = 0x3333;
    e.colour1 = 0x1111;
    e.colour2 = 0x2222;
    e.minimapCode = 7;
    e.active = 0;
    e.relocationPending = 1;
    e.typeCode = 0x1105;
    e.relocationPoint = VCGeoPoint2D(12.5f, -3.25f);
    e.reservedFlag = 9;
    e.reservedWord = 0x1234;
    e.maskSector = 77;
    e.sprite->direction = 5;
    e.sprite->groundPoint = VCGeoPoint2D(40.0f, 60.0f);
}

std::vector<uint8_t> Saved(MWElement& element, uint32_t version)
{
    // A separate file for every call, so each record starts at offset 0. A failed write is
    // reported here, and the bytes written so far are still returned.
    WorldModelTestFile file;
    EXPECT_TRUE(element.Serialize(file.Writing(version)));
    return file.Written();
}

// Each group stands for one set of leading fields, and the table lists the first and last version
// of every range, where a wrong comparison shows. The sets don't simply grow with the version: the
// id and colours are present from 267 to 271, gone again from 272 to 277, and complete once more
// from 282.
TEST(ElementSaveTest, VersionTableBoundaries)
{
    enum Group {
        Id,
        Colour3,
        Minimap,
        Active
    };
    const std::pair<uint32_t, Group> table[] = {
        {256, Active},  {258, Active},  {259, Minimap}, {266, Minimap}, {267, Id}, {271, Id},
        {272, Minimap}, {277, Minimap}, {278, Colour3}, {281, Colour3}, {282, Id}, {295, Id},
    };
    MWElement::gElementCounter = 100;
    TestElement source;
    Fill(source);
    size_t sizes[4] = {};
    for (const auto& [version, group] : table) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = Saved(source, version);
        sizes[group] = bytes.size();
        TestElement target; // another id: the saved one is reported, the own one kept
        const uint32_t ownId = target.id;
        WorldModelTestFile file;
        ASSERT_TRUE(target.Serialize(file.Reading(bytes, version)));
        EXPECT_EQ(target.id, ownId);
        // The colours are in the record only for these two groups. Otherwise the target keeps the
        // zeros it was created with.
        const bool colours = group == Id || group == Colour3;
        EXPECT_EQ(target.colour3, colours ? 0x3333 : 0);
        EXPECT_EQ(target.colour1, colours ? 0x1111 : 0);
        EXPECT_EQ(target.colour2, colours ? 0x2222 : 0);
        // The oldest group has no minimap code, so the expected 1 is the value a new element
        // starts with.
        EXPECT_EQ(target.minimapCode, group == Active ? 1 : 7);
        // From the active flag on, every version moves the rest.
        EXPECT_EQ(target.active, 0);
        EXPECT_EQ(target.relocationPending, 1);
        EXPECT_EQ(target.typeCode, 0x1105);
        EXPECT_EQ(target.relocationPoint, VCGeoPoint2D(12.5f, -3.25f));
        EXPECT_EQ(target.reservedFlag, 9);
        EXPECT_EQ(target.reservedWord, 0x1234);
        EXPECT_EQ(target.maskSector, 77);
        EXPECT_EQ(target.sprite->direction, 5);
        EXPECT_EQ(target.sprite->groundPoint, VCGeoPoint2D(40.0f, 60.0f));
        // Written again, the record is the same.
        EXPECT_EQ(Saved(target, version).size(), bytes.size());
    }
    // The differences name the missing fields: 4 bytes for the id, 6 for three 16-bit colours and
    // 2 for the minimap code.
    EXPECT_EQ(sizes[Id] - sizes[Colour3], 4u);
    EXPECT_EQ(sizes[Colour3] - sizes[Minimap], 6u);
    EXPECT_EQ(sizes[Minimap] - sizes[Active], 2u);
}

TEST(ElementSaveTest, NoMaskSectorWrongMarkerAndEveryTruncation)
{
    TestElement source;
    Fill(source);
    // No mask sector is stored as -1 in 16 bits, which gives the two 0xFF bytes checked at offsets
    // 27 and 28. The marker comes right after, at 29.
    source.maskSector = -1;
    const std::vector<uint8_t> bytes = Saved(source, 295);
    EXPECT_EQ(bytes[27], 0xFF);
    EXPECT_EQ(bytes[28], 0xFF);
    {
        TestElement target;
        // A value other than -1 beforehand, so that the -1 found afterwards must have come from
        // the record and survived as a signed number.
        target.maskSector = 5;
        WorldModelTestFile file;
        ASSERT_TRUE(target.Serialize(file.Reading(bytes, 295)));
        EXPECT_EQ(target.maskSector, -1);
    }
    std::vector<uint8_t> shifted = bytes;
    shifted[29] = 0x76;
    TestElement wrongMarker;
    WorldModelTestFile markerFile;
    EXPECT_FALSE(wrongMarker.Serialize(markerFile.Reading(shifted, 295)));
    // Tries every length from empty to one byte short. Each read in Serialize must therefore
    // report its own failure, as some length ends inside every field.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TestElement target;
        WorldModelTestFile file;
        EXPECT_FALSE(target.Serialize(
            file.Reading(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 295)))
            << cut;
    }
}

// A setter always overwrites the record, and its answer only says whether anything was there
// before. A caller can use that to notice that it has replaced an event that was not yet
// dispatched.
TEST(ElementEventTest, SettersAnswerWhetherTheRecordWasEmpty)
{
    MWElementEvent record;
    MWElementEvent other;
    EXPECT_EQ(record.type, MWElementEvent::kEmpty);
    EXPECT_TRUE(record.SetSound(12, {3.0f, 4.0f}, 7, &other));
    EXPECT_EQ(record.type, MWElementEvent::kSound);
    EXPECT_EQ(record.playFlag, 1);
    EXPECT_EQ(record.GetNext(), &other);
    VCGeoPoint2D at;
    EXPECT_EQ(record.GetPosition(at), VCGeoPoint2D(3.0f, 4.0f));
    TestElement about;
    EXPECT_FALSE(record.SetCursor(116, &about, nullptr));
    EXPECT_EQ(record.type, MWElementEvent::kCursor);
    EXPECT_EQ(record.cursorId, 116);
    EXPECT_EQ(record.element, &about);
    // The link to the next record is replaced along with the rest, so setting a record again with
    // null cuts off the chain that followed it.
    EXPECT_EQ(record.GetNext(), nullptr);
    EXPECT_FALSE(record.SetSound(1, {}, 0, nullptr));
}

// One chain passes through every kind of record, and the return value counts all records walked,
// including the empty one and the one that does nothing. The play flag changes the meaning of a
// record: with it a sound record plays an effect, without it the record hands over a source.
TEST(ElementEventTest, DispatchOfAChain)
{
    SoundStage stage; // outlives the sound object
    MWSound sound;
    stage.Start(sound);
    stage.AddFx(42, 4);
    // Placed exactly where the effect will play, so that distance and direction take nothing from
    // its volume.
    sound.SetListener(VCGeoPoint2D(10.0f, 20.0f), 1.0f);
    auto engine = std::make_unique<MWEngine>(nullptr, &sound);
    EXPECT_EQ(engine->DispatchElementEvents(nullptr), 0u);
    EXPECT_EQ(engine->cursorId, 110);

    auto* added = new MWSoundSource(5, 0); // the sound system's once handed over
    auto* removed = new MWSoundSource(6, 0);
    auto* ignored = new MWSoundSource(7, 0);
    // Both must be known to the sound system beforehand, or their presence or absence after the
    // dispatch would prove nothing. The source named added is left out, since the chain is meant
    // to bring it in.
    ASSERT_TRUE(sound.AddSoundSource(removed));
    ASSERT_TRUE(sound.AddSoundSource(ignored));
    MWElementEvent records[7];
    records[0].SetCursor(111, nullptr, &records[1]);
    records[1].SetSound(42, {10.0f, 20.0f}, 3, &records[2]);
    records[2].type = MWElementEvent::kSound; // hands a source over
    records[2].soundSource = added;
    records[2].next = &records[3];
    records[3].type = MWElementEvent::kRemoveSoundSource;
    records[3].soundSource = removed;
    records[3].next = &records[4];
    records[4].type = MWElementEvent::kRemoveSoundSource; // with the play flag: nothing
    records[4].playFlag = 1;
    records[4].soundSource = ignored;
    records[4].next = &records[5];
    // Only the link is set and the type stays empty. The walk must go on past such a record, or
    // the last cursor would never be applied.
    records[5].next = &records[6]; // empty
    records[6].SetCursor(252, nullptr, nullptr);
    EXPECT_EQ(engine->DispatchElementEvents(&records[0]), 7u);
    EXPECT_EQ(engine->cursorId, 252); // the last cursor record wins
    // The effect plays its third variant where the listener stands: full and centred.
    const std::vector<SoundStage::Voice> voices = stage.Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].Variant(), 3);
    const auto here = stage.VolumesFrom(VCGeoPoint2D(10.0f, 20.0f), MWSoundRequest::kFx);
    EXPECT_GT(here.first, 0);
    EXPECT_EQ(voices[0].left, here.first);
    EXPECT_EQ(voices[0].right, here.second);
    ASSERT_NE(sound.sourceManager, nullptr);
    EXPECT_GE(sound.sourceManager->IndexOf(added), 0);
    EXPECT_EQ(added->active, 1);
    // The source has been deleted by now, so its pointer is used only as an address to search for
    // and must not be followed.
    EXPECT_LT(sound.sourceManager->IndexOf(removed), 0) << "removed and deleted";
    EXPECT_GE(sound.sourceManager->IndexOf(ignored), 0);
    // The engine was given a pointer to the sound object, so it goes first, while the sound and
    // the stage beneath it still exist.
    engine.reset();
}

} // namespace
