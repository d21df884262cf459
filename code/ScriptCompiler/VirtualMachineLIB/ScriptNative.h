// The calling convention between the script machine and the game's native functions: a native
// gets its arguments as consecutive 4-byte cells in push order and answers one 32-bit value.
// The table of natives is built by VMCoreCustom; the natives themselves belong to the script API.
#pragma once

#include <cstdint>
#include <cstring>

struct NativeArgumentBlock {
    static constexpr int32_t kMaxCells = 6;
    static constexpr int32_t kCapacity = kMaxCells * 4;

    const uint8_t* data = nullptr;
    int32_t size = 0; // bytes pushed

    int32_t CellCount() const { return size / 4; }
    // Cell i as an integer; 0 for a cell that was not pushed.
    int32_t Cell(int32_t i) const
    {
        if (i < 0 || (i + 1) * 4 > size) return 0;
        int32_t v;
        std::memcpy(&v, data + i * 4, 4);
        return v;
    }
    float CellAsFloat(int32_t i) const
    {
        const int32_t bits = Cell(i);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

using ScriptNative = int32_t (*)(const NativeArgumentBlock& arguments);
