/*
 * Puts together a filterable, sortable table widget. Source rows flow from a model (or a Dataset
 * wrapped in a DatasetModel) through the column model and the filter proxy into the view. Public
 * calls and signals speak in source rows, mapped through the proxy. The current row is kept in
 * step with the Dataset both ways, with m_followingDataset stopping the echo. Filters from the
 * header drop-down, the custom dialog and the filter builder all land in the proxy; its
 * filtersChanged refreshes the filter bar and header, and keepCurrentRow holds the dealer's row.
 * Column widths are either the dealer's own or shared out over the viewport. Row heights are
 * fitted lazily through a zero-time timer.
 */
#include "widgets/datagrid.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "widgets/customfilterdialog.h"
#include "widgets/customizationdialog.h"
#include "widgets/detaillevel.h"
#include "widgets/filterbar.h"
#include "widgets/filterbuilderdialog.h"
#include "widgets/filterpopup.h"
#include "widgets/griddelegate.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridfooter.h"
#include "widgets/gridheader.h"
#include "widgets/gridtexts.h"
#include "widgets/gridview.h"

#include <QEvent>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace b2b::widgets {

namespace {

constexpr int kPopupMinimumWidth = 200;
constexpr int kPopupVisibleEntries = 16;

} // namespace

// m_proxy, m_view, m_delegate and m_footer are handed references to parts listed before them; the
// header is made a child of the view.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_columns(new GridColumnModel(this))
    , m_proxy(new GridFilterProxy(*m_columns, this))
    , m_view(new GridView(*m_columns, this))
    , m_header(new GridHeader(m_view))
    , m_delegate(new GridDelegate(*m_columns, this))
    , m_footer(new GridFooter(*m_view, *m_proxy, this))
    , m_filterBar(new FilterBar(this))
{
    m_view->setHorizontalHeader(m_header);
    // No sorting until the dealer clicks a header: rows come in the order
    // the database gave them.
    m_header->setSortIndicatorClearable(true);
    // With the indicator clearable and set to section -1, no column starts out sorted.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setModel(m_proxy);
    // Enabling sorting sorts by the current indicator, which is -1, so the rows keep their source
    // order.
    m_view->setSortingEnabled(true);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed
                            | QAbstractItemView::SelectedClicked);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->verticalHeader()->hide();
    // Rows keep one fixed height until setRowsFitText turns fitting on.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setEmptyText(GridTexts::noData());
    // Hidden until setFooterVisible(true).
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBar);

    // The header asks the grid, column by column, whether to draw a filter button and whether that
    // filter is active. The destructor clears these lambdas.
    m_header->setFilterState([this](int column) { return isFilterable(column); },
                             [this](int column) { return m_proxy->hasFilter(column); });
    connect(m_header, &GridHeader::filterButtonClicked, this, &DataGrid::showFilterPopup);
    connect(m_header, &GridHeader::customizationRequested, this, [this](const QPoint &pos) {
        // The menu deletes itself when closed, so each request builds a fresh one.
        QMenu *menu = createCustomizationMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pos);
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // The dealer's widths outlive a re-query; fitted widths are derived.
        if (!m_columnsFitWidth && column < m_columns->columnCount() && size > 0)
            m_columns->setColumnWidth(column, size);
        // A new width can change how many lines wrapped text takes.
        scheduleRowFit();
    });
    connect(m_delegate, &GridDelegate::buttonClicked, this, [this](const QModelIndex &index) {
        // The source row is passed, so receivers can index their own model whatever the sort or
        // filter.
        Q_EMIT buttonClicked(index.column(), m_proxy->mapToSource(index).row());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        Q_EMIT rowDoubleClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_filterBar, &FilterBar::clearRequested, this, &DataGrid::clearFilters);
    connect(m_filterBar, &FilterBar::builderRequested, this, &DataGrid::showFilterBuilder);
    connect(m_proxy, &GridFilterProxy::filtersChanged, this, &DataGrid::onFiltersChanged);
    // A reset brings a new set of rows, and onRowsReplaced restores what the reset dropped.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onRowsReplaced);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleRowFit);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleRowFit);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::onCurrentChanged);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DataGrid::scheduleRowFit);
    // Viewport resizes arrive in eventFilter, which refits the columns and rows.
    m_view->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid()
{
    // An editor still open commits when its focus goes as the children are
    // deleted; by then the screen that set the handler is gone.
    m_columns->setEditHandler({});
    // Hiding the children on the way out makes the header measure its
    // sections again, and this grid is no longer there to answer.
    m_header->setFilterState({}, {});
}

// --- rows -----------------------------------------------------------------

void DataGrid::setSourceModel(QAbstractItemModel *model)
{
    // Drops the old dataset's connections so its row changes no longer move this grid.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = nullptr;
    // The old model is deleted only after the column model has switched to the new source, so the
    // column model never holds a deleted model.
    data::DatasetModel *previous = m_datasetModel;
    m_datasetModel = nullptr;
    m_columns->setSourceModel(model);
    delete previous;
}

void DataGrid::setDataset(data::Dataset *dataset)
{
    // The wrapper is a child of this grid; the next setSourceModel or setDataset deletes it.
    auto *model = dataset ? new data::DatasetModel(*dataset, this) : nullptr;
    setSourceModel(model);
    // Set after setSourceModel, which clears both members.
    m_datasetModel = model;
    m_dataset = dataset;
    if (!dataset)
        return;
    connect(dataset, &data::Dataset::currentRowChanged, this, [this](int row) {
        // When the grid itself moved the dataset in onCurrentChanged, the returning signal is
        // ignored.
        if (!m_followingDataset)
            setCurrentSourceRow(row);
    });
    // A negative record number leaves the grid's current row alone.
    if (dataset->recNo() >= 0)
        setCurrentSourceRow(dataset->recNo());
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return m_columns->sourceModel();
}

int DataGrid::rowCount() const
{
    return m_proxy->rowCount();
}

int DataGrid::sourceRow(int row) const
{
    return m_proxy->sourceRow(row);
}

int DataGrid::rowOfSourceRow(int sourceRow) const
{
    // Without columns there is no index to map.
    if (m_columns->columnCount() == 0)
        return -1;
    // An invalid mapped index gives -1, which is what a filtered-out row returns.
    return m_proxy->mapFromSource(m_columns->index(sourceRow, 0)).row();
}

int DataGrid::currentSourceRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_proxy->mapToSource(current).row() : -1;
}

