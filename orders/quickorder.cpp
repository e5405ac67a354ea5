/*
 * Turns read quick-order lists, or lines of an earlier order, into basket lines for the current
 * customer. A load runs on the session thread: each distinct code key is matched in one statement,
 * each line settles on a reading and its candidate products, and every candidate's row is read in
 * one batch; the GUI thread then keeps the lines and products. An add groups the found lines by
 * product, reads the basket's quantities, may ask about increases, and writes every product in one
 * transaction. Every answer carries the generation it was asked under, and clear() and cancel()
 * raise it, so an answer of a forgotten list is dropped.
 */
#include "orders/quickorder.h"

#include "catalogue/basketwriter.h"
#include "catalogue/quantity.h"
#include "core/locale/turkishformat.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/sql/partcodekey.h"
#include "data/statements/catalogue.h"
#include "data/transactionguard.h"

#include <QDateTime>
#include <QSet>

namespace b2b::orders {

namespace {

// Longer than the product code column: no product can have it.
constexpr int kLongestCode = 100;

const QString kNotFoundMessage = QStringLiteral("Bu koda uyan ürün bulunamadı.");
const QString kNoRowMessage = QStringLiteral("Ürünün bilgileri alınamadı.");
const QString kNoPriceMessage =
    QStringLiteral("Bu ürünün fiyatı bulunmadığından sepete eklenemez.");
const QString kNotIncreasedMessage = QStringLiteral("Ürün sepette mevcut; miktarı arttırılmadı.");
const QString kChangedMeanwhileMessage = QStringLiteral(
    "Ürünün sepetteki miktarı bu arada değişti; lütfen listeyi tekrar okuyup ekleyiniz.");

// The count is the number of candidate products, e.g. 3 gives "Bu koda uyan 3 ürün var; lütfen
// birini seçiniz.".
QString ambiguousMessage(qsizetype count)
{
    return QStringLiteral("Bu koda uyan %1 ürün var; lütfen birini seçiniz.").arg(count);
}

// Whether a reading's code can name a product at all; its key otherwise.
QString matchableKey(const LineReading &reading)
{
    // The empty key is what resolve() reads as "the code itself is refused": a reading with a
    // refusal and an empty key reports that refusal instead of "not found"; runLoad never sends an
    // empty key to the database.
    if (reading.code.size() > kLongestCode)
        return QString();
    return sql::partCodeKey(reading.code);
}

} // namespace

// The pointer points into m_products and holds only until that hash next changes (clear(), a load
// or a cancelled load's successor).
const QuickProduct *QuickOrder::product(qint64 id) const
{
    const auto found = m_products.constFind(id);
    return found == m_products.cend() ? nullptr : &*found;
}

// Taken on the GUI thread so that the session thread needs nothing of the data module: the
// procedure's declared parameters, values cleared, with only the customer's ID set; runLoad and
// runLoadOrder add @SFIELD per product.
ProductRowRead QuickOrder::productRowRead() const
{
    const data::StoredProc &productRow = m_dm.reklamurun;
    sql::ParameterList params = productRow.params();
    params.clearValues();
    params.set(u"@carigrupid", m_dm.Cari.fieldByName(u"ID"));
    return {productRow.procedureName(), params};
}

template <typename Job> void QuickOrder::startLoad(Job job, QObject *context, LoadDone done)
{
    // Nothing of the list read before stays to be added, whether this one
    // is read or its reading fails.
    clear();
    // clear() has just raised the generation, so a later load or clear makes this answer stale.
    const quint64 generation = m_generation;
    m_running = data::request(
        m_dm.ByteData, context, std::move(job),
        [this, generation, done = std::move(done)](data::Answer<QuickLoaded> &answer) {
            // A stale answer touches nothing, not even m_running, which by now belongs to a newer
            // request or was reset.
            if (generation != m_generation)
                return;
            m_running = 0;
            data::Answer<data::NoValue> result;
            if (answer.isCancelled()) {
                result.setCancelled();
            } else {
                // Whatever value() or the moves throw reaches done as the result's error instead
                // of leaving the callback.
                try {
                    QuickLoaded &loaded = answer.value();
                    m_lines = std::move(loaded.lines);
                    m_products = std::move(loaded.products);
                    result.emplace();
                } catch (...) {
                    result.setError(std::current_exception());
                }
            }
            done(result);
        });
}

void QuickOrder::load(const QuickList &list, QObject *context, LoadDone done)
{
    // The list is copied into the job, and productRowRead() is evaluated here, on the calling
    // thread, when the lambda is built.
    startLoad([list, read = productRowRead()](
                  data::Connection &session) { return runLoad(list, read, session); },
              context, std::move(done));
}

void QuickOrder::loadOrder(const QList<ReorderLine> &lines, QObject *context, LoadDone done)
{
    startLoad([lines, read = productRowRead()](
                  data::Connection &session) { return runLoadOrder(lines, read, session); },
              context, std::move(done));
}

QuickLoaded QuickOrder::runLoad(const QuickList &list, const ProductRowRead &read,
                                data::Connection &session)
{
    // Keys are collected once each, in the order first met, from every reading of every line, so a
    // list naming one code twice binds it once.
    QStringList keys;
    QSet<QString> seen;
    for (const ListLine &line : list.lines) {
        for (const LineReading &reading : line.readings) {
            const QString key = matchableKey(reading);
            if (!key.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                keys.append(key);
            }
        }
    }
    const Matches matches = matchCodes(keys, session);

    QuickLoaded loaded;
    QList<qint64> ids;
    QSet<qint64> wanted;
    // The candidates of every line, ambiguous ones included, are read, so that a product picked
    // later with pick() already has its row.
    for (const ListLine &listed : list.lines) {
        QuickOrderLine line = resolve(listed, matches);
        for (const qint64 id : std::as_const(line.candidates)) {
            if (!wanted.contains(id)) {
                wanted.insert(id);
                ids.append(id);
            }
        }
        loaded.lines.append(line);
    }
    loaded.products = readProducts(ids, read, session);
    // A found line whose product row did not come back cannot be added; readProducts leaves such
    // products out rather than failing.
    for (QuickOrderLine &line : loaded.lines) {
        if (line.state == QuickLineState::Found && !loaded.products.contains(line.productId)) {
            line.state = QuickLineState::Refused;
            line.message = kNoRowMessage;
        }
    }
    return loaded;
}

// The line takes the first reading whose code finds a product: a line
// written with blanks is tried whole first, then as a code and a quantity.
QuickOrderLine QuickOrder::resolve(const ListLine &listed, const Matches &matches)
{
    QuickOrderLine line;
    line.number = listed.number;
    line.text = listed.text;
    // Readings are tried in their order: for "0 986 494 524" the whole line first, then "0 986
    // 494" with 524 as its quantity; the first key with a match wins.
    const LineReading *chosen = nullptr;
    for (const LineReading &reading : listed.readings) {
        const QString key = matchableKey(reading);
        if (!key.isEmpty() && matches.contains(key)) {
            chosen = &reading;
            line.candidates = matches.value(key);
            break;
        }
    }
    if (!chosen) {
        // With no match the first reading speaks for the line; readQuickList gives every line at
        // least one reading.
        const LineReading &first = listed.readings.constFirst();
        line.code = first.code;
        // A code that cannot be a product's says why, rather than "not found".
        const bool codeRefused = !first.refusal.isEmpty() && matchableKey(first).isEmpty();
        line.state = codeRefused ? QuickLineState::Refused : QuickLineState::NotFound;
        line.message = codeRefused ? first.refusal : kNotFoundMessage;
        return line;
    }
    line.code = chosen->code;
    // A matched code whose quantity cannot be used is refused before ambiguity is looked at, so
    // picking could not make it addable anyway.
    if (!chosen->quantity) {
        line.state = QuickLineState::Refused;
        line.message = chosen->refusal;
        return line;
    }
    line.quantity = *chosen->quantity;
    // An ambiguous line keeps its quantity, so pick() only needs to set the product to make it
    // Found.
    if (line.candidates.size() > 1) {
        line.state = QuickLineState::Ambiguous;
        line.message = ambiguousMessage(line.candidates.size());
        return line;
    }
    line.state = QuickLineState::Found;
    line.productId = line.candidates.constFirst();
    return line;
}

QuickOrder::Matches QuickOrder::matchCodes(const QStringList &keys, data::Connection &session)
{
    Matches matches;
    if (keys.isEmpty())
        return matches;
    // The keys are bound as K1, K2, … in list order; the statement text is built for exactly
    // keys.size() markers.
    sql::ParameterList params;
    for (qsizetype i = 0; i < keys.size(); ++i)
        params.bind(QStringLiteral("K%1").arg(i + 1), keys.at(i));
    // Only the markers of the list depend on the number of codes; every
    // value is a bound parameter.
    statements::Shape codes;
    codes.listLength = int(keys.size());
    const sql::ExecResult result =
        session.execute(statements::text(statements::Id::QuickOrderCodes, codes), params);
    if (result.resultSets.isEmpty())
        return matches;
    const sql::ResultSet &rows = result.resultSets.constFirst();
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    for (int row = 0; row < rows.rows.size(); ++row) {
        const qint64 id = rows.value(row, u"ID").toLongLong();
        // A product whose several code columns fold to the same key is listed under that key once,
        // not once per column, so it does not look ambiguous by itself.
        QSet<QString> keysOfRow;
        for (const QString &column : sql::partCodeColumns()) {
            const QString key = rows.value(row, QString(column + u"_ANAHTAR")).toString();
            if (wanted.contains(key))
                keysOfRow.insert(key);
        }
        for (const QString &key : std::as_const(keysOfRow))
            matches[key].append(id);
    }
    return matches;
}

QHash<qint64, QuickProduct> QuickOrder::readProducts(const QList<qint64> &ids,
                                                     const ProductRowRead &read,
                                                     data::Connection &session)
{
    QHash<qint64, QuickProduct> products;
    if (ids.isEmpty())
        return products;
    // One procedure call per product, all sent together by executeBatch; a product is keyed by the
    // ID its row returns.
    QList<sql::Call> calls;
    calls.reserve(ids.size());
    for (const qint64 id : ids) {
        sql::ParameterList params = read.params;
        params.set(u"@SFIELD", id);
        calls.append(sql::Call::procedure(read.procedure, params));
    }
    const QList<sql::ExecResult> results = session.executeBatch(calls);
    for (const sql::ExecResult &result : results) {
        // A call that returns no row leaves its product out of the hash; callers find missing
        // products by their absence.
        if (result.resultSets.isEmpty() || result.resultSets.constFirst().rows.isEmpty())
            continue;
        const sql::ResultSet &row = result.resultSets.constFirst();
        QuickProduct product;
        product.id = row.value(0, u"ID").toLongLong();
        product.code = row.value(0, u"KOD").toString();
        product.name = row.value(0, u"ADI").toString();
        product.price = row.value(0, u"ISKONTOLUSU");
        product.vatRate = row.value(0, u"ORAN");
        // The stock column is kept as trimmed text.
        product.stockState = row.value(0, u"MIKTAR").toString().trimmed();
        products.insert(product.id, product);
    }
    return products;
}

QuickLoaded QuickOrder::runLoadOrder(const QList<ReorderLine> &lines, const ProductRowRead &read,
                                     data::Connection &session)
{
    // Each product is read once however many lines name it.
    QList<qint64> ids;
    for (const ReorderLine &ordered : lines) {
        if (!ids.contains(ordered.productId))
            ids.append(ordered.productId);
    }
    QuickLoaded loaded;
    loaded.products = readProducts(ids, read, session);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ReorderLine &ordered = lines.at(i);
        const auto found = loaded.products.constFind(ordered.productId);
        const QuickProduct *offered = found == loaded.products.cend() ? nullptr : &*found;
        QuickOrderLine line;
        // Line numbers are the 1-based positions in the given order, as the list's line numbers
        // would be.
        line.number = static_cast<int>(i + 1);
        // Without a product row the stored name stands in as the code, so the refused line is
        // still recognisable.
        line.code = offered ? offered->code : ordered.name;
        // The code, a tab and the quantity, so remainingText() gives lines that read back as a
        // tab-separated list.
        line.text = line.code + u'\t' + locale::formatShortest(ordered.quantity);
        line.quantity = ordered.quantity;
        line.candidates = {ordered.productId};
        line.productId = ordered.productId;
        line.state = offered ? QuickLineState::Found : QuickLineState::Refused;
        if (!offered)
            line.message = kNoRowMessage;
        // A line stored as 0 orders nothing: it stays in the list, refused.
        if (!catalogue::isOrderable(ordered.quantity)) {
            line.state = QuickLineState::Refused;
            line.message = QString::fromUtf16(kNotPositiveQuantityMessage);
        }
        loaded.lines.append(line);
    }
    return loaded;
}

