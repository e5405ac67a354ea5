#include "widgets/gridfilterproxy.h"

#include "core/locale/cellvalues.h"
#include "widgets/gridcolumnmodel.h"
#include "widgets/gridtexts.h"

#include <algorithm>

namespace b2b::widgets {

GridFilterProxy::GridFilterProxy(GridColumnModel &columns, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_columns(columns)
{
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
    setSourceModel(&columns);
    connect(&columns, &QAbstractItemModel::modelReset, this,
            &GridFilterProxy::forgetDistinctValues);
    connect(&columns, &QAbstractItemModel::rowsInserted, this,
            &GridFilterProxy::forgetDistinctValues);
    connect(&columns, &QAbstractItemModel::rowsRemoved, this,
            &GridFilterProxy::forgetDistinctValues);
    connect(&columns, &QAbstractItemModel::dataChanged, this,
            &GridFilterProxy::forgetDistinctValues);
}

// A new filter resets the rows rather than removing the rows it hides one
// range at a time: a filter that keeps every fifth of 100,000 rows would
// otherwise send 20,000 removals, each costing the view time in the
// number of rows.
void GridFilterProxy::setColumnFilter(int column, const ColumnFilter &filter)
{
    beginResetModel();
    if (filter.isActive())
        m_filters.insert(column, filter);
    else
        m_filters.remove(column);
    endResetModel();
    Q_EMIT filtersChanged();
}

void GridFilterProxy::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    beginResetModel();
    m_filters.clear();
    endResetModel();
    Q_EMIT filtersChanged();
}

QString GridFilterProxy::filterDescription() const
{
    QList<int> columns = m_filters.keys();
    std::sort(columns.begin(), columns.end());
    QStringList parts;
    for (int column : std::as_const(columns)) {
        const QString caption =
            column < m_columns.columnCount() ? m_columns.column(column).caption : QString();
        parts.append(m_filters.value(column).description(caption));
    }
    return parts.join(u' ' + GridTexts::boxAnd() + u' ');
}

const QList<GridFilterProxy::DistinctValue> &GridFilterProxy::distinctValues(int column) const
{
    auto cached = m_distinct.constFind(column);
    if (cached != m_distinct.cend())
        return *cached;

    // One pass with a hash, then one sort of the distinct values only.
    QHash<QString, QVariant> byKey;
    const int rows = m_columns.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant value = m_columns.value(row, column);
        if (locale::values::isBlank(value))
            continue;
        const QString key = locale::values::key(value);
        if (!byKey.contains(key))
            byKey.insert(key, value);
    }
    QList<DistinctValue> distinct;
    distinct.reserve(byKey.size());
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        distinct.append({it.value(), {}});
    std::sort(distinct.begin(), distinct.end(), [](const DistinctValue &a, const DistinctValue &b) {
        return locale::values::compare(a.value, b.value) < 0;
    });
    const locale::DisplayFormat &format = m_columns.displayFormat(column);
    for (DistinctValue &entry : distinct)
        entry.shown = format.format(entry.value);
    return *m_distinct.insert(column, distinct);
}

QVariant GridFilterProxy::sampleValue(int column) const
{
    const int rows = m_columns.rowCount();
    for (int row = 0; row < rows; ++row) {
        QVariant value = m_columns.value(row, column);
        if (!locale::values::isBlank(value))
            return value;
    }
    return {};
}

int GridFilterProxy::sourceRow(int row) const
{
    return mapToSource(index(row, 0)).row();
}

void GridFilterProxy::setRowFilter(std::function<bool(int sourceRow)> accepts)
{
    m_rowFilter = std::move(accepts);
    invalidateRowsFilter();
}

bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_rowFilter && !m_rowFilter(sourceRow))
        return false;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QVariant raw = m_columns.value(sourceRow, it.key());
        const QString shown =
            it->needsShownText() ? m_columns.displayFormat(it.key()).format(raw) : QString();
        if (!it->accepts(raw, shown))
            return false;
    }
    return true;
}

bool GridFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return locale::values::compare(m_columns.value(left.row(), left.column()),
                                   m_columns.value(right.row(), right.column()))
           < 0;
}

} // namespace b2b::widgets
