// Placeholder for the base of the element tree, holding only what the script hosting layer
// needs of an element today: the 32-bit handle that scripts see it by, and its script flag.
// The element subsystem replaces it with the full class.
#pragma once

#include <cstdint>

class MWElement {
public:
    MWElement();
    MWElement(const MWElement&) = delete;
    MWElement& operator=(const MWElement&) = delete;
    virtual ~MWElement();

    // Non-zero and stable for the element's life; scripts pass elements by this value.
    uint32_t GetHandle() const { return handle; }
    // The living element of a handle; null for 0, unknown or released handles.
    static MWElement* FromHandle(uint32_t handle);

    // Set when the element's script class was bound: only then does it raise script events.
    bool HasScript() const { return scriptFlag != 0; }
    void SetScriptFlag(bool bound) { scriptFlag = bound ? 1 : 0; }

private:
    uint32_t handle = 0;
    uint8_t scriptFlag = 0;
};
