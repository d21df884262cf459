// Orders: serial numbers of new, copied and renumbered orders, and the saved record.
#include "support/AI/SequenceTestSupport.h"

#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

namespace {

using seqtest::RecordingActor;
using seqtest::SequenceFixture;

class OrderTest : public SequenceFixture {};

TEST_F(OrderTest, NewCopiedAndRenumberedOrdersTakeTheNextSerial)
{
    // The counter is static and shared by all orders, so the test sets it to a known value before
    // creating its first order.
    MWOrder::gCounter = 40;
    MWOrder original;
    // A new order takes the counter's current value and then advances it: this one gets 40 and
    // leaves 41.
    EXPECT_EQ(original.serial, 40);
    EXPECT_EQ(original.kind, MWOrder::kNoOrder);
    EXPECT_EQ((std::vector<int>{original.flagA, original.flagB, original.flagC, original.flagD,
                                original.flagE, original.flagF}),
              (std::vector<int>{0, 0, 1, 0, 0, 0}));

    RecordingActor* target = Actor();
    MWSequenceElement owner;
    original.kind = 23;
    original.value = 4.5f;
    original.position = MWVector3D(1, 2, 3);
    original.point = VCGeoPoint2D(4, 5);
    original.direction = VCGeoVector2D(6, 7);
    original.flagA = 2;
    original.flagF = 3;
    // Set to 1 so that the 0 expected in the copy shows that copying resets this field instead of
    // carrying it over.
    original.finishIfQueued = 1;
    original.target = target;
    original.owner = &owner;

    struct Case {
        const char* what;
        std::function<int32_t()> make;
        int32_t serial;
        int32_t counterAfter;
    };
    // The constructions here use up serials in order: original has 40, copy takes 41 and before
    // takes 42, which leaves the counter at 43 for the first case.
    MWOrder copy(original);
    const MWOrder before(copy);
    // The lambdas run only in the loop below, and in this order, since each expected serial builds
    // on the one before. Until then copy still has 41.
    const Case cases[] = {
        {"copy", [&] { return MWOrder(original).serial; }, 43, 44},
        {"renumber", [&] { return copy.Renumber(); }, 44, 45},
    };
    EXPECT_EQ(copy.serial, 41);
    EXPECT_EQ(copy.finishIfQueued, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make(), c.serial);
        EXPECT_EQ(MWOrder::gCounter, c.counterAfter);
    }
    // Every carried value survives the copy and the renumbering.
    for (const MWOrder* order : std::vector<const MWOrder*>{&copy, &before}) {
        EXPECT_EQ(order->kind, 23);
        EXPECT_EQ(order->value, 4.5f);
        EXPECT_EQ(order->position.z, 3.0f);
        EXPECT_EQ(order->point, VCGeoPoint2D(4, 5));
        EXPECT_EQ(order->direction, VCGeoVector2D(6, 7));
        EXPECT_EQ(order->flagA, 2);
        EXPECT_EQ(order->flagC, 1);
        EXPECT_EQ(order->flagF, 3);
        EXPECT_EQ(order->target, target);
        EXPECT_EQ(order->owner, &owner);
    }
}

