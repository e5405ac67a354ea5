/*
 * Tests order submission from a customer's marked basket lines, once for each backend row. Each
 * test runs OrderSubmission::submit on a fresh OrdersFixture and then checks the returned result
 * and the rows left in SIPARIS, SIP_HAR and AKS_BASKET. On the SQL Server backend it also checks
 * the calls the simulator logged. The helpers in the anonymous namespace turn that log into
 * LoggedCall records and filter them by procedure or by exact statement text, while ErpState takes
 * a snapshot of row counts so the fault test can tell a whole order from none. The fault and race
 * tests build their own TDM so they can inject failures or run two sessions at once.
 */
#include "data/backendfactory.h"
#include "data/basketquery.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "orders/ordernumber.h"
#include "orders/ordersubmission.h"
#include "tests/gateway/gatewayrow.h"
#include "tests/orders/faultybackend.h"
#include "tests/orders/ordersfixture.h"

#include <QJsonArray>
#include <QTest>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::testing;
using orders::OrderRequest;
using orders::OrderSubmission;
using orders::SubmissionOutcome;

namespace {

// Expected SubmissionResult::message on a completed order, compared exactly, so it must match the
// submission's text character for character.
const QString kCompleted = QStringLiteral("Sipariş Tamamlandı");
// Expected message when no basket line is marked (ONAY=1), whether the basket is empty or holds
// only unmarked lines.
const QString kNothingMarked = QStringLiteral(
    "Lütfen sepete ürün ekleyin ya da sepetteki ürünlerden sipariş etmek istediklerinize onay "
    "verin.");

// Builds a request for the cargo shipping choice, which lands in the header's OZELGRUP2. The note
// goes through noteText, so a note of "Not" is sent and stored as "Not\r\n".
OrderRequest cargoOrder(const QString &note = {})
{
    return {OrdersFixture::kCargo, OrderSubmission::noteText(note)};
}

// One call as the simulator logged it: a procedure with its parameters, or
// a statement (procedure "sp_executesql") with its text and parameters.
struct LoggedCall {
    // Empty for a plain statement call, whose procedure is "sp_executesql".
    QString procedure;
    // Exact SQL text, matched character for character by statementsOf; empty for a plain procedure
    // call.
    QString statement;
    // Each element is an object with at least "name", "type" and "value", and "output" for output
    // parameters.
    QJsonArray parameters;

    // Matches the name case-insensitively and returns the first match. An absent name yields an
    // empty object, so the checks that follow fail on a null value instead of crashing.
    QJsonObject parameter(const QString &name) const
    {
        for (const QJsonValue value : parameters) {
            if (value[u"name"].toString().compare(name, Qt::CaseInsensitive) == 0)
                return value.toObject();
        }
        return {};
    }
    // Names in logged order. Tests compare this list against a parameter collection's declaration
    // order.
    QStringList names() const
    {
        QStringList list;
        for (const QJsonValue value : parameters)
            list.append(value[u"name"].toString());
        return list;
    }
};

// Every call of the requests logged after request `after`, in order: a
// request of several calls lists them, a request of one is that call.
QList<LoggedCall> loggedCalls(const QList<QJsonObject> &requests, int after)
{
    // For example, with after = 10 only requests whose "n" is 11 or more are kept. Non-RPC
    // requests such as plain batches are skipped.
    QList<LoggedCall> calls;
    for (const QJsonObject &request : requests) {
        if (request[u"n"].toInt() <= after || request[u"kind"].toString() != u"rpc")
            continue;
        // A batched RPC request carries its calls under "calls". A single RPC keeps procedure,
        // statement and parameters at the top level.
        const QJsonArray nested = request[u"calls"].toArray();
        if (nested.isEmpty()) {
            calls.append({request[u"procedure"].toString(), request[u"statement"].toString(),
                          request[u"parameters"].toArray()});
            continue;
        }
        for (const QJsonValue call : nested) {
            calls.append({call[u"procedure"].toString(), call[u"statement"].toString(),
                          call[u"parameters"].toArray()});
        }
    }
    return calls;
}

// Matches the procedure case-insensitively, so the procedure name a test asks for need not match
// the logged name's case.
QList<LoggedCall> callsOf(const QList<LoggedCall> &calls, const QString &procedure)
{
    QList<LoggedCall> found;
    for (const LoggedCall &call : calls) {
        if (call.procedure.compare(procedure, Qt::CaseInsensitive) == 0)
            found.append(call);
    }
    return found;
}

// Exact, case-sensitive match on the whole statement text, so any change to the SQL the submission
// sends breaks these lookups.
QList<LoggedCall> statementsOf(const QList<LoggedCall> &calls, const QString &text)
{
    QList<LoggedCall> found;
    for (const LoggedCall &call : calls) {
        if (call.statement == text)
            found.append(call);
    }
    return found;
}

// What the ERP holds after a submission that may have failed.
struct ErpState {
    // Count of SIPARIS rows, the order headers.
    int orders = 0;
    // Count of SIP_HAR rows, the order lines.
    int orderLines = 0;
    // Count of AKS_BASKET rows, including unmarked ones.
    int basketLines = 0;
    // NOTLAR of the single order; left empty when there is no order.
    QString note;
};

ErpState erpState(OrdersFixture &erp)
{
    ErpState state;
    state.orders = erp.count(u"SIPARIS"_s);
    state.orderLines = erp.count(u"SIP_HAR"_s);
    state.basketLines = erp.count(u"AKS_BASKET"_s);
    // The note query assumes at most one SIPARIS row, which is what the fault test sets up.
    if (state.orders > 0)
        state.note = erp.scalar(u"SELECT NOTLAR FROM SIPARIS"_s).toString();
    return state;
}

// A basket line of the money cases: product, quantity, gross price.
struct MoneyLine {
    // Product ID. Product 12 carries no VAT and product 13 has no base unit, as the edge cases
    // show.
    int product;
    // A double, so fractional quantities such as 0.1 reach the basket unrounded.
    double quantity;
    // Gross price, VAT included.
    double price;
};

} // namespace

// Registers MoneyLine so that QList<MoneyLine> can serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(MoneyLine)

class TestOrderSubmission : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Global data rows, so that every test function runs once for each backend that addBackendRows
    // adds. currentBackend() names the row in use.
    void initTestCase_data() { addBackendRows(); }

    void threeLineOrder();
    void wireOfThreeLineOrder();
    void roundTripsDoNotGrowWithLines();
    void headerIsTheSumOfItsLines_data();
    void headerIsTheSumOfItsLines();
    void edgeCases_data();
    void edgeCases();
    void nextNumber_data();
    void nextNumber();
    void tooLongNumberIsRefusedBeforeWriting();
    void nothingMarked_data();
    void nothingMarked();
    void lineOfNoQuantityIsNotOrdered_data();
    void lineOfNoQuantityIsNotOrdered();
    void orderHoldsWhatTheDatabaseHolds();
    void longNoteIsStoredWhole();
    void faults_data();
    void faults();
    void simultaneousSubmissionsOfOneCustomer();
};

