#include "ScriptAPI/VMCoreCustom.h"

namespace {

void FillWithUnboundNatives(ScriptNative* table, int32_t slotCount)
{
    for (int32_t i = 0; i < slotCount; ++i) table[i] = &VMCoreCustom::UnboundNative;
}

VMCoreCustom::NativeBinder gBinder = &FillWithUnboundNatives;

} // namespace

VMCoreCustom::VMCoreCustom() { AddInstance(); }

VMCoreCustom::~VMCoreCustom() = default;

bool VMCoreCustom::InitializeStaticExtensions()
{
    delete[] NativeFunctionTable;
    NativeFunctionTable = new ScriptNative[kNativeSlotCount];
    FillWithUnboundNatives(NativeFunctionTable, kNativeSlotCount);
    gBinder(NativeFunctionTable, kNativeSlotCount);
    return true;
}

void VMCoreCustom::SetNativeBinder(NativeBinder binder)
{
    gBinder = binder != nullptr ? binder : &FillWithUnboundNatives;
}

int32_t VMCoreCustom::UnboundNative(const NativeArgumentBlock&) { return 0; }
