// Debug information of one script variable or parameter: type code, name and byte address.
// Owned by the ClassInformations or FunctionInformations list that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "VCLIBNG/Containers/CursorList.h"

class SymbolInformations {
public:
    // Parameters of this type code are written without a name.
    static constexpr uint8_t kUnnamedParameterType = 4;

    SymbolInformations() = default;
    SymbolInformations(uint8_t typeCode, std::string name, int32_t address)
        : typeCode(typeCode), name(std::move(name)), address(address)
    {}
    virtual ~SymbolInformations() = default;

    uint8_t typeCode = 0;
    std::string name;
    int32_t address = 0;
    // Kept by the compiler side; the loader leaves both empty.
    std::string secondName;
    CursorList<SymbolInformations*> members;
};