void TestOrderSubmission::threeLineOrder()
{
    // The fixture opens customer 1, the one whose code is 120.01, on erp.dm. The three lines added
    // next are marked.
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    // A fourth argument of 0 adds the line unmarked (ONAY=0). Its ID is kept so the test can show
    // that this line alone stays in the basket.
    const int unmarked = erp.addLine(13, 1, 10, 0);

    const orders::SubmissionResult result =
        OrderSubmission(*erp.dm).submit(cargoOrder(u"İlk satır\nİkinci satır"_s));

    QCOMPARE(result.outcome, SubmissionOutcome::Completed);
    // The first order of customer 1 takes suffix 0001, since the fixture starts with no earlier
    // B2B-1- number.
    QCOMPARE(result.orderNumber, u"B2B-1-0001"_s);
    QCOMPARE(result.message, kCompleted);
    QVERIFY(result.basketError.isEmpty());

    const QList<QVariantMap> headers = erp.rows(u"SELECT * FROM SIPARIS"_s);
    QCOMPARE(headers.size(), 1);
    const QVariantMap &header = headers.first();
    QCOMPARE(header[u"FISNO"_s].toString(), u"B2B-1-0001"_s);
    QCOMPARE(header[u"TIP"_s].toInt(), 20);
    QCOMPARE(header[u"CARIID"_s].toInt(), 1);
    QCOMPARE(header[u"CARIADI"_s].toString(), u"ÖZGÜR OTO"_s);
    // Header figures are sums over the three lines: goods 450 less line discounts 59 gives
    // ARATOPLAM 391, and adding VAT 70 gives GENELTOPLAM 461.
    QCOMPARE(header[u"STOKTOPLAM"_s].toDouble(), 450.0);
    QCOMPARE(header[u"KALEMISKTOPLAM"_s].toDouble(), 59.0);
    QCOMPARE(header[u"KALEMKDVTOPLAM"_s].toDouble(), 70.0);
    QCOMPARE(header[u"ARATOPLAM"_s].toDouble(), 391.0);
    QCOMPARE(header[u"FISKDVTUTARI"_s].toDouble(), 70.0);
    QCOMPARE(header[u"GENELTOPLAM"_s].toDouble(), 461.0);
    QCOMPARE(header[u"GENELTOPLAM_RAPOR"_s].toDouble(), 461.0);
    QCOMPARE(header[u"ADRES1"_s].toString(), u"ATATÜRK CAD. 1"_s);
    QCOMPARE(header[u"ADRES2"_s].toString(), u"KAT 2"_s);
    QCOMPARE(header[u"ULKE"_s].toString(), u"TÜRKİYE"_s);
    QCOMPARE(header[u"SEHIR"_s].toString(), u"İSTANBUL"_s);
    QCOMPARE(header[u"ILCE"_s].toString(), u"KADIKÖY"_s);
    QCOMPARE(header[u"POSTAKODU"_s].toString(), u"34710"_s);
    QCOMPARE(header[u"VERGINO"_s].toString(), u"1234567890"_s);
    QCOMPARE(header[u"VERGIDAIRESI"_s].toString(), u"KADIKÖY VD"_s);
    QCOMPARE(header[u"OZELGRUP2"_s].toInt(), OrdersFixture::kCargo);
    QCOMPARE(header[u"OZELALAN1"_s].toString(), u"B2B"_s);
    QCOMPARE(header[u"ODURUMU"_s].toInt(), 0);
    // noteText turns each "\n" into "\r\n" and ends the text with "\r\n".
    QCOMPARE(header[u"NOTLAR"_s].toString(), u"İlk satır\r\nİkinci satır\r\n"_s);

    const QList<QVariantMap> lines = erp.rows(u"SELECT * FROM SIP_HAR ORDER BY SIRANO"_s);
    QCOMPARE(lines.size(), 3);
    QHash<int, QVariantMap> byProduct;
    for (int i = 0; i < lines.size(); ++i) {
        // SIRANO counts from 1 in SIP_HAR's own order. Products are then looked up by KARTID,
        // because the order of the lines is not tied to product.
        QCOMPARE(lines[i][u"SIRANO"_s].toInt(), i + 1);
        QCOMPARE(lines[i][u"FISID"_s], header[u"ID"_s]);
        byProduct.insert(lines[i][u"KARTID"_s].toInt(), lines[i]);
    }
    // FB-100: net 100, 10 % then 5 %; base unit 3 × 1.
    QCOMPARE(byProduct[10][u"MIKTAR"_s].toDouble(), 2.0);
    QCOMPARE(byProduct[10][u"FIYAT"_s].toDouble(), 100.0);
    QCOMPARE(byProduct[10][u"TUTAR"_s].toDouble(), 200.0);
    // Discounts apply in turn: 10 % of 200 is 20, then 5 % of the remaining 180 is 9, which leaves
    // a VAT base of 171.
    QCOMPARE(byProduct[10][u"ISKONTO1TUTAR"_s].toDouble(), 20.0);
    QCOMPARE(byProduct[10][u"ISKONTO2TUTAR"_s].toDouble(), 9.0);
    QCOMPARE(byProduct[10][u"KDVMATRAHI"_s].toDouble(), 171.0);
    QCOMPARE(byProduct[10][u"KDVTUTARI"_s].toDouble(), 40.0);
    QCOMPARE(byProduct[10][u"BIRIMID"_s].toInt(), 3);
    // YF-200: net 50, 20 %; base unit factor 2.5.
    QCOMPARE(byProduct[11][u"ISKONTO1"_s].toDouble(), 20.0);
    QCOMPARE(byProduct[11][u"KDVMATRAHI"_s].toDouble(), 120.0);
    QCOMPARE(byProduct[11][u"BIRIM2KATSAYI"_s].toDouble(), 2.5);
    // KT-300: no VAT, so its base is the whole net amount.
    QCOMPARE(byProduct[12][u"KDVMATRAHI"_s].toDouble(), 100.0);
    QCOMPARE(byProduct[12][u"KDVTUTARI"_s].toDouble(), 0.0);

    // The ordered lines left the basket; the unmarked one stayed.
    const QList<QVariantMap> basket = erp.rows(u"SELECT ID, ONAY FROM AKS_BASKET"_s);
    QCOMPARE(basket.size(), 1);
    QCOMPARE(basket.first()[u"ID"_s].toInt(), unmarked);
    QCOMPARE(basket.first()[u"ONAY"_s].toInt(), 0);
    // The screen's basket is open again, without the filter.
    QVERIFY(erp.dm->BasketGet.isOpen());
    QCOMPARE(erp.dm->BasketGet.recordCount(), 1);
}

