#pragma once

#include "catalogue/openingmode.h"
#include "data/sql/parameter.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace b2b::data {
class Dataset;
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

// Every write to the basket that the catalogue makes: the detail viewer's
// add and the basket panel's "Miktar Değiştir" and "Sil". New lines and
// changed quantities are written through AKS_BASKET_INSERT, an increased
// line by an update that holds only while the line is as the dealer was
// asked about it; the basket is then read again with the basket query.
// Questions and messages go through the dialog service. Database errors
// are thrown as DatabaseError and end the action.
class BasketWriter {
public:
    // `armCounterTimer` asks the main window to refresh its basket counter
    // shortly (after a delete, when the number of lines has changed).
    BasketWriter(data::TDM &dm, std::function<void()> armCounterTimer = {})
        : m_dm(dm)
        , m_armCounterTimer(std::move(armCounterTimer))
    {}

    // "Sepete Ekle" of the detail viewer on the current row of `source`,
    // with the text of the viewer's whole-number box.
    AddOutcome addFromViewer(OpeningMode mode, const data::Dataset &source,
                             const QString &quantityText);

    // On the current line of BasketGet. False when nothing was written:
    // no current line, the input box cancelled.
    bool changeQuantity();
    // On the current line of BasketGet. False when nothing was deleted.
    bool deleteLine();

private:
    // The customer's line of the product: its quantity as stored, or nothing.
    std::optional<QVariant> existingQuantity(const QVariant &productId);
    // Asks whether to increase the customer's line of the product and does
    // so; nothing when the product has no line (any more).
    std::optional<AddOutcome> increaseExisting(const QVariant &productId, double quantity,
                                               double unitPrice);
    bool increaseLine(const QVariant &productId, const QVariant &askedQuantity, double newQuantity,
                      double unitPrice);
    void insertLine(const PriceSource &prices, const data::Dataset &source, double quantity,
                    double unitPrice);
    void reloadBasket();

    data::TDM &m_dm;
    std::function<void()> m_armCounterTimer;
};

} // namespace b2b::catalogue
