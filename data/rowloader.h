#pragma once

#include "data/columnstore.h"
#include "data/fielddef.h"
#include "data/sql/rowsink.h"

#include <QList>
#include <QString>

namespace b2b::data {

// What a dataset's rows are read into, taken on the GUI thread with the
// request: the dataset's name (for messages) and its field list (empty:
// whatever the statement returns).
struct RowLayout {
    QString dataset;
    QList<FieldDef> fieldList;
};

// A dataset's rows as read: the fields it exposes and their columns. Moved
// from the session thread to the dataset, never copied.
struct LoadedRows {
    QList<FieldDef> fields;
    ColumnStore store;
};

// Writes a result set straight into a dataset's column storage as the
// backend reads it, on the session thread, so that the rows are held once:
// only the row being read is kept as QVariants. With a field list, each
// field takes the result column of its name (a calculated one stays NULL
// until the dataset computes it), and a result without one of the listed
// columns fails before any row is stored.
class RowLoader final : public sql::RowSink {
public:
    explicit RowLoader(RowLayout layout);

    void beginRows(const QList<sql::Column> &columns) override;
    void addValue(const QVariant &value) override;
    void endRow() override;

    // The rows read; a result without any result set counts as one without
    // rows or columns.
    LoadedRows finish();

private:
    RowLayout m_layout;
    bool m_begun = false;
    QList<FieldDef> m_fields;
    // Which result column feeds each field (-1: a calculated one).
    QList<int> m_source;
    ColumnStore m_store;
    QVariantList m_row;
    qsizetype m_next = 0;
};

} // namespace b2b::data