void TestOrderSubmission::wireOfThreeLineOrder()
{
    // The call log comes from the SQL Server simulator, so the other backends have nothing to
    // inspect.
    if (currentBackend() != kSqlServerBackend)
        QSKIP("The wire is the SQL Server backend's.");
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    // The fixture's setup requests are logged as well. Counting from here keeps only the
    // submission's calls.
    const int before = erp.simulator()->requestCount();
    OrderSubmission(*erp.dm).submit(cargoOrder(u"Not"_s));
    const QList<LoggedCall> calls = loggedCalls(erp.requests(), before);

    const QDate today = QDate::currentDate();
    // Date parameters are compared as text that starts with the ISO date, because the log writes
    // datetimes as "yyyy-MM-dd hh:mm:ss...".
    const QString todayText = today.toString(Qt::ISODate);

    // The lock on the customer's numbers comes first, then the number.
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.first().procedure, u"sp_getapplock"_s);
    // The application lock is named per customer, here customer 1, so only submissions of the same
    // customer wait on each other. Its owner is the transaction, so the lock is released when the
    // transaction ends.
    QCOMPARE(calls.first().parameter(u"@Resource"_s)[u"value"].toString(), u"B2B-FISNO-1"_s);
    QCOMPARE(calls.first().parameter(u"@LockOwner"_s)[u"value"].toString(), u"Transaction"_s);
    const QList<LoggedCall> number = statementsOf(
        calls, u"SELECT FISNO FROM SIPARIS WHERE ID=(SELECT MAX(ID) FROM SIPARIS WHERE FISNO "
               "LIKE @PARAM)"_s);
    QCOMPARE(number.size(), 1);
    // The trailing dash in the LIKE pattern keeps customer 1 from matching customer 12's numbers.
    QCOMPARE(number.first().parameter(u"@PARAM"_s)[u"value"].toString(), u"B2B-1-%"_s);
    QCOMPARE(statementsOf(calls, u"SELECT ADRES1,ADRES2,(SELECT IZAH FROM GRUP WHERE "
                                 "GRUP.ID=ADRES.ULKEID) AS ULKE,(SELECT IZAH FROM GRUP WHERE "
                                 "GRUP.ID=ADRES.SEHIRID) AS "
                                 "SEHIR,ILCE,POSTAKODU,VERGINO,VERGIDAIRESI FROM ADRES WHERE "
                                 "ADRES.BOLUMID=11200 AND ADRES.KARTID=@PARAM"_s)
                 .size(),
             1);

    // Every marked line saved again.
    QCOMPARE(callsOf(calls, u"AKS_BASKET_INSERT"_s).size(), 3);

    // The header: every parameter in declaration order, with its type and value.
    const QList<LoggedCall> headers = callsOf(calls, u"MB_SIPARIS_INSERT_MT_B2B"_s);
    QCOMPARE(headers.size(), 1);
    const LoggedCall &header = headers.first();
    QStringList declared;
    for (const sql::Parameter &p : erp.dm->SiparisMaster.params().items())
        declared.append(p.spec.name);
    // Every declared parameter of SiparisMaster has to be on the wire, in declaration order, which
    // catches any parameter that is added, dropped or reordered.
    QCOMPARE(header.names(), declared);
    const auto expectHeader = [&](const QString &name, const QString &type,
                                  const QJsonValue &value) {
        const QJsonObject p = header.parameter(name);
        QCOMPARE(p[u"type"].toString(), type);
        QCOMPARE(p[u"value"], value);
    };
    expectHeader(u"@TIP"_s, u"smallint"_s, u"20"_s);
    expectHeader(u"@FISNO"_s, u"varchar(15)"_s, u"B2B-1-0001"_s);
    expectHeader(u"@CARIID"_s, u"int"_s, u"1"_s);
    // -1 is written to OTPLANID as is.
    expectHeader(u"@OTPLANID"_s, u"int"_s, u"-1"_s);
    expectHeader(u"@STOKTOPLAM"_s, u"decimal(18,4)"_s, u"450.0000"_s);
    expectHeader(u"@KALEMISKTOPLAM"_s, u"decimal(18,4)"_s, u"59.0000"_s);
    expectHeader(u"@KALEMKDVTOPLAM"_s, u"decimal(18,4)"_s, u"70.0000"_s);
    expectHeader(u"@ISKORAN1"_s, u"decimal(5,2)"_s, u"0.00"_s);
    expectHeader(u"@ARATOPLAM"_s, u"decimal(18,4)"_s, u"391.0000"_s);
    expectHeader(u"@GENELTOPLAM"_s, u"decimal(18,4)"_s, u"461.0000"_s);
    expectHeader(u"@KUR_RAPOR"_s, u"decimal(10,6)"_s, u"1.000000"_s);
    expectHeader(u"@OZELGRUP2"_s, u"int"_s, QString::number(OrdersFixture::kCargo));
    expectHeader(u"@OZELALAN1"_s, u"varchar(40)"_s, u"B2B"_s);
    for (const QString &unassigned :
         {u"@OZELALAN2"_s, u"@OZELALAN3"_s, u"@OZELALAN4"_s, u"@OZELALAN5"_s})
        expectHeader(unassigned, u"varchar(40)"_s, QJsonValue::Null);
    expectHeader(u"@RETURNID"_s, u"int"_s, QJsonValue::Null);
    // RETURNID is sent as NULL and flagged as output. It is the only way the header's new ID comes
    // back for the lines.
    QVERIFY(header.parameter(u"@RETURNID"_s)[u"output"].toBool());
    QVERIFY2(
        header.parameter(u"@FISTAR"_s)[u"value"].toString().startsWith(todayText + u" 00:00:00"),
        qPrintable(header.parameter(u"@FISTAR"_s)[u"value"].toString()));
    // FISSAAT carries only the time of day, on the 1899-12-30 base date, with the datetime type.
    QVERIFY2(header.parameter(u"@FISSAAT"_s)[u"value"].toString().startsWith(u"1899-12-30 "),
             qPrintable(header.parameter(u"@FISSAAT"_s)[u"value"].toString()));
    QCOMPARE(header.parameter(u"@FISSAAT"_s)[u"type"].toString(), u"datetime"_s);

    const QList<LoggedCall> notes =
        statementsOf(calls, u"UPDATE SIPARIS SET ODURUMU=0,NOTLAR=@P WHERE FISNO=@FN"_s);
    QCOMPARE(notes.size(), 1);
    // The update sets the note after the header insert, keyed by the order number.
    QCOMPARE(notes.first().parameter(u"@P"_s)[u"value"].toString(), u"Not\r\n"_s);
    // One unit lookup per line, by stock ID and SIRANO 0.
    QCOMPARE(statementsOf(calls, u"SELECT BIRIMID,KATSAYI FROM STK_BIRIM WHERE "
                                 "STK_BIRIM.STOKID=@STKID AND STK_BIRIM.SIRANO=0"_s)
                 .size(),
             3);

    // The lines: numbered 1, 2, 3 under the header's new ID.
    const int headerId = erp.scalar(u"SELECT ID FROM SIPARIS"_s).toInt();
    const QList<LoggedCall> lines = callsOf(calls, u"MB_SIPARIS_INSUPD_DT"_s);
    QCOMPARE(lines.size(), 3);
    QStringList lineParameters;
    for (const sql::Parameter &p : erp.dm->SiparisDetail.params().items()) {
        // The logged call lists no return-value parameter, so those are left out of the expected
        // names.
        if (p.spec.direction != sql::ParamDirection::ReturnValue)
            lineParameters.append(p.spec.name);
    }
    // The planned delivery date of each line is tomorrow at midnight.
    const QString tomorrow = today.addDays(1).toString(Qt::ISODate) + u" 00:00:00";
    for (int i = 0; i < lines.size(); ++i) {
        const LoggedCall &line = lines[i];
        QCOMPARE(line.names(), lineParameters);
        QCOMPARE(line.parameter(u"@SIRANO"_s)[u"value"].toString(), QString::number(i + 1));
        QCOMPARE(line.parameter(u"@SIRANO"_s)[u"type"].toString(), u"smallint"_s);
        QCOMPARE(line.parameter(u"@SIPFISID"_s)[u"value"].toString(), QString::number(headerId));
        QCOMPARE(line.parameter(u"@KARTTIPI"_s)[u"value"].toString(), u"S"_s);
        QCOMPARE(line.parameter(u"@KARTTIPI"_s)[u"type"].toString(), u"varchar(1)"_s);
        QCOMPARE(line.parameter(u"@MIKTAR"_s)[u"type"].toString(), u"decimal(18,3)"_s);
        QCOMPARE(line.parameter(u"@FIYAT"_s)[u"type"].toString(), u"decimal(18,6)"_s);
        QCOMPARE(line.parameter(u"@KUR_YEREL"_s)[u"value"].toString(), u"1.000000"_s);
        QVERIFY(line.parameter(u"@PLAN_TESLIM_TAR"_s)[u"value"].toString().startsWith(tomorrow));
        for (const QString &unassigned : {u"@OZELALAN1"_s, u"@OZELALAN2"_s, u"@ACIKLAMA"_s})
            QCOMPARE(line.parameter(unassigned)[u"value"], QJsonValue(QJsonValue::Null));
    }
    // Lines are not matched by position, so the FB-100 line is found by KARTID 10.
    const LoggedCall *first = nullptr;
    for (const LoggedCall &line : lines) {
        if (line.parameter(u"@KARTID"_s)[u"value"].toString() == u"10")
            first = &line;
    }
    QVERIFY(first);
    // Values go out as text at the scale of each parameter's type: decimal(18,3) quantity "2.000",
    // decimal(18,6) price "100.000000", decimal(18,4) amounts.
    QCOMPARE(first->parameter(u"@MIKTAR"_s)[u"value"].toString(), u"2.000"_s);
    QCOMPARE(first->parameter(u"@FIYAT"_s)[u"value"].toString(), u"100.000000"_s);
    QCOMPARE(first->parameter(u"@TUTAR"_s)[u"value"].toString(), u"200.0000"_s);
    QCOMPARE(first->parameter(u"@KDVORANI"_s)[u"value"].toString(), u"20.00"_s);
    QCOMPARE(first->parameter(u"@KDVMATRAHI"_s)[u"value"].toString(), u"171.0000"_s);
    QCOMPARE(first->parameter(u"@ISKONTO2TUTAR"_s)[u"value"].toString(), u"9.0000"_s);
    QCOMPARE(first->parameter(u"@BIRIM1KATSAYI"_s)[u"value"].toString(), u"1.000"_s);

    // The basket delete names the ordered lines.
    QCOMPARE(statementsOf(calls, u"DELETE FROM AKS_BASKET WHERE CARIID=@CARIID AND ONAY=1 AND "
                                 "ID=@ID"_s)
                 .size(),
             3);
}

