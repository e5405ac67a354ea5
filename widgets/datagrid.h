#pragma once

#include "data/dataset.h"
#include "widgets/columnfilter.h"
#include "widgets/filtertree.h"
#include "widgets/gridcolumn.h"
#include "widgets/gridcolumnmodel.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QMenu;

namespace b2b::data {
class DatasetModel;
} // namespace b2b::data

namespace b2b::widgets {

class FilterBar;
class DetailLevel;
class GridDelegate;
class GridFilterProxy;
class GridFooter;
class GridHeader;
class GridView;

// The one data grid every screen configures: a table view over a source
// model (normally a dataset's), with the screen's columns, a filter button
// on every column header, a footer with summaries, a filter bar, an
// incremental search, and the dealer's show/hide of columns.
//
// Rows are numbered two ways: "row" is a row as shown (after filtering and
// sorting), "source row" the row of the source model, which is the
// dataset's record number. Signals and row callbacks speak of source rows.
//
// Bound to a dataset, the grid's current row and the dataset's current
// record follow each other, so a screen reading the dataset's fields reads
// the row the dealer has focused.
class DataGrid : public QWidget {
    Q_OBJECT

public:
    using RowColorizer = GridColumnModel::RowColorizer;
    using EditHandler = GridColumnModel::EditHandler;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- rows -------------------------------------------------------------
    // Shows a model the caller keeps alive.
    void setSourceModel(QAbstractItemModel *model);
    // Shows a dataset's rows and follows its current record.
    void setDataset(data::Dataset *dataset);
    QAbstractItemModel *sourceModel() const;
    data::Dataset *dataset() const { return m_dataset; }

    int rowCount() const;
    int sourceRow(int row) const;
    int rowOfSourceRow(int sourceRow) const;
    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);
    QVariant value(int sourceRow, QStringView field) const;

    // --- columns ----------------------------------------------------------
    // Replaces the columns (and drops every filter). Without columns the
    // grid shows every source column under its field name.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;
    int columnCount() const;
    int columnOfField(QStringView field) const;
    // The caption, or the field for a column without one (menus need a name).
    QString columnTitle(int column) const;
    void setColumnCaption(int column, const QString &caption);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    void setColumnDisplayFormat(int column, const QString &pattern);
    void setColumnSummary(int column, SummaryKind kind, const QString &pattern = {});
    // The columns the dealer may show or hide, in order.
    QList<int> customizableColumns() const;

    // --- behaviour and looks ----------------------------------------------
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // The column searched by typing (-1: none).
    void setIncrementalSearchColumn(int column);
    // Rows grow to show their whole wrapped text. Only the rows on screen
    // are measured, so it stays cheap for any number of rows; otherwise all
    // rows have one height.
    void setRowsFitText(bool fit);
    void setRowHeight(int pixels);
    // Columns share the grid's width by their configured widths.
    void setColumnsFitWidth(bool fit);
    // Sizes every shown column to its content (as far as the rows on
    // screen and the first thousand rows tell).
    void bestFitColumns();
    void setRowColorizer(RowColorizer colorizer);
    // A right click on a cell: makes its row current and pops up the menu
    // `createMenu` makes (deleted when closed); nothing off the rows.
    void popUpRowMenu(const QPoint &viewportPos, const std::function<QMenu *()> &createMenu);
    // Takes the edits of editable columns instead of the model's setData.
    void setEditHandler(EditHandler handler);

    // --- second level -----------------------------------------------------
    // Shows `detail` (a grid over the rows that belong to the current row,
    // as an order's lines) under the expanded row, `height` pixels high.
    // The grid becomes the detail's parent. One row is expanded at a time.
    void setDetailGrid(DataGrid *detail, int height);
    DataGrid *detailGrid() const;
    // Expanding a row makes it current; -1 or false folds it.
    void setRowExpanded(int sourceRow, bool expanded);
    int expandedSourceRow() const;

    // --- filters ----------------------------------------------------------
    void setColumnFilter(int column, const ColumnFilter &filter);
    ColumnFilter columnFilter(int column) const;
    void clearFilters();
    // Rows the screen itself leaves out, whatever the dealer filters.
    void setRowFilter(std::function<bool(int sourceRow)> accepts);
    QString filterText() const;
    // The filter builder's filter, besides the column filters.
    void setFilterTree(const FilterTree &tree);
    const FilterTree &filterTree() const;
    // What the column header's filter button opens.
    void showFilterPopup(int column);
    void showCustomFilterDialog(int column);
    // "Filtre hazırlayıcı" over the grid's columns, with the filter in force.
    void showFilterBuilder();
    // What the column header's context menu shows; owned by `parent`.
    QMenu *createCustomizationMenu(QWidget *parent);
    void showCustomizationDialog();

    QString summaryText(int column) const;

    GridView *view() const { return m_view; }
    GridHeader *header() const { return m_header; }
    GridFilterProxy *proxy() const { return m_proxy; }
    GridColumnModel *columnModel() const { return m_columns; }
    GridFooter *footer() const { return m_footer; }
    FilterBar *filterBar() const { return m_filterBar; }

Q_SIGNALS:
    void currentRowChanged(int sourceRow);
    void buttonClicked(int column, int sourceRow);
    void rowDoubleClicked(int sourceRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumnsToView();
    void onFiltersChanged();
    void keepCurrentRow(int sourceRow);
    void onRowsReplaced();
    void onCurrentChanged(const QModelIndex &current);
    void scheduleRowFit();
    void fitVisibleRows();
    void fitColumnsToWidth();
    bool isFilterable(int column) const;

    GridColumnModel *m_columns;
    GridFilterProxy *m_proxy;
    GridView *m_view;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    GridFooter *m_footer;
    FilterBar *m_filterBar;

    QPointer<data::Dataset> m_dataset;
    data::DatasetModel *m_datasetModel = nullptr;
    DetailLevel *m_detailLevel = nullptr;
    bool m_followingDataset = false;
    bool m_rowsFitText = false;
    bool m_rowFitPending = false;
    bool m_columnsFitWidth = false;
};

} // namespace b2b::widgets
