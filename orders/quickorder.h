#pragma once

#include "data/request.h"
#include "data/sql/backend.h"
#include "orders/quicklist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace b2b::data {
class Connection;
class TDM;
} // namespace b2b::data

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

// How the products' rows are read with the customer's prices today, as
// the GUI thread takes it for a request: the advertised-product procedure,
// declared, with the customer's group set.
struct ProductRowRead {
    QString procedure;
    sql::ParameterList params;
};

// What a load gave: the lines, matched and priced, and the products read.
struct QuickLoaded {
    QList<QuickOrderLine> lines;
    QHash<qint64, QuickProduct> products;
};

// "Hızlı Sipariş": a list of part codes and quantities into the basket.
// Loading a list costs two round trips whatever its length: one finds the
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
//
// The loads and the add run as requests on the session thread and show
// nothing themselves (docs/architecture.md, "Threads"): a load is one
// request; the add is the basket read, then the screen's question on the
// GUI thread, then the writes with the basket read after them. Answers
// come to the GUI thread while `context` exists; the order must outlive
// it. A load, clear() or cancel() makes the answers of the requests before
// it stale: they are dropped.
class QuickOrder {
public:
    // Asks the dealer whether to increase the lines already in the basket
    // (the text is the question); false: no.
    using AskIncrease = std::function<bool(const QString &question)>;
    using LoadDone = std::function<void(data::Answer<data::NoValue> &)>;
    using AddDone = std::function<void(data::Answer<QuickAddSummary> &)>;

    explicit QuickOrder(data::TDM &dm)
        : m_dm(dm)
    {}

    // Replaces the lines with the list's, matched and priced. A refused
    // list has none; a read that fails with DatabaseError, or is
    // cancelled, leaves none.
    void load(const QuickList &list, QObject *context, LoadDone done);
    // Replaces the lines with an earlier order's, priced today.
    void loadOrder(const QList<ReorderLine> &lines, QObject *context, LoadDone done);

    // The requests of the loads, on the session thread.
    ProductRowRead productRowRead() const;
    static QuickLoaded runLoad(const QuickList &list, const ProductRowRead &read,
                               data::Connection &session);
    static QuickLoaded runLoadOrder(const QList<ReorderLine> &lines, const ProductRowRead &read,
                                    data::Connection &session);

    // Forgets the lines and the products read; a request still running is
    // cancelled where it still can be, and its answer dropped.
    void clear();

    const QList<QuickOrderLine> &lines() const { return m_lines; }
    const QuickProduct *product(qint64 id) const;
    // The dealer's choice for an ambiguous line; false when `productId` is
    // none of its candidates.
    bool pick(qsizetype line, qint64 productId);

    // Adds every found line; the lines added leave the list, the others
    // stay with their state and message. `ask` comes between the basket
    // read and the writes, when lines are already in the basket.
    void addToBasket(QObject *context, AskIncrease ask, AddDone done);
    // The text that tells the dealer what an add did.
    static QString summaryText(const QuickAddSummary &summary);
    // The lines still in the list, as text to correct and read again.
    QString remainingText() const;

    // Cancels the running request; its answer is dropped. False when it
    // can no longer be cancelled (the add's commit went out): its answer
    // still comes.
    bool cancel();

private:
    struct ProductWrite;
    struct AddRun;
    struct Written;
    QList<ProductWrite> productWrites();
    void takeBasketQuantities(QList<ProductWrite> &writes, const QHash<qint64, QVariant> &basket);
    void leaveOutUnfitting(QList<ProductWrite> &writes);
    static std::optional<QString> increaseQuestion(const QList<ProductWrite> &writes);
    void declineIncreases(QList<ProductWrite> &writes);
    QList<sql::Call> basketCalls(QList<ProductWrite> &writes) const;
    QuickAddSummary takeAdded(QList<ProductWrite> &writes, const QList<sql::ExecResult> &results);
    void leaveOut(ProductWrite &write, const QString &message);
    void basketRead(const std::shared_ptr<AddRun> &run,
                    data::Answer<QHash<qint64, QVariant>> &answer);
    void written(const std::shared_ptr<AddRun> &run, data::Answer<Written> &answer);
    void finishAdd(const std::shared_ptr<AddRun> &run, QuickAddSummary summary);

    template <typename Job> void startLoad(Job job, QObject *context, LoadDone done);

    using Matches = QHash<QString, QList<qint64>>; // code key -> product IDs
    static Matches matchCodes(const QStringList &keys, data::Connection &session);
    static QHash<qint64, QuickProduct>
    readProducts(const QList<qint64> &ids, const ProductRowRead &read, data::Connection &session);
    static QuickOrderLine resolve(const ListLine &listed, const Matches &matches);

    data::TDM &m_dm;
    QList<QuickOrderLine> m_lines;
    QHash<qint64, QuickProduct> m_products;
    // Grows with every load and cancel: an answer taken before is stale.
    quint64 m_generation = 0;
    data::Worker::Ticket m_running = 0;
};

} // namespace b2b::orders
