// The call stack of one script machine: the arguments collected for the next call and the
// frames of the calls in progress, the current one last. Owned by its VMCore.
#pragma once

#include <cstdint>

#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"
#include "ScriptCompiler/VirtualMachineLIB/VMFrame.h"
#include "VCLIBNG/Containers/CursorList.h"

class VMCallStack {
public:
    VMCallStack() = default;
    VMCallStack(const VMCallStack&) = delete;
    VMCallStack& operator=(const VMCallStack&) = delete;
    ~VMCallStack();

    // A new frame takes the pending block as its parameters; a new empty pending block starts.
    void PushFrame(int32_t returnPc, int32_t volatileSize);
    // Frees the current frame and answers its return pc.
    int32_t PopFrame();
    // Address of a byte offset of the current frame's parameters; null when 4 bytes from
    // there would not lie inside them, or when there is no frame.
    uint8_t* ParamAddress(uint32_t offset);

    VMFrame* Current() { return m_current; }
    // The frame below the current one; null when the current one is the only frame.
    VMFrame* Caller();
    int32_t Depth() const { return static_cast<int32_t>(m_frames.GetCount()); }

    VMArray pending;

private:
    CursorList<VMFrame*> m_frames;
    VMFrame* m_current = nullptr;
};