void TestOrderSubmission::roundTripsDoNotGrowWithLines()
{
    if (currentBackend() != kSqlServerBackend)
        QSKIP("Round trips are counted on the wire.");
    QList<int> requests;
    // Runs once with 1 line and once with 30 lines. The lines cycle through products 10 to 13 with
    // quantities 1 to 30.
    for (int lines : {1, 30}) {
        OrdersFixture erp(currentBackend());
        for (int i = 0; i < lines; ++i)
            erp.addLine(10 + i % 4, 1 + i, 10);
        const int before = erp.simulator()->requestCount();
        OrderSubmission(*erp.dm).submit(cargoOrder());
        QCOMPARE(erp.count(u"SIP_HAR"_s), lines);
        requests.append(erp.simulator()->requestCount() - before);
    }
    // Equal counts show that the lines are batched: adding lines does not add round trips. The cap
    // of 7 bounds the whole submission.
    QCOMPARE(requests[1], requests[0]);
    QVERIFY2(requests[0] <= 7, qPrintable(QString::number(requests[0])));
}

void TestOrderSubmission::headerIsTheSumOfItsLines_data()
{
    QTest::addColumn<QList<MoneyLine>>("basket");
    QTest::addColumn<QString>("grandTotal");
    // Net 0.833333 three times: lines of 0.8333 each, where the unrounded
    // sum would make a header of 2.5000 over lines of 2.4999.
    QTest::newRow("thirds of VAT-inclusive prices")
        << QList<MoneyLine>{{10, 1, 1.0}, {11, 1, 1.0}, {13, 1, 1.0}} << u"2.7125"_s;
    // 0.1, 0.7 and 0.2 have no exact double form, so the amounts have to be computed in decimal to
    // reach 4.7746.
    QTest::newRow("tenths that a double cannot hold")
        << QList<MoneyLine>{{12, 3, 0.1}, {10, 7, 0.7}, {11, 1, 0.2}} << u"4.7746"_s;
    // 0.33335 and 3 × 0.277792 = 0.833376 round up to 0.3334 and 0.8334 on
    // their lines; their unrounded sum would round to 1.1667.
    QTest::newRow("half of the fourth decimal")
        << QList<MoneyLine>{{12, 1, 0.33335}, {13, 3, 0.33335}} << u"1.3335"_s;
}

