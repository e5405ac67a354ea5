#pragma once

#include "orders/quickorder.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

namespace b2b::orders {

// The preview of a quick order: one row per line of the list with what was
// read from it, the product it names and its state. The product cell of a
// line that several products match is editable: its edit role takes the
// chosen product's ID, and CandidatesRole lists the choices.
class QuickOrderModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Line, Written, Code, Name, Quantity, Price, Stock, State, Message, ColumnCount };
    // On the product cell: a QVariantList of QVariantMaps {id, text} for
    // each product the line's code matches.
    static constexpr int CandidatesRole = Qt::UserRole + 1;

    explicit QuickOrderModel(QuickOrder &order, QObject *parent = nullptr);

    // Call after the order's lines changed as a whole (a list read, an add).
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The state's word as the state column shows it.
    static QString stateText(QuickLineState state);

private:
    QVariant displayText(int row, int column) const;
    QVariant candidates(int row) const;

    QuickOrder &m_order;
    QHash<QString, QIcon> m_stockIcons;
};

} // namespace b2b::orders