// Unlike cancel(), the lines and products are forgotten too; the generation rises whether or not
// the worker could stop the request.
void QuickOrder::clear()
{
    // A request still running is of the lines forgotten: its answer has
    // nowhere to go.
    if (m_running != 0)
        m_dm.ByteData.worker().cancel(m_running);
    m_running = 0;
    ++m_generation;
    m_lines.clear();
    m_products.clear();
}

bool QuickOrder::pick(qsizetype line, qint64 productId)
{
    // Out-of-range lines, lines that are not ambiguous and products that are not among the line's
    // candidates are refused with false, leaving the line as it was.
    if (line < 0 || line >= m_lines.size())
        return false;
    QuickOrderLine &picked = m_lines[line];
    if (picked.state != QuickLineState::Ambiguous || !picked.candidates.contains(productId))
        return false;
    picked.productId = productId;
    picked.state = QuickLineState::Found;
    picked.message.clear();
    return true;
}

// The list's lines of a product in the basket write: one basket line for
// all of them, with their quantities added up.
struct QuickOrder::ProductWrite {
    qint64 productId = 0;
    double quantity = 0;
    // Indices into m_lines as they were when the writes were taken; takeAdded rebuilds m_lines
    // only after its last use of them.
    QList<qsizetype> lines{};
    std::optional<QVariant> inBasket{}; // the basket line's quantity when there is one
    // Set by leaveOut(); a left-out write gets no call.
    bool leftOut = false;
    // -1 while no call is made for it; basketCalls sets it, takeAdded skips writes still at -1.
    qsizetype call = -1; // the write's call in the batch
};

