// The script machine's instruction set: opcodes and the shape of each one's operands.
// Shared by the loader (which validates operands) and the machine (which runs them).
#pragma once

#include <cstdint>

enum VMOpcode : uint8_t {
    Q_EMPTY = 0,
    Q_NOP,
    Q_PARAM,
    Q_FUNCTION,
    Q_ENDFUNCTION,
    Q_CALL,
    Q_RETURN,
    Q_RETURNVALUE,
    Q_GETPARAM,
    Q_SETPARAM,
    Q_GETRETURN,
    Q_NATIVEPARAM,
    Q_NATIVECALL,
    Q_NATIVEGETRETURN,
    Q_GOTO,
    Q_IFNOTZERO,
    Q_IFZERO,
    Q_MOVE,
    Q_MOVEF,
    Q_LOADI,
    Q_LOADF,
    Q_NEGI,
    Q_NEGF,
    Q_FTOI,
    Q_ITOF,
    Q_ADDI,
    Q_SUBI,
    Q_MULI,
    Q_DIVI,
    Q_ADDF,
    Q_SUBF,
    Q_MULF,
    Q_DIVF,
    Q_LEI,
    Q_LTI,
    Q_GEI,
    Q_GTI,
    Q_NEI,
    Q_EQI,
    Q_LEF,
    Q_LTF,
    Q_GEF,
    Q_GTF,
    Q_NEF,
    Q_EQF,
};

class VMInstructionSet {
public:
    static constexpr int kOpcodeCount = 45;
    // Slots of the native function table, and so the bound of a native index.
    static constexpr int kNativeSlotCount = 200;

    // Symbol operands: a 14-bit byte offset and two bits of storage class.
    static constexpr uint16_t kSymbolOffsetMask = 0x3FFF;
    static constexpr uint16_t kAreaGlobals = 0x0000;
    static constexpr uint16_t kAreaObject = 0x4000;
    static constexpr uint16_t kAreaVolatile = 0x8000;
    static constexpr uint16_t kAreaTemporary = 0xC000;

    // What an operand field holds for a given opcode.
    enum class Operand : uint8_t {
        None,
        Symbol,      // 16-bit symbol (low half of A or C, or B)
        Value,       // 32-bit constant, or a 16-bit size
        CodeAddress, // index of a quad of the same class
        NativeIndex, // slot of the native function table
        ParamOffset, // byte offset into the current frame's parameter block
    };

    struct Shape {
        Operand a, b, c;
    };

    static Shape ShapeOf(uint8_t opcode);
    // Readable name for traces and the writer's debug texts; "?" outside the set.
    static const char* NameOf(uint8_t opcode);
};
