#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace b2b::data {
class TDM;
}

namespace b2b::orders {

// What the basket screen hands over for an order.
struct OrderRequest {
    QVariant deliveryGroupId; // GRUP ID (TIP 1201) of the chosen delivery method
    QString note;             // as noteText() writes the note box
    // Told after each request of the submission whose answer arrived, with
    // the requests done and the requests a submission takes, so the screen
    // can show how far it is.
    std::function<void(int done, int total)> progress{};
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
// The basket the screen shows (DM.BasketGet) is left as it is until the
// submission reads it again at its end, so the dealer sees the lines going
// out; after a database error it is not read again here.
//
// Messages go through the dialog service; database errors are thrown as
// DatabaseError after the transaction is rolled back.
class OrderSubmission {
public:
    // The requests whose progress OrderRequest::progress tells: the reads,
    // the header, the lines; the commit ends it.
    static constexpr int kProgressSteps = 4;

    explicit OrderSubmission(data::TDM &dm)
        : m_dm(dm)
    {}

    SubmissionResult submit(const OrderRequest &request);

    // The note box's lines, each followed by CR LF; an empty box gives "".
    static QString noteText(const QString &plainText);

private:
    SubmissionResult confirmAfterLostCommit(const QString &number, const QString &lostMessage);
    bool orderExists(const QString &number);
    void reloadBasket();

    data::TDM &m_dm;
};

} // namespace b2b::orders
