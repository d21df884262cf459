// Calls natives the way a compiled script does: through the bound slot table, with the
// arguments as 32-bit cells (handles, integers, booleans and float bits).
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ScriptAPI/VMCoreCustom.h"

class NativeSlotCaller {
public:
    NativeSlotCaller() { VMCoreCustom::BindNatives(m_table, VMCore::kNativeSlotCount); }

    int32_t operator()(int slot, std::initializer_list<int64_t> arguments = {}) const
    {
        std::vector<int32_t> cells;
        for (int64_t argument : arguments) cells.push_back(static_cast<int32_t>(argument));
        cells.resize(6, 0);
        const NativeArgumentBlock block{reinterpret_cast<const uint8_t*>(cells.data()),
                                        static_cast<int32_t>(arguments.size() * 4)};
        return m_table[slot](block);
    }

    static int64_t FloatCell(float value) { return std::bit_cast<uint32_t>(value); }

private:
    ScriptNative m_table[VMCore::kNativeSlotCount] = {};
};
