// The account statement on both backends: which rows are shown against the
// ERP's carry-over date, the currency the G marker asks for, the year's
// invoice total, an invoice's lines, and the statement written as PDF or
// workbook from the save dialogs; and the screen's own controls.

#include "account/extreform.h"
#include "account/statement.h"
#include "app/dialogs/dialogservice.h"
#include "data/datamodule.h"
#include "tests/app/erpfixture.h"
#include "widgets/datagrid.h"
#include "widgets/gridfilterproxy.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace b2b;
using account::Statement;
using account::StatementLayout;

namespace {

// Customer 1 (with the firm's carry-over date on 1 January, or none): a
// carry-over entry on that date, an invoice of last
// year, an invoice in March with two lines and a cash receipt; invoices of
// types 20 and 22 and a cancelled one for the year's total.
enum class Firm { CarryOverOnNewYear, WithoutCarryOverDate, Missing };

void addMovements(testing::ErpFixture &erp, Firm firm = Firm::CarryOverOnNewYear)
{
    erp.exec(u"INSERT INTO DOVIZ (ID, SEMBOL) VALUES (1, 'TL')"_qs);
    if (firm == Firm::CarryOverOnNewYear)
        erp.exec(
            u"INSERT INTO FIRMA (KOD, DEVIRTARIHI) VALUES ('01', '2026-01-01 00:00:00.000')"_qs);
    else if (firm == Firm::WithoutCarryOverDate)
        erp.exec(u"INSERT INTO FIRMA (KOD, DEVIRTARIHI) VALUES ('01', NULL)"_qs);
    erp.exec(
        u"INSERT INTO CARI_HAR (ID, BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
        "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, IZAH, SUBEID) VALUES "
        "(1, 13100, 10, 10, 1, 'DVR-1', '2026-01-01 00:00:00.000', 0, 1, 1000, 1000, 0, "
        "'Devir', 1), "
        "(2, 12700, 50, 20, 1, 'F-50', '2025-12-10 00:00:00.000', 0, 1, 300, 300, 0, 'Eski', 1), "
        "(3, 12700, 51, 20, 1, 'F-51', '2026-03-05 00:00:00.000', 0, 1, 2400, 2400, 0, "
        "'Fatura', 1), "
        "(4, 13130, 60, 11, 1, 'T-60', '2026-03-10 00:00:00.000', 1, 1, 400, 400, 0, 'Nakit', "
        "1)"_qs);
    erp.exec(u"INSERT INTO STOK (ID, KOD, ADI, KDVID) VALUES (10, 'FB-100', 'FREN BALATASI ÖN', "
             "1), (11, 'YF-200', 'YAĞ FİLTRESİ', 1)"_qs);
    erp.exec(u"INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, KARTTIPI, KARTID, CARIID, MIKTAR, "
             "FIYAT, TUTAR, KDVTUTARI, ISKONTOTUTARI, SATIRTOPLAMI) VALUES "
             "(51, 1, 'S', 10, 1, 2, 500, 1000, 200, 0, 1200), "
             "(51, 2, 'S', 11, 1, 4, 250, 1000, 200, 10, 1190)"_qs);
    erp.exec(u"INSERT INTO FATURA (ID, TIP, FISNO, FISTAR, CARIID, DOVIZID, GENELTOPLAM, IPTAL) "
             "VALUES (51, 20, 'F-51', '2026-03-05 00:00:00.000', 1, 1, 2400, 0), "
             "(52, 22, 'F-52', '2026-04-01 00:00:00.000', 1, 1, 1234.5, 0), "
             "(53, 20, 'F-53', '2026-04-02 00:00:00.000', 1, 1, 999, 1), "
             "(54, 10, 'F-54', '2026-04-03 00:00:00.000', 1, 1, 777, 0), "
             "(55, 20, 'F-55', '2026-04-04 00:00:00.000', 2, 1, 555, 0)"_qs);
}

QStringList shownTypes(Statement &statement)
{
    QStringList types;
    for (const int row : statement.shownRows())
        types.append(statement.rows().value(row, u"HAR_FIS_TIPI").toString());
    return types;
}

} // namespace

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
        const QString invoice = u"Yurt İçi Satış Faturası"_qs;
        QTest::newRow("start on the carry-over date")
            << Firm::CarryOverOnNewYear << QDate(2026, 1, 1)
            << QStringList{u"Cari Devir"_qs, invoice, u"Nakit Tahsilat"_qs};
        QTest::newRow("start after it")
            << Firm::CarryOverOnNewYear << QDate(2026, 3, 1)
            << QStringList{u" Nakli Yekün"_qs, invoice, u"Nakit Tahsilat"_qs};
        QTest::newRow("start before it")
            << Firm::CarryOverOnNewYear << QDate(2025, 12, 1)
            << QStringList{u"Cari Devir"_qs, u"Yurt İçi Satış Faturası"_qs, invoice,
                           u"Nakit Tahsilat"_qs};
        const QStringList everyRow{u"Cari Devir"_qs, u" Nakli Yekün"_qs, invoice,
                                   u"Nakit Tahsilat"_qs};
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
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        statement.query(start, QDate(2026, 12, 31), false);
        QCOMPARE(shownTypes(statement), types);
    }

    void currencyFollowsTheGMarker()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        for (const bool marker : {true, false}) {
            statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), marker);
            const QString code = marker ? u"TL2"_qs : u"TL"_qs;
            QCOMPARE(statement.rows().param(u"@DK1").toString(), code);
            QCOMPARE(statement.rows().param(u"@DK2").toString(), code);
        }
        for (const QString &name : {u"@T1"_qs, u"@TT1"_qs})
            QCOMPARE(statement.rows().param(name).toDateTime(),
                     QDateTime(QDate(2026, 1, 1), QTime()));
        for (const QString &name : {u"@T2"_qs, u"@TT2"_qs})
            QCOMPARE(statement.rows().param(name).toDateTime(),
                     QDateTime(QDate(2026, 12, 31), QTime()));
        QCOMPARE(statement.rows().param(u"@CK1").toString(), u"120.01"_qs);
        QCOMPARE(statement.rows().param(u"@CK2").toString(), u"120.01"_qs);
        QCOMPARE(statement.rows().param(u"@CA1").toString(), u"ÖZGÜR OTO"_qs);
        QCOMPARE(statement.rows().param(u"@CA2").toString(), u"ÖZGÜR OTO"_qs);
    }

    void yearsInvoiceTotal()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        QCOMPARE(statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false),
                 std::optional<QString>(u"Yıl içindeki toplam fatura tutarı : 3634,50"_qs));
        m_erp->openCustomer(u"120.02"_qs);
        m_erp->exec(u"DELETE FROM FATURA WHERE CARIID = 2"_qs);
        QCOMPARE(statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false),
                 std::optional<QString>(u"Yıl içindeki toplam fatura tutarı : 00,00"_qs));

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
        QCOMPARE(texts.size(), 1);
        QCOMPARE(customers, (QStringList{u"1"_qs, u"2"_qs}));
    }

    void onlyADomesticInvoiceOpensItsLines()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        const QList<int> shown = statement.shownRows();
        QVERIFY(!statement.openLinesOf(shown[0])); // Cari Devir
        QVERIFY(statement.openLinesOf(shown[1]));
        QCOMPARE(statement.invoiceLines().recordCount(), 2);
        QCOMPARE(statement.invoiceLines().value(1, u"URUNADI").toString(), u"YAĞ FİLTRESİ"_qs);
        QCOMPARE(statement.invoiceLines().value(1, u"SATIR_GENEL_TOPLAM").toDouble(), 1190.0);
        QVERIFY(!statement.openLinesOf(shown[2])); // Nakit Tahsilat
    }

    void detailedReportReadsEveryInvoicesLinesInOneRequest()
    {
        addMovements(*m_erp);
        m_erp->exec(u"INSERT INTO CARI_HAR (BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                    "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, IZAH, SUBEID) VALUES "
                    "(12700, 52, 20, 1, 'F-52', '2026-04-01 00:00:00.000', 0, 1, 1234.5, 1234.5, "
                    "0, 'İkinci', 1)"_qs);
        m_erp->exec(u"INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, KARTTIPI, KARTID, CARIID, MIKTAR, "
                    "FIYAT, TUTAR, KDVTUTARI, ISKONTOTUTARI, SATIRTOPLAMI) VALUES "
                    "(52, 1, 'S', 10, 1, 1, 1234.5, 1234.5, 0, 0, 1234.5)"_qs);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        const qsizetype before = m_erp->requests().size();
        const QList<account::StatementRow> rows = statement.reportRows(StatementLayout::Detailed);
        QList<qsizetype> lines;
        for (const account::StatementRow &row : rows)
            lines.append(row.invoiceLines.size());
        QCOMPARE(lines, (QList<qsizetype>{0, 2, 0, 1})); // carry-over, two invoices, receipt
        QCOMPARE(rows[3].invoiceLines[0](u"URUNADI").toString(), u"FREN BALATASI ÖN"_qs);
        if (testing::currentBackend() == testing::kSqlServerBackend)
            QCOMPARE(m_erp->requests().size() - before, 1);
        QVERIFY(statement.reportRows(StatementLayout::Summary)[1].invoiceLines.isEmpty());
    }

    void exportsToTheChosenFileAndRemembersIt()
    {
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        statement.query(QDate(2026, 1, 1), QDate(2026, 12, 31), false);
        QTemporaryDir files;
        const QString chosen = files.filePath(u"ekstre"_qs);

        m_dialogs->answerSaveFile(chosen);
        QCOMPARE(statement.exportStatement(StatementLayout::Detailed, Statement::FileKind::Pdf),
                 std::optional<QString>(chosen + u".pdf"_qs));
        QCOMPARE(m_dialogs->requests()[0].text, u"PDF Dosyası (*.pdf)"_qs);
        QCOMPARE(m_dialogs->requests()[0].suggestedName, QString());
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Dosyanız "_qs + chosen + u".pdf yoluna kaydedildi"_qs});
        QVERIFY(QFile::exists(chosen + u".pdf"_qs));

        // The PDF dialog offers the last name; the Excel one has its own.
        m_dialogs->clear();
        m_dialogs->answerSaveFile(chosen + u".pdf"_qs);
        QVERIFY(statement.exportStatement(StatementLayout::Summary, Statement::FileKind::Pdf));
        QCOMPARE(m_dialogs->requests()[0].suggestedName, chosen);
        m_dialogs->clear();
        m_dialogs->answerSaveFile(chosen + u".xls"_qs);
        QCOMPARE(statement.exportStatement(StatementLayout::Summary, Statement::FileKind::Workbook),
                 std::optional<QString>(chosen + u".xlsx"_qs));
        QCOMPARE(m_dialogs->requests()[0].suggestedName, QString());

        // Cancelling writes and says nothing.
        m_dialogs->clear();
        m_dialogs->answerSaveFile(std::nullopt);
        QCOMPARE(statement.exportStatement(StatementLayout::Summary, Statement::FileKind::Pdf),
                 std::nullopt);
        QVERIFY(m_dialogs->messages().isEmpty());
    }

    void badRangeOrNothingQueriedIsRefused()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        addMovements(*m_erp);
        m_erp->openCustomer(u"120.01"_qs);
        Statement statement(*m_erp->dm);
        QCOMPARE(statement.exportStatement(StatementLayout::Summary, Statement::FileKind::Pdf),
                 std::nullopt);
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Henüz aktarılacak bir ekstre yok. Lütfen önce \"Sorgula\" ile "
                             "ekstrenizi getiriniz."_qs});
        m_dialogs->clear();
        QCOMPARE(statement.query(QDate(2026, 3, 1), QDate(2026, 2, 1), false), std::nullopt);
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Başlangıç tarihi bitiş tarihinden sonra olamaz. Lütfen tarih "
                             "aralığını düzeltiniz."_qs});
        QVERIFY(!statement.rows().isOpen());
    }

    void invoiceTotalPattern_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << u"Yıl içindeki toplam fatura tutarı : 00,00"_qs;
        QTest::newRow("one digit") << 5.0 << u"Yıl içindeki toplam fatura tutarı : 05,00"_qs;
        QTest::newRow("no grouping") << 1234.5 << u"Yıl içindeki toplam fatura tutarı : 1234,50"_qs;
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
        m_erp->openCustomer(u"120.01"_qs);
        QWidget host;
        host.resize(1024, 605);
        auto *form = new account::TExtreForm(*m_erp->dm, &host);
        form->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(form->startDate()->date(), QDate(QDate::currentDate().year(), 1, 1));
        QCOMPARE(form->endDate()->date(), QDate::currentDate());
        QCOMPARE(form->grid()->rowCount(), 0); // nothing until "Sorgula"
        QCOMPARE(form->statusText(), QString());
        for (QPushButton *button : {form->pdfButton(), form->excelButton()}) {
            QStringList entries;
            for (QAction *action : button->menu()->actions())
                entries.append(action->text());
            QCOMPARE(entries, (QStringList{u"Detaylı Ekstre"_qs, u"Detaysız Ekstre"_qs}));
        }

        QVERIFY(form->gMarker()->isHidden());
        form->setFocus();
        QTest::keyClick(form->startDate(), Qt::Key_F11);
        QVERIFY(!form->gMarker()->isHidden());
        QTest::keyClick(form->startDate(), Qt::Key_F11);
        QVERIFY(form->gMarker()->isHidden());

        form->startDate()->setDate(QDate(2026, 1, 1));
        form->endDate()->setDate(QDate(2026, 12, 31));
        form->queryButton()->click();
        QCOMPARE(form->grid()->rowCount(), 3); // the carried-forward row left out
        QCOMPARE(form->statusText(), u"Yıl içindeki toplam fatura tutarı : 3634,50"_qs);
        QStringList captions;
        for (int column = 0; column < form->grid()->columnCount(); ++column)
            captions.append(form->grid()->columnTitle(column));
        QCOMPARE(captions, (QStringList{u"Detaylar"_qs, u"Evrak Tipi"_qs, u"Evrak No"_qs,
                                        u"İşlem Tarihi"_qs, u"B/A"_qs, u"İşlem Açıklaması"_qs,
                                        u"İşlem Tutarı (TL)"_qs, u"Bakiye (TL)"_qs}));
        // A domestic invoice's row is painted.
        const QModelIndex cell = form->grid()->proxy()->index(1, 2);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 245));
        QVERIFY(form->grid()->proxy()->index(0, 2).data(Qt::BackgroundRole).isNull());
        // "Detaylar" on a row that is no domestic invoice does nothing.
        form->openDetails(form->grid()->sourceRow(0));
        QVERIFY(!form->statement().invoiceLines().isOpen());
    }

private:
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
};

QTEST_MAIN(tst_Statement)
#include "tst_statement.moc"
