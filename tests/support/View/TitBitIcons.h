// What the tests of plans read of the tooltip icons: the action icons that stand, in the order
// they were added, without the raised copies that a raise flag appends.
#pragma once

#include "View/MWTitBit.h"

#include <vector>

inline std::vector<MWTitBit::Icon> PlannedIcons(const MWTitBit& bits)
{
    std::vector<MWTitBit::Icon> found;
    for (const MWTitBit::Icon& icon : bits.icons)
        if (icon.kind == MWTitBit::kActionIcon && icon.subtype != MWTitBit::kRaisedIcon)
            found.push_back(icon);
    return found;
}

inline bool HasRaisedIcon(const MWTitBit& bits)
{
    for (const MWTitBit::Icon& icon : bits.icons)
        if (icon.kind == MWTitBit::kActionIcon && icon.subtype == MWTitBit::kRaisedIcon)
            return true;
    return false;
}
