/*
 * Filters and sorts the rows of a GridColumnModel, its only source, and keeps two caches per
 * column that sorting and the header drop-down share: the sort keys and, built from them, the
 * distinct values. The source's reset, insert and remove signals drop both caches, while changed
 * values update the kept keys row by row and drop the distinct values. lessThan compares kept
 * keys, not cells. A row is shown only when the screen's row rule, every column filter and the
 * filter tree all accept it.
 */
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
    // With dynamic sorting the proxy re-sorts rows the source reports as changed, which is why the
    // kept keys must already hold the new values when it does.
    setDynamicSortFilter(true);
    // Connected before the source is set, so that the keys follow the rows
    // before the proxy sorts the new or changed rows in with them.
    connect(&columns, &QAbstractItemModel::modelReset, this, &GridFilterProxy::forgetRows);
    connect(&columns, &QAbstractItemModel::rowsInserted, this, &GridFilterProxy::forgetRows);
    connect(&columns, &QAbstractItemModel::rowsRemoved, this, &GridFilterProxy::forgetRows);
    connect(&columns, &QAbstractItemModel::dataChanged, this, &GridFilterProxy::takeChangedRows);
    setSourceModel(&columns);
}

// Any change in the number of rows makes the row-indexed caches wrong, so they go entirely;
// m_sorting goes too, since it pointed into a destroyed map entry.
void GridFilterProxy::forgetRows()
{
    m_distinct.clear();
    m_sortKeys.clear();
    m_sorting = nullptr;
    m_sortingColumn = -1;
}

void GridFilterProxy::takeChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles)
{
    // Colours and display patterns change no value.
    if (!roles.isEmpty() && !roles.contains(Qt::EditRole) && !roles.contains(Qt::DisplayRole))
        return;
    m_distinct.clear();
    // Each kept column takes the new values of the changed rows; if any row's key cannot be
    // updated in place, that column's keys are dropped and read again on the next sortKeys call.
    // Example: rows 5 to 7 change with keys kept for columns 2 and 4; if column 4 fails on row 6,
    // only column 2 stays kept.
    for (auto it = m_sortKeys.begin(); it != m_sortKeys.end();) {
        bool fits = true;
        for (int row = topLeft.row(); fits && row <= bottomRight.row(); ++row)
            fits = it->second->update(row, m_columns.value(row, it->first));
        if (fits) {
            ++it;
            continue;
        }
        // The pointer lessThan keeps must not outlive the entry erased below.
        if (m_sorting == it->second.get()) {
            m_sorting = nullptr;
            m_sortingColumn = -1;
        }
        it = m_sortKeys.erase(it);
    }
}

const ColumnSortKeys &GridFilterProxy::sortKeys(int column) const
{
    auto kept = m_sortKeys.find(column);
    if (kept == m_sortKeys.end()) {
        // The unique_ptr keeps the keys at one address while the map grows, so m_sorting stays
        // valid until that entry is erased.
        auto keys = std::make_unique<ColumnSortKeys>(
            m_columns.rowCount(), [this, column](int row) { return m_columns.value(row, column); });
        kept = m_sortKeys.emplace(column, std::move(keys)).first;
    }
    return *kept->second;
}

// A new filter resets the rows rather than removing the rows it hides one
// range at a time: a filter that keeps every fifth of 100,000 rows would
// otherwise send 20,000 removals, each costing the view time in the
// number of rows.
void GridFilterProxy::setColumnFilter(int column, const ColumnFilter &filter)
{
    beginResetModel();
    // An inactive filter removes the column's entry, so hasFilter reports only active filters.
    if (filter.isActive())
        m_filters.insert(column, filter);
    else
        m_filters.remove(column);
    endResetModel();
    Q_EMIT filtersChanged();
}

void GridFilterProxy::clearFilters()
{
    // With nothing to clear, skipping the reset spares the view a rebuild and listeners a signal.
    if (m_filters.isEmpty() && m_tree.isEmpty())
        return;
    beginResetModel();
    m_filters.clear();
    m_tree = FilterTree();
    endResetModel();
    Q_EMIT filtersChanged();
}

void GridFilterProxy::setFilterTree(const FilterTree &tree)
{
    beginResetModel();
    m_tree = tree;
    endResetModel();
    Q_EMIT filtersChanged();
}

void GridFilterProxy::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
    // Only the tree reads today's date, so without a tree no row can change.
    if (!m_tree.isEmpty())
        invalidateRowsFilter();
}

