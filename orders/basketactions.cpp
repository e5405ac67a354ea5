/*
 * Runs the basket screen's actions in three steps. Prepare reads m_dm's BasketGet and builds the
 * calls, run executes them on a data::Connection, and show loads the answers back into BasketGet
 * and the cached delivery methods. A run step uses only what its prepare step returned, plus the
 * session. Line edits go through BasketGet's post request. When no row is affected, the line was
 * deleted elsewhere or the basket changed meanwhile, so the basket is read again and the basket
 * counter callback is called.
 */
#include "orders/basketactions.h"

#include "catalogue/quantity.h"
#include "core/dialogs/quotedline.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"
#include "data/transactionguard.h"
#include "orders/basketrecalculation.h"

#include <QDateTime>
#include <algorithm>
#include <variant>

namespace b2b::orders {

namespace {

// A quantity typed into a line's "Miktar", read as every typed quantity is
// (catalogue::readQuantity): the quantity, or the refusal to tell.
std::variant<double, QString> readLineQuantity(const QString &typed, double unitPrice)
{
    const catalogue::QuantityReading reading = catalogue::readQuantity(typed);
    // The amount too must fit the basket's columns and the order's.
    if (reading.quantity && catalogue::fitsBasketLine(*reading.quantity, unitPrice))
        return *reading.quantity;
    // An AboveLimit fault gives the limit message. Every other case gets the general message
    // quoting what was typed, including a quantity that was read but does not fit the basket line.
    return reading.fault == catalogue::QuantityFault::AboveLimit
               ? catalogue::quantityLimitMessage()
               : QStringLiteral("\"%1\" geçerli bir miktar değil. Lütfen Miktar alanına sıfırdan "
                                "büyük bir sayı yazınız.")
                     .arg(dialogs::quotedLine(typed));
}

const QString kLineGoneMessage =
    QStringLiteral("Bu satır sepetten silinmiş; sepet yeniden yüklendi.");
const QString kBasketChangedMessage =
    QStringLiteral("Sepet siz düzenlerken değişti; sepet yeniden yüklendi.");

} // namespace

BasketOpening BasketActions::prepareShow() const
{
    // Delivery methods are fetched only while the cached list is still empty.
    BasketOpening opening{data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5),
                          std::nullopt};
    if (m_deliveryMethods.isEmpty())
        opening.deliveryMethods =
            sql::Call::statement(statements::text(statements::Id::DeliveryMethods));
    return opening;
}

BasketOpened BasketActions::runShow(const BasketOpening &opening, data::Connection &session)
{
    BasketOpened opened{opening.basket.run(session), std::nullopt};
    if (opening.deliveryMethods) {
        const sql::ExecResult read =
            session.execute(opening.deliveryMethods->text, opening.deliveryMethods->params);
        // An answer with no result set counts as an empty list.
        opened.deliveryMethods =
            read.resultSets.isEmpty() ? sql::ResultSet() : read.resultSets.constFirst();
    }
    return opened;
}

void BasketActions::showOpened(BasketOpened opened)
{
    showBasket(std::move(opened.basket));
    // The list is filled only once; an answer that arrives after it is filled is ignored.
    if (!opened.deliveryMethods || !m_deliveryMethods.isEmpty())
        return;
    const sql::ResultSet &methods = *opened.deliveryMethods;
    for (int row = 0; row < methods.rows.size(); ++row)
        m_deliveryMethods.append(
            {methods.value(row, u"IZAH").toString(), methods.value(row, u"ID")});
}

void BasketActions::reload()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup5);
    m_dm.BasketGet.first();
}

LineEdit BasketActions::prepareEdit(int row, const QString &field, const QVariant &value)
{
    data::Query &basket = m_dm.BasketGet;
    // A closed basket, a row out of range or a field other than MIKTAR or ONAY gives an empty
    // LineEdit, and nothing is written.
    if (!basket.isOpen() || row < 0 || row >= basket.recordCount())
        return {};
    QVariant posted = value;
    if (field.compare(u"MIKTAR", Qt::CaseInsensitive) == 0) {
        const std::variant<double, QString> quantity =
            readLineQuantity(value.toString(), basket.value(row, u"FIYAT").toDouble());
        if (const QString *refusal = std::get_if<QString>(&quantity))
            return {std::nullopt, *refusal};
        posted = std::get<double>(quantity);
    } else if (field.compare(u"ONAY", Qt::CaseInsensitive) == 0) {
        // Any nonzero mark is stored as 1, so 2 becomes 1.
        posted = value.toInt() != 0 ? 1 : 0;
    } else {
        return {};
    }
    // The row is made current before the field is set, so the post request covers that line.
    // readAfterWrite is false, so the basket is read again only when the line has gone.
    basket.setRecNo(row);
    basket.setFieldValue(field, posted);
    return {takeLineWrite(false), {}};
}

std::optional<LineWrite> BasketActions::takeLineWrite(bool readAfterWrite)
{
    // With no pending change there is nothing to write.
    std::optional<data::Fetch> update = m_dm.BasketGet.postRequest();
    if (!update)
        return std::nullopt;
    return LineWrite{std::move(*update),
                     data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5), readAfterWrite};
}

