/*
 * Keeps the ad rows read once, a 0-based position and start and end marks; open() resets to the
 * first row, and next() or prior() at either end only sets a mark.
 */
#include "catalogue/adcursor.h"

namespace b2b::catalogue {

void AdCursor::open(QList<AdRow> rows)
{
    m_rows = std::move(rows);
    m_open = true;
    first();
}

void AdCursor::first()
{
    m_position = isEmpty() ? -1 : 0;
    m_atStart = true;
    m_atEnd = isEmpty();
}

void AdCursor::last()
{
    // On an empty list this gives -1, the same no-row position first() uses.
    m_position = count() - 1;
    m_atStart = isEmpty();
    m_atEnd = true;
}

void AdCursor::next()
{
    if (m_atEnd)
        return;
    m_atStart = false;
    if (m_position == count() - 1)
        m_atEnd = true;
    else
        ++m_position;
}

void AdCursor::prior()
{
    if (m_atStart)
        return;
    m_atEnd = false;
    if (m_position == 0)
        m_atStart = true;
    else
        --m_position;
}

const AdRow *AdCursor::current() const
{
    return m_position >= 0 ? &m_rows.at(m_position) : nullptr;
}

} // namespace b2b::catalogue
