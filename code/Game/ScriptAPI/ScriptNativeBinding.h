// The binding stub of a native: unpacks the script's 32-bit cells into the native's typed
// arguments in cell order and packs its result into one 32-bit value. Stubs check nothing;
// each native checks its own arguments.
//   int32_t: the cell as it stands; handles (uint32_t): the cell's bits; bool: cell != 0;
//   float: the cell's bits as an IEEE single. Results: bool 0/1, void 0, others unchanged.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "ScriptCompiler/VirtualMachineLIB/ScriptNative.h"

namespace ScriptNativeBinding {

template <typename T>
T CellAs(const NativeArgumentBlock& arguments, int32_t cell)
{
    const int32_t value = arguments.Cell(cell);
    if constexpr (std::is_same_v<T, bool>) {
        return value != 0;
    } else if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(value);
    } else {
        static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>,
                      "a native argument is int32_t, a handle, bool or float");
        return static_cast<T>(value);
    }
}

template <auto Native>
struct Stub;

template <typename R, typename... A, R (*Native)(A...)>
struct Stub<Native> {
    static_assert(sizeof...(A) <= NativeArgumentBlock::kMaxCells, "at most six cells");

    static int32_t Call(const NativeArgumentBlock& arguments)
    {
        return Unpack(arguments, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    static int32_t Unpack([[maybe_unused]] const NativeArgumentBlock& arguments,
                          std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            Native(CellAs<A>(arguments, static_cast<int32_t>(I))...);
            return 0;
        } else if constexpr (std::is_same_v<R, bool>) {
            return Native(CellAs<A>(arguments, static_cast<int32_t>(I))...) ? 1 : 0;
        } else {
            static_assert(std::is_same_v<R, int32_t> || std::is_same_v<R, uint32_t>,
                          "a native answers int32_t, a handle, bool or void");
            return static_cast<int32_t>(Native(CellAs<A>(arguments, static_cast<int32_t>(I))...));
        }
    }
};

} // namespace ScriptNativeBinding

// The stub of one native, ready for a slot of the native table.
template <auto Native>
constexpr ScriptNative kScriptNativeStub = &ScriptNativeBinding::Stub<Native>::Call;