FilterTree::Cell GridFilterProxy::treeCell(int sourceRow, const QString &field,
                                           bool withShown) const
{
    // A field the grid shows reads as its column shows it; any other field
    // of the rows as it is.
    const int column = m_columns.columnOfField(field);
    if (column < 0) {
        const QVariant raw = m_columns.fieldValue(sourceRow, field);
        return {raw, withShown ? raw.toString() : QString()};
    }
    const QVariant raw = m_columns.value(sourceRow, column);
    return {raw, withShown ? m_columns.displayFormat(column).format(raw) : QString()};
}

QString GridFilterProxy::filterDescription() const
{
    QList<int> columns = m_filters.keys();
    // QHash keys come in no set order; sorted, filters on columns 3 and 1 read as column 1's, then
    // column 3's, then the tree's, joined by " VE ".
    std::sort(columns.begin(), columns.end());
    QStringList parts;
    for (int column : std::as_const(columns)) {
        const QString caption =
            column < m_columns.columnCount() ? m_columns.column(column).caption : QString();
        parts.append(m_filters.value(column).description(caption));
    }
    const QString tree = m_tree.description([this](const QString &field) {
        const int column = m_columns.columnOfField(field);
        // The tree names a column by its caption, or by its field when the caption is empty; a
        // field with no column by itself.
        if (column < 0)
            return field;
        const GridColumn &config = m_columns.column(column);
        return config.caption.isEmpty() ? config.field : config.caption;
    });
    if (!tree.isEmpty())
        parts.append(tree);
    return parts.join(u' ' + GridTexts::boxAnd() + u' ');
}

const QList<GridFilterProxy::DistinctValue> &GridFilterProxy::distinctValues(int column) const
{
    auto cached = m_distinct.constFind(column);
    // The returned reference points into m_distinct, which forgetRows and takeChangedRows clear.
    if (cached != m_distinct.cend())
        return *cached;

    // One pass with a hash over the kept keys, then one sort of the
    // distinct values only, by the same keys.
    const std::vector<int> firstRows = sortKeys(column).firstRowOfEachValue();
    QList<DistinctValue> distinct;
    distinct.reserve(qsizetype(firstRows.size()));
    const locale::DisplayFormat &format = m_columns.displayFormat(column);
    for (int row : firstRows) {
        QVariant value = m_columns.value(row, column);
        // A text of blanks is no value to pick, though it sorts as one.
        if (locale::values::isBlank(value))
            continue;
        QString shown = format.format(value);
        distinct.append({std::move(value), std::move(shown)});
    }
    return *m_distinct.insert(column, distinct);
}

QVariant GridFilterProxy::sampleValue(int column) const
{
    const int rows = m_columns.rowCount();
    // Scans in source order; an empty QVariant when the column has no rows or only blanks.
    for (int row = 0; row < rows; ++row) {
        QVariant value = m_columns.value(row, column);
        if (!locale::values::isBlank(value))
            return value;
    }
    return {};
}

int GridFilterProxy::sourceRow(int row) const
{
    // A row outside the proxy gives an invalid index and so -1.
    return mapToSource(index(row, 0)).row();
}

void GridFilterProxy::setRowFilter(std::function<bool(int sourceRow)> accepts)
{
    m_rowFilter = std::move(accepts);
    invalidateRowsFilter();
}

bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The screen's rule first, then each column filter, then the tree; the first refusal ends the
    // check.
    if (m_rowFilter && !m_rowFilter(sourceRow))
        return false;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QVariant raw = m_columns.value(sourceRow, it.key());
        // Only filters that compare the shown text pay for formatting the cell.
        const QString shown =
            it->needsShownText() ? m_columns.displayFormat(it.key()).format(raw) : QString();
        if (!it->accepts(raw, shown))
            return false;
    }
    if (m_tree.isEmpty())
        return true;
    const QDate today = m_today ? m_today() : QDate::currentDate();
    return m_tree.accepts(
        [this, sourceRow](const QString &field, bool withShown) {
            return treeCell(sourceRow, field, withShown);
        },
        today);
}

bool GridFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // During one sort every comparison is in one column, so the key lookup happens once per sort
    // unless the caches were dropped. left and right are source indexes, so their rows index the
    // keys directly.
    if (left.column() != m_sortingColumn || !m_sorting) {
        m_sorting = &sortKeys(left.column());
        m_sortingColumn = left.column();
    }
    return m_sorting->less(left.row(), right.row());
}

} // namespace b2b::widgets
