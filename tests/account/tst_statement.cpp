// The account statement on both backends: which rows are shown against the
// ERP's carry-over date, the statement ending at the account's balance from
// any start, the currency the G marker asks for, the year's invoice total,
// an invoice's lines and every invoice's lines in the detailed report, and
// the statement written as PDF or workbook from the save dialogs; and the
// screen's own controls.

#include "account/extreform.h"
#include "account/statement.h"
#include "core/dialogs/dialogservice.h"
#include "data/datamodule.h"
#include "tests/app/erpfixture.h"
#include "tests/data/cataloguecheck.h"
#include "tests/data/heldsession.h"
#include "tests/gateway/gatewayrow.h"
#include "tests/report/writefaults.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridfilterproxy.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::Statement;
using account::StatementLayout;

namespace {

// Customer 1 (with the firm's carry-over date on 1 January, or none): a
// carry-over entry on that date, an invoice of last
// year, an invoice in March with two lines and a cash receipt; invoices of
// types 20 and 22 and a cancelled one for the year's total.
enum class Firm { CarryOverOnNewYear, WithoutCarryOverDate, Missing };

// Seeds currency 1 as TL and the FIRMA row chosen by firm (Missing inserts none). Customer 1 gets
// four movements: the carry-over on 2026-01-01, F-50 in December 2025, F-51 in March and receipt
// T-60 on 10 March.
void addMovements(testing::ErpFixture &erp, Firm firm = Firm::CarryOverOnNewYear)
{
    erp.exec(u"INSERT INTO DOVIZ (ID, SEMBOL) VALUES (1, 'TL')"_s);
    if (firm == Firm::CarryOverOnNewYear)
        erp.exec(
            u"INSERT INTO FIRMA (KOD, DEVIRTARIHI) VALUES ('01', '2026-01-01 00:00:00.000')"_s);
    else if (firm == Firm::WithoutCarryOverDate)
        erp.exec(u"INSERT INTO FIRMA (KOD, DEVIRTARIHI) VALUES ('01', NULL)"_s);
    erp.exec(
        u"INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
        "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, IZAH, SUBEID) VALUES "
        "(1, 13100, 10, 10, 1, 'DVR-1', '2026-01-01 00:00:00.000', 0, 1, 1000, 1000, 0, "
        "'Devir', 1), "
        "(2, 12700, 50, 20, 1, 'F-50', '2025-12-10 00:00:00.000', 0, 1, 300, 300, 0, 'Eski', 1), "
        "(3, 12700, 51, 20, 1, 'F-51', '2026-03-05 00:00:00.000', 0, 1, 2400, 2400, 0, "
        "'Fatura', 1), "
        "(4, 13130, 60, 11, 1, 'T-60', '2026-03-10 00:00:00.000', 1, 1, 400, 400, 0, 'Nakit', "
        "1)"_s);
    // Two stock cards used by invoice 51's lines; their names come back as URUNADI.
    erp.exec(u"INSERT INTO STOK (ID, KOD, ADI, KDVID) VALUES (10, 'FB-100', 'FREN BALATASI ÖN', "
             "1), (11, 'YF-200', 'YAĞ FİLTRESİ', 1)"_s);
    // FATFISID 51 ties both lines to invoice 51, the OWNERID of movement F-51. The SATIRTOPLAMI
    // values (1200 and 1190) are what the line views report as SATIR_GENEL_TOPLAM.
    erp.exec(u"INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, KARTTIPI, KARTID, CARIID, MIKTAR, "
             "FIYAT, TUTAR, KDVTUTARI, ISKONTOTUTARI, SATIRTOPLAMI) VALUES "
             "(51, 1, 'S', 10, 1, 2, 500, 1000, 200, 0, 1200), "
             "(51, 2, 'S', 11, 1, 4, 250, 1000, 200, 10, 1190)"_s);
    // The year's total for customer 1 is 2400 (51, type 20) + 1234.5 (52, type 22) = 3634.50.
    // Number 53 is cancelled, 54 is type 10 and 55 belongs to customer 2, and the expected text
    // leaves all three out.
    erp.exec(u"INSERT INTO FATURA (ID, TIP, FISNO, FISTAR, CARIID, DOVIZID, GENELTOPLAM, IPTAL) "
             "VALUES (51, 20, 'F-51', '2026-03-05 00:00:00.000', 1, 1, 2400, 0), "
             "(52, 22, 'F-52', '2026-04-01 00:00:00.000', 1, 1, 1234.5, 0), "
             "(53, 20, 'F-53', '2026-04-02 00:00:00.000', 1, 1, 999, 1), "
             "(54, 10, 'F-54', '2026-04-03 00:00:00.000', 1, 1, 777, 0), "
             "(55, 20, 'F-55', '2026-04-04 00:00:00.000', 2, 1, 555, 0)"_s);
}

// Maps the indices in shownRows, the rows that remain visible after filtering, to their
// HAR_FIS_TIPI texts in display order.
QStringList shownTypes(Statement &statement)
{
    QStringList types;
    for (const int row : statement.shownRows())
        types.append(statement.rows().value(row, u"HAR_FIS_TIPI").toString());
    return types;
}

} // namespace