// Adds up every line as stored, at four decimals, and requires each header figure to equal that
// sum. The last check pins the grand total to the row's exact text.
void TestOrderSubmission::headerIsTheSumOfItsLines()
{
    QFETCH(QList<MoneyLine>, basket);
    OrdersFixture erp(currentBackend());
    for (const MoneyLine &line : basket)
        erp.addLine(line.product, line.quantity, line.price);
    QCOMPARE(OrderSubmission(*erp.dm).submit(cargoOrder()).outcome, SubmissionOutcome::Completed);

    // Every figure as the ERP holds it, at its column's four decimals.
    const auto amount = [](const QVariant &value) {
        // Turns any stored value into a Decimal at scale 4, the scale of the amount columns.
        return sql::Decimal::fromVariant(value).rescaled(4);
    };
    sql::Decimal goods = amount(0);
    sql::Decimal discount = amount(0);
    sql::Decimal vat = amount(0);
    const QList<QVariantMap> lines = erp.rows(u"SELECT * FROM SIP_HAR"_s);
    QCOMPARE(lines.size(), basket.size());
    for (const QVariantMap &line : lines) {
        const QString product = line[u"KARTID"_s].toString();
        const sql::Decimal lineAmount = amount(line[u"TUTAR"_s]);
        const sql::Decimal lineDiscount =
            amount(line[u"ISKONTO1TUTAR"_s]) + amount(line[u"ISKONTO2TUTAR"_s]);
        // TUTAR must equal MIKTAR × FIYAT rounded to four decimals, worked out in Decimal and not
        // in double.
        QCOMPARE(lineAmount,
                 amount(QVariant::fromValue(sql::Decimal::fromVariant(line[u"MIKTAR"_s])
                                            * sql::Decimal::fromVariant(line[u"FIYAT"_s]))));
        // Product 12 is skipped because its VAT base is the whole TUTAR, not TUTAR less its
        // discounts.
        if (product != u"12")
            QCOMPARE(amount(line[u"KDVMATRAHI"_s]), lineAmount - lineDiscount);
        goods += lineAmount;
        discount += lineDiscount;
        vat += amount(line[u"KDVTUTARI"_s]);
    }

    const QList<QVariantMap> headers = erp.rows(u"SELECT * FROM SIPARIS"_s);
    QCOMPARE(headers.size(), 1);
    const QVariantMap &header = headers.first();
    QCOMPARE(amount(header[u"STOKTOPLAM"_s]), goods);
    QCOMPARE(amount(header[u"KALEMISKTOPLAM"_s]), discount);
    QCOMPARE(amount(header[u"KALEMKDVTOPLAM"_s]), vat);
    // With no header-level discount, FISKDVTUTARI equals the sum of the line VAT.
    QCOMPARE(amount(header[u"FISKDVTUTARI"_s]), vat);
    QCOMPARE(amount(header[u"ARATOPLAM"_s]), goods - discount);
    QCOMPARE(amount(header[u"GENELTOPLAM"_s]), goods - discount + vat);
    QCOMPARE(amount(header[u"GENELTOPLAM_RAPOR"_s]), goods - discount + vat);
    QTEST(amount(header[u"GENELTOPLAM"_s]).toString(), "grandTotal");
}

void TestOrderSubmission::edgeCases_data()
{
    QTest::addColumn<QString>("previousNumber");
    QTest::addColumn<QString>("expectedNumber");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("discountGroup");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QList<int>>("unmarked");

    const QList<int> one{10};
    // Column order: previous number, expected number, address row kept, discount group kept,
    // marked products, unmarked products.
    QTest::newRow("first order") << QString() << u"B2B-1-0001"_s << true << true << one
                                 << QList<int>{};
    QTest::newRow("0041 -> 0042") << u"B2B-1-0041"_s << u"B2B-1-0042"_s << true << true << one
                                  << QList<int>{};
    QTest::newRow("0999 -> 1000") << u"B2B-1-0999"_s << u"B2B-1-1000"_s << true << true << one
                                  << QList<int>{};
    // The suffix simply grows to five digits once it passes 9999. For customer 1, "B2B-1-10000" is
    // 11 characters, well within the 15 the number column holds.
    QTest::newRow("9999 -> 10000")
        << u"B2B-1-9999"_s << u"B2B-1-10000"_s << true << true << one << QList<int>{};
    QTest::newRow("10000 -> 10001")
        << u"B2B-1-10000"_s << u"B2B-1-10001"_s << true << true << one << QList<int>{};
    QTest::newRow("VAT-0 line") << QString() << u"B2B-1-0001"_s << true << true << QList<int>{12}
                                << QList<int>{};
    QTest::newRow("no base unit") << QString() << u"B2B-1-0001"_s << true << true << QList<int>{13}
                                  << QList<int>{};
    QTest::newRow("no address row")
        << QString() << u"B2B-1-0001"_s << false << true << one << QList<int>{};
    // With OZELGRUP5 cleared, the customer has no discount group, so no line discount may apply.
    QTest::newRow("empty OZELGRUP5")
        << QString() << u"B2B-1-0001"_s << true << false << QList<int>{10, 11} << QList<int>{};
    QTest::newRow("part of the basket marked")
        << QString() << u"B2B-1-0001"_s << true << true << QList<int>{10} << QList<int>{11, 12};
}

