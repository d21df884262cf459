// One call frame of the script machine: the arguments it was called with, its two local
// areas, the value a callee returned into it and where its caller goes on. Owned by VMCallStack.
#pragma once

#include <cstdint>

#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"

class VMFrame {
public:
    // Return pc of a frame that a host call pushed: leaving it ends the run.
    static constexpr int32_t kHostReturn = -1;

    VMArray parameters;
    int32_t returnValue = 0;
    int32_t returnPc = kHostReturn;
    VMArray volatileArea;
    VMArray temporaryArea;
};