// The add between its requests: the lines by product as the GUI thread
// took them, and what the screen asked for.
struct QuickOrder::AddRun {
    // Held through a shared_ptr so that both request callbacks work on the same writes.
    QList<ProductWrite> writes;
    QVariant customerId;
    data::Fetch basket; // the basket read after the writes
    QObject *context;
    AskIncrease ask;
    AddDone done;
    // The generation when the add began; each callback compares it with m_generation before
    // touching anything.
    quint64 generation;
};

// What the write request gave back: the batch's results and the basket.
struct QuickOrder::Written {
    QList<sql::ExecResult> results;
    data::Fetched basket;
};

namespace {

// The customer's basket lines: each product's quantity as stored.
QHash<qint64, QVariant> basketQuantities(const QVariant &customerId, data::Connection &session)
{
    sql::ParameterList params;
    params.bind(u"CARIID", customerId);
    const sql::ExecResult basket =
        session.execute(statements::text(statements::Id::BasketQuantities), params);
    QHash<qint64, QVariant> quantities;
    if (basket.resultSets.isEmpty())
        return quantities;
    const sql::ResultSet &rows = basket.resultSets.constFirst();
    // Should one product have two basket rows, QHash::insert keeps the later row's quantity.
    for (int row = 0; row < rows.rows.size(); ++row)
        quantities.insert(rows.value(row, u"STOKID").toLongLong(), rows.value(row, u"MIKTAR"));
    return quantities;
}

} // namespace