void TestOrderSubmission::edgeCases()
{
    QFETCH(QString, previousNumber);
    QFETCH(QString, expectedNumber);
    QFETCH(bool, address);
    QFETCH(bool, discountGroup);
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, unmarked);

    OrdersFixture erp(currentBackend());
    // An existing order with this number seeds the sequence. An empty number means no earlier
    // order.
    if (!previousNumber.isEmpty())
        erp.exec(
            u"INSERT INTO SIPARIS (TIP, FISNO, CARIID) VALUES (20, '%1', 1)"_s.arg(previousNumber));
    if (!address)
        erp.exec(u"DELETE FROM ADRES"_s);
    if (!discountGroup) {
        erp.exec(u"UPDATE CARI SET OZELGRUP5 = NULL WHERE ID = 1"_s);
        // Reopens the customer so that the submission sees the cleared OZELGRUP5.
        erp.openCustomer(u"120.01"_s);
    }
    // Marked lines are added at quantity 2 and price 120. Unmarked ones (fourth argument 0) at
    // quantity 1 and price 60.
    for (int product : marked)
        erp.addLine(product, 2, 120);
    for (int product : unmarked)
        erp.addLine(product, 1, 60, 0);

    const orders::SubmissionResult result = OrderSubmission(*erp.dm).submit(cargoOrder());
    QCOMPARE(result.orderNumber, expectedNumber);

    const QList<QVariantMap> headers =
        erp.rows(u"SELECT * FROM SIPARIS WHERE FISNO='%1'"_s.arg(expectedNumber));
    QCOMPARE(headers.size(), 1);
    const QVariantMap &header = headers.first();
    const QStringList addressFields{u"ADRES1"_s, u"ADRES2"_s,    u"ULKE"_s,    u"SEHIR"_s,
                                    u"ILCE"_s,   u"POSTAKODU"_s, u"VERGINO"_s, u"VERGIDAIRESI"_s};
    // Every address field is filled when the ADRES row exists and empty when it does not; the
    // missing row must not stop the order.
    for (const QString &field : addressFields)
        QCOMPARE(header[field].toString().isEmpty(), !address);

    const QList<QVariantMap> lines =
        erp.rows(u"SELECT * FROM SIP_HAR WHERE FISID=%1"_s.arg(header[u"ID"_s].toInt()));
    QCOMPARE(lines.size(), marked.size());
    double vat = 0;
    for (const QVariantMap &line : lines) {
        const int product = line[u"KARTID"_s].toInt();
        QVERIFY(marked.contains(product));
        vat += line[u"KDVTUTARI"_s].toDouble();
        if (product == 12) {
            QCOMPARE(line[u"KDVORANI"_s].toDouble(), 0.0);
            QCOMPARE(line[u"KDVTUTARI"_s].toDouble(), 0.0);
            QCOMPARE(line[u"KDVMATRAHI"_s].toDouble(), line[u"TUTAR"_s].toDouble());
        }
        if (product == 13) {
            // Product 13 has no base unit, so the unit ID and all three factors are stored as 0.
            QCOMPARE(line[u"BIRIMID"_s].toInt(), 0);
            QCOMPARE(line[u"BIRIM1KATSAYI"_s].toDouble(), 0.0);
            QCOMPARE(line[u"BIRIM2KATSAYI"_s].toDouble(), 0.0);
            QCOMPARE(line[u"BIRIM3KATSAYI"_s].toDouble(), 0.0);
        }
        if (!discountGroup) {
            QCOMPARE(line[u"ISKONTO1"_s].toDouble(), 0.0);
            QCOMPARE(line[u"ISKONTO2"_s].toDouble(), 0.0);
            QCOMPARE(line[u"ISKONTO1TUTAR"_s].toDouble(), 0.0);
            QCOMPARE(line[u"ISKONTO2TUTAR"_s].toDouble(), 0.0);
        } else if (product == 10) {
            QCOMPARE(line[u"ISKONTO1"_s].toDouble(), 10.0);
            QCOMPARE(line[u"ISKONTO2"_s].toDouble(), 5.0);
        }
    }
    // Header VAT must equal the sum of the line VAT in every row.
    QCOMPARE(header[u"KALEMKDVTOPLAM"_s].toDouble(), vat);

    // Only the unmarked lines are left, still unmarked.
    QCOMPARE(erp.count(u"AKS_BASKET"_s), unmarked.size());
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"ONAY=0"_s), unmarked.size());
}

void TestOrderSubmission::nextNumber_data()
{
    // Customer IDs are 64-bit, so a value past int is still passed through.
    QTest::addColumn<qint64>("customer");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("first") << qint64(1234) << QString() << u"B2B-1234-0001"_s;
    QTest::newRow("next") << qint64(1234) << u"B2B-1234-0041"_s << u"B2B-1234-0042"_s;
    QTest::newRow("customer 1 is not customer 12")
        << qint64(1) << u"B2B-1-0007"_s << u"B2B-1-0008"_s;
    QTest::newRow("six-digit customer fits")
        << qint64(123456) << u"B2B-123456-0041"_s << u"B2B-123456-0042"_s;
    // "B2B-123456-10000" would be 16 characters, one more than the 15 the column holds, so it is
    // refused.
    QTest::newRow("six-digit customer after 9999")
        << qint64(123456) << u"B2B-123456-9999"_s << QString();
    // Even the first number, "B2B-1234567-0001", would be 16 characters.
    QTest::newRow("seven-digit customer") << qint64(1234567) << QString() << QString();
    // A suffix that is not a number, or is empty, is refused rather than restarted at 0001.
    QTest::newRow("suffix no number") << qint64(1234) << u"B2B-1234-00A1"_s << QString();
    QTest::newRow("suffix empty") << qint64(1234) << u"B2B-1234-"_s << QString();
}

void TestOrderSubmission::nextNumber()
{
    // OrderNumber::next needs no database, so running it once, on the non-SQL Server rows, is
    // enough.
    if (currentBackend() == kSqlServerBackend)
        QSKIP("No database work: runs on the embedded row only.");
    QFETCH(qint64, customer);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    if (expected.isEmpty()) {
        // Refusal is signalled by throwing DatabaseError, not by an empty string.
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, orders::OrderNumber::next(customer, last));
        return;
    }
    QCOMPARE(orders::OrderNumber::next(customer, last), expected);
}

void TestOrderSubmission::tooLongNumberIsRefusedBeforeWriting()
{
    // Adding another customer on the dealer's session is not possible through the gateway, so the
    // gateway row skips this test.
    B2B_NOT_THROUGH_GATEWAY("Opens another customer on the dealer's session.");
    OrdersFixture erp(currentBackend());
    // Customer 123456 with a last number of 9999 forces the next number to "B2B-123456-10000", 16
    // characters.
    erp.exec(u"INSERT INTO CARI (ID, KOD, ADI) VALUES (123456, '120.99', 'UZUN NUMARA')"_s);
    erp.exec(u"INSERT INTO SIPARIS (TIP, FISNO, CARIID) VALUES (20, 'B2B-123456-9999', 123456)"_s);
    erp.exec(u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT, TUTAR, ONAY) VALUES "
             "(10, 123456, 1, 12, 12, 1)"_s);
    erp.openCustomer(u"120.99"_s);

    try {
        OrderSubmission(*erp.dm).submit(cargoOrder());
        // Reaching this line means submit returned normally, which is the failure.
        QFAIL("A number longer than 15 characters was accepted.");
    } catch (const sql::DatabaseError &error) {
        // The error names the number that would not fit.
        QVERIFY2(error.message().contains(u"B2B-123456-10000"), qPrintable(error.message()));
    }
    // Nothing was written: only the seeded order exists and the marked basket line is still there.
    QCOMPARE(erp.count(u"SIPARIS"_s), 1);
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"CARIID=123456"_s), 1);
}

void TestOrderSubmission::nothingMarked_data()
{
    QTest::addColumn<bool>("unmarkedLine");
    // Row values: false starts with an empty basket; true adds one unmarked line.
    QTest::newRow("empty basket") << false;
    QTest::newRow("no line marked") << true;
}

void TestOrderSubmission::nothingMarked()
{
    QFETCH(bool, unmarkedLine);
    OrdersFixture erp(currentBackend());
    if (unmarkedLine)
        erp.addLine(10, 1, 12, 0);

    const orders::SubmissionResult result = OrderSubmission(*erp.dm).submit(cargoOrder());
    QCOMPARE(result.outcome, SubmissionOutcome::NothingMarked);
    QCOMPARE(result.message, kNothingMarked);
    QCOMPARE(erp.count(u"SIPARIS"_s), 0);
    QVERIFY(erp.dm->BasketGet.isOpen());
    // The basket is reopened even when nothing is ordered, and an unmarked line stays in it.
    QCOMPARE(erp.dm->BasketGet.recordCount(), unmarkedLine ? 1 : 0);
    QCOMPARE(erp.count(u"AKS_BASKET"_s), unmarkedLine ? 1 : 0);
}

