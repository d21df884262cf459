// One instruction of a compiled script class: an opcode and eight operand bytes that the
// three operand fields overlay. Owned by its ClassInformations' quad vector.
#pragma once

#include <cstdint>

struct VMQuad {
    // Bytes of an instruction in the compiled file: the opcode, then the operand bytes.
    static constexpr int kEncodedSize = 9;

    uint8_t opcode = 0;
    // Operand A at bytes 0..3 (or 0..1 as a symbol), B at 2..3, C at 4..7 (or 4..5).
    uint8_t operands[8] = {};

    uint32_t A() const { return Read32(0); }
    uint16_t ASymbol() const { return Read16(0); }
    uint16_t B() const { return Read16(2); }
    uint32_t C() const { return Read32(4); }
    uint16_t CSymbol() const { return Read16(4); }

    void SetA(uint32_t v) { Write32(0, v); }
    void SetB(uint16_t v) { Write16(2, v); }
    void SetC(uint32_t v) { Write32(4, v); }

    // Builds a quad; B is written after A, so a 16-bit A keeps its low half.
    static VMQuad Make(uint8_t op, uint32_t a = 0, uint16_t b = 0, uint32_t c = 0)
    {
        VMQuad q;
        q.opcode = op;
        q.SetA(a);
        if (b != 0) q.SetB(b);
        q.SetC(c);
        return q;
    }

    bool operator==(const VMQuad&) const = default;

private:
    uint32_t Read32(int at) const
    {
        return uint32_t(operands[at]) | uint32_t(operands[at + 1]) << 8 |
               uint32_t(operands[at + 2]) << 16 | uint32_t(operands[at + 3]) << 24;
    }
    uint16_t Read16(int at) const { return uint16_t(operands[at] | operands[at + 1] << 8); }
    void Write32(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) operands[at + i] = uint8_t(v >> (8 * i));
    }
    void Write16(int at, uint16_t v)
    {
        operands[at] = uint8_t(v);
        operands[at + 1] = uint8_t(v >> 8);
    }
};
