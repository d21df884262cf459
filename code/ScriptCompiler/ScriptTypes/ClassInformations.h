// One class of the compiled script program: its object variable size, functions and quads,
// and in debug files its variables, quad texts and source lines. Owned by SCSerialize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptCompiler/ScriptTypes/FunctionInformations.h"
#include "ScriptCompiler/ScriptTypes/SymbolInformations.h"
#include "ScriptCompiler/ScriptTypes/VMQuad.h"
#include "VCLIBNG/Containers/CursorList.h"

class ClassInformations {
public:
    ClassInformations() = default;
    ClassInformations(const ClassInformations&) = delete;
    ClassInformations& operator=(const ClassInformations&) = delete;
    virtual ~ClassInformations();

    // Appends a function and returns it; the class owns it.
    FunctionInformations* AddFunction(const std::string& name, int32_t address,
                                      int32_t sizeOfVolatile = 0);

    int32_t NbOfQuads() const { return static_cast<int32_t>(quads.size()); }

    std::string fileName;
    std::string className;
    // The count the file states; in debug files it equals the variables listed.
    int32_t nbOfVariables = 0;
    int32_t sizeOfVariables = 0;
    CursorList<SymbolInformations*> variables; // debug files only
    CursorList<FunctionInformations*> functions;
    std::vector<VMQuad> quads;
    std::vector<std::string> quadTexts;   // debug files only, one per quad in every file
    std::vector<int32_t> quadLines;       // debug files only, one per quad in every file
    std::vector<std::string> sourceLines; // line n is entry n - 1
};
