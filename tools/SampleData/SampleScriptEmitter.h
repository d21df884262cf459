// Writes the quads of a compiled level script's functions by hand: each function a frame of four
// 4-byte cells in the volatile area, native calls with their parameters in order, and answers.
#pragma once

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class SampleScriptEmitter {
public:
    // The frame of each function: cells 0, 4, 8 and 12.
    static constexpr int32_t kFrameBytes = 16;
    static constexpr uint16_t Cell(uint16_t at) { return VMInstructionSet::kAreaVolatile | at; }

    explicit SampleScriptEmitter(ClassInformations& owner) : c(owner) {}

    void Begin(const char* name)
    {
        c.AddFunction(name, c.NbOfQuads(), kFrameBytes);
        Op(Q_FUNCTION, kFrameBytes);
    }
    void Op(uint8_t op, uint32_t a = 0, uint16_t b = 0, uint32_t value = 0)
    {
        c.quads.push_back(VMQuad::Make(op, a, b, value));
    }
    void Load(uint16_t cell, int32_t value) { Op(Q_LOADI, cell, 0, static_cast<uint32_t>(value)); }
    void Answer(int32_t value)
    {
        Load(Cell(0), value);
        Op(Q_RETURNVALUE, Cell(0));
    }
    // native(params...), its answer in `result`.
    void Call(uint16_t slot, std::initializer_list<uint16_t> params, uint16_t result)
    {
        Call(slot, params);
        Op(Q_NATIVEGETRETURN, result);
    }
    // A native whose answer is not wanted.
    void Call(uint16_t slot, std::initializer_list<uint16_t> params)
    {
        for (uint16_t param : params) Op(Q_NATIVEPARAM, param);
        Op(Q_NATIVECALL, slot);
    }
    // Answers `value` when the cell holds 0; goes on past the answer otherwise.
    void AnswerIfZero(uint16_t cell, int32_t value)
    {
        Op(Q_IFNOTZERO, cell, 0, Here() + 3);
        Answer(value);
    }
    // Answers `value` when the cell holds 0, having chosen the mission-end screen's closing text
    // `text` through the native in `chooser` (its parameter in the `spare` cell); goes on past
    // them otherwise.
    void AnswerWithTextIfZero(uint16_t cell, uint16_t spare, uint16_t chooser, int32_t text,
                              int32_t value)
    {
        Op(Q_IFNOTZERO, cell, 0, Here() + 6);
        Load(spare, text);
        Call(chooser, {spare});
        Answer(value);
    }
    // A jump on the cell (Q_IFZERO or Q_IFNOTZERO) whose target Land gives later.
    uint32_t JumpForward(uint8_t op, uint16_t cell)
    {
        Op(op, cell);
        return Here() - 1;
    }
    // The forward jump at `from` goes to the next quad.
    void Land(uint32_t from) { c.quads[from].SetC(Here()); }
    uint32_t Here() const { return static_cast<uint32_t>(c.quads.size()); }
    // For steps written by other builders.
    std::vector<VMQuad>& Quads() { return c.quads; }

private:
    ClassInformations& c;
};
