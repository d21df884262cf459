// The 32-bit handles through which scripts and 32-bit words name game objects. A class derives
// from MWHandled<Itself>: every object gets a non-zero handle at construction that stays its own
// for its life, and FromHandle turns a handle back into the living object, or null for 0 and
// for the handle of an object already destroyed. Handles are not reused until the 32-bit counter
// wraps, and never while their object lives. Each class has its own handle space.
#pragma once

#include <cstdint>
#include <unordered_map>

template <typename T>
class MWHandled {
public:
    uint32_t GetHandle() const { return m_handle; }

    static T* FromHandle(uint32_t handle)
    {
        if (handle == 0) return nullptr;
        const auto& registry = Registry();
        const auto found = registry.find(handle);
        return found != registry.end() ? static_cast<T*>(found->second) : nullptr;
    }

protected:
    MWHandled() { Register(); }
    // A copy is another object: it takes a handle of its own.
    MWHandled(const MWHandled&) { Register(); }
    MWHandled& operator=(const MWHandled&) { return *this; }
    ~MWHandled() { Registry().erase(m_handle); }

private:
    // The registry holds the base part; it becomes the whole object only once constructed,
    // which is when FromHandle can find it in use.
    static std::unordered_map<uint32_t, MWHandled*>& Registry()
    {
        static std::unordered_map<uint32_t, MWHandled*> registry;
        return registry;
    }

    void Register()
    {
        static uint32_t lastHandle = 0;
        auto& registry = Registry();
        do ++lastHandle;
        while (lastHandle == 0 || registry.contains(lastHandle));
        m_handle = lastHandle;
        registry.emplace(m_handle, this);
    }

    uint32_t m_handle = 0;
};
