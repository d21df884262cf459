// Makes the elements of a level file from their 16-bit type codes. The world's element hunk
// asks the default table; tests and tools install tables of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

class MWElement;
class MWElementMobile;

class MWElementFactory {
public:
    // Answers a new element (the caller's), or null when the construction failed.
    using Creator = std::function<MWElement*()>;
    // The mobile hunk names no type codes: every record makes a mobile element.
    using MobileCreator = std::function<MWElementMobile*()>;

    // The level file's type codes: the six player characters, the animals, NPCs, horses,
    // objects, projectiles with their subtypes, targets and effects.
    static const MWElementFactory& Default();

    // Null for a code that creates nothing, and when the construction failed.
    MWElement* Create(uint16_t code) const;
    bool Knows(uint16_t code) const { return m_creators.contains(code); }
    void Set(uint16_t code, Creator creator) { m_creators[code] = std::move(creator); }
    void Remove(uint16_t code) { m_creators.erase(code); }
    MWElementMobile* CreateMobile() const;
    void SetMobileCreator(MobileCreator creator) { m_mobileCreator = std::move(creator); }

private:
    std::map<uint16_t, Creator> m_creators;
    MobileCreator m_mobileCreator;
};
