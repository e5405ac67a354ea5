#pragma once

#include "widgets/columnfilter.h"
#include "widgets/columnsortkeys.h"
#include "widgets/filtertree.h"

#include <QHash>
#include <QSortFilterProxyModel>
#include <functional>
#include <map>
#include <memory>

namespace b2b::widgets {

class GridColumnModel;

// Filters and sorts the grid's rows: one filter per column, all of them
// applying at once, and sorting by the cells' values (numbers as numbers,
// texts by Turkish collation). A column's sort keys are read when a sort
// or the drop-down first needs them and kept until the rows change (a
// changed row gets its new key); the distinct values of a column, for the
// header's drop-down, are gathered from those keys and kept likewise.
class GridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    struct DistinctValue {
        QVariant value;
        QString shown;
    };

    explicit GridFilterProxy(GridColumnModel &columns, QObject *parent = nullptr);

    GridColumnModel &columnModel() const { return m_columns; }

    void setColumnFilter(int column, const ColumnFilter &filter);
    ColumnFilter columnFilter(int column) const { return m_filters.value(column); }
    bool hasFilter(int column) const { return m_filters.contains(column); }
    void clearFilters();
    // The filter builder's filter, applying besides the column filters.
    void setFilterTree(const FilterTree &tree);
    const FilterTree &filterTree() const { return m_tree; }
    // Today's date for the builder's periods of dates ("dün", "bu hafta");
    // the computer's date unless set (tests fix it).
    void setToday(std::function<QDate()> today);
    // The screen's own rule of which source rows to show, besides the
    // dealer's column filters; an empty rule shows every row.
    void setRowFilter(std::function<bool(int sourceRow)> accepts);
    // The active filters in words, column by column and then the builder's,
    // joined by "VE"; empty when none.
    QString filterDescription() const;

    // The column's distinct non-blank values over all rows, in sort order.
    const QList<DistinctValue> &distinctValues(int column) const;
    // The column's sort keys, read now if they are not kept.
    const ColumnSortKeys &sortKeys(int column) const;
    // A non-blank value of the column, telling what kind of values it holds.
    QVariant sampleValue(int column) const;

    int sourceRow(int row) const;

Q_SIGNALS:
    void filtersChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void forgetRows();
    void takeChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                         const QList<int> &roles);

    FilterTree::Cell treeCell(int sourceRow, const QString &field, bool withShown) const;

    GridColumnModel &m_columns;
    QHash<int, ColumnFilter> m_filters;
    FilterTree m_tree;
    std::function<QDate()> m_today;
    std::function<bool(int sourceRow)> m_rowFilter;
    mutable QHash<int, QList<DistinctValue>> m_distinct;
    mutable std::map<int, std::unique_ptr<ColumnSortKeys>> m_sortKeys;
    // The keys of the column being sorted, found once rather than in every comparison.
    mutable const ColumnSortKeys *m_sorting = nullptr;
    mutable int m_sortingColumn = -1;
};

} // namespace b2b::widgets
