#pragma once

#include "data/dataset.h"
#include "data/sql/backend.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace b2b::data {
class Connection;
class TDM;
} // namespace b2b::data

namespace b2b::orders {

// One choice of the "Teslimat Şekli" group: a GRUP row of TIP 1201.
struct DeliveryMethod {
    QString caption;  // IZAH
    QVariant groupId; // ID, passed with the order as @OZELGRUP2
};

// The screen's show as the GUI thread takes it: the basket read, and the
// delivery methods' read on the first show of a screen only.
struct BasketOpening {
    data::Fetch basket;
    std::optional<sql::Call> deliveryMethods;
};

struct BasketOpened {
    data::Fetched basket;
    std::optional<sql::ResultSet> deliveryMethods;
};

// "Sil" of a line as the GUI thread takes it: the line, and the basket read
// that follows the delete (docs/architecture.md, "Threads").
struct LineDelete {
    QVariant lineId;
    data::Fetch basket;
};

// "Yeniden Hesapla" as the GUI thread takes it: a guarded update per line
// the screen shows, and the basket read that follows.
struct Recalculation {
    QList<sql::Call> lines;
    data::Fetch basket;
};

struct RecalculationAnswer {
    // A line changed or went under the screen: nothing was written.
    bool changedMeanwhile = false;
    data::Fetched basket;
};

// What the basket screen does with the current customer's basket lines in
// DM.BasketGet, without its window: reload, the delivery methods, a line's
// quantity or mark posted, Recalculate, mark, unmark and delete. The show,
// Recalculate and delete run as requests on the session thread: their
// database part is a static run...() on plain values, and the screen asks
// and tells. A line's quantity or mark is still posted from the calling
// thread, its refusal and the "line gone" message through the dialog
// service. Database errors are thrown as DatabaseError and end the action.
class BasketActions {
public:
    // `refreshBasketCounter` shows the number of basket lines on the main
    // window's "Sepetim" button at once (after a delete, and after finding
    // that another client changed the basket).
    explicit BasketActions(data::TDM &dm, std::function<void()> refreshBasketCounter = {})
        : m_dm(dm)
        , m_refreshBasketCounter(std::move(refreshBasketCounter))
    {}

    // The screen's show, one request: the basket read again, the delivery
    // methods read on the first show of this instance only (later ones keep
    // the list). showOpened() shows both.
    BasketOpening prepareShow() const;
    static BasketOpened runShow(const BasketOpening &opening, data::Connection &session);
    void showOpened(BasketOpened opened);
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
    // then the basket read again: one request. A line is written only while
    // it still holds the quantity, price and mark this screen read; when any
    // line changed or went meanwhile, nothing is written, and
    // showRecalculated() refreshes the counter and says whether the dealer
    // is told basketChangedMessage().
    Recalculation prepareRecalculation() const;
    static RecalculationAnswer runRecalculation(const Recalculation &recalculation,
                                                data::Connection &session);
    bool showRecalculated(RecalculationAnswer answer);
    static QString basketChangedMessage();

    // "İşaretle" and "İşareti Kaldır" on the current line, then reload; a
    // line deleted meanwhile is told as in editLine().
    bool mark() { return setMark(1); }
    bool unmark() { return setMark(0); }
    // "Sil" on the current line: nothing without one; the screen asks
    // deleteQuestion() and only a Yes runs the delete with the basket read
    // after it, one request; showDeleted() shows the basket and refreshes
    // the counter.
    std::optional<LineDelete> prepareDelete() const;
    static QString deleteQuestion();
    static data::Fetched runDelete(const LineDelete &line, data::Connection &session);
    void showDeleted(data::Fetched basket);

private:
    bool setMark(int mark);
    bool hasCurrentLine() const;
    // The basket as read, the first line current.
    void showBasket(data::Fetched basket);
    // The basket read again after another client changed it, the counter
    // refreshed and the dealer told why the screen changed.
    void reloadChanged(const QString &message);

    data::TDM &m_dm;
    std::function<void()> m_refreshBasketCounter;
    QList<DeliveryMethod> m_deliveryMethods;
};

} // namespace b2b::orders