// Firm is a data column type, so QFETCH needs it registered.
Q_DECLARE_METATYPE(Firm)

class tst_Statement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
    }

    // Any scripted answer a test queued but never used fails here, before teardown in reverse
    // order.
    void cleanup()
    {
        QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
        m_scope.reset();
        m_dialogs.reset();
        m_erp.reset();
    }

    void carriedForwardRowAgainstTheCarryOverDate_data()
    {
        QTest::addColumn<Firm>("firm");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QStringList>("types");
        const QString invoice = u"Yurt İçi Satış Faturası"_s;
        // Starting on the carry-over date shows the carry-over entry and no carried-forward row,
        // and F-50 falls before the start.
        QTest::newRow("start on the carry-over date")
            << Firm::CarryOverOnNewYear << QDate(2026, 1, 1)
            << QStringList{u"Cari Devir"_s, invoice, u"Nakit Tahsilat"_s};
        // The carry-over entry lies before 1 March, so the carried-forward row stands in for
        // everything earlier. Its type text starts with a space and is compared with it.
        QTest::newRow("start after it")
            << Firm::CarryOverOnNewYear << QDate(2026, 3, 1)
            << QStringList{u" Nakli Yekün"_s, invoice, u"Nakit Tahsilat"_s};
        // Starting in December 2025 brings F-50 in, so the invoice type appears twice, and no
        // carried-forward row is added.
        QTest::newRow("start before it")
            << Firm::CarryOverOnNewYear << QDate(2025, 12, 1)
            << QStringList{u"Cari Devir"_s, u"Yurt İçi Satış Faturası"_s, invoice,
                           u"Nakit Tahsilat"_s};
        // Without a firm row or carry-over date, both the carry-over entry and the carried-forward
        // row are shown.
        const QStringList everyRow{u"Cari Devir"_s, u" Nakli Yekün"_s, invoice,
                                   u"Nakit Tahsilat"_s};
        QTest::newRow("no firm row") << Firm::Missing << QDate(2026, 1, 1) << everyRow;
        QTest::newRow("no carry-over date")
            << Firm::WithoutCarryOverDate << QDate(2026, 1, 1) << everyRow;
    }
    void carriedForwardRowAgainstTheCarryOverDate()
    {
        QFETCH(Firm, firm);
        QFETCH(QDate, start);
        QFETCH(QStringList, types);
        addMovements(*m_erp, firm);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        // The third argument is the G marker, off here.
        statement.query(start, QDate(2026, 12, 31), false);
        QCOMPARE(shownTypes(statement), types);
    }

    void currencyFollowsTheGMarker()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        // With the marker the currency parameters carry TL2, without it TL. The checks after the
        // loop read the parameters of the last query, which had the marker off.
        for (const bool marker : {true, false}) {
            statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), marker);
            const QString code = marker ? u"TL2"_s : u"TL"_s;
            QCOMPARE(statement.rows().param(u"@DK1").toString(), code);
            QCOMPARE(statement.rows().param(u"@DK2").toString(), code);
        }
        // The carried-forward row is dated and summed up to the start.
        for (const QString &name : {u"@T1"_s, u"@T2"_s, u"@TT1"_s})
            QCOMPARE(statement.rows().param(name).toDateTime(),
                     QDateTime(QDate(2026, 1, 1), QTime()));
        // @T1, @T2 and @TT1 hold the start and @TT2 the end. The customer parameters carry the
        // opened customer's code and name from the fixture.
        QCOMPARE(statement.rows().param(u"@TT2"_s).toDateTime(),
                 QDateTime(QDate(2026, 12, 31), QTime()));
        QCOMPARE(statement.rows().param(u"@CK1").toString(), u"120.01"_s);
        QCOMPARE(statement.rows().param(u"@CK2").toString(), u"120.01"_s);
        QCOMPARE(statement.rows().param(u"@CA1").toString(), u"ÖZGÜR OTO"_s);
        QCOMPARE(statement.rows().param(u"@CA2").toString(), u"ÖZGÜR OTO"_s);
    }

    // The demo dealer's two years up to the demo's today: from any start,
    // the carried-forward row and the period's movements end at the balance
    // the status bar shows, in the running balance and in the report's
    // summary alike; the carried-forward row shows only after the ERP's
    // carry-over date (the first day of the demo's books).
    void statementEndsAtTheAccountBalance_data()
    {
        // Data rows are built before init, so seededCarryOverDate opens its own embedded copy of
        // the demo to read the date.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("carriedForwardShown");
        const QDate carryOver = seededCarryOverDate();
        QTest::newRow("start before the carry-over date") << carryOver.addMonths(-1) << false;
        // Starting exactly on the carry-over date shows no carried-forward row, as in the first
        // test.
        QTest::newRow("start on it") << carryOver << false;
        QTest::newRow("start a month after it") << carryOver.addMonths(1) << true;
        QTest::newRow("start in the last year")
            << QDate(testing::ErpFixture::kSeededDemoToday.year(), 1, 1) << true;
        QTest::newRow("start today") << testing::ErpFixture::kSeededDemoToday << true;
    }
    void statementEndsAtTheAccountBalance()
    {
        QFETCH(QDate, start);
        QFETCH(bool, carriedForwardShown);
        openSeededDemo();
        data::Query &balance = m_erp->dm->CariAylik;
        // The monthly balance query is opened on the period 0 rows for the dealer before
        // customerBalance is read.
        balance.setSql(u"SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"_s);
        balance.setParam(u"CARIID", m_erp->dm->Cari.fieldByName(u"ID"));
        balance.open();
        const double accountBalance = m_erp->dm->customerBalance();
        // A balance above 1000 keeps the comparisons from passing trivially on an empty account.
        QVERIFY(accountBalance > 1000);

        Statement statement(*m_erp->dm);
        statement.query(start, testing::ErpFixture::kSeededDemoToday, false);
        const QList<int> shown = statement.shownRows();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shownTypes(statement).contains(u" Nakli Yekün"_s), carriedForwardShown);
        const double last =
            statement.rows().value(shown.constLast(), account::kRunningBalance).toDouble();
        // Compared in whole cents, so float noise in the running balance cannot fail an equal
        // result.
        QCOMPARE(qRound64(last * 100), qRound64(accountBalance * 100));

        double debit = 0;
        double credit = 0;
        // The summary report must reach the same balance: the sum of debits minus the sum of
        // credits.
        for (const account::StatementRow &row : statement.reportRows(StatementLayout::Summary)) {
            debit += row.fields(u"HAR_TUTAR_BORC_YEREL").toDouble();
            credit += row.fields(u"HAR_TUTAR_ALACAK_YEREL").toDouble();
        }
        QCOMPARE(qRound64((debit - credit) * 100), qRound64(accountBalance * 100));
    }

    // The detailed statement of the demo dealer's two years: every invoice
    // row, the returns among them, is followed by its lines, which add up
    // to the row's amount.
    void everyInvoiceOfTheDetailedStatementHasItsLines()
    {
        // The demo is reopened for this test; from the carry-over date to the demo's today covers
        // every movement.
        openSeededDemo();
        Statement statement(*m_erp->dm);
        statement.query(seededCarryOverDate(), testing::ErpFixture::kSeededDemoToday, false);
        QSet<QString> kinds;
        int invoices = 0;
        for (const account::StatementRow &row : statement.reportRows(StatementLayout::Detailed)) {
            const QString type = row.fields(u"HAR_FIS_TIPI").toString();
            // The invoice flag must agree with the type text containing "Fatura", and rows that
            // are not invoices carry no lines.
            QCOMPARE(row.invoice, type.contains(u"Fatura"_s));
            if (!row.invoice) {
                QVERIFY(row.invoiceLines.isEmpty());
                continue;
            }
            ++invoices;
            kinds.insert(type);
            // The document number is printed when an invoice has no lines.
            QVERIFY2(!row.invoiceLines.isEmpty(),
                     qPrintable(row.fields(u"HAR_EVRAK_NO").toString()));
            double total = 0;
            for (const report::FieldReader &line : row.invoiceLines)
                total += line(u"SATIR_GENEL_TOPLAM").toDouble();
            // Line totals are compared with the row's local amount in cents.
            QCOMPARE(qRound64(total * 100),
                     qRound64(row.fields(u"HAR_TUTAR_YEREL").toDouble() * 100));
        }
        // More than 50 invoices, of exactly the domestic sale and sales return kinds, show that
        // both kinds are covered.
        QVERIFY(invoices > 50);
        QCOMPARE(kinds, (QSet<QString>{u"Yurt İçi Satış Faturası"_s, u"Satış İade Faturası"_s}));
    }

    void yearsInvoiceTotal()
    {
        // Opening a second customer on the dealer's session is not done through the gateway, so
        // the test is skipped there.
        B2B_NOT_THROUGH_GATEWAY("Opens a second customer on the dealer's session.");
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        // 3634.50 as derived in addMovements, written with a comma and no grouping.
        QCOMPARE(statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false),
                 std::optional<QString>(u"Yıl içindeki toplam fatura tutarı : 3634,50"_s));
        // Customer 2's only invoice is deleted after it is opened; the query reads at run time, so
        // the total is zero, written "00,00".
        m_erp->openCustomer(u"120.02"_s);
        m_erp->exec(u"DELETE FROM FATURA WHERE CARIID = 2"_s);
        QCOMPARE(statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false),
                 std::optional<QString>(u"Yıl içindeki toplam fatura tutarı : 00,00"_s));

        // The customer goes as a parameter, one statement text for both.
        if (!m_erp->simulator())
            return;
        QSet<QString> texts;
        QStringList customers;
        for (const QJsonObject &request : m_erp->requests()) {
            const QString text = request[u"statement"].toString();
            if (!text.contains(u"SUM(GENELTOPLAM)"))
                continue;
            texts.insert(text);
            for (const QJsonValue parameter : request[u"parameters"].toArray()) {
                if (parameter[u"name"].toString() == u"@CARIID")
                    customers.append(parameter[u"value"].toString());
            }
        }
        // A single SQL text for both totals, differing only in @CARIID: first 1, then 2.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(customers, (QStringList{u"1"_s, u"2"_s}));
    }

    void onlyADomesticInvoiceOpensItsLines()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        const QList<int> shown = statement.shownRows();
        // The carry-over row offers no lines request; row 1 is F-51, the domestic invoice.
        QVERIFY(!statement.linesRequest(shown[0])); // Cari Devir
        const std::optional<Statement::LinesRequest> lines = statement.linesRequest(shown[1]);
        QVERIFY(lines);
        // isDocumentOf ties a request to the row it was made for, and not to other rows.
        QVERIFY(statement.isDocumentOf(*lines, shown[1]));
        QVERIFY(!statement.isDocumentOf(*lines, shown[0]));
        // fetch.run runs the read on ByteData directly, and showLines takes its result.
        statement.showLines(lines->fetch.run(m_erp->dm->ByteData));
        QCOMPARE(statement.invoiceLines().recordCount(), 2);
        QCOMPARE(statement.invoiceLines().value(1, u"URUNADI").toString(), u"YAĞ FİLTRESİ"_s);
        QCOMPARE(statement.invoiceLines().value(1, u"SATIR_GENEL_TOPLAM").toDouble(), 1190.0);
        QVERIFY(!statement.linesRequest(shown[2])); // Nakit Tahsilat
    }

    // "Detaylar" reads the invoice's lines on the session thread, here held:
    // the dealer who has moved to another row when they come gets no
    // window; the one still on the invoice gets "Fatura Detayları".
    void invoiceLinesShowOnlyWhileStillWanted_data()
    {
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("still on the invoice") << false;
        QTest::newRow("moved to another row") << true;
    }
    void invoiceLinesShowOnlyWhileStillWanted()
    {
        QFETCH(bool, movesOn);
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        // The form is a child of host so it is deleted with host at the end of the test.
        QWidget host;
        host.resize(1024, 605);
        auto *form = new account::TExtreForm(*m_erp->dm, &host);
        form->resize(host.size());
        host.show();
        form->startDate()->setDate(QDate(2026, 1, 1));
        form->endDate()->setDate(QDate(2026, 12, 31));
        form->queryButton()->click();
        QTRY_VERIFY(!form->isQuerying());
        // sourceRow maps the grid's visible row 1 to its row in the statement model.
        const int invoice = form->grid()->sourceRow(1);

        // The held session keeps the lines read pending until release, which leaves time to move
        // to another row.
        test::HeldSession session(m_erp->dm->ByteData);
        QTRY_VERIFY(session.isHolding());
        form->openDetails(invoice);
        if (movesOn)
            form->grid()->setCurrentSourceRow(form->grid()->sourceRow(0));
        QString shownTitle;
        int shownLines = -1;
        QTimer closer;
        // The details window is modal and would block the test, so a timer every 20 ms records the
        // title and line count of any modal window and closes it.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                shownTitle = window->windowTitle();
                shownLines = form->statement().invoiceLines().recordCount();
                window->close();
            }
        });
        closer.start(20);
        session.release();
        // Waits until every answer queued on ByteData before this point has been delivered, so a
        // window that was going to open has had its chance.
        QVERIFY(test::waitForEarlierAnswers(m_erp->dm->ByteData));
        if (movesOn) {
            // Having moved on, the lines are never opened and no window appears.
            QVERIFY(!form->statement().invoiceLines().isOpen());
            QCOMPARE(shownTitle, QString());
        } else {
            QTRY_COMPARE(shownTitle, u"Fatura Detayları"_s);
            QCOMPARE(shownLines, 2);
        }
    }

    void detailedReportReadsEveryInvoicesLinesInOneRequest()
    {
        addMovements(*m_erp);
        // A second invoice, F-52 of 1 April, with one line for card 10, so the detailed report
        // holds two invoices with different line counts.
        m_erp->exec(u"INSERT INTO CARI_HAR (BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                    "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, IZAH, SUBEID) VALUES "
                    "(12700, 52, 20, 1, 'F-52', '2026-04-01 00:00:00.000', 0, 1, 1234.5, 1234.5, "
                    "0, 'İkinci', 1)"_s);
        m_erp->exec(u"INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, KARTTIPI, KARTID, CARIID, MIKTAR, "
                    "FIYAT, TUTAR, KDVTUTARI, ISKONTOTUTARI, SATIRTOPLAMI) VALUES "
                    "(52, 1, 'S', 10, 1, 1, 1234.5, 1234.5, 0, 0, 1234.5)"_s);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        const qsizetype before = m_erp->requests().size();
        const QList<account::StatementRow> rows = statement.reportRows(StatementLayout::Detailed);
        QList<qsizetype> lines;
        for (const account::StatementRow &row : rows)
            lines.append(row.invoiceLines.size());
        // Rows in date order: carry-over (1 Jan), F-51 (5 Mar, 2 lines), receipt (10 Mar), F-52 (1
        // Apr, 1 line).
        QCOMPARE(lines, (QList<qsizetype>{0, 2, 0, 1})); // carry-over, two invoices, receipt
        QCOMPARE(rows[3].invoiceLines[0](u"URUNADI").toString(), u"FREN BALATASI ÖN"_s);
        // On SQL Server the lines of every invoice are read in exactly one request after the
        // statement query.
        if (testing::currentBackend() == testing::kSqlServerBackend)
            QCOMPARE(m_erp->requests().size() - before, 1);
        // The summary layout carries no invoice lines.
        QVERIFY(statement.reportRows(StatementLayout::Summary)[1].invoiceLines.isEmpty());
    }

    // The exports from the screen's menus: the save dialog, the file, the
    // message; the detailed one reads the invoices' lines on the session
    // thread first.
    void exportsToTheChosenFileAndRemembersIt()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        account::TExtreForm form(*m_erp->dm);
        Statement &statement = form.statement();
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        QTemporaryDir files;
        const QString chosen = files.filePath(u"ekstre"_s);
        // The detailed export reads lines on the session thread, so each export waits until the
        // form is no longer querying.
        const auto exportNow = [&form](StatementLayout layout, Statement::FileKind kind) {
            form.exportStatement(layout, kind);
            QTRY_VERIFY(!form.isQuerying());
        };

        // The answer has no extension, and the file is written with ".pdf" added.
        m_dialogs->answerSaveFile(chosen);
        exportNow(StatementLayout::Detailed, Statement::FileKind::Pdf);
        QCOMPARE(m_dialogs->requests()[0].text, u"PDF Dosyası (*.pdf)"_s);
        // The first PDF dialog suggests nothing.
        QCOMPARE(m_dialogs->requests()[0].suggestedName, QString());
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Dosyanız "_s + chosen + u".pdf yoluna kaydedildi"_s});
        QVERIFY(QFile::exists(chosen + u".pdf"_s));

        // The PDF dialog offers the last name; the Excel one has its own.
        m_dialogs->clear();
        // An answer that already ends in ".pdf" still produces exactly one saved message; the
        // dialog now suggests the last name, without its extension.
        m_dialogs->answerSaveFile(chosen + u".pdf"_s);
        exportNow(StatementLayout::Summary, Statement::FileKind::Pdf);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->requests()[0].suggestedName, chosen);
        m_dialogs->clear();
        // An answer ending in ".xls" is written as ".xlsx", and the workbook dialog suggests
        // nothing because it keeps its own name.
        m_dialogs->answerSaveFile(chosen + u".xls"_s);
        exportNow(StatementLayout::Summary, Statement::FileKind::Workbook);
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Dosyanız "_s + chosen + u".xlsx yoluna kaydedildi"_s});
        QVERIFY(QFile::exists(chosen + u".xlsx"_s));
        QCOMPARE(m_dialogs->requests()[0].suggestedName, QString());

        // Cancelling writes and says nothing.
        m_dialogs->clear();
        // No file chosen: no message. Whether the answer was asked for is checked in cleanup.
        m_dialogs->answerSaveFile(std::nullopt);
        exportNow(StatementLayout::Summary, Statement::FileKind::Pdf);
        QVERIFY(m_dialogs->messages().isEmpty());
    }

    // The detailed export waits for its invoices' lines with the screen
    // live; "İptal" then writes nothing and says nothing.
    void aWaitingDetailedExportCanBeCancelled()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        account::TExtreForm form(*m_erp->dm);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.statement().query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        QTemporaryDir files;
        const QString chosen = files.filePath(u"ekstre"_s);
        m_dialogs->answerSaveFile(chosen);
        {
            // The held session stays in force until the end of this block.
            testing::HeldSessions held;
            form.exportStatement(StatementLayout::Detailed, Statement::FileKind::Pdf);
            // One held request means the lines read has reached the session thread.
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(!form.pdfButton()->isEnabled());
            QVERIFY(!form.queryButton()->isEnabled());
            // The status line appears only after a delay, hence QTRY.
            QTRY_VERIFY(form.busyState()->statusLine()->isVisible());
            QCOMPARE(form.busyState()->statusLabel()->text(), u"Sorgulanıyor…"_s);
            QCOMPARE(form.busyState()->cancelButton()->accessibleName(), u"İptal"_s);
            form.busyState()->cancelButton()->click();
            // Cancel ends querying at once; the worker then has to become idle before the hold is
            // lifted.
            QVERIFY(!form.isQuerying());
            QTRY_VERIFY(!m_erp->dm->ByteData.worker().isBusy());
        }
        // Lets any late delivery run, so the checks below would see a file or message written
        // after the cancel.
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(chosen + u".pdf"_s));
        QVERIFY(m_dialogs->messages().isEmpty());
        QVERIFY(form.pdfButton()->isEnabled());
    }

    // A disk with 4 KB left: neither file is reported as saved, and
    // neither is left behind cut short.
    void exportThatTheDiskCannotTakeIsNotSaved_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("cause");
        QTest::newRow("pdf") << true << u"Dosya bu diskin alabileceğinden büyük."_s;
        // The workbook is built in the temporary folder first, so its cause names that folder in
        // native separators.
        QTest::newRow("workbook")
            << false
            << u"Çalışma kitabı geçici klasörde (%1) oluşturulamadı. Orada diskte yeterli yer "
               "olmayabilir."_s.arg(QDir::toNativeSeparators(QDir::tempPath()));
    }
    void exportThatTheDiskCannotTakeIsNotSaved()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(bool, pdf);
        QFETCH(QString, cause);
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        QTemporaryDir files;
        const QString chosen = files.filePath(u"ekstre"_s);
        const QString file = chosen + (pdf ? u".pdf"_s : u".xlsx"_s);
        const Statement::FileKind kind =
            pdf ? Statement::FileKind::Pdf : Statement::FileKind::Workbook;
        const QList<account::StatementRow> rows = statement.reportRows(StatementLayout::Detailed);
        Statement::Exported exported;
        {
            // The limit applies only inside this block; isSet guards against a run in which no
            // limit was in force and the test would prove nothing.
            const testing::FileSizeLimit fourKilobytesLeft(4096);
            QVERIFY(fourKilobytesLeft.isSet());
            // chooseFile adds the kind's extension to the chosen name, giving the path held in
            // file.
            exported = statement.writeExport(StatementLayout::Detailed, kind,
                                             statement.chooseFile(kind, chosen), rows);
            QCOMPARE(exported.fileName, std::nullopt);
        }
        // Outside the limit: the export is marked failed, the message names the file and the
        // cause, and no partial file is left.
        QVERIFY(exported.failed);
        QCOMPARE(QStringList{exported.message},
                 QStringList{u"Rapor \""_s + file + u"\" dosyasına yazılamadı: "_s + cause});
        QVERIFY(!QFile::exists(file));
    }

    void badRangeOrNothingQueriedIsRefused()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        Statement statement(*m_erp->dm);
        // Exporting before any query is refused with this text.
        QCOMPARE(statement.exportRefusal(),
                 std::optional<QString>(u"Henüz aktarılacak bir ekstre yok. Lütfen önce "
                                        "\"Sorgula\" ile ekstrenizi getiriniz."_s));
        // A start after the end returns no text and opens no rows. rangeRefusal gives the reason
        // as a static check.
        QCOMPARE(statement.query(QDate(2026, 3, 1), QDate(2026, 2, 1), false), std::nullopt);
        QCOMPARE(Statement::rangeRefusal(QDate(2026, 3, 1), QDate(2026, 2, 1)),
                 std::optional<QString>(u"Başlangıç tarihi bitiş tarihinden sonra olamaz. "
                                        "Lütfen tarih aralığını düzeltiniz."_s));
        QVERIFY(!statement.rows().isOpen());

        // The screen tells both: the range as a warning.
        account::TExtreForm form(*m_erp->dm);
        // On the screen, the export refusal and then the range refusal are both shown, the last as
        // a warning; the query never starts.
        form.exportStatement(StatementLayout::Summary, Statement::FileKind::Pdf);
        form.startDate()->setDate(QDate(2026, 3, 1));
        form.endDate()->setDate(QDate(2026, 2, 1));
        form.queryButton()->click();
        QVERIFY(!form.isQuerying());
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{u"Henüz aktarılacak bir ekstre yok. Lütfen önce \"Sorgula\" ile "
                              "ekstrenizi getiriniz."_s,
                              u"Başlangıç tarihi bitiş tarihinden sonra olamaz. Lütfen tarih "
                              "aralığını düzeltiniz."_s}));
        QCOMPARE(m_dialogs->requests().constLast().icon, dialogs::MessageIcon::Warning);
    }

    void invoiceTotalPattern_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        // At least two integer digits, a comma for decimals and no thousands grouping: 0 gives
        // "00,00", 5 gives "05,00", 1234.5 gives "1234,50".
        QTest::newRow("none") << 0.0 << u"Yıl içindeki toplam fatura tutarı : 00,00"_s;
        QTest::newRow("one digit") << 5.0 << u"Yıl içindeki toplam fatura tutarı : 05,00"_s;
        QTest::newRow("no grouping") << 1234.5 << u"Yıl içindeki toplam fatura tutarı : 1234,50"_s;
    }
    void invoiceTotalPattern()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(double, total);
        QFETCH(QString, text);
        QCOMPARE(Statement::invoiceTotalText(total), text);
    }

    void screen()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        QWidget host;
        host.resize(1024, 605);
        auto *form = new account::TExtreForm(*m_erp->dm, &host);
        form->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // Before any query the range runs from 1 January of the current year to today, the grid is
        // empty and no total is shown.
        QCOMPARE(form->startDate()->date(), QDate(QDate::currentDate().year(), 1, 1));
        QCOMPARE(form->endDate()->date(), QDate::currentDate());
        QCOMPARE(form->grid()->rowCount(), 0); // nothing until "Sorgula"
        QCOMPARE(form->statusText(), QString());
        // Both export buttons open the same two-entry menu.
        for (QPushButton *button : {form->pdfButton(), form->excelButton()}) {
            QStringList entries;
            for (QAction *action : button->menu()->actions())
                entries.append(action->text());
            QCOMPARE(entries, (QStringList{u"Detaylı Ekstre"_s, u"Detaysız Ekstre"_s}));
        }

        QVERIFY(form->gMarker()->isHidden());
        form->setFocus();
        // F11 on the start date toggles the G marker's visibility.
        QTest::keyClick(form->startDate(), Qt::Key_F11);
        QVERIFY(!form->gMarker()->isHidden());
        QTest::keyClick(form->startDate(), Qt::Key_F11);
        QVERIFY(form->gMarker()->isHidden());

        form->startDate()->setDate(QDate(2026, 1, 1));
        form->endDate()->setDate(QDate(2026, 12, 31));
        form->queryButton()->click();
        QTRY_VERIFY(!form->isQuerying());
        // Three rows for the same range that shownTypes lists as carry-over entry, invoice and
        // receipt.
        QCOMPARE(form->grid()->rowCount(), 3); // the carried-forward row left out
        QCOMPARE(form->statusText(), u"Yıl içindeki toplam fatura tutarı : 3634,50"_s);
        QStringList captions;
        for (int column = 0; column < form->grid()->columnCount(); ++column)
            captions.append(form->grid()->columnTitle(column));
        QCOMPARE(captions, (QStringList{u"Detaylar"_s, u"Evrak Tipi"_s, u"Evrak No"_s,
                                        u"İşlem Tarihi"_s, u"B/A"_s, u"İşlem Açıklaması"_s,
                                        u"İşlem Tutarı (TL)"_s, u"Bakiye (TL)"_s}));
        // A domestic invoice's row is painted.
        const QModelIndex cell = form->grid()->proxy()->index(1, 2);
        // Row 1 is F-51; its cell has the background 255, 240, 245, while the carry-over row has
        // none.
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 245));
        QVERIFY(form->grid()->proxy()->index(0, 2).data(Qt::BackgroundRole).isNull());
        // "Detaylar" on a row that is no domestic invoice does nothing.
        form->openDetails(form->grid()->sourceRow(0));
        QVERIFY(!form->statement().invoiceLines().isOpen());
    }

    // "Sorgula" waits on the session thread: the screen shows so after a
    // moment, with "İptal", which leaves the rows shown before.
    void aWaitingQueryCanBeCancelled()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        QWidget host;
        host.resize(1024, 605);
        auto *form = new account::TExtreForm(*m_erp->dm, &host);
        host.show();
        form->startDate()->setDate(QDate(2026, 1, 1));
        form->endDate()->setDate(QDate(2026, 12, 31));
        form->queryButton()->click();
        // A first query fills three rows, so the cancelled query can be shown to leave them in
        // place.
        QTRY_VERIFY(!form->isQuerying());
        QCOMPARE(form->grid()->rowCount(), 3);
        {
            testing::HeldSessions held;
            form->queryButton()->click();
            // One held request: the second query has reached the session thread.
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(!form->queryButton()->isEnabled());
            QTRY_VERIFY(form->busyState()->statusLine()->isVisible());
            QCOMPARE(form->busyState()->statusLabel()->text(), u"Sorgulanıyor…"_s);
            form->busyState()->cancelButton()->click();
            QVERIFY(!form->isQuerying());
            QTRY_VERIFY(!m_erp->dm->ByteData.worker().isBusy());
            // Cancelling interrupts the held request exactly once; the old rows stay, the button
            // comes back, and nothing is told.
            QCOMPARE(held.hold.interrupts(), 1);
        }
        QCOMPARE(form->grid()->rowCount(), 3);
        QVERIFY(form->queryButton()->isEnabled());
        QVERIFY(m_dialogs->messages().isEmpty());
    }

private:
    // The ERP's carry-over date in the seeded demo.
    static QDate seededCarryOverDate()
    {
        // Always the embedded backend, opened separately, so a data function can call it before
        // init.
        testing::ErpFixture seeded(testing::kEmbeddedBackend,
                                   testing::ErpFixture::seededDemoPath());
        return seeded.scalar(u"SELECT DEVIRTARIHI FROM FIRMA"_s).toDateTime().date();
    }

    // The seeded demo in place of the empty fixture, its dealer opened.
    void openSeededDemo()
    {
        // The empty fixture is released before the seeded one is opened on the current backend.
        m_erp.reset();
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend(),
                                                      testing::ErpFixture::seededDemoPath());
        m_erp->openCustomer(demo::kDemoDealerCode.toString());
    }

    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    // While this member lives, the global dialog service is m_dialogs; cleanup resets it first.
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
};

QTEST_MAIN(tst_Statement)
#include "tst_statement.moc"
