#pragma once

#include "data/dataset.h"
#include "data/sql/backend.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace b2b::data {
class Connection;
class TDM;
} // namespace b2b::data

namespace b2b::orders {

// What the basket screen hands over for an order.
struct OrderRequest {
    QVariant deliveryGroupId; // GRUP ID (TIP 1201) of the chosen delivery method
    QString note;             // as noteText() writes the note box
};

// An order as the GUI thread takes it: the request and every value the
// submission needs of the data module (the customer, the declarations of
// the procedures it calls, the screen's basket read), as plain values that
// the session thread runs (docs/architecture.md, "Threads").
struct OrderSnapshot {
    OrderRequest request;
    QVariant customerId;
    QVariant discountGroup; // the customer's OZELGRUP5
    QString customerName;
    QDateTime now;        // every date of the order is read from this one moment
    sql::Call basketSave; // AKS_BASKET_INSERT, declared, no values
    sql::Call header;     // MB_SIPARIS_INSERT_MT_B2B, declared, no values
    sql::Call line;       // MB_SIPARIS_INSUPD_DT, declared, no values
    data::Fetch basket;   // the basket as the screen shows it
};

enum class SubmissionOutcome {
    Completed,            // the order is in the ERP and its lines left the basket
    NothingMarked,        // no marked line: nothing written
    QuantityNotAboveZero, // a marked line's quantity is 0 at the order's scale: nothing written
    NotSaved,             // the connection broke at the commit and the order is not there
    Unconfirmed,          // the connection broke at the commit and could not be restored
};

struct SubmissionResult {
    SubmissionOutcome outcome;
    QString orderNumber; // empty when no number was given
    // What the dealer is told of the outcome.
    QString message;
    // The order is in but the basket could not be read again: told as an
    // error of its own before the message, never as a failed order.
    QString basketError;
};

// What the request of an order gives back to the GUI thread.
struct SubmissionAnswer {
    SubmissionResult result;
    // The basket read again, to be shown; none when it was not read.
    std::optional<data::Fetched> basket;
};

// "Sipariş Gönder": turns the current customer's marked basket lines into
// one order in the ERP (a SIPARIS header through MB_SIPARIS_INSERT_MT_B2B,
// one SIP_HAR line per marked basket line through MB_SIPARIS_INSUPD_DT),
// stores the note on it and removes the ordered lines from the basket.
//
// Everything from reading the marked lines to removing them runs in one
// transaction, so a failure anywhere leaves no order and the basket as it
// was. Inside it, before the last number is read, the customer's order
// numbers are locked, so two user slots ordering at once get consecutive
// numbers instead of the same one. The basket lines are read inside the
// transaction too: the order holds what the database holds when the dealer
// presses the button, and the lines removed are exactly those ordered, by
// their IDs.
//
// The calls of a step travel together (sql::Backend::executeBatch), so a
// submission costs the same handful of round trips whether it has one line
// or fifty: begin; lock, number, address and lines; saves, header, note and
// units; order lines and basket delete; commit; and the basket read of the
// screen. (A request carries at most sql::kBatchParameterLimit parameters,
// so only very long orders take a request more per step.)
//
// It splits along the threads: prepare() takes the snapshot on the GUI
// thread, run() is the whole database part, one request on the session
// thread, and finish() shows the basket read again on the GUI thread. The
// basket the screen shows (DM.BasketGet) is left as it is until then, so
// the dealer sees the lines going out; after a database error it is not
// read again here. A cancel takes effect until the commit is sent
// (data::Connection::commitTransaction), never after.
//
// No message is shown here: the result says what to tell the dealer.
// Database errors are thrown as DatabaseError after the transaction is
// rolled back.
class OrderSubmission {
public:
    explicit OrderSubmission(data::TDM &dm)
        : m_dm(dm)
    {}

    // The three steps at once, the calling thread waiting for the request.
    SubmissionResult submit(const OrderRequest &request);

    // Throws DatabaseError when no delivery method is chosen.
    OrderSnapshot prepare(const OrderRequest &request) const;
    static SubmissionAnswer run(const OrderSnapshot &order, data::Connection &session);
    SubmissionResult finish(SubmissionAnswer answer);

    // The note box's lines, each followed by CR LF; an empty box gives "".
    static QString noteText(const QString &plainText);

private:
    data::TDM &m_dm;
};

} // namespace b2b::orders