void QuickOrder::addToBasket(QObject *context, AskIncrease ask, AddDone done)
{
    // The writes, the customer's ID and the basket fetch are all taken now on the GUI thread;
    // productWrites() already marks found lines without a price as not added.
    auto run = std::make_shared<AddRun>(
        AddRun{productWrites(), m_dm.Cari.fieldByName(u"ID"),
               data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup1), context,
               std::move(ask), std::move(done), m_generation});
    // Nothing to write still ends through finishAdd(), so done reports how many lines are left.
    if (run->writes.isEmpty()) {
        finishAdd(run, {});
        return;
    }
    m_running = data::request(
        m_dm.ByteData, context,
        [customerId = run->customerId](data::Connection &session) {
            return basketQuantities(customerId, session);
        },
        [this, run](data::Answer<QHash<qint64, QVariant>> &answer) { basketRead(run, answer); });
}

// After the basket read: the question, then the writes as one request.
void QuickOrder::basketRead(const std::shared_ptr<AddRun> &run,
                            data::Answer<QHash<qint64, QVariant>> &answer)
{
    if (run->generation != m_generation)
        return;
    m_running = 0;
    QList<sql::Call> calls;
    try {
        if (answer.isCancelled()) {
            data::Answer<QuickAddSummary> result;
            result.setCancelled();
            run->done(result);
            return;
        }
        // The quantities come from the database, not from the screen's basket, so the question and
        // the increases use what is stored now.
        takeBasketQuantities(run->writes, answer.value());
        leaveOutUnfitting(run->writes);
        if (const std::optional<QString> question = increaseQuestion(run->writes)) {
            const bool yes = run->ask(*question);
            // The order may have been read anew while the question was open.
            if (run->generation != m_generation)
                return;
            if (!yes)
                declineIncreases(run->writes);
        }
        // Left-out writes, unfitting or declined, get no call.
        calls = basketCalls(run->writes);
    } catch (...) {
        data::Answer<QuickAddSummary> result;
        result.setError(std::current_exception());
        run->done(result);
        return;
    }
    // Every write was left out: no write request is made.
    if (calls.isEmpty()) {
        finishAdd(run, {});
        return;
    }
    m_running = data::request(
        m_dm.ByteData, run->context,
        [calls, basket = run->basket](data::Connection &session) mutable {
            Written written;
            {
                // All the writes commit together or none do; the basket is read afterwards,
                // outside the transaction.
                data::TransactionGuard transaction(session);
                written.results = session.executeBatch(calls);
                transaction.commit();
            }
            written.basket = basket.run(session);
            return written;
        },
        [this, run](data::Answer<Written> &answer) { this->written(run, answer); });
}

