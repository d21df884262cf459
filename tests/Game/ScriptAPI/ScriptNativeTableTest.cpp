// The native table: every slot's stub, built from the one slot list, unpacks its cells in order
// into the native's typed arguments and packs the result; checked against recording fake
// natives of the same signatures, then on the real table's shared and inert slots.
#include "ScriptAPI/ScriptNativeBinding.h"
#include "ScriptAPI/ScriptNativeSlots.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "support/ScriptAPI/ScriptNativeSignatures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using scriptapitest::kSignatures;

// Slot starts at -1, which no table index matches, so a stub that never reached its fake shows up
// as a wrong slot.
struct FakeCall {
    int slot = -1;
    std::string arguments;
};

FakeCall& LastCall()
{
    // One record shared by every Fake instantiation; a test empties it before a call and reads it
    // right after.
    static FakeCall call;
    return call;
}

// The overloads are picked by the argument's C++ type and mark it with a letter, so a cell holding
// 1 reads i1 as an int, h1 as a handle and b1 as a bool.
std::string Describe(int32_t value) { return "i" + std::to_string(value) + " "; }
std::string Describe(uint32_t value) { return "h" + std::to_string(value) + " "; }
std::string Describe(bool value) { return value ? "b1 " : "b0 "; }
std::string Describe(float value)
{
    char text[16];
    // The bits are written instead of the value: 0.5f gives f3f000000. A cell of -1 read as a
    // float is a NaN, which would not equal itself as a number but does as text.
    std::snprintf(text, sizeof text, "f%08x ", std::bit_cast<uint32_t>(value));
    return text;
}

// What the fakes answer: distinct per slot, with the sign bit set for ints and handles so that
// a widening or narrowing in the stub shows.
int32_t IntAnswer(int slot) { return -3 * (slot + 1); }
uint32_t HandleAnswer(int slot) { return 0x80000000u | static_cast<uint32_t>(slot); }
bool BoolAnswer(int slot) { return slot % 2 == 1; }

template <int Slot, typename Signature>
struct Fake;

template <int Slot, typename R, typename... A>
struct Fake<Slot, R(A...)> {
    static R Call(A... arguments)
    {
        // The fold starts from an empty string, so a native without arguments records an empty
        // text and the others join theirs from left to right, in parameter order.
        LastCall() = {Slot, (std::string() + ... + Describe(arguments))};
        if constexpr (std::is_same_v<R, bool>)
            return BoolAnswer(Slot);
        else if constexpr (std::is_same_v<R, int32_t>)
            return IntAnswer(Slot);
        else if constexpr (std::is_same_v<R, uint32_t>)
            return HandleAnswer(Slot);
    }
};

// decltype takes the real native's function type, so a changed signature changes its fake too. The
// slot number goes in as a template argument while the array index follows the list's order; the
// test checks that both agree.
#define MW_FAKE_STUB(slot, native)                                                                 \
    kScriptNativeStub<&Fake<slot, decltype(ScriptNatives::native)>::Call>,
const ScriptNative kFakeTable[] = {MW_SCRIPT_NATIVE_SLOTS(MW_FAKE_STUB)};
#undef MW_FAKE_STUB

#define MW_SLOT_NAME(slot, native) #native,
const char* const kNames[] = {MW_SCRIPT_NATIVE_SLOTS(MW_SLOT_NAME)};
#undef MW_SLOT_NAME

// The recording a script call should leave: each argument kind's reading of its cell.
std::string Expected(const char* kinds, const std::vector<int32_t>& cells)
{
    std::string text;
    for (size_t i = 0; kinds[i] != '>'; ++i) {
        const int32_t cell = cells[i];
        switch (kinds[i]) {
        case 'i': text += Describe(cell); break;
        case 'b': text += Describe(cell != 0); break;
        case 'f': text += Describe(std::bit_cast<float>(cell)); break;
        // The handle kinds share this branch: a cell of -1 reads h4294967295.
        default: text += Describe(static_cast<uint32_t>(cell)); break;
        }
    }
    return text;
}

