/*
 * Builds the table of native functions that scripts call by slot number. One slot list is expanded
 * twice, into stubs and into slot numbers, and the numbers are checked while compiling. The stubs
 * are copied into the table first, then an optional binder may replace some of them.
 */
#include "ScriptAPI/VMCoreCustom.h"

#include <array>

#include "ScriptAPI/ScriptNativeBinding.h"
#include "ScriptAPI/ScriptNativeSlots.h"
#include "ScriptAPI/ScriptSequenceRecording.h"

namespace {

#define MW_SLOT_STUB(slot, native) kScriptNativeStub<&ScriptNatives::native>,
constexpr ScriptNative kSlotStubs[] = {MW_SCRIPT_NATIVE_SLOTS(MW_SLOT_STUB)};
#undef MW_SLOT_STUB

#define MW_SLOT_NUMBER(slot, native) slot,
constexpr int32_t kSlotNumbers[] = {MW_SCRIPT_NATIVE_SLOTS(MW_SLOT_NUMBER)};
#undef MW_SLOT_NUMBER

static_assert(std::size(kSlotStubs) == VMCore::kNativeSlotCount, "every slot is filled");

// Stubs are placed by their position in the list, so a swapped or repeated entry would bind
// scripts to the wrong native; this check stops the build instead.
constexpr bool SlotsInOrder()
{
    for (int32_t i = 0; i < VMCore::kNativeSlotCount; ++i) {
        if (kSlotNumbers[i] != i) return false;
    }
    return true;
}
static_assert(SlotsInOrder(), "the slot list runs 0 to 199 without a gap");

VMCoreCustom::NativeBinder gBinder = nullptr;

} // namespace

MWScript::MWScript() { ResetSequenceRecording(); }

// The MWScript base is built first, so sequence recording is reset before the machine is counted.
// Inside this body a virtual call already reaches this class's InitializeStaticExtensions.
VMCoreCustom::VMCoreCustom() { AddInstance(); }

VMCoreCustom::~VMCoreCustom() = default;

bool VMCoreCustom::InitializeStaticExtensions()
{
    delete[] NativeFunctionTable;
    NativeFunctionTable = new ScriptNative[kNativeSlotCount];
    BindNatives(NativeFunctionTable, kNativeSlotCount);
    if (gBinder != nullptr) gBinder(NativeFunctionTable, kNativeSlotCount);
    return true;
}

void VMCoreCustom::BindNatives(ScriptNative* table, int32_t slotCount)
{
    for (int32_t i = 0; i < slotCount && i < kNativeSlotCount; ++i) table[i] = kSlotStubs[i];
}

void VMCoreCustom::SetNativeBinder(NativeBinder binder) { gBinder = binder; }