void DataGrid::setCurrentSourceRow(int sourceRow)
{
    const int row = rowOfSourceRow(sourceRow);
    // A row that is filtered out or unknown leaves the current row unchanged.
    if (row < 0)
        return;
    // Keeps the current column, so only the row moves.
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    const QModelIndex index = m_proxy->index(row, column);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                         | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QVariant DataGrid::value(int sourceRow, QStringView field) const
{
    return m_columns->fieldValue(sourceRow, field);
}

void DataGrid::onRowsReplaced()
{
    // A reset forgets the header's widths and hidden sections: give them back.
    applyColumnsToView();
    // Repaints the header, whose filter buttons depend on the new state.
    m_header->viewport()->update();
    // After a reset the first row becomes current, when there is one.
    if (m_proxy->rowCount() > 0 && m_columns->columnCount() > 0) {
        const QModelIndex first = m_proxy->index(0, 0);
        m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    }
    scheduleRowFit();
}

void DataGrid::onCurrentChanged(const QModelIndex &current)
{
    const int row = current.isValid() ? m_proxy->mapToSource(current).row() : -1;
    // The guard is held during setRecNo, so the dataset's currentRowChanged coming back does not
    // call setCurrentSourceRow again.
    if (m_dataset && row >= 0 && !m_followingDataset) {
        m_followingDataset = true;
        m_dataset->setRecNo(row);
        m_followingDataset = false;
    }
    Q_EMIT currentRowChanged(row);
}

void DataGrid::setRowFilter(std::function<bool(int sourceRow)> accepts)
{
    m_proxy->setRowFilter(std::move(accepts));
}

void DataGrid::popUpRowMenu(const QPoint &viewportPos, const std::function<QMenu *()> &createMenu)
{
    const QModelIndex cell = m_view->indexAt(viewportPos);
    if (!cell.isValid())
        return;
    // The clicked row is made current before the menu is built, so the menu's actions act on it.
    setCurrentSourceRow(sourceRow(cell.row()));
    QMenu *menu = createMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(viewportPos));
}

// --- second level ---------------------------------------------------------

void DataGrid::setDetailGrid(DataGrid *detail, int height)
{
    // Any expanded row is collapsed while the old level still exists.
    setRowExpanded(-1, false);
    delete m_detailLevel;
    // The new level keeps references to this grid, its delegate and the detail grid; a null detail
    // turns expansion off.
    m_detailLevel = detail ? new DetailLevel(*this, *m_delegate, *detail, height) : nullptr;
    m_delegate->setExpandable(detail != nullptr);
}

