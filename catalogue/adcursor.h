#pragma once

#include <QByteArray>
#include <QList>

namespace b2b::catalogue {

// One advertisement of the ad strip (a REKLAM_MEDIA row).
struct AdRow {
    int id = 0;
    int productId = 0; // STOKID, the advertised product
    QByteArray picture;
};

// A cursor over the ad rows with the start and end marks of a database
// cursor: first() sets the start mark, last() the end mark; moving back
// from the first row sets the start mark and stays, moving on from the last
// row sets the end mark and stays; any other move clears both. The strip's
// rhythm (the last picture shown for two periods) follows from these marks.
class AdCursor {
public:
    bool isOpen() const { return m_open; }
    // Opens the cursor on the rows (read once) and goes to the first.
    void open(QList<AdRow> rows);

    void first();
    void last();
    void next();
    void prior();

    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }

    bool isEmpty() const { return m_rows.isEmpty(); }
    int count() const { return int(m_rows.size()); }
    // 0-based; -1 when there is no row.
    int position() const { return m_position; }
    // The current row; nullptr when there is none.
    const AdRow *current() const;

private:
    QList<AdRow> m_rows;
    bool m_open = false;
    int m_position = -1;
    bool m_atStart = true;
    bool m_atEnd = true;
};

} // namespace b2b::catalogue
