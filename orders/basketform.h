#pragma once

#include "data/request.h"
#include "orders/basketactions.h"
#include "orders/ordersubmission.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace b2b::data {
class TDM;
}

namespace b2b::catalogue {
class ProductWindows;
}

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::orders {

// "Sepetim": the current customer's basket lines, where the dealer changes
// quantities, marks and deletes lines, picks a delivery method, writes a
// note and sends the marked lines as an order. A thin window over
// BasketActions and OrderSubmission; the main window embeds a new one every
// time its "Sepetim" button is pressed. The order goes out as one request on
// the session thread while the screen keeps painting, shows "Gönderiliyor…"
// with "İptal" after a moment and takes no second order or basket change
// until the answer is in; the show, a line's quantity or mark, "İşaretle",
// "İşareti Kaldır", "Sil" and "Yeniden Hesapla" are requests with the same
// busy state, without "İptal". A screen closed meanwhile leaves the order to
// its transaction: committed or rolled back whole, with no message.
class TBasketForm : public QWidget {
    Q_OBJECT

public:
    struct Links {
        // The basket counted at once: the "Sepetim" buttons show the number
        // of lines (shell::BasketState::setLineCount).
        std::function<void(int lines)> setBasketLineCount;
        // Arms the main window's basket counter refresh.
        std::function<void()> requestBasketCounterRefresh;
        // Opens "Hızlı Sipariş".
        std::function<void()> openQuickOrder;
    };

    TBasketForm(data::TDM &dm, catalogue::ProductWindows &windows, Links links,
                QWidget *parent = nullptr);

    // The actions, as the row menu, the grid's Enter and the button run them.
    void markLine();    // "İşaretle"
    void unmarkLine();  // "İşareti Kaldır"
    void deleteLine();  // "Sil"
    void openHistory(); // "Stok Analizi"
    void recalculate(); // "Yeniden Hesapla": Enter in the grid
    void sendOrder();   // "Sipariş Gönder"
    // "İptal" while the order waits: taken until the commit is sent; after
    // it the order's own answer tells what happened.
    void cancelOrder();

    // The row menu on the current line; owned by this screen until the
    // caller deletes it.
    QMenu *createRowMenu();

    // The group id of the chosen delivery method; invalid without one.
    QVariant deliveryGroupId() const;
    bool isSubmitting() const;

    widgets::DataGrid *grid() const { return m_grid; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *quickOrderButton() const { return m_quickOrder; }
    QGroupBox *deliveryGroup() const { return m_delivery; }
    QList<QRadioButton *> deliveryButtons() const;
    QPlainTextEdit *noteEdit() const { return m_note; }
    BasketActions &actions() { return m_actions; }
    widgets::BusyState *busyState() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *createOrderGroup();
    void fillDeliveryMethods();
    void refreshBasketCounter();
    void showRowMenu(const QPoint &viewportPos);
    void orderAnswered(data::Answer<SubmissionAnswer> &answer);
    // A typed quantity or the check box of a line (the grid's edit).
    void editLine(int row, const QString &field, const QVariant &value);
    void writeLine(std::optional<LineWrite> write);
    void lineWritten(data::Answer<LineWritten> &answer);
    void reloadBasket();

    data::TDM &m_dm;
    catalogue::ProductWindows &m_windows;
    Links m_links;
    BasketActions m_actions;
    data::Worker::Ticket m_orderRequest = 0;
    // A line's write is waiting; Enter in the quantity editor meanwhile
    // recalculates after it.
    bool m_writingLine = false;
    bool m_recalculateAfterWrite = false;

    widgets::DataGrid *m_grid;
    QToolButton *m_send = nullptr;
    QToolButton *m_quickOrder = nullptr;
    QGroupBox *m_delivery = nullptr;
    QButtonGroup *m_deliveryChoice = nullptr;
    QPlainTextEdit *m_note = nullptr;
    widgets::BusyState *m_busy = nullptr;
};

} // namespace b2b::orders
