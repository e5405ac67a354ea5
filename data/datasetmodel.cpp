#include "datasetmodel.h"

#include "data/dataset.h"

namespace b2b::data {

DatasetModel::DatasetModel(Dataset &dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(&dataset)
{
    // The dataset tells of a change once it is done: its rows are already
    // loaded when opened() arrives and already gone when closed() does. So
    // the reset begins and ends at once, after the fact; no view reads in
    // between, as the change and the signal happen in one call on this
    // thread.
    connect(&dataset, &Dataset::opened, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&dataset, &Dataset::closed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&dataset, &Dataset::rowUpdated, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : int(m_dataset->fields().size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !m_dataset)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_dataset->value(index.row(), index.column());
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_dataset || section < 0
        || section >= m_dataset->fields().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_dataset->fields()[section].name;
    if (role == DisplayFormatRole)
        return m_dataset->fields()[section].displayFormat;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace b2b::data
