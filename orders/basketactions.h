#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace b2b::data {
class TDM;
}

namespace b2b::orders {

// One choice of the "Teslimat Şekli" group: a GRUP row of TIP 1201.
struct DeliveryMethod {
    QString caption;  // IZAH
    QVariant groupId; // ID, passed with the order as @OZELGRUP2
};

// What the basket screen does with the current customer's basket lines in
// DM.BasketGet, without its window: reload, the delivery methods, a line's
// quantity or mark posted, Recalculate, mark, unmark and delete.
// Questions and messages go through the dialog service; database errors
// are thrown as DatabaseError and end the action.
class BasketActions {
public:
    // `refreshBasketCounter` shows the number of basket lines on the main
    // window's "Sepetim" button at once (after a delete, and after finding
    // that another client changed the basket).
    explicit BasketActions(data::TDM &dm, std::function<void()> refreshBasketCounter = {})
        : m_dm(dm)
        , m_refreshBasketCounter(std::move(refreshBasketCounter))
    {}

    // The screen's show: the basket reloaded, the delivery methods read on
    // the first show of this instance only (later ones keep the list).
    void show();
    // The basket query for the current customer, with OZELGRUP5 as the
    // discount group; the first line becomes the current one.
    void reload();

    const QList<DeliveryMethod> &deliveryMethods() const { return m_deliveryMethods; }

    // A "Miktar" (typed text) or "Onay?" (0 or 1) cell of a line changed:
    // posted to the line's row at once, with TUTAR following. A quantity
    // that is no number above zero at the ERP's scale, or above the limit
    // of a line, is refused with a message and nothing is posted. A line
    // that another client of the customer deleted meanwhile gets nothing:
    // the basket is reloaded and the dealer told. Returns
    // whether the value was posted.
    bool editLine(int row, const QString &field, const QVariant &value);

    // "Yeniden Hesapla": every line of the open basket saved again with its
    // amount and the time of the save, in one transaction and one batch,
    // then the basket reloaded. A line is written only while it still holds
    // the quantity, price and mark this screen read; when any line changed
    // or went meanwhile, nothing is written, the basket is reloaded and the
    // dealer told.
    void recalculate();

    // "İşaretle" and "İşareti Kaldır" on the current line, then reload; a
    // line deleted meanwhile is told as in editLine().
    bool mark() { return setMark(1); }
    bool unmark() { return setMark(0); }
    // "Sil" on the current line after the dealer agrees; the counter
    // follows and the basket is reloaded. Returns whether a line was deleted.
    bool deleteLine();

private:
    bool setMark(int mark);
    bool hasCurrentLine() const;
    // The basket read again after another client changed it, the counter
    // refreshed and the dealer told why the screen changed.
    void reloadChanged(const QString &message);

    data::TDM &m_dm;
    std::function<void()> m_refreshBasketCounter;
    QList<DeliveryMethod> m_deliveryMethods;
};

} // namespace b2b::orders
