/*
 * Fills a column store row by row as sql::RowSink callbacks arrive. beginRows fixes which result
 * column feeds each field, addValue collects one row's values, endRow copies them into the store,
 * and finish hands over the fields and the store.
 */
#include "data/rowloader.h"

#include "data/sql/databaseerror.h"

namespace b2b::data {

namespace {

int columnIndex(const QList<sql::Column> &columns, QStringView name)
{
    for (int i = 0; i < columns.size(); ++i) {
        // Names match case-insensitively, and the first match wins.
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

RowLoader::RowLoader(RowLayout layout)
    : m_layout(std::move(layout))
{}

void RowLoader::beginRows(const QList<sql::Column> &columns)
{
    m_begun = true;
    m_fields.clear();
    m_source.clear();
    if (m_layout.fieldList.isEmpty()) {
        // Without a field list, each result column becomes a plain field, in result order.
        for (int i = 0; i < columns.size(); ++i) {
            m_fields.append(FieldDef{columns[i].name, columns[i].type, false, false, QString()});
            m_source.append(i);
        }
    } else {
        for (const FieldDef &field : std::as_const(m_layout.fieldList)) {
            const int index = field.calculated ? -1 : columnIndex(columns, field.name);
            if (!field.calculated && index < 0)
                throw sql::DatabaseError(QStringLiteral("%1: sorgu sonucunda '%2' alanı yok.")
                                             .arg(m_layout.dataset, field.name));
            m_source.append(index);
        }
        m_fields = m_layout.fieldList;
    }
    QList<sql::TypeInfo> types;
    types.reserve(m_fields.size());
    for (const FieldDef &field : std::as_const(m_fields))
        types.append(field.type);
    m_store = ColumnStore(types, !m_layout.fieldList.isEmpty());
    m_row = QVariantList(columns.size());
    m_next = 0;
}

void RowLoader::addValue(const QVariant &value)
{
    // Values beyond the result's column count are dropped.
    if (m_next < m_row.size())
        m_row[m_next] = value;
    ++m_next;
}

void RowLoader::endRow()
{
    m_store.appendRow([this](int field) {
        const int from = m_source[field];
        return from < 0 ? QVariant() : m_row.value(from);
    });
    m_next = 0;
}

LoadedRows RowLoader::finish()
{
    // When no result set came, a field list holding any uncalculated field fails here with the
    // missing-field error.
    if (!m_begun)
        beginRows({});
    m_store.finishLoading();
    m_row = {};
    return {std::move(m_fields), std::move(m_store)};
}

} // namespace b2b::data
