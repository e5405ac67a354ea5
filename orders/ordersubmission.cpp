#include "orders/ordersubmission.h"

#include "catalogue/quantity.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/fielddef.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"
#include "data/transactionguard.h"
#include "orders/basketsave.h"
#include "orders/orderamounts.h"
#include "orders/ordernumber.h"

namespace b2b::orders {

namespace {

using sql::Call;
using sql::ParameterList;

using statements::Id;

const QStringList kAddressFields = {QStringLiteral("ADRES1"),  QStringLiteral("ADRES2"),
                                    QStringLiteral("ULKE"),    QStringLiteral("SEHIR"),
                                    QStringLiteral("ILCE"),    QStringLiteral("POSTAKODU"),
                                    QStringLiteral("VERGINO"), QStringLiteral("VERGIDAIRESI")};

constexpr int kOrderType = 20;
// Long enough for another user slot's submission to finish, short enough
// that a stuck one does not freeze this program for good.
constexpr int kLockTimeoutMs = 20000;

const QString kCompleted = QStringLiteral("Sipariş Tamamlandı");

// A procedure's declaration in the data module, without values.
Call declared(const data::StoredProc &procedure)
{
    ParameterList params = procedure.params();
    params.clearValues();
    return Call::procedure(procedure.procedureName(), params);
}

// The codes of the lines whose quantity is not above zero at the scale
// the order line keeps.
QStringList unorderableProducts(const sql::ResultSet &lines)
{
    QStringList codes;
    for (int row = 0; row < lines.rows.size(); ++row) {
        if (!catalogue::isOrderable(lines.value(row, u"MIKTAR").toDouble()))
            codes.append(lines.value(row, u"KODU").toString());
    }
    return codes;
}

const sql::ResultSet &firstSet(const sql::ExecResult &result)
{
    static const sql::ResultSet none;
    return result.resultSets.isEmpty() ? none : result.resultSets.constFirst();
}

Call applicationLockCall(const QVariant &customerId)
{
    const statements::Statement &lock = statements::statement(Id::OrderLock);
    ParameterList params(data::parseParamList(lock.parameters));
    params.set(u"@Resource", statements::orderLockResource(customerId.toLongLong()));
    params.set(u"@LockMode", QStringLiteral("Exclusive"));
    // Held until the transaction ends, whichever way it ends.
    params.set(u"@LockOwner", QStringLiteral("Transaction"));
    params.set(u"@LockTimeout", kLockTimeoutMs);
    return Call::procedure(lock.text, params);
}

Call statement(Id id, std::initializer_list<std::pair<QStringView, QVariant>> values)
{
    ParameterList params;
    for (const auto &[name, value] : values)
        params.bind(name, value);
    return Call::statement(statements::text(id), params);
}

// The clock of one submission: every date of the order is read from one moment.
struct OrderDates {
    explicit OrderDates(const QDateTime &now)
        : now(now)
        , today(now.date(), QTime(0, 0))
        // The time of day on the zero date of the OLE date scale, as the
        // ERP keeps times.
        , timeOfDay(QDate(1899, 12, 30), now.time())
        , tomorrow(today.addDays(1))
    {}
    QDateTime now;
    QDateTime today;
    QDateTime timeOfDay;
    QDateTime tomorrow;
};

QVariant exact(const sql::Decimal &value)
{
    return QVariant::fromValue(value);
}

Call headerCall(const OrderSnapshot &order, const QString &orderNumber, const OrderDates &dates,
                const OrderTotals &totals, const sql::ResultSet &address)
{
    Call call = order.header;
    ParameterList &params = call.params;
    params.set(u"@TIP", kOrderType);
    params.set(u"@FISNO", orderNumber);
    params.set(u"@FISTAR", dates.today);
    params.set(u"@FISSAAT", dates.timeOfDay);
    params.set(u"@KDVDAHIL", 0);
    params.set(u"@KDVDAHILISK", 0);
    params.set(u"@CARIID", order.customerId);
    params.set(u"@DOVIZUSETIP", 0);
    params.set(u"@VADESI", dates.today);
    params.set(u"@OTPLANID", -1);
    params.set(u"@DEPOID", 1);
    params.set(u"@STOKTOPLAM", exact(totals.goods));
    params.set(u"@HIZMETTOPLAM", 0.0);
    params.set(u"@KALEMISKTOPLAM", exact(totals.discount));
    params.set(u"@KALEMKDVTOPLAM", exact(totals.vat));
    params.set(u"@ISKORAN1", 0.0);
    params.set(u"@ISKTUTAR1", 0.0);
    params.set(u"@ISKORAN2", 0.0);
    params.set(u"@ISKTUTAR2", 0.0);
    params.set(u"@ARATOPLAM", exact(totals.subtotal()));
    params.set(u"@FISKDVTUTARI", exact(totals.vat));
    params.set(u"@GENELTOPLAM", exact(totals.grandTotal()));
    params.set(u"@KUR_RAPOR", 1.0);
    params.set(u"@GENELTOPLAM_RAPOR", exact(totals.grandTotal()));
    params.set(u"@CARIADI", order.customerName);
    // The customer card's first address; without one, empty texts.
    for (const QString &name : kAddressFields)
        params.set(QString(u'@' + name),
                   address.rows.isEmpty() ? QString() : address.value(0, name).toString());
    params.set(u"@BASILDI", 0);
    params.set(u"@DOVIZLIHARCOUNT", 0);
    params.set(u"@OZELGRUP1", -1);
    params.set(u"@OZELGRUP2", order.request.deliveryGroupId);
    params.set(u"@OZELALAN1", QStringLiteral("B2B")); // entered through this client
    params.set(u"@OZELGRUP3", -1);
    params.set(u"@OZELGRUP4", -1);
    params.set(u"@OZELGRUP5", -1);
    params.set(u"@PLASIYERID", -1);
    params.set(u"@DOVIZID", 1);
    params.set(u"@SUBEID", 1);
    params.set(u"@YETKIKODID", -1);
    params.set(u"@ODURUMU", 0);
    return call;
}

// The base unit of a line's product: BIRIMID and KATSAYI, 0 and 0 without one.
struct BaseUnit {
    int id = 0;
    double factor = 0;
};

BaseUnit baseUnitOf(const sql::ExecResult &result)
{
    const sql::ResultSet &set = firstSet(result);
    if (set.rows.isEmpty())
        return {};
    return {set.value(0, u"BIRIMID").toInt(), set.value(0, u"KATSAYI").toDouble()};
}

Call lineCall(const OrderSnapshot &order, int lineNumber, const QVariant &headerId,
              const QVariant &productId, const OrderLineAmounts &line, const BaseUnit &unit,
              const OrderDates &dates)
{
    Call call = order.line;
    ParameterList &params = call.params;
    params.set(u"@SIRANO", lineNumber);
    params.set(u"@SIPFISTIP", kOrderType);
    params.set(u"@SIPFISID", headerId);
    params.set(u"@FISTAR", dates.today);
    params.set(u"@KARTTIPI", QStringLiteral("S"));
    params.set(u"@KARTID", productId);
    params.set(u"@BARKODID", -1);
    params.set(u"@MIKTAR", exact(line.quantity));
    params.set(u"@BIRIMID", unit.id);
    params.set(u"@BIRIM1KATSAYI", unit.factor);
    params.set(u"@BIRIM2KATSAYI", unit.factor);
    params.set(u"@BIRIM3KATSAYI", unit.factor);
    params.set(u"@FIYAT", exact(line.netPrice));
    params.set(u"@DFIYAT", exact(line.netPrice));
    params.set(u"@DOVIZID", 1);
    params.set(u"@KUR_YEREL", 1.0);
    params.set(u"@KUR_RAPOR", 1.0);
    params.set(u"@TUTAR", exact(line.amount));
    params.set(u"@DTUTAR", exact(line.amount));
    params.set(u"@KDVORANI", exact(line.vatRate));
    params.set(u"@KDVMATRAHI", exact(line.vatBase));
    params.set(u"@KDVTUTARI", exact(line.vat));
    params.set(u"@ISKONTO1", exact(line.discountRate1));
    params.set(u"@ISKONTO2", exact(line.discountRate2));
    params.set(u"@ISKONTO3", 0.0);
    params.set(u"@ISKONTO4", 0.0);
    params.set(u"@ISKONTO5", 0.0);
    params.set(u"@ISKONTO1TUTAR", exact(line.discount1));
    params.set(u"@ISKONTO2TUTAR", exact(line.discount2));
    params.set(u"@ISKONTO3TUTAR", 0.0);
    params.set(u"@ISKONTO4TUTAR", 0.0);
    params.set(u"@ISKONTO5TUTAR", 0.0);
    params.set(u"@FISISK1TUTAR", 0.0);
    params.set(u"@FISISK2TUTAR", 0.0);
    params.set(u"@OTPLANID", -1);
    params.set(u"@VADE_TARIHI", dates.today);
    params.set(u"@DEPOID", 1);
    params.set(u"@TESLIM_ED_MIKTAR", 0.0);
    params.set(u"@TESLIMEDILDI", 0);
    params.set(u"@PLAN_TESLIM_TAR", dates.tomorrow);
    params.set(u"@RESERVE", 0);
    params.set(u"@OZELGRUP1", -1);
    params.set(u"@OZELGRUP2", -1);
    params.set(u"@SUBEID", 1);
    params.set(u"@YETKIKODID", -1);
    params.set(u"@OWNER_STOK_ID", -1);
    params.set(u"@OWNER_TREE_ID", -1);
    return call;
}

SubmissionResult ended(SubmissionOutcome outcome, const QString &number, const QString &message)
{
    return {outcome, number, message, {}};
}

// The commit went out and its answer never came: the server may have
// committed or not. Only the database can tell, so ask it on a new session;
// either way the basket on the screen then shows the truth (the ordered
// lines left it in the same transaction as the order was written).
SubmissionAnswer confirmAfterLostCommit(const OrderSnapshot &order, data::Connection &session,
                                        const QString &number, const QString &lostMessage)
{
    SubmissionAnswer answer;
    bool saved = false;
    try {
        session.open();
        const Call lookup =
            statement(Id::OrderLookup, {{u"FN", number}, {u"CARIID", order.customerId}});
        saved = !firstSet(session.execute(lookup.text, lookup.params)).rows.isEmpty();
        answer.basket = order.basket.run(session);
    } catch (const sql::DatabaseError &error) {
        answer.result =
            ended(SubmissionOutcome::Unconfirmed, number,
                  QStringLiteral("Sipariş gönderilirken sunucu bağlantısı koptu (%1) ve yeniden "
                                 "kurulamadı (%2). Siparişin (%3) kaydedilip kaydedilmediği "
                                 "bilinmiyor: lütfen bağlantı düzelince \"Siparişlerim\" "
                                 "ekranından ve sepetinizden kontrol edin. Kaydedildiyse "
                                 "sipariş edilen ürünler sepetten çıkmıştır.")
                      .arg(lostMessage, error.message(), number));
        return answer;
    }
    answer.result =
        saved ? ended(SubmissionOutcome::Completed, number, kCompleted)
              : ended(SubmissionOutcome::NotSaved, number,
                      QStringLiteral("Sipariş gönderilirken sunucu bağlantısı koptu (%1). Sipariş "
                                     "kaydedilmedi; sepetiniz olduğu gibi duruyor. Lütfen "
                                     "siparişi yeniden gönderin.")
                          .arg(lostMessage));
    return answer;
}

} // namespace

QString OrderSubmission::noteText(const QString &plainText)
{
    if (plainText.isEmpty())
        return {};
    QString text;
    for (const QString &line : plainText.split(u'\n'))
        text += line + QStringLiteral("\r\n");
    return text;
}

SubmissionResult OrderSubmission::submit(const OrderRequest &request)
{
    const OrderSnapshot order = prepare(request);
    data::Connection &session = m_dm.ByteData;
    return finish(session.worker().call([&order, &session] { return run(order, session); }));
}

OrderSnapshot OrderSubmission::prepare(const OrderRequest &request) const
{
    if (!request.deliveryGroupId.isValid() || request.deliveryGroupId.isNull())
        throw sql::DatabaseError(QStringLiteral("Lütfen bir teslimat şekli seçiniz."));
    return {request,
            m_dm.Cari.fieldByName(u"ID"),
            m_dm.Cari.fieldByName(u"OZELGRUP5"),
            m_dm.Cari.fieldByName(u"ADI").toString(),
            QDateTime::currentDateTime(),
            declared(m_dm.BasketInsert),
            declared(m_dm.SiparisMaster),
            declared(m_dm.SiparisDetail),
            data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5)};
}