void QuickOrder::written(const std::shared_ptr<AddRun> &run, data::Answer<Written> &answer)
{
    if (run->generation != m_generation)
        return;
    m_running = 0;
    if (answer.isCancelled()) {
        data::Answer<QuickAddSummary> result;
        result.setCancelled();
        run->done(result);
        return;
    }
    QuickAddSummary summary;
    try {
        Written &written = answer.value();
        // takeAdded() changes m_lines before the basket is loaded, so an error of loadBasket still
        // leaves the written lines removed from the list.
        summary = takeAdded(run->writes, written.results);
        data::loadBasket(m_dm, std::move(written.basket));
    } catch (...) {
        data::Answer<QuickAddSummary> result;
        result.setError(std::current_exception());
        run->done(result);
        return;
    }
    finishAdd(run, summary);
}

void QuickOrder::finishAdd(const std::shared_ptr<AddRun> &run, QuickAddSummary summary)
{
    // Left counts every line still in the list: not found, ambiguous, refused, not added and left
    // out alike.
    summary.left = static_cast<int>(m_lines.size());
    data::Answer<QuickAddSummary> result;
    result.emplace(summary);
    run->done(result);
}

bool QuickOrder::cancel()
{
    // When the worker cannot stop the running request nothing changes and false is returned; its
    // answer will still be handled.
    if (m_running != 0 && !m_dm.ByteData.worker().cancel(m_running))
        return false;
    m_running = 0;
    // The lines stay; only the running request's answer is dropped.
    ++m_generation;
    return true;
}

