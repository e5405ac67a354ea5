#pragma once

#include "core/locale/displayformat.h"
#include "widgets/gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>

namespace b2b::widgets {

// The grid's own columns over the fields of a source table model. Rows are
// the source's rows, one to one; columns are the screen's configured
// columns, each bound to a source column by field name (header text), so a
// field may appear twice and a button column may have none.
//
// Roles: EditRole gives the raw value, DisplayRole the text written with
// the column's display pattern, plus alignment, check state and the row
// colours of the screen's colouriser. With no configured columns every
// source column is shown under its field name.
class GridColumnModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Colours of a source row, or nothing for the grid's own colours.
    using RowColorizer = std::function<std::optional<RowColors>(int row)>;
    // Writes an edited value of a source row's field; returns whether it was taken.
    using EditHandler = std::function<bool(int row, const QString &field, const QVariant &value)>;

    explicit GridColumnModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    // The first column showing the field, or -1.
    int columnOfField(QStringView field) const;

    void setColumnCaption(int column, const QString &caption);
    void setColumnVisible(int column, bool visible) { m_columns[column].visible = visible; }
    void setColumnWidth(int column, int width) { m_columns[column].width = width; }
    void setDisplayFormat(int column, const QString &pattern);
    void setSummary(int column, SummaryKind kind, const QString &pattern);
    const locale::DisplayFormat &displayFormat(int column) const { return m_formats.at(column); }

    // The source column a grid column shows, or -1 (unbound or missing field).
    int sourceColumn(int column) const { return m_sourceColumns.value(column, -1); }
    QVariant value(int row, int column) const;
    // The raw value of any source field of a row (colourisers read these).
    QVariant fieldValue(int row, QStringView field) const;

    void setRowColorizer(RowColorizer colorizer);
    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void connectSource();
    void resolveColumns();
    int findSourceField(QStringView field) const;
    // The pattern the source declares for its column; empty without one.
    QString fieldFormat(int sourceColumn) const;

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
    QList<GridColumn> m_columns;
    QList<locale::DisplayFormat> m_formats;
    QList<int> m_sourceColumns;
    // Source column by upper-case field name, for row colourisers that read
    // fields of every painted cell's row.
    QHash<QString, int> m_sourceFields;
    bool m_autoColumns = true;
    RowColorizer m_colorizer;
    EditHandler m_editHandler;
};

} // namespace b2b::widgets
