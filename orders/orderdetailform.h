#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace b2b::orders {

class MyOrders;

// "Açıklama-Not Ekle": the comment of the focused order line. It starts with
// the line's comment (empty when it has none); "Kaydet" asks, writes and
// closes; any failure closes it with one message; "İptal" closes it.
class TOrderDetailForm : public QDialog {
    Q_OBJECT

public:
    TOrderDetailForm(MyOrders &orders, QWidget *parent = nullptr);

    QPlainTextEdit *commentBox() const { return m_box; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MyOrders &m_orders;
    QPlainTextEdit *m_box;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace b2b::orders
