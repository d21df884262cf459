// Helpers shared by the script runtime's tests: symbols, float bits, and a builder that
// assembles script classes in memory for the writer to turn into compiled files.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/SCSerialize.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

namespace scripttest {

constexpr uint16_t Obj(int offset) { return uint16_t(VMInstructionSet::kAreaObject | offset); }
constexpr uint16_t Vol(int offset) { return uint16_t(VMInstructionSet::kAreaVolatile | offset); }
constexpr uint16_t Tmp(int offset) { return uint16_t(VMInstructionSet::kAreaTemporary | offset); }
constexpr uint16_t Glob(int offset) { return uint16_t(VMInstructionSet::kAreaGlobals | offset); }

inline uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
inline float Float(uint32_t bits) { return std::bit_cast<float>(bits); }

// Assembles one class: functions begin where the next quad goes.
class ClassBuilder {
public:
    explicit ClassBuilder(std::string name, int32_t sizeOfVariables = 0, std::string fileName = "")
        : c(std::make_unique<ClassInformations>())
    {
        c->className = std::move(name);
        c->fileName = fileName.empty() ? c->className + ".src" : std::move(fileName);
        c->sizeOfVariables = sizeOfVariables;
    }

    int32_t Here() const { return c->NbOfQuads(); }

    // A function entry: its record, then Q_FUNCTION sizing the two frame areas.
    ClassBuilder& Function(const std::string& name, uint16_t volatileSize = 0,
                           uint16_t temporarySize = 0)
    {
        FunctionInformations* f = c->AddFunction(name, Here(), volatileSize);
        f->sizeOfTempor = temporarySize;
        return Op(Q_FUNCTION, volatileSize, temporarySize);
    }
    FunctionInformations* LastFunction()
    {
        return *c->functions.GetAt(int32_t(c->functions.GetCount()) - 1);
    }
    // A function record alone, at the current address, with no Q_FUNCTION.
    FunctionInformations* Entry(const std::string& name, int32_t volatileSize = 0)
    {
        return c->AddFunction(name, Here(), volatileSize);
    }

    ClassBuilder& Op(uint8_t opcode, uint32_t a = 0, uint16_t b = 0, uint32_t cField = 0)
    {
        c->quads.push_back(VMQuad::Make(opcode, a, b, cField));
        return *this;
    }

    std::unique_ptr<ClassInformations> c;
};

// Classes ready for the writer.
class ProgramBuilder {
public:
    ClassBuilder& Class(std::string name, int32_t sizeOfVariables = 0)
    {
        builders.push_back(std::make_unique<ClassBuilder>(std::move(name), sizeOfVariables));
        return *builders.back();
    }
    std::vector<ClassInformations*> Classes() const
    {
        std::vector<ClassInformations*> list;
        for (const auto& b : builders) list.push_back(b->c.get());
        return list;
    }
    std::string Write(bool debug = false, float version = SCBWriter::kCurrentVersion) const
    {
        const auto list = Classes();
        return SCBWriter::Write(list, debug, version);
    }

    std::vector<std::unique_ptr<ClassBuilder>> builders;
};

inline int32_t LoadBytes(SCSerialize& program, const std::string& bytes)
{
    return program.LoadFromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace scripttest
