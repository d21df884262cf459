/*
 * Maps the type codes of level records to element classes and subtypes through one constant table,
 * handed out whole by Table and searched by Find. Codes that create nothing are kept out of it, so
 * after a null from Find a caller asks IsKnownWithoutElement to tell them from unknown ones.
 */
#include "Elements/MWElementTypeCode.h"

#include <array>

namespace MWElementTypeCode {

namespace {

using C = ElementClass;

// The size must grow with each new row. Set too high, it compiles and leaves zeroed entries, which
// read as code 0 creating a Brannock.
constexpr std::array<Entry, 41> kAll = {{
    {0x0001, C::Brannock, kNoSubtype},
    {0x0002, C::Parson, kNoSubtype},
    {0x0003, C::Hollis, kNoSubtype},
    {0x0004, C::Opal, kNoSubtype},
    {0x0005, C::Olmedo, kNoSubtype},
    {0x0006, C::Fenwu, kNoSubtype},
    {0x0007, C::Animal, 7},
    {0x0101, C::Villain, kNoSubtype},
    {0x0102, C::Civilian, kNoSubtype},
    {0x0201, C::Horse, kNoSubtype},
    {0x0210, C::Animal, 1},
    {0x0211, C::Animal, 2},
    {0x0212, C::Animal, 3},
    {0x0213, C::Animal, 4},
    {0x0214, C::Animal, 5},
    {0x0215, C::Animal, 6},
    {0x0301, C::Object, kNoSubtype},
    {0x0800, C::Target, kNoSubtype},
    {0x1001, C::Effect, kNoSubtype},
    {0x1101, C::Projectile, 6},
    {0x1102, C::Object, 3},
    {0x1103, C::Object, 1},
    {0x1104, C::Object, 7},
    {0x1105, C::Object, 2},
    {0x1106, C::Projectile, 4},
    {0x1107, C::Projectile, 8},
    {0x1108, C::Object, 5},
    {0x1109, C::Projectile, 9},
    {0x110A, C::Projectile, 13},
    {0x110B, C::Object, 11},
    {0x110C, C::Object, 12},
    {0x110D, C::Projectile, 15},
    {0x110E, C::Projectile, 14},
    {0x1110, C::Object, 17},
    {0x1111, C::Object, 16},
    {0x1112, C::Object, 19},
    {0x1113, C::Object, 20},
    {0x1114, C::Object, 21},
    {0x1115, C::Object, 22},
    {0x1116, C::Object, 23},
    {0x1117, C::Object, 18},
}};

} // namespace

std::span<const Entry> Table() { return kAll; }

const Entry* Find(uint16_t code)
{
    // Code 0x0212 yields Animal with subtype 3. The pointer leads into the constant table and
    // stays valid.
    for (const Entry& entry : kAll)
        if (entry.code == code) return &entry;
    return nullptr;
}

bool IsKnownWithoutElement(uint16_t code)
{
    return code == 0x1002 || code == 0x2001 || code == 0x2002;
}

} // namespace MWElementTypeCode
