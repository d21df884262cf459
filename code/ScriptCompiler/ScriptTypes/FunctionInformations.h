// One function of a compiled script class: its entry quad, parameter and frame sizes and,
// in debug files, its parameters and locals. Owned by its ClassInformations.
#pragma once

#include <cstdint>
#include <string>

#include "ScriptCompiler/ScriptTypes/SymbolInformations.h"
#include "VCLIBNG/Containers/CursorList.h"

class FunctionInformations {
public:
    FunctionInformations() = default;
    FunctionInformations(const FunctionInformations&) = delete;
    FunctionInformations& operator=(const FunctionInformations&) = delete;
    virtual ~FunctionInformations();

    std::string name;
    int32_t address = 0; // index of the first quad in the class's quads
    int32_t nbOfParams = 0;
    int32_t sizeOfRetVal = 0;
    int32_t sizeOfParams = 0;
    CursorList<SymbolInformations*> parameters; // debug files only
    int32_t sizeOfVolatile = 0;
    int32_t sizeOfTempor = 0;
    CursorList<SymbolInformations*> localVariables; // debug files only
};
