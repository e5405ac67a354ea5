#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace b2b::data {

class Dataset;

// A read-only table model over a dataset: one row per record, one column
// per field, header = field name. It follows the dataset: opening and
// closing reset it, a posted row is reported as changed. Formatting is the
// view's business; the model hands out the values as they are.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Under this role the horizontal header gives the display pattern that
    // the field list declares for the column ("#,##0.00 TL"); grids use it
    // for a column that brings no pattern of its own.
    static constexpr int DisplayFormatRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset &dataset, QObject *parent = nullptr);

    Dataset &dataset() const { return *m_dataset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QPointer<Dataset> m_dataset;
};

} // namespace b2b::data
