#pragma once

#include "orders/quickorder.h"

#include <QDialog>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace b2b::data {
class TDM;
}

namespace b2b::widgets {
class BusyState;
}

namespace b2b::orders {

class QuickOrderModel;

// "Hızlı Sipariş": the dealer pastes a parts list or opens one from a file,
// reads it into the preview, picks the product of a code that several
// products share, and adds the found lines to the basket. The lines not
// added go back into the list box with their states shown, to be corrected
// and read again. The window is kept between openings with the list box as
// it was left; the preview is emptied when it closes, so that prices and
// stock states read one day are never added the next. The reading,
// matching and adding are QuickOrder's, as requests on the session thread:
// while one waits the window stays live and, after a moment, shows
// "Sorgulanıyor…" or "Gönderiliyor…" with "İptal", and nothing that would
// start a second one can be used.
class TQuickOrderForm : public QDialog {
    Q_OBJECT

public:
    // Tells the main window that the basket's line count changed.
    using BasketChanged = std::function<void()>;

    TQuickOrderForm(data::TDM &dm, BasketChanged basketChanged, QWidget *parent = nullptr);
    ~TQuickOrderForm() override;

    // The buttons' actions.
    void readList();
    void openListFile();
    void addToBasket();

    // "İptal" while a read or an add waits: a read leaves the preview
    // empty, an add writes nothing (unless its commit went out already:
    // then its answer is waited for).
    void cancel();
    bool isBusy() const;
    widgets::BusyState *busyState() const { return m_busy; }

    // "Tekrar Sipariş Ver": an earlier order's lines into the basket at
    // today's prices, through the same add and summary as a list.
    // `finished` is told whether lines were left out; the form then holds
    // them for correction.
    void reorder(const QList<ReorderLine> &lines, std::function<void(bool leftOut)> finished);

    QPlainTextEdit *listEdit() const { return m_list; }
    QTableView *preview() const { return m_preview; }
    QuickOrderModel *model() const { return m_model; }
    QLabel *summary() const { return m_summary; }
    QuickOrder &order() { return m_order; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void addListArea(QVBoxLayout &layout);
    void createPreview();
    QHBoxLayout *createBottomRow();
    void loadList(const QuickList &list);
    void showCounts();
    void refreshAfterRead();
    // Adds the found lines; `added` is told false when the database step
    // failed or was cancelled.
    void add(std::function<void(bool added)> added);
    void added(data::Answer<QuickAddSummary> &answer, const std::function<void(bool)> &added);

    BasketChanged m_basketChanged;
    QuickOrder m_order;
    QuickOrderModel *m_model = nullptr;
    QPlainTextEdit *m_list = nullptr;
    QTableView *m_preview = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_add = nullptr;
    widgets::BusyState *m_busy = nullptr;
};

} // namespace b2b::orders
