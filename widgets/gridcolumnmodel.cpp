/*
 * Maps a source table model's rows one to one onto a list of configured grid columns, each bound
 * to a source column whose horizontal header text matches its field name, ignoring case.
 * setSourceModel and setColumns both reset the model and call resolveColumns, which rebuilds the
 * per-column source index and display format lists. data, value and setData read those lists by
 * grid column index, so they must keep the same length as m_columns. Top-level row insertions and
 * removals in the source pass through as such, and cell changes widen to whole rows. Column,
 * layout, row move and horizontal header changes reset the grid and re-bind its columns. Edits go
 * to the edit handler when one is set, otherwise to the bound source cell.
 */
#include "widgets/gridcolumnmodel.h"

#include "core/locale/cellvalues.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"

namespace b2b::widgets {

GridColumnModel::GridColumnModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void GridColumnModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset spans the disconnect and the re-binding, so no view reads grid columns still bound
    // to the old source's column numbers.
    beginResetModel();
    // Connections to the previous source are dropped first; otherwise a replaced source would keep
    // driving resets and row signals into this model.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    connectSource();
    resolveColumns();
    endResetModel();
}

void GridColumnModel::connectSource()
{
    // With no source the model keeps no connections, and rowCount reports zero.
    if (!m_source)
        return;
    QAbstractItemModel *source = m_source;
    // Every connection is recorded so the next setSourceModel can undo exactly these.
    auto track = [this](const QMetaObject::Connection &c) { m_sourceConnections.append(c); };
    auto begin = [this] { beginResetModel(); };
    // Columns are re-bound before endResetModel, so views that query after the reset see bindings
    // that match the source's new header.
    auto end = [this] {
        resolveColumns();
        endResetModel();
    };
    // Rows are the source's rows, so row changes pass through as they are.
    // Anything that reorders or reshapes the source resets the grid: for a
    // flat table that is as cheap as following it, and always right.
    track(connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin));
    track(connect(source, &QAbstractItemModel::modelReset, this, end));
    track(connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin));
    track(connect(source, &QAbstractItemModel::layoutChanged, this, end));
    track(connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin));
    track(connect(source, &QAbstractItemModel::columnsInserted, this, end));
    track(connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin));
    track(connect(source, &QAbstractItemModel::columnsRemoved, this, end));
    track(connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, begin));
    track(connect(source, &QAbstractItemModel::columnsMoved, this, end));
    track(connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin));
    track(connect(source, &QAbstractItemModel::rowsMoved, this, end));
    track(connect(source, &QAbstractItemModel::headerDataChanged, this,
                  [this](Qt::Orientation orientation) {
                      // Only horizontal headers matter, since they carry the field names; a
                      // renamed field can bind or unbind grid columns.
                      if (orientation == Qt::Horizontal) {
                          beginResetModel();
                          resolveColumns();
                          endResetModel();
                      }
                  }));
    track(connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                  [this](const QModelIndex &parent, int first, int last) {
                      // Only top-level rows are forwarded because the grid is flat. Each begin
                      // call here relies on the matching finished signal below arriving with the
                      // same kind of parent, so that begin and end stay paired.
                      if (!parent.isValid())
                          beginInsertRows({}, first, last);
                  }));
    track(
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
            if (!parent.isValid())
                endInsertRows();
        }));
    track(connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                  [this](const QModelIndex &parent, int first, int last) {
                      if (!parent.isValid())
                          beginRemoveRows({}, first, last);
                  }));
    track(
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
            if (!parent.isValid())
                endRemoveRows();
        }));
    track(connect(source, &QAbstractItemModel::dataChanged, this,
                  [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                      // A change to one source cell is announced for the whole row across every
                      // grid column, because several grid columns may show the same field. For
                      // example, a change at source row 4 emits (4, 0) to (4, n-1). The column
                      // count guard avoids building an index at column -1.
                      if (columnCount() > 0 && !topLeft.parent().isValid())
                          Q_EMIT dataChanged(index(topLeft.row(), 0),
                                             index(bottomRight.row(), columnCount() - 1));
                  }));
}

void GridColumnModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    // An empty list switches to generated columns: resolveColumns then makes one column per source
    // field and remakes them on every reset. For example, setColumns({}) over fields KOD and AD
    // gives two columns captioned KOD and AD.
    m_autoColumns = columns.isEmpty();
    m_columns = columns;
    resolveColumns();
    endResetModel();
}

int GridColumnModel::findSourceField(QStringView field) const
{
    // A column without a field, such as a button column, stays unbound at -1.
    if (!m_source || field.isEmpty())
        return -1;
    // A linear scan in which the lowest matching column wins, so "kod" binds to a header "KOD",
    // and of two equal headers the first one is used.
    for (int column = 0; column < m_source->columnCount(); ++column) {
        if (m_source->headerData(column, Qt::Horizontal)
                .toString()
                .compare(field, Qt::CaseInsensitive)
            == 0)
            return column;
    }
    return -1;
}

QString GridColumnModel::fieldFormat(int sourceColumn) const
{
    if (!m_source || sourceColumn < 0)
        return {};
    // A source that gives nothing for this role yields an invalid QVariant, which becomes an empty
    // pattern.
    return m_source->headerData(sourceColumn, Qt::Horizontal, data::DatasetModel::DisplayFormatRole)
        .toString();
}

