#pragma once

#include "catalogue/openingmode.h"
#include "data/dataset.h"
#include "data/request.h"
#include "data/sql/backend.h"
#include "data/sql/parameter.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

namespace b2b::data {
class Connection;
class TDM;
} // namespace b2b::data

namespace b2b::catalogue {

// Where the basket add of each opening mode takes its prices from.
struct PriceSource {
    QString unitPriceField;         // also sent as campaign and discounted price
    bool customerDiscounts = false; // the customer's ISKONTO and ISKONTO2, else 0 and 0
};

// "SEARCH" and "REKLAM" add the discounted price with the customer's
// discounts; "FIRSAT" adds the campaign price in lira without discounts.
// "SEPET" is no source of a basket add (std::invalid_argument).
PriceSource priceSource(OpeningMode mode);

// A new basket line at the prices of a basket add.
struct NewBasketLine {
    QVariant customerId;
    QVariant productId;
    double quantity = 0;
    double unitPrice = 0;
    QVariant vatRate;   // the product's ORAN
    QVariant discount1; // the customer's ISKONTO, or 0
    QVariant discount2; // the customer's ISKONTO2, or 0
};

// Sets the parameters of AKS_BASKET_INSERT (a copy of TDM::BasketInsert's)
// for a new line, and nothing else.
void setNewLineParams(sql::ParameterList &params, const NewBasketLine &line);

// The parameters of the update (statements::Id::BasketLineIncrease) that
// increases the customer's line of a product to `newQuantity`, and holds
// only while the line still has `askedQuantity`, the quantity the dealer was
// asked about: it changes no row when another client of the customer wrote
// the line in between.
void bindLineIncrease(sql::ParameterList &params, const QVariant &customerId,
                      const QVariant &productId, const QVariant &askedQuantity, double newQuantity,
                      double unitPrice);

enum class AddOutcome {
    Added,     // a new basket line
    Increased, // the existing line got the quantity on top of its own
    NotAdded,  // refused or declined: nothing written, the viewer stays open
};

// A basket add as the GUI thread takes it: plain values that the add's
// requests run on the session thread (docs/architecture.md, "Threads").
struct BasketAdd {
    NewBasketLine line;
    sql::Call insert;      // AKS_BASKET_INSERT, declared, no values
    int insertTimeout = 0; // of DM.BasketInsert
    int lineTimeout = 0;   // of DM.General: the line's read and increase
    data::Fetch basket;    // the basket panel's read after a write
};

// The add taken from the viewer, or why there is none: a refusal to tell
// the dealer (empty when there is nothing to tell).
struct AddStart {
    std::optional<BasketAdd> add{};
    QString refusal{};
};

// What one request of an add gives back to the GUI thread.
struct AddStep {
    AddOutcome outcome = AddOutcome::NotAdded;
    QString refusal{}; // told to the dealer; nothing was written
    // The customer's line of the product holds this quantity: the dealer is
    // asked whether to increase it, and runIncrease() follows a Yes.
    std::optional<QVariant> inBasket{};
    bool changedMeanwhile = false; // another client wrote the line after the question
    std::optional<sql::ParameterList> insertParams{}; // as AKS_BASKET_INSERT left them
    std::optional<data::Fetched> basket{};            // read again after a write
};

// What an add ended in, for the screen to tell.
struct AddResult {
    AddOutcome outcome = AddOutcome::NotAdded;
    QString refusal; // empty: nothing to tell
};

// "Miktar Değiştir" of the basket panel's current line as the GUI thread
// takes it: the line, and the basket read after the write.
struct QuantityChange {
    QVariant customerId;
    QVariant productId;
    double unitPrice = 0;
    sql::Call insert;      // AKS_BASKET_INSERT, declared, no values
    int insertTimeout = 0; // of DM.BasketInsert
    data::Fetch basket;
};

struct QuantityChanged {
    sql::ParameterList insertParams; // as AKS_BASKET_INSERT left them
    data::Fetched basket;
};

// "Sil" of the basket panel's current line as the GUI thread takes it.
struct LineRemoval {
    QVariant lineId;
    int timeout = 0; // of DM.General
    data::Fetch basket;
};

// Every write to the basket that the catalogue makes: the detail viewer's
// add and the basket panel's "Miktar Değiştir" and "Sil". New lines and
// changed quantities are written through AKS_BASKET_INSERT, an increased
// line by an update that holds only while the line is as the dealer was
// asked about it; the basket is then read again with the basket query.
//
// Each runs on the session thread and shows nothing itself. The add:
// prepareAdd() takes the viewer's values on the GUI thread, runAdd() is one
// request (the line read and, for a product not in the basket yet, the
// insert and the basket read, as many round trips as ever), the screen asks
// the question on the GUI thread, and runIncrease() is the write request
// after a Yes. "Miktar Değiştir" and "Sil" take the panel's current line,
// the panel asks the dealer, and one request writes and reads the basket
// again. The screen tells the outcomes and refusals. Database errors are
// thrown as DatabaseError and end the action.
class BasketWriter {
public:
    // `armCounterTimer` asks the main window to refresh its basket counter
    // shortly (after a delete, when the number of lines has changed).
    BasketWriter(data::TDM &dm, std::function<void()> armCounterTimer = {})
        : m_dm(dm)
        , m_armCounterTimer(std::move(armCounterTimer))
    {}