DataGrid *DataGrid::detailGrid() const
{
    return m_detailLevel ? &m_detailLevel->detail() : nullptr;
}

void DataGrid::setRowExpanded(int sourceRow, bool expanded)
{
    if (m_detailLevel)
        m_detailLevel->setExpanded(sourceRow, expanded);
}

int DataGrid::expandedSourceRow() const
{
    return m_detailLevel ? m_detailLevel->expandedSourceRow() : -1;
}

// --- columns --------------------------------------------------------------

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // Column filters are held by column number, so they are dropped before the columns change.
    m_proxy->clearFilters();
    m_columns->setColumns(columns);
}

const QList<GridColumn> &DataGrid::columns() const
{
    return m_columns->columns();
}

int DataGrid::columnCount() const
{
    return m_columns->columnCount();
}

int DataGrid::columnOfField(QStringView field) const
{
    return m_columns->columnOfField(field);
}

QString DataGrid::columnTitle(int column) const
{
    const GridColumn &config = m_columns->column(column);
    // Falls back to the field name when no caption is set.
    return config.caption.isEmpty() ? config.field : config.caption;
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    m_columns->setColumnCaption(column, caption);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    m_columns->setColumnVisible(column, visible);
    // Both the configuration and the view are updated; isColumnVisible reads the view.
    m_view->setColumnHidden(column, !visible);
    fitColumnsToWidth();
    // The footer is repainted.
    m_footer->update();
}

