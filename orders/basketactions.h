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

// A line's quantity or mark as the GUI thread takes it: the line's guarded
// update (it reaches no row when another client deleted the line), and the
// basket read that follows it when the line is gone, or after every write of
// "İşaretle" and "İşareti Kaldır".
struct LineWrite {
    data::Fetch update;
    data::Fetch basket;
    bool readAfterWrite = false;
};

struct LineWritten {
    bool lineGone = false;
    std::optional<data::Fetched> basket;
};

// A typed quantity or a check box as the screen takes it: the write, or
// the refusal to tell the dealer (neither when there is nothing to write).
struct LineEdit {
    std::optional<LineWrite> write;
    QString refusal;
};

struct RecalculationAnswer {
    // A line changed or went under the screen: nothing was written.
    bool changedMeanwhile = false;
    data::Fetched basket;
};

// What the basket screen does with the current customer's basket lines in
// DM.BasketGet, without its window: reload, the delivery methods, a line's
// quantity or mark, Recalculate, mark, unmark and delete. Each runs as a
// request on the session thread: its database part is a static run...() on
// plain values, and the screen asks and tells (the texts are here). Database
// errors are thrown as DatabaseError and end the action.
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
    // the value goes on the line's row at once, with TUTAR following, and
    // runLineWrite() writes it. A quantity that is no number above zero at
    // the ERP's scale, or above the limit of a line, is refused and nothing
    // changes. showLineWritten() keeps the value, or, for a line that
    // another client of the customer deleted meanwhile, shows the basket
    // read again, refreshes the counter and returns true: the dealer is told
    // lineGoneMessage(). dropLineWrite() undoes a value whose write was
    // cancelled or failed.
    LineEdit prepareEdit(int row, const QString &field, const QVariant &value);
    static LineWritten runLineWrite(const LineWrite &write, data::Connection &session);
    bool showLineWritten(LineWritten written);
    void dropLineWrite();
    static QString lineGoneMessage();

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

    // "İşaretle" and "İşareti Kaldır" on the current line: nothing without
    // one. Written as a line's edit, and the basket read again after it.
    std::optional<LineWrite> prepareMark() { return prepareSetMark(1); }
    std::optional<LineWrite> prepareUnmark() { return prepareSetMark(0); }
    // "Sil" on the current line: nothing without one; the screen asks
    // deleteQuestion() and only a Yes runs the delete with the basket read
    // after it, one request; showDeleted() shows the basket and refreshes
    // the counter.
    std::optional<LineDelete> prepareDelete() const;
    static QString deleteQuestion();
    static data::Fetched runDelete(const LineDelete &line, data::Connection &session);
    void showDeleted(data::Fetched basket);

private:
    std::optional<LineWrite> prepareSetMark(int mark);
    // The current line's change as a write.
    std::optional<LineWrite> takeLineWrite(bool readAfterWrite);
    bool hasCurrentLine() const;
    // The basket as read, the first line current.
    void showBasket(data::Fetched basket);

    data::TDM &m_dm;
    std::function<void()> m_refreshBasketCounter;
    QList<DeliveryMethod> m_deliveryMethods;
};

} // namespace b2b::orders