void TestOrderSubmission::lineOfNoQuantityIsNotOrdered_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("ordered");
    // SIP_HAR.MIKTAR keeps three decimals, so 0.0001 is stored as 0.000 and 0.0005 as 0.001.
    QTest::newRow("stored as 0 by the order line") << 0.0001 << false;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -2.0 << false;
    QTest::newRow("rounded up to the least the order line keeps") << 0.0005 << true;
}

// A marked line that the order would store as a quantity of 0 (written
// before its quantity was checked where it is typed, or by another program)
// stops the order before anything is written, and says which product.
void TestOrderSubmission::lineOfNoQuantityIsNotOrdered()
{
    QFETCH(double, quantity);
    QFETCH(bool, ordered);
    OrdersFixture erp(currentBackend());
    // The valid line, product 10, shows that one bad line stops the whole order, not just its own
    // row.
    erp.addLine(10, 2, 120);
    erp.addLine(11, quantity, 60);

    const orders::SubmissionResult result = OrderSubmission(*erp.dm).submit(cargoOrder());

    if (ordered) {
        QCOMPARE(result.outcome, SubmissionOutcome::Completed);
        const QList<QVariantMap> lines = erp.rows(u"SELECT MIKTAR FROM SIP_HAR ORDER BY KARTID"_s);
        QCOMPARE(lines.size(), 2);
        // Lines are sorted by KARTID, so index 1 is product 11. Its 0.0005 must be stored above
        // zero.
        QVERIFY(lines.at(1)[u"MIKTAR"_s].toDouble() > 0);
        return;
    }
    QCOMPARE(result.outcome, SubmissionOutcome::QuantityNotAboveZero);
    // The message names the product by its code, YF-200 for product 11.
    QCOMPARE(result.message,
             QString{u"Sepette miktarı sıfırdan büyük olmayan işaretli ürün var: YF-200. "
                     "Sipariş gönderilmedi; lütfen bu ürünlerin miktarını düzeltin ya da "
                     "işaretini kaldırın."_s});
    QCOMPARE(erp.count(u"SIPARIS"_s), 0);
    QCOMPARE(erp.count(u"SIP_HAR"_s), 0);
    // Both lines stay marked, so the dealer can correct the quantity and submit again.
    QCOMPARE(erp.count(u"AKS_BASKET"_s, u"ONAY=1"_s), 2);
    QVERIFY(erp.dm->BasketGet.isOpen());
    QCOMPARE(erp.dm->BasketGet.recordCount(), 2);
}

void TestOrderSubmission::orderHoldsWhatTheDatabaseHolds()
{
    OrdersFixture erp(currentBackend());
    const int deleted = erp.addLine(10, 2, 120);
    const int changed = erp.addLine(11, 3, 60);
    // Loads the basket onto the screen first, so the database can then differ from what the screen
    // shows.
    data::openBasket(*erp.dm, data::BasketDiscountGroup::OzelGrup5);
    QCOMPARE(erp.dm->BasketGet.recordCount(), 2);
    // Another user slot of the account changes the basket under the screen.
    erp.exec(u"DELETE FROM AKS_BASKET WHERE ID=%1"_s.arg(deleted));
    erp.exec(u"UPDATE AKS_BASKET SET MIKTAR=7 WHERE ID=%1"_s.arg(changed));

    // The submission reads the basket from the database and not from the open dataset, so the
    // deleted line is not ordered and the changed quantity 7 is.
    OrderSubmission(*erp.dm).submit(cargoOrder());

    const QList<QVariantMap> lines = erp.rows(u"SELECT KARTID, MIKTAR FROM SIP_HAR"_s);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()[u"KARTID"_s].toInt(), 11);
    QCOMPARE(lines.first()[u"MIKTAR"_s].toDouble(), 7.0);
}

void TestOrderSubmission::longNoteIsStoredWhole()
{
    OrdersFixture erp(currentBackend());
    erp.addLine(10, 1, 12);
    QString note;
    // Repeats Turkish lines until the note reaches at least 10000 characters.
    for (int i = 0; note.size() < 10000; ++i)
        note += u"Satır %1 ğüşıöç ĞÜŞİÖÇ\n"_s.arg(i);
    // Beyond Windows-1254 too: the note column holds Unicode text.
    note = u"€ ∑ 中文 😀 "_s + note;
    // The cut to exactly 10000 characters happens after the prefix is added, so the end of the
    // note is dropped rather than the prefix.
    note.truncate(10000);
    const QString stored = OrderSubmission::noteText(note);

    // Uses the store shipping choice instead of cargo, to show that the request's choice reaches
    // OZELGRUP2.
    OrderSubmission(*erp.dm).submit({OrdersFixture::kStore, stored});
    // The stored note must equal the submitted text exactly, with no truncation and no change of
    // characters.
    QCOMPARE(erp.scalar(u"SELECT NOTLAR FROM SIPARIS"_s).toString(), stored);
    QCOMPARE(erp.scalar(u"SELECT OZELGRUP2 FROM SIPARIS"_s).toInt(), OrdersFixture::kStore);
}

void TestOrderSubmission::faults_data()
{
    QTest::addColumn<int>("fault");
    // Fail returns an error from the server. Drop cuts the connection before any answer.
    // LoseAnswer lets the work happen but loses the reply.
    QTest::newRow("refused") << int(FaultyBackend::Fault::Fail);
    QTest::newRow("connection lost before the answer") << int(FaultyBackend::Fault::Drop);
    QTest::newRow("answer lost after the work") << int(FaultyBackend::Fault::LoseAnswer);
}