// The found lines by product; a product without a price is refused here, as
// the viewer refuses it.
QList<QuickOrder::ProductWrite> QuickOrder::productWrites()
{
    QList<ProductWrite> writes;
    QHash<qint64, qsizetype> writeOf;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QuickOrderLine &line = m_lines[i];
        if (line.state != QuickLineState::Found)
            continue;
        // A product missing from m_products gives a default entry with a null price, so it is
        // refused the same way.
        if (m_products.value(line.productId).price.isNull()) {
            line.state = QuickLineState::NotAdded;
            line.message = kNoPriceMessage;
            continue;
        }
        if (!writeOf.contains(line.productId)) {
            writeOf.insert(line.productId, writes.size());
            writes.append(ProductWrite{.productId = line.productId});
        }
        ProductWrite &write = writes[writeOf.value(line.productId)];
        write.quantity += line.quantity;
        write.lines.append(i);
    }
    return writes;
}

void QuickOrder::takeBasketQuantities(QList<ProductWrite> &writes,
                                      const QHash<qint64, QVariant> &basket)
{
    for (ProductWrite &write : writes) {
        const auto found = basket.constFind(write.productId);
        if (found != basket.cend())
            write.inBasket = *found;
    }
}

// Quantities that no basket line can hold are left out before the question,
// so that the dealer is not asked about them.
void QuickOrder::leaveOutUnfitting(QList<ProductWrite> &writes)
{
    for (ProductWrite &write : writes) {
        // The price is rounded as the basket line would hold it; the total is the list's quantity
        // plus what is already in the basket.
        const double price =
            catalogue::roundPrice(m_products.value(write.productId).price.toDouble());
        const double total = write.quantity + (write.inBasket ? write.inBasket->toDouble() : 0.0);
        if (!catalogue::fitsBasketLine(total, price))
            leaveOut(write, QString::fromUtf16(catalogue::kInvalidQuantityMessage));
    }
}

// The viewer's question, asked once for every product already in the
// basket; none when no line is.
std::optional<QString> QuickOrder::increaseQuestion(const QList<ProductWrite> &writes)
{
    // Only writes that will be made count, so the question never names a product already left out;
    // 1 gives the singular question, 3 gives "Listedeki 3 ürün sepette mevcut…".
    const auto existing = std::count_if(writes.cbegin(), writes.cend(), [](const ProductWrite &w) {
        return w.inBasket && !w.leftOut;
    });
    if (existing == 0)
        return std::nullopt;
    return existing == 1
               ? QStringLiteral("Aynı ürün sepette mevcut. Miktarı arttırılsın mı?")
               : QStringLiteral("Listedeki %1 ürün sepette mevcut. Miktarları arttırılsın mı?")
                     .arg(existing);
}

void QuickOrder::declineIncreases(QList<ProductWrite> &writes)
{
    // Declining leaves out every increase but keeps the new lines.
    for (ProductWrite &write : writes) {
        if (write.inBasket && !write.leftOut)
            leaveOut(write, kNotIncreasedMessage);
    }
}

