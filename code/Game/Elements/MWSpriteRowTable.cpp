#include "Elements/MWSpriteRowTable.h"

const MWSpriteRowTable::Rows& MWSpriteRowTable::Read() const
{
    static const Rows kNone;
    return m_shared ? *m_shared : kNone;
}

MWSpriteRowTable::Rows& MWSpriteRowTable::Own()
{
    if (!m_shared)
        m_shared = std::make_shared<Rows>();
    else if (m_shared.use_count() > 1)
        m_shared = std::make_shared<Rows>(*m_shared);
    return *m_shared;
}
