// The current script element: the element a running script event concerns, which the native
// ThisElement answers. Callers of NPC, target and zone events set it for the call and put the
// previous one back afterwards (a Scope does both), so nested events restore it correctly.
#pragma once

#include <cstdint>

class MWElement;

class CurrentScriptElement {
public:
    // Handle of the current element; 0 for none.
    static uint32_t Get();
    static MWElement* GetElement();
    static void Set(uint32_t handle);

    class Scope {
    public:
        explicit Scope(const MWElement* element);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        uint32_t m_previous;
    };
};