// Every request of a submission in turn fails. Afterwards the ERP holds the
// whole order or nothing new, and pressing the button again never makes a
// second order of the same lines.
void TestOrderSubmission::faults()
{
    // Faults are keyed to request numbers, and the gateway's own requests would shift those
    // numbers, so the gateway row skips this test.
    B2B_NOT_THROUGH_GATEWAY("Faults are aimed at the simulator's request numbers, which the "
                            "gateway's own requests shift.");
    QFETCH(int, fault);
    const QString backend = currentBackend();
    const auto kind = FaultyBackend::Fault(fault);

    // The requests a clean submission makes.
    int requests = 0;
    {
        OrdersFixture erp(backend);
        erp.addThreeLines();
        if (backend == kSqlServerBackend) {
            const int before = erp.simulator()->requestCount();
            OrderSubmission(*erp.dm).submit(cargoOrder());
            requests = erp.simulator()->requestCount() - before;
        } else {
            FaultyBackend *counter = nullptr;
            // This TDM wraps every backend it creates in a FaultyBackend, which counts requests.
            // `counter` keeps a pointer to it for reading the count.
            data::TDM dm([&](const sql::ConnectionProfile &p, const sql::BackendOptions &o) {
                auto backendOf = std::make_unique<FaultyBackend>(data::createBackend(p, o), 0,
                                                                 FaultyBackend::Fault::Fail);
                counter = backendOf.get();
                return backendOf;
            });
            dm.ByteData.setProfile(erp.profile());
            dm.ByteData.open();
            dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
            dm.Cari.setParam(u"CODE", u"120.01"_s);
            dm.Cari.open();
            // Opening the customer is not counted; only the submission's requests are.
            const int before = counter->requests();
            OrderSubmission(dm).submit(cargoOrder());
            requests = counter->requests() - before;
        }
    }
    // A clean submission needs at least five requests; fewer would mean the loop tests too little.
    QVERIFY(requests >= 5);

    // One fresh fixture for each request number, so every fault starts from the same three marked
    // lines.
    for (int at = 1; at <= requests; ++at) {
        const QByteArray step = "request " + QByteArray::number(at);
        OrdersFixture erp(backend);
        erp.addThreeLines();
        const ErpState before = erpState(erp);

        std::unique_ptr<data::TDM> own;
        data::TDM *dm = erp.dm.get();
        if (backend == kSqlServerBackend) {
            erpsim::FaultPlan plan;
            // Simulator request numbers are absolute, so the fault is placed `at` requests past
            // the current count.
            const int number = erp.simulator()->requestCount() + at;
            if (kind == FaultyBackend::Fault::Fail)
                plan.failures.insert(number,
                                     erpsim::ServerMessage(50000, 1, 16, u"Enjekte edilen hata"_s));
            else if (kind == FaultyBackend::Fault::LoseAnswer)
                plan.lostAnswers.insert(number);
            else
                plan.drops.insert(number);
            erp.simulator()->addFaults(plan);
        } else {
            // Counted from the customer's row on: the submission's own come after it.
            own = std::make_unique<data::TDM>(
                [&, at](const sql::ConnectionProfile &p, const sql::BackendOptions &o) {
                    // Fault position at + 1 leaves room for the customer open counted before the
                    // submission's requests.
                    return std::make_unique<FaultyBackend>(data::createBackend(p, o), at + 1, kind);
                });
            own->ByteData.setProfile(erp.profile());
            // Allows the connection to be reopened after a Drop, so the second press below can run
            // on the same TDM.
            own->ByteData.setReconnectPolicy({2, std::chrono::milliseconds(1)});
            own->ByteData.open();
            own->Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
            own->Cari.setParam(u"CODE", u"120.01"_s);
            own->Cari.open();
            dm = own.get();
        }

        bool threw = false;
        SubmissionOutcome outcome = SubmissionOutcome::Completed;
        try {
            // A failure may show up either as a thrown DatabaseError or as an outcome other than
            // Completed; both are recorded.
            outcome = OrderSubmission(*dm).submit(cargoOrder(u"Not"_s)).outcome;
        } catch (const sql::DatabaseError &) {
            threw = true;
        }
        const ErpState after = erpState(erp);
        // Whole: one order, all three lines, basket emptied and the note set. Nothing: no new
        // order or line and the basket untouched. Any mixture fails the step.
        const bool whole = after.orders == 1 && after.orderLines == 3 && after.basketLines == 0
                           && after.note == u"Not\r\n";
        const bool nothing = after.orders == before.orders && after.orderLines == 0
                             && after.basketLines == before.basketLines;
        QVERIFY2(whole || nothing, step.constData());
        // If nothing was written, the first call must not have reported success.
        if (nothing)
            QVERIFY2(threw || outcome != SubmissionOutcome::Completed, step.constData());

        // The dealer presses the button again.
        try {
            // Run again with the same lines, the submission must complete when nothing was written
            // and order nothing more when the order is whole. Either way exactly one order with
            // three lines remains.
            OrderSubmission(*dm).submit(cargoOrder(u"Not"_s));
        } catch (const sql::DatabaseError &error) {
            QFAIL(qPrintable(step + ": " + error.message()));
        }
        QVERIFY2(erp.count(u"SIPARIS"_s) == 1, step.constData());
        QVERIFY2(erp.count(u"SIP_HAR"_s) == 3, step.constData());
        QVERIFY2(erp.count(u"AKS_BASKET"_s) == 0, step.constData());
    }
}

// Two user slots of one account press "Sipariş Gönder" at the same moment.
// The lock makes one wait for the other: the first orders the marked lines,
// and since the basket is the account's, the second finds them ordered
// instead of ordering them twice. Its next order gets the next number.
void TestOrderSubmission::simultaneousSubmissionsOfOneCustomer()
{
    if (currentBackend() != kSqlServerBackend)
        QSKIP("Two sessions race over the wire.");
    OrdersFixture erp(currentBackend());
    erp.addThreeLines();
    // Each thread writes only its own element of `outcomes`. A slot that throws keeps NotSaved.
    QList<SubmissionOutcome> outcomes(2, SubmissionOutcome::NotSaved);
    QStringList errors;
    // Guards `errors`, the only container both threads append to.
    std::mutex errorsMutex;
    const auto client = [&](int slot) {
        // Each thread opens its own session from the fixture's profile, so the two submissions
        // race as separate connections.
        data::TDM dm(&data::createBackend);
        dm.ByteData.setOptions(testing::ErpFixture::clientOptions());
        dm.ByteData.setProfile(erp.profile());
        try {
            dm.ByteData.open();
            dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
            dm.Cari.setParam(u"CODE", u"120.01"_s);
            dm.Cari.open();
            outcomes[slot] = OrderSubmission(dm).submit(cargoOrder()).outcome;
        } catch (const sql::DatabaseError &error) {
            std::lock_guard lock(errorsMutex);
            errors.append(error.message());
        }
    };
    // Both threads start at once and are joined before any check, so every write to `outcomes` and
    // `errors` is finished before it is read.
    std::thread first(client, 0);
    std::thread second(client, 1);
    first.join();
    second.join();

    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Exactly one session orders the lines. The other waits on the lock, then finds no marked line
    // and returns NothingMarked.
    QCOMPARE(outcomes.count(SubmissionOutcome::Completed), 1);
    QCOMPARE(outcomes.count(SubmissionOutcome::NothingMarked), 1);
    QCOMPARE(erp.count(u"SIPARIS"_s), 1);
    QCOMPARE(erp.count(u"SIP_HAR"_s), 3);

    erp.addLine(13, 1, 10);
    const orders::SubmissionResult next = OrderSubmission(*erp.dm).submit(cargoOrder());
    // The sequence goes on from the order the race produced: 0001 was taken, so this one is 0002.
    QCOMPARE(next.orderNumber, u"B2B-1-0002"_s);
    QCOMPARE(erp.count(u"SIPARIS"_s, u"FISNO='B2B-1-0001'"_s), 1);
}

QTEST_GUILESS_MAIN(TestOrderSubmission)
#include "tst_ordersubmission.moc"
