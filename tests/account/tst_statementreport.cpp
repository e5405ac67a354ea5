// The statement reports: the summary and the detailed layout of a fixed
// statement read back from the PDF through pdftotext and compared with the
// kept texts, the colours of the detailed rows, the summary's count and
// totals, and the workbook keeping amounts as numbers.

#include "account/statementreport.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace b2b;
using account::StatementLayout;
using account::StatementRow;

namespace {

const QDateTime kPrinted(QDate(2026, 12, 15), QTime(9, 0));

StatementRow row(const QString &type, const QString &number, QDate date, const QString &text,
                 double debit, double credit, double balance)
{
    return {report::recordReader({{u"HAR_FIS_TIPI"_qs, type},
                                  {u"HAR_EVRAK_NO"_qs, number},
                                  {u"HAR_ISLEM_TARIHI"_qs, QDateTime(date, QTime())},
                                  {u"HAR_IZAH"_qs, text},
                                  {u"HAR_TUTAR_BORC_YEREL"_qs, debit},
                                  {u"HAR_TUTAR_ALACAK_YEREL"_qs, credit},
                                  {u"KUMULATIF"_qs, balance}}),
            {}};
}

// A carry-over, an invoice with two lines, an invoice without lines and a
// payment.
QList<StatementRow> statement()
{
    QList<StatementRow> rows{
        row(u"Cari Devir"_qs, u"DVR-1"_qs, QDate(2026, 1, 1), u"Devir"_qs, 1000, 0, 1000),
        row(u"Yurt İçi Satış Faturası"_qs, u"F-100"_qs, QDate(2026, 2, 3), u"Fatura"_qs, 2400, 0,
            3400),
        row(u"Yurt İçi Satış Faturası"_qs, u"F-101"_qs, QDate(2026, 2, 9), u"Boş fatura"_qs, 0, 0,
            3400),
        row(u"Tahsilat Makbuzu"_qs, u"T-7"_qs, QDate(2026, 3, 1), u"Nakit"_qs, 0, 1234.5, 2165.5)};
    rows[1].invoiceLines = {report::recordReader({{u"URUNKOD"_qs, u"FB-100"_qs},
                                                  {u"URUNADI"_qs, u"FREN BALATASI ÖN"_qs},
                                                  {u"HAR_MIKTAR"_qs, 2},
                                                  {u"HAR_FIYAT"_qs, 500.0},
                                                  {u"HAR_TUTAR"_qs, 1000.0},
                                                  {u"HAR_KDV_TUTARI"_qs, 200.0},
                                                  {u"HAR_ISKONTOLAR_TOPLAMI"_qs, 0.0},
                                                  {u"SATIR_GENEL_TOPLAM"_qs, 1200.0}}),
                            report::recordReader({{u"URUNKOD"_qs, u"YF-200"_qs},
                                                  {u"URUNADI"_qs, u"YAĞ FİLTRESİ"_qs},
                                                  {u"HAR_MIKTAR"_qs, 4},
                                                  {u"HAR_FIYAT"_qs, 250.0},
                                                  {u"HAR_TUTAR"_qs, 1000.0},
                                                  {u"HAR_KDV_TUTARI"_qs, 200.0},
                                                  {u"HAR_ISKONTOLAR_TOPLAMI"_qs, 10.0},
                                                  {u"SATIR_GENEL_TOPLAM"_qs, 1190.0}})};
    return rows;
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList bandNames(const report::ReportDocument &document)
{
    QStringList names;
    for (const report::ReportPage &page : document.pages) {
        for (const report::PlacedBand &band : page.bands)
            names.append(band.name);
    }
    return names;
}

} // namespace

class tst_StatementReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pdfMatchesTheKeptText_data()
    {
        QTest::addColumn<StatementLayout>("layout");
        QTest::addColumn<QString>("golden");
        QTest::newRow("summary") << StatementLayout::Summary << u"statement-summary.txt"_qs;
        QTest::newRow("detailed") << StatementLayout::Detailed << u"statement-detailed.txt"_qs;
    }
    void pdfMatchesTheKeptText()
    {
        QFETCH(StatementLayout, layout);
        QFETCH(QString, golden);
        const QString path = m_dir.filePath(golden + u".pdf"_qs);
        report::writePdf(account::buildStatementReport(layout, statement(), kPrinted), path);
        const QString actual = pdfText(path);
        QFile kept(QFINDTESTDATA(u"golden/"_qs + golden));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(kept.readAll());
        if (actual != expected) {
            // Kept beside the test program, to look at or to take as the new text.
            QFile failed(QCoreApplication::applicationDirPath() + u'/' + golden + u".actual"_qs);
            QVERIFY(failed.open(QIODevice::WriteOnly));
            failed.write(actual.toUtf8());
        }
        QCOMPARE(actual, expected);
    }

