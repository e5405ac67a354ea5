#include "orders/ordersubmission.h"

#include "catalogue/quantity.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "data/transactionguard.h"
#include "orders/basketsave.h"
#include "orders/orderamounts.h"
#include "orders/ordernumber.h"

#include <QGuiApplication>

namespace b2b::orders {

namespace {

void reportProgress(const OrderRequest &request, int done)
{
    if (request.progress)
        request.progress(done, OrderSubmission::kProgressSteps);
}

using sql::Call;
using sql::ParameterList;

const QString kNumberQuery = QStringLiteral(
    "SELECT FISNO FROM SIPARIS WHERE ID=(SELECT MAX(ID) FROM SIPARIS WHERE FISNO LIKE :PARAM)");
const QString kAddressQuery = QStringLiteral(
    "SELECT ADRES1,ADRES2,(SELECT IZAH FROM GRUP WHERE GRUP.ID=ADRES.ULKEID) AS ULKE,(SELECT "
    "IZAH FROM GRUP WHERE GRUP.ID=ADRES.SEHIRID) AS "
    "SEHIR,ILCE,POSTAKODU,VERGINO,VERGIDAIRESI FROM ADRES WHERE ADRES.BOLUMID=11200 AND "
    "ADRES.KARTID=:PARAM");
const QString kNoteUpdate =
    QStringLiteral("UPDATE SIPARIS SET ODURUMU=0,NOTLAR=:P WHERE FISNO=:FN");
const QString kUnitQuery = QStringLiteral("SELECT BIRIMID,KATSAYI FROM STK_BIRIM WHERE "
                                          "STK_BIRIM.STOKID=:STKID AND STK_BIRIM.SIRANO=0");
// Only the lines that were ordered leave the basket: a line another user
// slot marks while this order is written stays for the next one.
const QString kBasketDelete =
    QStringLiteral("DELETE FROM AKS_BASKET WHERE CARIID=:CARIID AND ONAY=1 AND ID=:ID");
const QString kOrderLookup =
    QStringLiteral("SELECT ID FROM SIPARIS WHERE FISNO=:FN AND CARIID=:CARIID");

const QStringList kAddressFields = {QStringLiteral("ADRES1"),  QStringLiteral("ADRES2"),
                                    QStringLiteral("ULKE"),    QStringLiteral("SEHIR"),
                                    QStringLiteral("ILCE"),    QStringLiteral("POSTAKODU"),
                                    QStringLiteral("VERGINO"), QStringLiteral("VERGIDAIRESI")};

constexpr int kOrderType = 20;
// Long enough for another user slot's submission to finish, short enough
// that a stuck one does not freeze this program for good.
constexpr int kLockTimeoutMs = 20000;

void showMessage(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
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
    ParameterList params({
        {QStringLiteral("@RETURN_VALUE"), sql::TypeInfo::integer(),
         sql::ParamDirection::ReturnValue},
        {QStringLiteral("@Resource"), sql::TypeInfo::text(255)},
        {QStringLiteral("@LockMode"), sql::TypeInfo::text(32)},
        {QStringLiteral("@LockOwner"), sql::TypeInfo::text(32)},
        {QStringLiteral("@LockTimeout"), sql::TypeInfo::integer()},
    });
    params.set(u"@Resource", OrderSubmission::lockResource(customerId));
    params.set(u"@LockMode", QStringLiteral("Exclusive"));
    // Held until the transaction ends, whichever way it ends.
    params.set(u"@LockOwner", QStringLiteral("Transaction"));
    params.set(u"@LockTimeout", kLockTimeoutMs);
    return Call::procedure(QStringLiteral("sp_getapplock"), params);
}

Call statement(const QString &text, std::initializer_list<std::pair<QStringView, QVariant>> values)
{
    ParameterList params;
    for (const auto &[name, value] : values)
        params.bind(name, value);
    return Call::statement(text, params);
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

Call headerCall(const data::TDM &dm, const QString &orderNumber, const OrderDates &dates,
                const OrderTotals &totals, const sql::ResultSet &address,
                const OrderRequest &request)
{
    ParameterList params = dm.SiparisMaster.params();
    params.clearValues();
    params.set(u"@TIP", kOrderType);
    params.set(u"@FISNO", orderNumber);
    params.set(u"@FISTAR", dates.today);
    params.set(u"@FISSAAT", dates.timeOfDay);
    params.set(u"@KDVDAHIL", 0);
    params.set(u"@KDVDAHILISK", 0);
    params.set(u"@CARIID", dm.Cari.fieldByName(u"ID"));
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
    params.set(u"@CARIADI", dm.Cari.fieldByName(u"ADI").toString());
    // The customer card's first address; without one, empty texts.
    for (const QString &name : kAddressFields)
        params.set(QString(u'@' + name),
                   address.rows.isEmpty() ? QString() : address.value(0, name).toString());
    params.set(u"@BASILDI", 0);
    params.set(u"@DOVIZLIHARCOUNT", 0);
    params.set(u"@OZELGRUP1", -1);
    params.set(u"@OZELGRUP2", request.deliveryGroupId);
    params.set(u"@OZELALAN1", QStringLiteral("B2B")); // entered through this client
    params.set(u"@OZELGRUP3", -1);
    params.set(u"@OZELGRUP4", -1);
    params.set(u"@OZELGRUP5", -1);
    params.set(u"@PLASIYERID", -1);
    params.set(u"@DOVIZID", 1);
    params.set(u"@SUBEID", 1);
    params.set(u"@YETKIKODID", -1);
    params.set(u"@ODURUMU", 0);
    return Call::procedure(dm.SiparisMaster.procedureName(), params);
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

Call lineCall(const data::TDM &dm, int lineNumber, const QVariant &headerId,
              const QVariant &productId, const OrderLineAmounts &line, const BaseUnit &unit,
              const OrderDates &dates)
{
    ParameterList params = dm.SiparisDetail.params();
    params.clearValues();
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
    return Call::procedure(dm.SiparisDetail.procedureName(), params);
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

QString OrderSubmission::lockResource(const QVariant &customerId)
{
    return QStringLiteral("B2B-FISNO-") + customerId.toString();
}

SubmissionResult OrderSubmission::submit(const OrderRequest &request)
{
    if (!request.deliveryGroupId.isValid() || request.deliveryGroupId.isNull())
        throw sql::DatabaseError(QStringLiteral("Lütfen bir teslimat şekli seçiniz."));

    data::Connection &connection = m_dm.ByteData;
    const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
    const OrderDates dates(QDateTime::currentDateTime());

    QString orderNumber;
    QString lostAtCommit;
    {
        data::TransactionGuard transaction(connection);

        // The lock first: no other submission of this customer reads the
        // last number until this one has written its own or given up.
        QList<Call> reads{
            applicationLockCall(customerId),
            statement(kNumberQuery,
                      {{u"PARAM", QString(OrderNumber::prefix(customerId.toLongLong()) + u'%')}}),
            statement(kAddressQuery, {{u"PARAM", customerId}}),
            statement(data::markedBasketQueryText(),
                      {{u"CID", customerId}, {u"CGI", m_dm.Cari.fieldByName(u"OZELGRUP5")}}),
        };
        const QList<sql::ExecResult> read = connection.executeBatch(reads);
        reportProgress(request, 1);
        if (read[0].returnStatus.value_or(-1) < 0)
            throw sql::DatabaseError(QStringLiteral(
                "Bu cari hesap için şu anda başka bir sipariş gönderiliyor. Lütfen biraz sonra "
                "tekrar deneyin."));
        const sql::ResultSet &lines = firstSet(read[3]);
        if (lines.rows.isEmpty()) {
            // Nothing was written: the lock goes, and the screen shows the basket again.
            connection.rollbackTransaction();
            reloadBasket();
            showMessage(QStringLiteral("Lütfen sepete ürün ekleyin ya da sepetteki ürünlerden "
                                       "sipariş etmek istediklerinize onay verin."));
            return {SubmissionOutcome::NothingMarked, {}};
        }
        // A line stored as 0 would be an order line of nothing at a price:
        // the dealer corrects it first, and nothing is written.
        const QStringList unorderable = unorderableProducts(lines);
        if (!unorderable.isEmpty()) {
            connection.rollbackTransaction();
            reloadBasket();
            showMessage(QStringLiteral("Sepette miktarı sıfırdan büyük olmayan işaretli ürün "
                                       "var: %1. Sipariş gönderilmedi; lütfen bu ürünlerin "
                                       "miktarını düzeltin ya da işaretini kaldırın.")
                            .arg(unorderable.join(QStringLiteral(", "))));
            return {SubmissionOutcome::QuantityNotAboveZero, {}};
        }
        const sql::ResultSet &last = firstSet(read[1]);
        orderNumber =
            OrderNumber::next(customerId.toLongLong(),
                              last.rows.isEmpty() ? QString() : last.value(0, u"FISNO").toString());

        // The marked lines saved again, the header with its note, and the
        // base unit of every line's product.
        QList<Call> header;
        for (int row = 0; row < lines.rows.size(); ++row) {
            header.append(basketSaveCall(m_dm, customerId,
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
        header.append(headerCall(m_dm, orderNumber, dates, totals, firstSet(read[2]), request));
        header.append(statement(kNoteUpdate, {{u"P", request.note}, {u"FN", orderNumber}}));
        const qsizetype firstUnit = header.size();
        for (int row = 0; row < lines.rows.size(); ++row)
            header.append(statement(kUnitQuery, {{u"STKID", lines.value(row, u"STOKID")}}));
        const QList<sql::ExecResult> written = connection.executeBatch(header);
        reportProgress(request, 2);
        const QVariant headerId = header[headerCallIndex].params.value(u"@RETURNID");
        if (!headerId.isValid() || headerId.isNull())
            throw sql::DatabaseError(
                QStringLiteral("Sipariş başlığı yazıldı ama numarası (@RETURNID) dönmedi."));

        // The order lines, numbered from 1 in basket order, and the ordered
        // lines out of the basket.
        QList<Call> orderLines;
        for (int row = 0; row < lines.rows.size(); ++row) {
            orderLines.append(lineCall(m_dm, row + 1, headerId, lines.value(row, u"STOKID"),
                                       amounts[row], baseUnitOf(written[firstUnit + row]), dates));
        }
        for (int row = 0; row < lines.rows.size(); ++row) {
            orderLines.append(statement(
                kBasketDelete, {{u"CARIID", customerId}, {u"ID", lines.value(row, u"ID")}}));
        }
        connection.executeBatch(orderLines);
        reportProgress(request, 3);

        try {
            transaction.commit();
        } catch (const sql::DatabaseError &error) {
            if (!error.isConnectionLost())
                throw;
            lostAtCommit = error.message();
        }
    }
    if (!lostAtCommit.isEmpty())
        return confirmAfterLostCommit(orderNumber, lostAtCommit);

    // The order is in: a basket that cannot be shown again now is reported
    // on its own, never as a failed order.
    try {
        reloadBasket();
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
    showMessage(QStringLiteral("Sipariş Tamamlandı"));
    return {SubmissionOutcome::Completed, orderNumber};
}

// The commit went out and its answer never came: the server may have
// committed or not. Only the database can tell, so ask it on a new session;
// either way the basket on the screen then shows the truth (the ordered
// lines left it in the same transaction as the order was written).
SubmissionResult OrderSubmission::confirmAfterLostCommit(const QString &number,
                                                         const QString &lostMessage)
{
    bool saved = false;
    try {
        m_dm.ByteData.open();
        saved = orderExists(number);
        reloadBasket();
    } catch (const sql::DatabaseError &error) {
        showMessage(QStringLiteral("Sipariş gönderilirken sunucu bağlantısı koptu (%1) ve yeniden "
                                   "kurulamadı (%2). Siparişin (%3) kaydedilip kaydedilmediği "
                                   "bilinmiyor: lütfen bağlantı düzelince \"Siparişlerim\" "
                                   "ekranından ve sepetinizden kontrol edin. Kaydedildiyse "
                                   "sipariş edilen ürünler sepetten çıkmıştır.")
                        .arg(lostMessage, error.message(), number));
        return {SubmissionOutcome::Unconfirmed, number};
    }
    if (saved) {
        showMessage(QStringLiteral("Sipariş Tamamlandı"));
        return {SubmissionOutcome::Completed, number};
    }
    showMessage(QStringLiteral("Sipariş gönderilirken sunucu bağlantısı koptu (%1). Sipariş "
                               "kaydedilmedi; sepetiniz olduğu gibi duruyor. Lütfen siparişi "
                               "yeniden gönderin.")
                    .arg(lostMessage));
    return {SubmissionOutcome::NotSaved, number};
}

bool OrderSubmission::orderExists(const QString &number)
{
    data::Query &lookup = m_dm.General;
    lookup.close();
    lookup.setSql(kOrderLookup);
    lookup.setParam(u"FN", number);
    lookup.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    lookup.open();
    const bool found = !lookup.isEmpty();
    lookup.close();
    return found;
}

void OrderSubmission::reloadBasket()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup5);
}

} // namespace b2b::orders