// A new line through the basket procedure at the search's prices (the
// customer's discounted price and discounts); an increase by the update
// that holds only while the line is as it was read. One moment for the
// whole list, as one add.
QList<sql::Call> QuickOrder::basketCalls(QList<ProductWrite> &writes) const
{
    const catalogue::PriceSource prices = catalogue::priceSource(catalogue::OpeningMode::Search);
    const data::Query &customer = m_dm.Cari;
    const QVariant customerId = customer.fieldByName(u"ID");
    // Every call gets this same time, so the whole list is stamped as one add.
    const QDateTime now = QDateTime::currentDateTime();
    QList<sql::Call> calls;
    for (ProductWrite &write : writes) {
        if (write.leftOut)
            continue;
        const QuickProduct product = m_products.value(write.productId);
        const double price = product.price.toDouble();
        // The index the write's result will have in executeBatch's results.
        write.call = calls.size();
        if (write.inBasket) {
            sql::ParameterList params;
            // The quantity read before is bound alongside the new total (read quantity plus list
            // quantity), so the update holds only while the line is as it was read; takeAdded
            // checks its affected rows.
            catalogue::bindLineIncrease(params, customerId, write.productId, *write.inBasket,
                                        write.inBasket->toDouble() + write.quantity, price);
            params.bind(u"SAAT", now);
            calls.append(
                sql::Call::statement(statements::text(statements::Id::BasketLineIncrease), params));
            continue;
        }
        sql::ParameterList params = m_dm.BasketInsert.params();
        catalogue::setNewLineParams(
            params,
            {.customerId = customerId,
             .productId = write.productId,
             .quantity = write.quantity,
             .unitPrice = price,
             .vatRate = product.vatRate,
             .discount1 = prices.customerDiscounts ? customer.fieldByName(u"ISKONTO") : QVariant(0),
             .discount2 =
                 prices.customerDiscounts ? customer.fieldByName(u"ISKONTO2") : QVariant(0)});
        params.set(u"@saat", now);
        calls.append(sql::Call::procedure(m_dm.BasketInsert.procedureName(), params));
    }
    return calls;
}

// The lines written leave the list; an increase that found its line changed
// by another client of the customer stays, to be read and added again.
QuickAddSummary QuickOrder::takeAdded(QList<ProductWrite> &writes,
                                      const QList<sql::ExecResult> &results)
{
    QuickAddSummary summary;
    QSet<qsizetype> added;
    for (ProductWrite &write : writes) {
        if (write.call < 0)
            continue;
        // An increase that affected no row found the line changed since the read; its lines stay
        // in the list with a message. A new line's result is not checked this way.
        if (write.inBasket && results.at(write.call).rowsAffected <= 0) {
            leaveOut(write, kChangedMeanwhileMessage);
            continue;
        }
        for (const qsizetype i : std::as_const(write.lines))
            added.insert(i);
        summary.added += static_cast<int>(write.lines.size());
        if (write.inBasket)
            summary.increased += static_cast<int>(write.lines.size());
    }
    // Built as a new list so the indices held by the writes stay valid until every write has been
    // looked at.
    QList<QuickOrderLine> left;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!added.contains(i))
            left.append(m_lines.at(i));
    }
    m_lines = left;
    return summary;
}

void QuickOrder::leaveOut(ProductWrite &write, const QString &message)
{
    write.leftOut = true;
    for (const qsizetype i : std::as_const(write.lines)) {
        // The message goes to every list line the write gathered.
        m_lines[i].state = QuickLineState::NotAdded;
        m_lines[i].message = message;
    }
}

QString QuickOrder::summaryText(const QuickAddSummary &summary)
{
    QStringList parts;
    // E.g. added 4, increased 1, left 2 gives "4 satır sepete eklendi (1 satırın miktarı
    // arttırıldı). 2 satır eklenmedi; düzeltmeniz için listede bırakıldı."
    if (summary.added == 0)
        parts.append(QStringLiteral("Sepete hiçbir satır eklenmedi."));
    else if (summary.increased > 0)
        parts.append(QStringLiteral("%1 satır sepete eklendi (%2 satırın miktarı arttırıldı).")
                         .arg(summary.added)
                         .arg(summary.increased));
    else
        parts.append(QStringLiteral("%1 satır sepete eklendi.").arg(summary.added));
    if (summary.left > 0)
        parts.append(QStringLiteral("%1 satır eklenmedi; düzeltmeniz için listede bırakıldı.")
                         .arg(summary.left));
    return parts.join(u' ');
}

QString QuickOrder::remainingText() const
{
    // The lines left, one per row, in the same form they were read from, so they can be corrected
    // and read again.
    QStringList texts;
    for (const QuickOrderLine &line : m_lines)
        texts.append(line.text);
    return texts.join(u'\n');
}

} // namespace b2b::orders
