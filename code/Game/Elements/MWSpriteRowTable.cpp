#include "Elements/MWSpriteRowTable.h"

const MWSpriteRowTable::Rows& MWSpriteRowTable::Read() const
{
    static const Rows kNone;
    return shared ? *shared : kNone;
}

MWSpriteRowTable::Rows& MWSpriteRowTable::Own()
{
    if (!shared)
        shared = std::make_shared<Rows>();
    else if (shared.use_count() > 1)
        shared = std::make_shared<Rows>(*shared);
    return *shared;
}