bool DataGrid::isColumnVisible(int column) const
{
    return !m_view->isColumnHidden(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    m_columns->setColumnWidth(column, width);
    // A recorded width is also the column's weight when fitting to the width.
    m_view->setColumnWidth(column, width);
    fitColumnsToWidth();
}

void DataGrid::setColumnDisplayFormat(int column, const QString &pattern)
{
    m_columns->setDisplayFormat(column, pattern);
}

void DataGrid::setColumnSummary(int column, SummaryKind kind, const QString &pattern)
{
    m_columns->setSummary(column, kind, pattern);
    // The footer's totals are recomputed for the new summary.
    m_footer->invalidate();
}

QList<int> DataGrid::customizableColumns() const
{
    QList<int> offered;
    for (int column = 0; column < m_columns->columnCount(); ++column) {
        if (m_columns->column(column).customizable)
            offered.append(column);
    }
    return offered;
}

void DataGrid::applyColumnsToView()
{
    const QList<GridColumn> &columns = m_columns->columns();
    for (int column = 0; column < columns.size(); ++column) {
        m_view->setColumnHidden(column, !columns[column].visible);
        // Setting the width records it again; the value is the same.
        if (columns[column].width > 0)
            m_view->setColumnWidth(column, columns[column].width);
    }
    fitColumnsToWidth();
}

bool DataGrid::isFilterable(int column) const
{
    // Button columns and columns with no source column have no values to filter by.
    return column >= 0 && column < m_columns->columnCount()
           && m_columns->column(column).kind != ColumnKind::Button
           && m_columns->sourceColumn(column) >= 0;
}

// --- behaviour and looks --------------------------------------------------

void DataGrid::setEmptyText(const QString &text)
{
    m_view->setEmptyText(text);
}

QString DataGrid::emptyText() const
{
    return m_view->emptyText();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    // isHidden rather than isVisible, so the answer holds even while the grid itself is not on
    // screen.
    return !m_footer->isHidden();
}

void DataGrid::setIncrementalSearchColumn(int column)
{
    m_view->setSearchColumn(column);
}

void DataGrid::setRowsFitText(bool fit)
{
    m_rowsFitText = fit;
    m_view->setWordWrap(fit);
    QHeaderView *rows = m_view->verticalHeader();
    // Fitting also turns on word wrap, so long texts make taller rows.
    rows->setSectionResizeMode(fit ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (fit)
        scheduleRowFit();
    else
        rows->reset(); // every row back to the one default height
}

void DataGrid::setRowHeight(int pixels)
{
    QHeaderView *rows = m_view->verticalHeader();
    // Keeps the minimum no larger than the requested height, so a small height is not held up by
    // it.
    rows->setMinimumSectionSize(std::min(pixels, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(pixels);
}

void DataGrid::setColumnsFitWidth(bool fit)
{
    m_columnsFitWidth = fit;
    // Fitted columns fill the viewport, so a horizontal scroll bar is never needed.
    m_view->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitColumnsToWidth();
}

void DataGrid::fitColumnsToWidth()
{
    if (!m_columnsFitWidth)
        return;
    QList<int> shown;
    int total = 0;
    for (int column = 0; column < m_columns->columnCount(); ++column) {
        if (m_view->isColumnHidden(column))
            continue;
        shown.append(column);
        const int width = m_columns->column(column).width;
        // A column without a configured width weighs as much as the header's default section size.
        total += width > 0 ? width : m_header->defaultSectionSize();
    }
    // With no shown columns there is nothing to share out.
    if (shown.isEmpty() || total <= 0)
        return;
    const int available = m_view->viewport()->width();
    int used = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int configured = m_columns->column(shown[i]).width;
        const int weight = configured > 0 ? configured : m_header->defaultSectionSize();
        // Each column gets its share of the viewport, and the last one takes the remainder. For
        // example, 1000 px over three equal weights gives 333, 333 and 334. The qint64 keeps
        // available times weight from overflowing.
        const int width =
            i + 1 == shown.size() ? available - used : int(qint64(available) * weight / total);
        // A share below the header's minimum is raised for the section, but `used` adds the
        // unraised share.
        m_header->resizeSection(shown[i], std::max(width, m_header->minimumSectionSize()));
        used += width;
    }
}

void DataGrid::bestFitColumns()
{
    for (int column = 0; column < m_columns->columnCount(); ++column) {
        // Hidden columns are not measured.
        if (!m_view->isColumnHidden(column))
            m_view->resizeColumnToContents(column);
    }
}

void DataGrid::scheduleRowFit()
{
    // While one fit is queued, further triggers in the same event-loop pass add nothing.
    if (!m_rowsFitText || m_rowFitPending)
        return;
    m_rowFitPending = true;
    // The zero-time timer runs once the current events, and any relayout they cause, are done.
    QTimer::singleShot(0, this, &DataGrid::fitVisibleRows);
}

void DataGrid::fitVisibleRows()
{
    // Cleared first, so a trigger during the fit can queue the next one.
    m_rowFitPending = false;
    if (!m_rowsFitText)
        return;
    // Only the rows on screen are measured; a row's height is worked out
    // again whenever it comes into view, so no row keeps a stale height.
    const int bottom = m_view->viewport()->height();
    const int rows = m_proxy->rowCount();
    // Starts at the first visible row (rowAt gives -1 for an empty view, hence the max with 0) and
    // stops once a row reaches the viewport's bottom.
    for (int row = std::max(m_view->rowAt(0), 0); row < rows; ++row) {
        m_view->resizeRowToContents(row);
        if (m_view->rowViewportPosition(row) + m_view->rowHeight(row) >= bottom)
            break;
    }
}

void DataGrid::setRowColorizer(RowColorizer colorizer)
{
    m_columns->setRowColorizer(std::move(colorizer));
}

void DataGrid::setEditHandler(EditHandler handler)
{
    m_columns->setEditHandler(std::move(handler));
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumnsToWidth();
        scheduleRowFit();
    }
    // The event is passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

// --- filters --------------------------------------------------------------

void DataGrid::setColumnFilter(int column, const ColumnFilter &filter)
{
    // The source row is taken before the filter changes, so keepCurrentRow can find it again.
    const int current = currentSourceRow();
    m_proxy->setColumnFilter(column, filter);
    keepCurrentRow(current);
}

ColumnFilter DataGrid::columnFilter(int column) const
{
    return m_proxy->columnFilter(column);
}

void DataGrid::clearFilters()
{
    const int current = currentSourceRow();
    m_proxy->clearFilters();
    keepCurrentRow(current);
}

void DataGrid::keepCurrentRow(int sourceRow)
{
    // A filter change resets the rows (and so puts the grid on the first
    // row); the dealer's row stays current while it is still shown.
    if (sourceRow >= 0 && rowOfSourceRow(sourceRow) >= 0)
        setCurrentSourceRow(sourceRow);
}

QString DataGrid::filterText() const
{
    return m_proxy->filterDescription();
}

void DataGrid::onFiltersChanged()
{
    m_filterBar->setFilterText(m_proxy->filterDescription());
    m_header->viewport()->update();
    // When the current row was filtered away, the first remaining row becomes current.
    if (!m_view->currentIndex().isValid() && m_proxy->rowCount() > 0)
        m_view->selectionModel()->setCurrentIndex(
            m_proxy->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scheduleRowFit();
}

void DataGrid::showFilterPopup(int column)
{
    if (!isFilterable(column))
        return;
    QStringList shown;
    // The popup lists the shown texts in the proxy's order; a Value choice reports its position in
    // that list.
    const QList<GridFilterProxy::DistinctValue> &distinct = m_proxy->distinctValues(column);
    shown.reserve(distinct.size());
    for (const GridFilterProxy::DistinctValue &entry : distinct)
        shown.append(entry.shown);

    auto *popup = new FilterPopup(shown, this);
    connect(popup, &FilterPopup::chosen, this,
            [this, column](FilterPopup::Choice choice, int value) {
                switch (choice) {
                case FilterPopup::Choice::All:
                    // A default ColumnFilter is Kind::None, which removes the column's filter.
                    setColumnFilter(column, {});
                    break;
                case FilterPopup::Choice::Custom:
                    showCustomFilterDialog(column);
                    break;
                case FilterPopup::Choice::Blanks:
                    setColumnFilter(column, ColumnFilter::blanks());
                    break;
                case FilterPopup::Choice::NonBlanks:
                    setColumnFilter(column, ColumnFilter::nonBlanks());
                    break;
                case FilterPopup::Choice::Builder:
                    showFilterBuilder();
                    break;
                case FilterPopup::Choice::Value: {
                    const GridFilterProxy::DistinctValue &entry =
                        m_proxy->distinctValues(column).at(value);
                    setColumnFilter(column, ColumnFilter::byValue(entry.value, entry.shown));
                    break;
                }
                }
            });

    const int rowHeight = popup->list()->sizeHintForRow(0);
    // At most 16 entries are visible. For example, 3 entries at 20 px give a height of 3 × 20 + 4
    // = 64, and the max with 1 keeps a non-positive row height out.
    const int entries = std::min(int(popup->entries().size()), kPopupVisibleEntries);
    const QPoint below = m_header->viewport()->mapToGlobal(
        QPoint(m_header->sectionViewportPosition(column), m_header->height()));
    popup->setGeometry(below.x(), below.y(),
                       std::max(m_header->sectionSize(column), kPopupMinimumWidth),
                       entries * std::max(rowHeight, 1) + 4);
    popup->show();
    // Focus goes to the list so the keyboard works at once.
    popup->list()->setFocus();
}

void DataGrid::showCustomFilterDialog(int column)
{
    // The sample value decides which typed values the dialog accepts; the current filter prefills
    // it.
    auto *dialog = new CustomFilterDialog(columnTitle(column), m_proxy->sampleValue(column),
                                          m_proxy->columnFilter(column), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, column, dialog] { setColumnFilter(column, dialog->filter()); });
    // open() shows the dialog window-modal and returns at once; the filter is applied only in the
    // accepted handler.
    dialog->open();
}

void DataGrid::setFilterTree(const FilterTree &tree)
{
    const int current = currentSourceRow();
    // Same pattern as setColumnFilter: note the current row, change the filter, then restore the
    // row.
    m_proxy->setFilterTree(tree);
    keepCurrentRow(current);
}

const FilterTree &DataGrid::filterTree() const
{
    return m_proxy->filterTree();
}

void DataGrid::showFilterBuilder()
{
    QList<FilterBuilderDialog::Field> fields;
    for (int column = 0; column < m_columns->columnCount(); ++column) {
        if (isFilterable(column))
            fields.append({m_columns->column(column).field, columnTitle(column)});
    }
    auto *dialog = new FilterBuilderDialog(fields, m_proxy->filterTree(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `applied` changes the filter while the builder stays open; acceptance applies the final
    // tree.
    connect(dialog, &FilterBuilderDialog::applied, this, &DataGrid::setFilterTree);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setFilterTree(dialog->tree()); });
    dialog->open();
}

QMenu *DataGrid::createCustomizationMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QMenu *columns = menu->addMenu(GridTexts::columns());
    for (int column : customizableColumns()) {
        QAction *action = columns->addAction(columnTitle(column));
        action->setCheckable(true);
        action->setChecked(isColumnVisible(column));
        // Each toggle shows or hides its column at once.
        connect(action, &QAction::toggled, this,
                [this, column](bool shown) { setColumnVisible(column, shown); });
    }
    menu->addSeparator();
    menu->addAction(GridTexts::customize(), this, &DataGrid::showCustomizationDialog);
    return menu;
}

void DataGrid::showCustomizationDialog()
{
    auto *dialog = new CustomizationDialog(*this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shown modeless, so the grid updates in view as ticks change.
    dialog->show();
}

QString DataGrid::summaryText(int column) const
{
    // Reads the footer's current text for the column.
    return m_footer->text(column);
}

} // namespace b2b::widgets
