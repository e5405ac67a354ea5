#pragma once

#include "data/sql/backend.h"
#include "orders/quicklist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace b2b::data {
class TDM;
}

namespace b2b::orders {

// A product as the ERP offers it to the customer today: the row of the
// advertised-product search, which carries the customer's discounted price.
struct QuickProduct {
    qint64 id = 0;
    QString code;
    QString name;
    QVariant price;     // ISKONTOLUSU; NULL when the product has no price
    QVariant vatRate;   // ORAN
    QString stockState; // MIKTAR: VAR, SINIRLI, TEDARİK or YOK
};

enum class QuickLineState {
    Found,     // one product and a usable quantity: "Sepete Ekle" adds it
    NotFound,  // no product has the code
    Ambiguous, // several products have the code: the dealer picks one
    Refused,   // the quantity or the code cannot be used
    NotAdded,  // "Sepete Ekle" left it out (message)
};

struct QuickOrderLine {
    int number = 0; // the line's number in the list (an order's line: its position)
    QString text;   // as written; what goes back to the list for correction
    QString code;   // the code the line was read with
    double quantity = 0;
    QuickLineState state = QuickLineState::NotFound;
    QString message;          // why the line is refused, ambiguous, not found or not added
    QList<qint64> candidates; // the IDs of the products that have the code, by code
    qint64 productId = 0;     // the product to add: the one found or picked; 0 for none
};

// A line of an earlier order to be ordered again.
struct ReorderLine {
    qint64 productId = 0;
    QString name; // as the order shows it, for a product the ERP no longer offers
    double quantity = 0;
};

struct QuickAddSummary {
    int added = 0;     // lines that went into the basket, new or increased
    int increased = 0; // of those, lines that increased a line already there
    int left = 0;      // lines still in the list
};

// "Hızlı Sipariş": a list of part codes and quantities into the basket.
// Loading a list costs two requests whatever its length: one finds the
// products of every code at once (by code, OEM numbers and the part
// maker's code, sql::partCodeKey), one reads the found products' rows with
// today's prices for the customer. The add costs a fixed handful too: the
// customer's basket lines; then, in one transaction, every new line and
// every increase as one batch; then the basket read of the screens.
//
// A basket add follows the product viewer's rules: the customer's
// discounted price, a product without a price refused, a line already in
// the basket increased only after the viewer's question (asked once for
// all of them), and an increase that holds only while the line is as the
// dealer was asked about it.
class QuickOrder {
public:
    explicit QuickOrder(data::TDM &dm)
        : m_dm(dm)
    {}

    // Replaces the lines with the list's, matched and priced. A refused
    // list has none; a read that fails with DatabaseError leaves none.
    void load(const QuickList &list);
    // Replaces the lines with an earlier order's, priced today.
    void loadOrder(const QList<ReorderLine> &lines);

    // Forgets the lines and the products read.
    void clear();

    const QList<QuickOrderLine> &lines() const { return m_lines; }
    const QuickProduct *product(qint64 id) const;
    // The dealer's choice for an ambiguous line; false when `productId` is
    // none of its candidates.
    bool pick(qsizetype line, qint64 productId);

    // Adds every found line; the lines added leave the list, the others
    // stay with their state and message.
    QuickAddSummary addToBasket();
    // The text that tells the dealer what an add did.
    static QString summaryText(const QuickAddSummary &summary);
    // The lines still in the list, as text to correct and read again.
    QString remainingText() const;

private:
    struct ProductWrite;
    QList<ProductWrite> productWrites();
    void readBasketQuantities(QList<ProductWrite> &writes);
    void leaveOutUnfitting(QList<ProductWrite> &writes);
    void confirmIncreases(QList<ProductWrite> &writes);
    QList<sql::Call> basketCalls(QList<ProductWrite> &writes) const;
    QuickAddSummary takeAdded(QList<ProductWrite> &writes, const QList<sql::ExecResult> &results);
    void leaveOut(ProductWrite &write, const QString &message);

    using Matches = QHash<QString, QList<qint64>>; // code key -> product IDs
    Matches matchCodes(const QStringList &keys);
    void readProducts(const QList<qint64> &ids);
    QuickOrderLine resolve(const ListLine &listed, const Matches &matches) const;

    data::TDM &m_dm;
    QList<QuickOrderLine> m_lines;
    QHash<qint64, QuickProduct> m_products;
};

} // namespace b2b::orders
