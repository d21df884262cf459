/*
 * Owns the frames of nested calls and moves the collected arguments into the frame that receives
 * them. m_current mirrors the list's last element, so a push or pop must update both.
 */
#include "ScriptCompiler/VirtualMachineLIB/VMCallStack.h"

VMCallStack::~VMCallStack() { m_frames.DeleteAll(); }

void VMCallStack::PushFrame(int32_t returnPc, int32_t volatileSize)
{
    auto* frame = new VMFrame;
    frame->returnPc = returnPc;
    // Swapping hands the buffer over without a copy and leaves pending empty, because the new
    // frame's block was empty.
    frame->parameters.Swap(pending);
    frame->volatileArea.Resize(volatileSize, false);
    m_frames.AddTail(frame);
    m_current = frame;
}

int32_t VMCallStack::PopFrame()
{
    const int32_t depth = Depth();
    if (depth == 0) return VMFrame::kHostReturn;
    VMFrame* frame = *m_frames.GetAt(depth - 1);
    const int32_t returnPc = frame->returnPc;
    m_frames.RemoveAt(depth - 1);
    delete frame;
    m_current = depth > 1 ? *m_frames.GetAt(depth - 2) : nullptr;
    return returnPc;
}

VMFrame* VMCallStack::Caller()
{
    const int32_t depth = Depth();
    return depth > 1 ? *m_frames.GetAt(depth - 2) : nullptr;
}

uint8_t* VMCallStack::ParamAddress(uint32_t offset)
{
    // The 64-bit sum keeps an offset near 0xFFFFFFFF from wrapping to a small one.
    if (m_current == nullptr || uint64_t(offset) + 4 > uint64_t(m_current->parameters.Size()))
        return nullptr;
    return m_current->parameters.At(static_cast<int32_t>(offset));
}