void GridColumnModel::resolveColumns()
{
    // Keys are upper-cased for case-free lookup. With headers "Kod" at column 1 and "KOD" at
    // column 4, column 4 is inserted first and column 1 then overwrites it.
    m_sourceFields.clear();
    // Backwards, so that of two equal names the first one wins.
    for (int column = m_source ? m_source->columnCount() - 1 : -1; column >= 0; --column)
        m_sourceFields.insert(m_source->headerData(column, Qt::Horizontal).toString().toUpper(),
                              column);
    // Generated columns are rebuilt from scratch, so a caption, width or pattern set on them
    // through the setters lasts only until the next re-binding.
    if (m_autoColumns) {
        m_columns.clear();
        for (int column = 0; m_source && column < m_source->columnCount(); ++column) {
            GridColumn generated;
            generated.field = m_source->headerData(column, Qt::Horizontal).toString();
            generated.caption = generated.field;
            m_columns.append(generated);
        }
    }
    m_sourceColumns.clear();
    m_formats.clear();
    // Exactly one entry per grid column is appended to both lists, keeping them index-aligned with
    // m_columns; unbound columns get -1.
    for (const GridColumn &column : std::as_const(m_columns)) {
        const int sourceColumn = findSourceField(column.field);
        m_sourceColumns.append(sourceColumn);
        // The column's own pattern wins. Otherwise the pattern the source declares is used, and an
        // unbound column gets the empty pattern that fieldFormat returns for -1.
        m_formats.append(locale::DisplayFormat(
            column.displayFormat.isEmpty() ? fieldFormat(sourceColumn) : column.displayFormat));
    }
}

int GridColumnModel::columnOfField(QStringView field) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void GridColumnModel::setColumnCaption(int column, const QString &caption)
{
    // The column index is not checked; callers pass 0 to columnCount() - 1.
    m_columns[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void GridColumnModel::setDisplayFormat(int column, const QString &pattern)
{
    // Both the stored pattern and the built format are replaced, so a later resolveColumns keeps
    // the new pattern. Only DisplayRole of this one column is announced, because raw values are
    // unchanged.
    m_columns[column].displayFormat = pattern;
    m_formats[column] = locale::DisplayFormat(pattern);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void GridColumnModel::setSummary(int column, SummaryKind kind, const QString &pattern)
{
    // Only the stored column changes; no model signal is emitted.
    m_columns[column].summary = kind;
    m_columns[column].summaryFormat = pattern;
}

void GridColumnModel::setRowColorizer(RowColorizer colorizer)
{
    m_colorizer = std::move(colorizer);
    // The guard avoids invalid indexes on an empty grid. All cells are announced because the
    // colouriser decides per row and may change any row.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
}

QVariant GridColumnModel::value(int row, int column) const
{
    // sourceColumn returns -1 for an out-of-range grid column as well as for an unbound one.
    const int source = sourceColumn(column);
    if (!m_source || source < 0)
        return {};
    return m_source->data(m_source->index(row, source), Qt::EditRole);
}

QVariant GridColumnModel::fieldValue(int row, QStringView field) const
{
    // The field is looked up by name on each call rather than through a grid column, so a row
    // colouriser can read fields that no grid column shows.
    const int source = findSourceField(field);
    if (!m_source || source < 0)
        return {};
    return m_source->data(m_source->index(row, source), Qt::EditRole);
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects indexes that are out of range or belong to another model.
    if (!index.isValid() || !checkIndex(index))
        return {};
    const GridColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::DisplayRole:
        // A button column shows its caption whatever the row's value is.
        if (column.kind == ColumnKind::Button)
            return column.buttonText;
        return m_formats[index.column()].format(value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::CheckStateRole:
        if (column.kind != ColumnKind::CheckBox)
            return {};
        return locale::values::isBlank(value(index.row(), index.column()))
                       || value(index.row(), index.column()).toDouble() == 0
                   ? Qt::Unchecked
                   : Qt::Checked;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!m_colorizer)
            return {};
        // The colouriser is called for every painted cell and colour role. Returning nothing, or
        // an invalid colour for one role, leaves the style's colour in place.
        const std::optional<RowColors> colors = m_colorizer(index.row());
        if (!colors)
            return {};
        const QColor &color = role == Qt::BackgroundRole ? colors->background : colors->foreground;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index) || !m_source)
        return false;
    const GridColumn &column = m_columns[index.column()];
    if (!column.editable)
        return false;
    // A check box toggle writes 1 or 0 rather than the Qt state: Qt::Checked (2) is written as 1,
    // and anything else as 0.
    QVariant written = value;
    if (role == Qt::CheckStateRole) {
        if (column.kind != ColumnKind::CheckBox)
            return false;
        written = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    }
    bool taken = false;
    // When an edit handler is set it takes every edit, even for columns bound to a source column,
    // and receives the column's field name, which may be empty.
    if (m_editHandler) {
        taken = m_editHandler(index.row(), column.field, written);
    } else if (const int source = sourceColumn(index.column()); source >= 0) {
        taken = m_source->setData(m_source->index(index.row(), source), written, Qt::EditRole);
    }
    // The whole row is announced, because other columns may show the same field or derive from it.
    if (taken)
        Q_EMIT dataChanged(this->index(index.row(), 0),
                           this->index(index.row(), columnCount() - 1));
    return taken;
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn &column = m_columns[index.column()];
    // Only editable Text columns get an editor; editable check boxes change through their check
    // state instead. Picture and Button columns never become editable.
    if (column.editable && column.kind == ColumnKind::Text)
        flags |= Qt::ItemIsEditable;
    if (column.editable && column.kind == ColumnKind::CheckBox)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal headers give only the caption; other roles and out-of-range sections give
    // nothing.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        return {};
    }
    // Vertical headers number the rows from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

} // namespace b2b::widgets