SubmissionAnswer OrderSubmission::run(const OrderSnapshot &order, data::Connection &session)
{
    const QVariant &customerId = order.customerId;
    const OrderDates dates(order.now);

    QString orderNumber;
    QString lostAtCommit;
    {
        data::TransactionGuard transaction(session);

        // The lock first: no other submission of this customer reads the
        // last number until this one has written its own or given up.
        QList<Call> reads{
            applicationLockCall(customerId),
            statement(Id::LastOrderNumber,
                      {{u"PARAM", QString(OrderNumber::prefix(customerId.toLongLong()) + u'%')}}),
            statement(Id::CustomerAddress, {{u"PARAM", customerId}}),
            statement(Id::MarkedBasketLines, {{u"CID", customerId}, {u"CGI", order.discountGroup}}),
        };
        const QList<sql::ExecResult> read = session.executeBatch(reads);
        if (read[0].returnStatus.value_or(-1) < 0)
            throw sql::DatabaseError(QStringLiteral(
                "Bu cari hesap için şu anda başka bir sipariş gönderiliyor. Lütfen biraz sonra "
                "tekrar deneyin."));
        const sql::ResultSet &lines = firstSet(read[3]);
        if (lines.rows.isEmpty()) {
            // Nothing was written: the lock goes, and the screen shows the basket again.
            session.rollbackTransaction();
            return {ended(SubmissionOutcome::NothingMarked, {},
                          QStringLiteral("Lütfen sepete ürün ekleyin ya da sepetteki ürünlerden "
                                         "sipariş etmek istediklerinize onay verin.")),
                    order.basket.run(session)};
        }
        // A line stored as 0 would be an order line of nothing at a price:
        // the dealer corrects it first, and nothing is written.
        const QStringList unorderable = unorderableProducts(lines);
        if (!unorderable.isEmpty()) {
            session.rollbackTransaction();
            return {ended(SubmissionOutcome::QuantityNotAboveZero, {},
                          QStringLiteral("Sepette miktarı sıfırdan büyük olmayan işaretli ürün "
                                         "var: %1. Sipariş gönderilmedi; lütfen bu ürünlerin "
                                         "miktarını düzeltin ya da işaretini kaldırın.")
                              .arg(unorderable.join(QStringLiteral(", ")))),
                    order.basket.run(session)};
        }
        const sql::ResultSet &last = firstSet(read[1]);
        orderNumber =
            OrderNumber::next(customerId.toLongLong(),
                              last.rows.isEmpty() ? QString() : last.value(0, u"FISNO").toString());

        // The marked lines saved again, the header with its note, and the
        // base unit of every line's product.
        QList<Call> header;
        for (int row = 0; row < lines.rows.size(); ++row) {
            header.append(basketSaveCall(order.basketSave, customerId,
                                         {lines.value(row, u"STOKID"), lines.value(row, u"MIKTAR"),
                                          lines.value(row, u"FIYAT"), lines.value(row, u"ONAY")},
                                         dates.now));
        }
        // Every amount is worked out once; the header sums the lines' own.
        QList<OrderLineAmounts> amounts;
        OrderTotals totals;
        for (int row = 0; row < lines.rows.size(); ++row) {
            amounts.append(OrderLineAmounts::of(lines, row));
            totals.add(amounts.constLast());
        }
        const qsizetype headerCallIndex = header.size();
        header.append(headerCall(order, orderNumber, dates, totals, firstSet(read[2])));
        header.append(statement(Id::OrderNote, {{u"P", order.request.note}, {u"FN", orderNumber}}));
        const qsizetype firstUnit = header.size();
        for (int row = 0; row < lines.rows.size(); ++row)
            header.append(statement(Id::BaseUnit, {{u"STKID", lines.value(row, u"STOKID")}}));
        const QList<sql::ExecResult> written = session.executeBatch(header);
        const QVariant headerId = header[headerCallIndex].params.value(u"@RETURNID");
        if (!headerId.isValid() || headerId.isNull())
            throw sql::DatabaseError(
                QStringLiteral("Sipariş başlığı yazıldı ama numarası (@RETURNID) dönmedi."));

        // The order lines, numbered from 1 in basket order, and the ordered
        // lines out of the basket.
        QList<Call> orderLines;
        for (int row = 0; row < lines.rows.size(); ++row) {
            orderLines.append(lineCall(order, row + 1, headerId, lines.value(row, u"STOKID"),
                                       amounts[row], baseUnitOf(written[firstUnit + row]), dates));
        }
        for (int row = 0; row < lines.rows.size(); ++row) {
            // Only the lines that were ordered leave the basket: a line
            // another user slot marks while this order is written stays for
            // the next one.
            orderLines.append(statement(Id::OrderedLineDelete, {{u"CARIID", customerId},
                                                                {u"ID", lines.value(row, u"ID")}}));
        }
        session.executeBatch(orderLines);

        // From the commit on the order can no longer be cancelled: once it
        // may have gone out, only the check below can tell what happened.
        try {
            transaction.commit();
        } catch (const sql::DatabaseError &error) {
            if (!error.isConnectionLost())
                throw;
            lostAtCommit = error.message();
        }
    }
    if (!lostAtCommit.isEmpty())
        return confirmAfterLostCommit(order, session, orderNumber, lostAtCommit);

    // The order is in: a basket that cannot be shown again now is reported
    // on its own, never as a failed order.
    SubmissionAnswer answer{ended(SubmissionOutcome::Completed, orderNumber, kCompleted), {}};
    try {
        answer.basket = order.basket.run(session);
    } catch (const sql::DatabaseError &error) {
        answer.result.basketError = error.message();
    }
    return answer;
}

SubmissionResult OrderSubmission::finish(SubmissionAnswer answer)
{
    if (answer.basket)
        data::loadBasket(m_dm, std::move(*answer.basket));
    return answer.result;
}

} // namespace b2b::orders
