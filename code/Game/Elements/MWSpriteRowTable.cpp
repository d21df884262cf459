/*
 * Gives access to a table's rows: reading leaves them shared, writing first copies them if another
 * table holds them too.
 */
#include "Elements/MWSpriteRowTable.h"

const MWSpriteRowTable::Rows& MWSpriteRowTable::Read() const
{
    static const Rows kNone;
    return m_shared ? m_shared->rows : kNone;
}

MWSpriteRowTable::Rows& MWSpriteRowTable::Own()
{
    if (!m_shared)
        m_shared = std::make_shared<Shared>();
    else if (m_shared.use_count() > 1)
        m_shared = std::make_shared<Shared>(Shared{m_shared->rows, {}});
    return m_shared->rows;
}