TEST_F(OrderTest, SavedRecordHasFlagsACDEBFAndMinusOneForNoTarget)
{
    RecordingActor* target = Actor();
    MWOrder order;
    order.kind = 195;
    // Six distinct flag values make any swap of two flags visible in the saved bytes.
    order.flagA = 0xA1;
    order.flagB = 0xB2;
    order.flagC = 0xC3;
    order.flagD = 0xD4;
    order.flagE = 0xE5;
    order.flagF = 0xF6;
    order.value = 2.5f;
    order.serial = 77;
    order.point = VCGeoPoint2D(10, 20);
    order.position = MWVector3D(1, 2, 3);
    order.direction = VCGeoVector2D(-1, 0.5f);

    // The record adds up to 52 bytes: 4 for the kind, 6 flags, 4 each for value and serial, 28 for
    // seven geometry floats, 4 for the target id and 2 for the end marker.
    auto expected = [](uint32_t targetId) {
        Bytes b;
        b.I32(195);
        const uint8_t flags[] = {0xA1, 0xC3, 0xD4, 0xE5, 0xB2, 0xF6};
        b.Raw(flags, 6);
        const float floats[] = {2.5f};
        b.Raw(floats, 4).I32(77);
        const float geometry[] = {10, 20, 1, 2, 3, -1, 0.5f};
        b.Raw(geometry, sizeof geometry).U32(targetId).U16(0x7777);
        return b.data;
    };
    MWSequenceElement owner;
    const auto without = Save([&](VCFile& f) { return order.Serialize(f, &owner); });
    EXPECT_EQ(without.size(), 52u);
    EXPECT_EQ(without, expected(0xFFFFFFFFu));
    order.target = target;
    // A target is saved by its id, not as a pointer; compared with the record above, only those
    // four bytes differ.
    EXPECT_EQ(Save([&](VCFile& f) { return order.Serialize(f, &owner); }), expected(target->id));

    MWOrder loaded;
    ASSERT_TRUE(Load(without, [&](VCFile& f) { return loaded.Serialize(f, &owner); }));
    EXPECT_EQ(loaded.target, nullptr);
    // The owner has no place in the record. It comes from the argument passed to Serialize, so the
    // caller has to supply the right one when loading.
    EXPECT_EQ(loaded.owner, &owner);
    EXPECT_EQ(loaded.flagB, 0xB2);
    EXPECT_EQ(loaded.flagC, 0xC3);
    EXPECT_EQ(loaded.serial, 77);
    EXPECT_EQ(loaded.finishIfQueued, 0);
}

TEST_F(OrderTest, WrongMarkerOrShortRecordFails)
{
    MWOrder order;
    order.kind = 5;
    MWSequenceElement owner;
    auto bytes = Save([&](VCFile& f) { return order.Serialize(f, &owner); });
    {
        // The collector lives only in this block, so reports from the shortened records below do
        // not enter its count.
        ReportCollector reports;
        auto shifted = bytes;
        // The marker fills the last two of the 52 bytes, at offsets 50 and 51. Changing one of
        // them leaves the length right and the marker wrong.
        shifted[50] = 0x76;
        MWOrder loaded;
        EXPECT_FALSE(Load(shifted, [&](VCFile& f) { return loaded.Serialize(f, &owner); }));
        EXPECT_EQ(reports.Count("Read error: File has shifted."), 1);
    }
    // Runs from an empty record to one lacking a single byte; the full length is left out because
    // it would load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        MWOrder loaded;
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return loaded.Serialize(f, &owner); }));
    }
}

TEST_F(OrderTest, LoadingCounterAndOrdersLeavesCounterAboveByTheOrdersLoaded)
{
    MWOrder::gCounter = 500;
    std::vector<std::unique_ptr<MWOrder>> saved;
    // The three orders take serials 500, 501 and 502, so the counter that gets saved is 503.
    for (int i = 0; i < 3; ++i) saved.push_back(std::make_unique<MWOrder>());
    MWSequenceElement owner;
    const auto bytes = Save([&](VCFile& f) {
        bool ok = MWOrder::SerializeCounter(f);
        for (auto& order : saved) ok = ok && order->Serialize(f, &owner);
        return ok;
    });
    // An unrelated value, so that the results below can only come from the loaded counter.
    MWOrder::gCounter = 9;
    std::vector<std::unique_ptr<MWOrder>> loaded;
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) {
        bool ok = MWOrder::SerializeCounter(f);
        for (int i = 0; i < 3 && ok; ++i) {
            // The order must be created after the counter is loaded for the final sum to hold: the
            // three constructions take 503, 504 and 505, leaving 506, while Serialize then puts
            // back 500 to 502.
            loaded.push_back(std::make_unique<MWOrder>());
            ok = loaded.back()->Serialize(f, &owner);
        }
        return ok;
    }));
    EXPECT_EQ(loaded[2]->serial, 502);
    // The saved counter was 503; each loaded order took a serial before its own replaced it.
    EXPECT_EQ(MWOrder().serial, 503 + 3);
}

} // namespace