int32_t ExpectedResult(char kind, int slot)
{
    switch (kind) {
    case 'v': return 0;
    case 'b': return BoolAnswer(slot) ? 1 : 0;
    case 'i': return IntAnswer(slot);
    default: return static_cast<int32_t>(HandleAnswer(slot));
    }
}

int32_t CallSlot(const ScriptNative* table, int slot, const std::vector<int32_t>& cells)
{
    // The block points at the vector's own cells, and its size counts bytes: one cell passes 4,
    // six pass 24.
    const NativeArgumentBlock block{reinterpret_cast<const uint8_t*>(cells.data()),
                                    static_cast<int32_t>(cells.size() * 4)};
    return table[slot](block);
}

TEST(ScriptNativeTableTest, EveryStubUnpacksItsCellsInOrderAndPacksItsResult)
{
    const int32_t halfBits = std::bit_cast<int32_t>(0.5f);
    // Bool cells 2, -1 and 0; the bits of 0.5 in every cell; then distinct cells for the order.
    const std::vector<std::vector<int32_t>> patterns = {
        std::vector<int32_t>(6, 2), std::vector<int32_t>(6, -1),
        std::vector<int32_t>(6, 0), std::vector<int32_t>(6, halfBits),
        {11, 22, 33, 44, 55, 66},   {0x7FFFFFFF, -7, 1, halfBits, 9, -2},
    };
    for (int slot = 0; slot < VMCore::kNativeSlotCount; ++slot) {
        const std::string signature = kSignatures[slot];
        // One letter per argument stands before the '>', so its index is the argument count. Each
        // pattern holds six cells, hence the limit below.
        const size_t arity = signature.find('>');
        SCOPED_TRACE(std::to_string(slot) + " " + kNames[slot] + " " + signature);
        ASSERT_LE(arity, 6u);
        for (const std::vector<int32_t>& cells : patterns) {
            // Without this a stub that calls nothing could pass on the record of the previous
            // pattern.
            LastCall() = {};
            const int32_t result = CallSlot(kFakeTable, slot, cells);
            ASSERT_EQ(LastCall().slot, slot);
            EXPECT_EQ(LastCall().arguments, Expected(signature.c_str(), cells));
            EXPECT_EQ(result, ExpectedResult(signature.back(), slot));
        }
    }
}

TEST(ScriptNativeTableTest, FloatCellReachesTheNativeBitForBit)
{
    const std::vector<int32_t> cells = {std::bit_cast<int32_t>(0.5f)};
    LastCall() = {};
    CallSlot(kFakeTable, 4, cells); // SetZoom
    EXPECT_EQ(LastCall().arguments, Describe(0.5f));
}

TEST(ScriptNativeTableTest, RealTableSharesSlots74And77AndLeavesNoSlotEmpty)
{
    // Starts out null, so a slot that BindNatives leaves out is caught by the loop below.
    ScriptNative table[VMCore::kNativeSlotCount] = {};
    VMCoreCustom::BindNatives(table, VMCore::kNativeSlotCount);
    for (int slot = 0; slot < VMCore::kNativeSlotCount; ++slot) EXPECT_NE(table[slot], nullptr);
    EXPECT_STREQ(kNames[74], "IncrementSequenceLevel");
    EXPECT_STREQ(kNames[77], "IncrementSequenceLevel");
    EXPECT_EQ(table[74], table[77]);
    EXPECT_EQ(table[74], kScriptNativeStub<&ScriptNatives::IncrementSequenceLevel>);
    EXPECT_EQ(table[104], kScriptNativeStub<&ScriptNatives::RecordStubStep>);
}

TEST(ScriptNativeTableTest, Slot104AnswersFalseAndChangesNothing)
{
    ScriptNative table[VMCore::kNativeSlotCount] = {};
    VMCoreCustom::BindNatives(table, VMCore::kNativeSlotCount);
    ResetSequenceRecording();
    for (int32_t cell : {0, 1, -1, 0x7FFFFFFF}) {
        // No recording is open here, so the level must stay at 0 whatever the cell holds.
        EXPECT_EQ(CallSlot(table, 104, {cell}), 0) << cell;
        EXPECT_EQ(GetSequenceStepLevel(), 0) << cell;
    }
}

} // namespace
