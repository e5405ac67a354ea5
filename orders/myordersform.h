#pragma once

#include "orders/myorders.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::orders {

class TQuickOrderForm;

// "Siparişlerim": the dealer's open orders, each expandable to its lines,
// with the order notes and line notes typed into the grid, the line comment
// dialog, and the order report of the focused order on screen, on paper, as
// PDF or as an Excel workbook. Made anew at every opening; it reads its
// rows whenever it is shown.
class TMyOrdersForm : public QWidget {
    Q_OBJECT

public:
    // `basketChanged` tells the main window that a reorder changed the
    // basket's line count.
    TMyOrdersForm(data::TDM &dm, std::function<void()> basketChanged = {},
                  QWidget *parent = nullptr);

    MyOrders &actions() { return m_actions; }
    widgets::DataGrid *ordersGrid() const { return m_orders; }
    widgets::DataGrid *linesGrid() const { return m_lines; }
    // "Rapor Görüntüle", "PDF Aktar", "Excel Aktar", "Yazdır", in order.
    QList<QPushButton *> reportButtons() const { return m_reportButtons; }

    // "PDF Aktar" and "Excel Aktar": asks for a file with the save dialog,
    // writes the report there and says so; returns the written file's
    // name. Nothing is written or said when the dialog is cancelled; a file
    // that cannot be written is reported with its reason instead of the
    // success message.
    std::optional<QString> exportReport(report::ReportFile kind);

    // The order's row menu ("Tekrar Sipariş Ver"); owned by `parent`.
    QMenu *createOrderMenu(QWidget *parent);
    // "Tekrar Sipariş Ver" on the focused order.
    void reorder();

    // The line's row menu ("Açıklama-Not Ekleyin"); owned by `parent`.
    QMenu *createLineMenu(QWidget *parent);
    // The comment dialog on the focused line, modal.
    void openLineComment();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createActionsGroup();
    QWidget *createOrdersGroup();
    void setUpOrdersGrid();
    void setUpLinesGrid();

    MyOrders m_actions;
    data::TDM &m_dm;
    std::function<void()> m_basketChanged;
    widgets::DataGrid *m_orders = nullptr;
    widgets::DataGrid *m_lines = nullptr;
    QList<QPushButton *> m_reportButtons;
    QPointer<TQuickOrderForm> m_reorder; // the running reorder's window
};

} // namespace b2b::orders
