/*
 * Answers, for an opcode byte, what its three operand fields hold and what it is called, both from
 * one constant table. The table is indexed by the opcode's number, so its rows must stand in the
 * order of VMOpcode. Both lookups check the byte against kOpcodeCount first, so a value outside
 * the set gets a neutral answer instead of an access past the table.
 */
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

namespace {

using Op = VMInstructionSet::Operand;
using Shape = VMInstructionSet::Shape;

constexpr Shape kNone{Op::None, Op::None, Op::None};
constexpr Shape kSym{Op::Symbol, Op::None, Op::None};
constexpr Shape kTwoSym{Op::Symbol, Op::Symbol, Op::None};
constexpr Shape kThreeSym{Op::Symbol, Op::Symbol, Op::Symbol};
constexpr Shape kSymValue{Op::Symbol, Op::None, Op::Value};
constexpr Shape kSymParam{Op::Symbol, Op::None, Op::ParamOffset};
constexpr Shape kSymCode{Op::Symbol, Op::None, Op::CodeAddress};
constexpr Shape kCode{Op::CodeAddress, Op::None, Op::None};

struct Entry {
    const char* name;
    Shape shape;
};

// Row n describes opcode n: Q_IFNOTZERO is 15 and its row sits at index 15. A new opcode needs its
// row at the same place and a larger kOpcodeCount; a row left out at the end still compiles and
// has a null name.
constexpr Entry kTable[VMInstructionSet::kOpcodeCount] = {
    {"EMPTY", kNone},
    {"NOP", kNone},
    {"PARAM", kSym},
    {"FUNCTION", {Op::Value, Op::Value, Op::None}},
    {"ENDFUNCTION", kNone},
    {"CALL", kCode},
    {"RETURN", kNone},
    {"RETURNVALUE", kSym},
    {"GETPARAM", kSymParam},
    {"SETPARAM", kSymParam},
    {"GETRETURN", kSym},
    {"NATIVEPARAM", kSym},
    {"NATIVECALL", {Op::NativeIndex, Op::None, Op::None}},
    {"NATIVEGETRETURN", kSym},
    {"GOTO", kCode},
    {"IFNOTZERO", kSymCode},
    {"IFZERO", kSymCode},
    {"MOVE", kTwoSym},
    {"MOVEF", kTwoSym},
    {"LOADI", kSymValue},
    {"LOADF", kSymValue},
    {"NEGI", kTwoSym},
    {"NEGF", kTwoSym},
    {"FTOI", kTwoSym},
    {"ITOF", kTwoSym},
    {"ADDI", kThreeSym},
    {"SUBI", kThreeSym},
    {"MULI", kThreeSym},
    {"DIVI", kThreeSym},
    {"ADDF", kThreeSym},
    {"SUBF", kThreeSym},
    {"MULF", kThreeSym},
    {"DIVF", kThreeSym},
    {"LEI", kThreeSym},
    {"LTI", kThreeSym},
    {"GEI", kThreeSym},
    {"GTI", kThreeSym},
    {"NEI", kThreeSym},
    {"EQI", kThreeSym},
    {"LEF", kThreeSym},
    {"LTF", kThreeSym},
    {"GEF", kThreeSym},
    {"GTF", kThreeSym},
    {"NEF", kThreeSym},
    {"EQF", kThreeSym},
};

} // namespace

VMInstructionSet::Shape VMInstructionSet::ShapeOf(uint8_t opcode)
{
    return opcode < kOpcodeCount ? kTable[opcode].shape : kNone;
}

const char* VMInstructionSet::NameOf(uint8_t opcode)
{
    return opcode < kOpcodeCount ? kTable[opcode].name : "?";
}