LineWritten BasketActions::runLineWrite(const LineWrite &write, data::Connection &session)
{
    // A backend that does not count the rows (-1) is taken at its word.
    const bool lineGone = write.update.run(session).result.rowsAffected == 0;
    LineWritten written{lineGone, std::nullopt};
    if (lineGone || write.readAfterWrite)
        written.basket = write.basket.run(session);
    return written;
}

bool BasketActions::showLineWritten(LineWritten written)
{
    // Tells the post whether the line still exists.
    m_dm.BasketGet.finishPost(!written.lineGone);
    if (written.basket)
        showBasket(std::move(*written.basket));
    // Another client may have deleted or added lines.
    if (written.lineGone && m_refreshBasketCounter)
        m_refreshBasketCounter();
    return written.lineGone;
}

void BasketActions::dropLineWrite()
{
    // Ends the pending post as not written.
    m_dm.BasketGet.finishPost(false);
}

QString BasketActions::lineGoneMessage()
{
    return kLineGoneMessage;
}

Recalculation BasketActions::prepareRecalculation() const
{
    const data::Query &basket = m_dm.BasketGet;
    // Builds one call for each line, all with the same timestamp and the customer ID from Cari. An
    // empty or closed basket yields no line calls, but the basket fetch is still prepared.
    Recalculation recalculation{{}, data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5)};
    if (basket.isOpen() && !basket.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
        for (int row = 0; row < basket.recordCount(); ++row) {
            recalculation.lines.append(
                lineRecalculationCall(customerId,
                                      {basket.value(row, u"ID"), basket.value(row, u"MIKTAR"),
                                       basket.value(row, u"FIYAT"), basket.value(row, u"ONAY")},
                                      now));
        }
    }
    return recalculation;
}

RecalculationAnswer BasketActions::runRecalculation(const Recalculation &recalculation,
                                                    data::Connection &session)
{
    bool changedMeanwhile = false;
    if (!recalculation.lines.isEmpty()) {
        QList<sql::Call> lines = recalculation.lines;
        // All lines or none: a basket that changed under the screen is shown
        // again as it is now, and nothing of the stale screen is written.
        data::TransactionGuard transaction(session);
        const QList<sql::ExecResult> written = session.executeBatch(lines);
        // One line with no affected row marks the whole basket as changed, and the transaction is
        // then left uncommitted.
        changedMeanwhile =
            std::any_of(written.cbegin(), written.cend(),
                        [](const sql::ExecResult &line) { return line.rowsAffected == 0; });
        if (!changedMeanwhile)
            transaction.commit();
    }
    // The basket is read again after the transaction's scope in both cases.
    return {changedMeanwhile, recalculation.basket.run(session)};
}

bool BasketActions::showRecalculated(RecalculationAnswer answer)
{
    showBasket(std::move(answer.basket));
    // Another client may have deleted or added lines.
    if (answer.changedMeanwhile && m_refreshBasketCounter)
        m_refreshBasketCounter();
    return answer.changedMeanwhile;
}

QString BasketActions::basketChangedMessage()
{
    return kBasketChangedMessage;
}

void BasketActions::showBasket(data::Fetched basket)
{
    data::loadBasket(m_dm, std::move(basket));
    // The first line becomes the current record after each load.
    m_dm.BasketGet.first();
}

bool BasketActions::hasCurrentLine() const
{
    const data::Query &basket = m_dm.BasketGet;
    return basket.isOpen() && !basket.isEmpty() && basket.recNo() >= 0;
}

std::optional<LineWrite> BasketActions::prepareSetMark(int mark)
{
    if (!hasCurrentLine())
        return std::nullopt;
    // The mark is stored as given, unlike prepareEdit. readAfterWrite is true, so the basket is
    // always read again.
    m_dm.BasketGet.setFieldValue(u"ONAY", mark);
    return takeLineWrite(true);
}

std::optional<LineDelete> BasketActions::prepareDelete() const
{
    if (!hasCurrentLine())
        return std::nullopt;
    // The line is deleted by the ID of the current record.
    return LineDelete{m_dm.BasketGet.fieldByName(u"ID"),
                      data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5)};
}

QString BasketActions::deleteQuestion()
{
    return QStringLiteral("Seçilen ürün sepetten çıkarılacaktır. Onaylıyor musunuz?");
}

data::Fetched BasketActions::runDelete(const LineDelete &line, data::Connection &session)
{
    sql::ParameterList params;
    params.bind(u"ID", line.lineId);
    // The delete's affected row count is not checked; the basket is read again either way.
    session.execute(statements::text(statements::Id::BasketLineDelete), params);
    return line.basket.run(session);
}

void BasketActions::showDeleted(data::Fetched basket)
{
    showBasket(std::move(basket));
    // The counter is refreshed after every delete, since a line has left the basket.
    if (m_refreshBasketCounter)
        m_refreshBasketCounter();
}

} // namespace b2b::orders
