// The 16-bit type codes at the head of the level file's element records: which class each code
// creates and the subtype it gives. The world's element factory builds its table from it.
#pragma once

#include <cstdint>
#include <span>

namespace MWElementTypeCode {

enum class ElementClass : uint8_t {
    Brannock,
    Parson,
    Hollis,
    Opal,
    Olmedo,
    Fenwu,
    Animal,
    Villain,
    Civilian,
    Horse,
    Object,
    Projectile,
    Target,
    Effect,
};

// Entries without a subtype leave the one the class constructs with.
inline constexpr int16_t kNoSubtype = -1;

struct Entry {
    uint16_t code;
    ElementClass elementClass;
    int16_t subtype;
};

// Every code that creates an element, in code order.
std::span<const Entry> Table();
// The entry of a code; null for a code that creates nothing.
const Entry* Find(uint16_t code);
// Codes that the level format knows but that create no element (and are not reported).
bool IsKnownWithoutElement(uint16_t code);

} // namespace MWElementTypeCode