    void detailedRowsAreColouredAndInvoicesHeaded()
    {
        const report::ReportDocument document =
            account::buildStatementReport(StatementLayout::Detailed, statement(), kPrinted);
        QCOMPARE(
            bandNames(document),
            (QStringList{u"title"_qs, u"headings"_qs, u"otherRow"_qs, u"invoiceRow"_qs,
                         u"invoiceHeading"_qs, u"invoiceLine"_qs, u"invoiceLine"_qs,
                         u"invoiceRow"_qs, u"invoiceHeading"_qs, u"otherRow"_qs, u"summary"_qs}));
        const QList<report::PlacedBand> &bands = document.pages[0].bands;
        QCOMPARE(bands[3].fill, QColor(250, 128, 114));
        QCOMPARE(bands[3].frame.style, Qt::DashLine);
        QCOMPARE(bands[4].fill, QColor(255, 228, 196));
        QCOMPARE(bands[2].frame.style, Qt::SolidLine);
        // The line's "Tutar" is its amount with VAT.
        QCOMPARE(bands[5].texts[4].text, u"1.200,00"_qs);
    }

    void summaryCountsAndTotalsTheRowsOnly()
    {
        const report::ReportDocument document =
            account::buildStatementReport(StatementLayout::Detailed, statement(), kPrinted);
        const report::PlacedBand &summary = document.pages.constLast().bands.constLast();
        QStringList texts;
        for (const report::PlacedText &text : summary.texts)
            texts.append(text.text);
        texts.removeAll(QString());
        QCOMPARE(texts,
                 (QStringList{u"İşlem Sayısı :"_qs, u"4"_qs, u"Toplam Borç"_qs, u"Toplam Alacak"_qs,
                              u"Bakiye"_qs, u"3.400,00"_qs, u"1.234,50"_qs, u"2.165,50"_qs}));
    }

    void statementWithoutInvoicesHasNoSubHeadings()
    {
        QList<StatementRow> rows = statement();
        rows.remove(1, 2);
        const QStringList names =
            bandNames(account::buildStatementReport(StatementLayout::Detailed, rows, kPrinted));
        QVERIFY(!names.contains(u"invoiceHeading"_qs));
        QCOMPARE(names.count(u"otherRow"_qs), 2);
    }

    void longStatementRunsOverPages()
    {
        QList<StatementRow> rows;
        for (int number = 1; number <= 2000; ++number)
            rows.append(row(number % 3 ? u"Tahsilat Makbuzu"_qs : u"Yurt İçi Satış Faturası"_qs,
                            u"E-%1"_qs.arg(number), QDate(2026, 1, 1).addDays(number % 365),
                            u"Satır %1"_qs.arg(number), 10, 0, 10.0 * number));
        const report::ReportDocument document =
            account::buildStatementReport(StatementLayout::Summary, rows, kPrinted);
        QVERIFY(document.pages.size() >= 40); // 2,000 rows of 6 mm on 190 mm pages
        const QStringList names = bandNames(document);
        QCOMPARE(names.count(u"row"_qs), 2000);
        QCOMPARE(names.count(u"headings"_qs), 1); // once, above the first row
        QCOMPARE(names.constLast(), u"summary"_qs);
        const QString path = m_dir.filePath(u"uzun.pdf"_qs);
        report::writePdf(document, path);
        const QString text = pdfText(path);
        QCOMPARE(text.count(u'\f'), int(document.pages.size()));
        QVERIFY(text.contains(u"İşlem Sayısı : 2000"_qs));
        QVERIFY(text.contains(u"20.000,00"_qs)); // the debit total
    }

    void workbookKeepsAmountsAsNumbers()
    {
        const QString path = m_dir.filePath(u"ekstre.xlsx"_qs);
        report::writeXlsx(
            account::buildStatementReport(StatementLayout::Summary, statement(), kPrinted), path);
        QProcess unzip;
        unzip.start(u"unzip"_qs, {u"-p"_qs, path, u"xl/worksheets/sheet1.xml"_qs});
        QVERIFY(unzip.waitForFinished(30000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(sheet.contains(u"<v>1234.5</v>"_qs));
        QVERIFY(sheet.contains(u"<v>2165.5</v>"_qs));

        // The detailed layout keeps its fills.
        const QString detailed = m_dir.filePath(u"detayli.xlsx"_qs);
        report::writeXlsx(
            account::buildStatementReport(StatementLayout::Detailed, statement(), kPrinted),
            detailed);
        QProcess styles;
        styles.start(u"unzip"_qs, {u"-p"_qs, detailed, u"xl/styles.xml"_qs});
        QVERIFY(styles.waitForFinished(30000));
        const QString fills = QString::fromUtf8(styles.readAllStandardOutput());
        QVERIFY(fills.contains(u"FFFA8072"_qs)); // RGB 250, 128, 114
        QVERIFY(fills.contains(u"FFFFE4C4"_qs)); // RGB 255, 228, 196
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_StatementReport)
#include "tst_statementreport.moc"