    // Asks the dealer whether to increase the line (the text is the
    // question); false: no.
    using AskIncrease = std::function<bool(const QString &question)>;
    using AddDone = std::function<void(data::Answer<AddResult> &)>;

    // "Sepete Ekle" of the detail viewer on the current row of `source`,
    // with the text of the viewer's whole-number box: read on the GUI thread.
    AddStart prepareAdd(OpeningMode mode, const data::Dataset &source,
                        const QString &quantityText) const;
    // The whole add of a prepared line as its requests: `ask` between the
    // read and the write, `done` at the end, both on the GUI thread and only
    // while `context` exists. The basket panel shows the basket read again.
    void add(BasketAdd add, QObject *context, AskIncrease ask, AddDone done);

    // The requests, on the session thread.
    static AddStep runAdd(const BasketAdd &add, data::Connection &session);
    static AddStep runIncrease(const BasketAdd &add, const QVariant &askedQuantity,
                               data::Connection &session);
    // The question before an increase.
    static QString increaseQuestion(const AddStep &step);

    // "Miktar Değiştir" on the current line of BasketGet; nothing without
    // one. The panel asks quantityPrompt() until readChangedQuantity() takes
    // the typed text (its refusal is told) or the dealer cancels; then
    // runQuantityChange() writes the line with AKS_BASKET_INSERT and reads
    // the basket again, which showQuantityChanged() shows, and the dealer is
    // told quantityChangedMessage().
    std::optional<QuantityChange> prepareQuantityChange() const;
    static QString quantityCaption();
    static QString quantityPrompt();
    static std::variant<double, QString> readChangedQuantity(const QString &typed,
                                                             double unitPrice);
    static QuantityChanged runQuantityChange(const QuantityChange &change, double quantity,
                                             data::Connection &session);
    void showQuantityChanged(QuantityChanged changed);
    static QString quantityChangedMessage();

    // "Sil" on the current line of BasketGet; nothing without one. Only a
    // Yes to deleteQuestion() runs the delete with the basket read after
    // it; showDeleted() shows the basket and arms the counter refresh.
    std::optional<LineRemoval> prepareDelete() const;
    static QString deleteQuestion();
    static data::Fetched runDelete(const LineRemoval &line, data::Connection &session);
    void showDeleted(data::Fetched basket);

private:
    data::TDM &m_dm;
    std::function<void()> m_armCounterTimer;
};

} // namespace b2b::catalogue
