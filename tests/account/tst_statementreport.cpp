// The statement reports: the summary and the detailed layout of a fixed
// statement read back from the PDF through pdftotext and compared with the
// kept texts, the colours of the detailed rows, the summary's count and
// totals; long statements with the page header on every page and invoices
// kept with their first lines; long texts wrapped; and the workbooks read
// back cell by cell and compared with the kept cells.

#include "account/statementreport.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"
#include "tests/report/goldentext.h"
#include "tests/report/workbookreader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::StatementLayout;
using account::StatementRow;

namespace {

// The fixed print moment passed to every build, so the printed time in the kept texts and
// workbooks does not depend on the clock when the test runs.
const QDateTime kPrinted(QDate(2026, 12, 15), QTime(9, 0));

// Builds one statement row from a record of named fields, with no invoice lines. The row counts as
// an invoice only when its type contains "Fatura". For example, "Yurt İçi Satış Faturası" is an
// invoice and "Tahsilat Makbuzu" is not. The balance is stored under account::kRunningBalance
// rather than computed here, so callers must pass balances that agree with their debits and
// credits.
StatementRow row(const QString &type, const QString &number, QDate date, const QString &text,
                 double debit, double credit, double balance)
{
    // The date is given a zero time, so only the day reaches the report.
    return {report::recordReader({{u"HAR_FIS_TIPI"_s, type},
                                  {u"HAR_EVRAK_NO"_s, number},
                                  {u"HAR_ISLEM_TARIHI"_s, QDateTime(date, QTime())},
                                  {u"HAR_IZAH"_s, text},
                                  {u"HAR_TUTAR_BORC_YEREL"_s, debit},
                                  {u"HAR_TUTAR_ALACAK_YEREL"_s, credit},
                                  {account::kRunningBalance.toString(), balance}}),
            {},
            type.contains(u"Fatura"_s)};
}

// A carry-over, an invoice with two lines, an invoice without lines and a
// payment.
QList<StatementRow> statement()
{
    // The balances run 1000, then 1000 + 2400 = 3400, then unchanged at 3400 for the invoice
    // without lines, then 3400 − 1234.5 = 2165.5. These are the totals the summary test expects:
    // debit 3400, credit 1234.5, balance 2165.5.
    QList<StatementRow> rows{
        row(u"Cari Devir"_s, u"DVR-1"_s, QDate(2026, 1, 1), u"Devir"_s, 1000, 0, 1000),
        row(u"Yurt İçi Satış Faturası"_s, u"F-100"_s, QDate(2026, 2, 3), u"Fatura"_s, 2400, 0,
            3400),
        row(u"Yurt İçi Satış Faturası"_s, u"F-101"_s, QDate(2026, 2, 9), u"Boş fatura"_s, 0, 0,
            3400),
        row(u"Tahsilat Makbuzu"_s, u"T-7"_s, QDate(2026, 3, 1), u"Nakit"_s, 0, 1234.5, 2165.5)};
    // Only F-100 gets lines, so F-101 shows a heading with nothing under it. Each line's general
    // total is its amount plus VAT less discounts: 1000 + 200 − 0 = 1200, and 1000 + 200 − 10 =
    // 1190.
    rows[1].invoiceLines = {report::recordReader({{u"URUNKOD"_s, u"FB-100"_s},
                                                  {u"URUNADI"_s, u"FREN BALATASI ÖN"_s},
                                                  {u"HAR_MIKTAR"_s, 2},
                                                  {u"HAR_FIYAT"_s, 500.0},
                                                  {u"HAR_TUTAR"_s, 1000.0},
                                                  {u"HAR_KDV_TUTARI"_s, 200.0},
                                                  {u"HAR_ISKONTOLAR_TOPLAMI"_s, 0.0},
                                                  {u"SATIR_GENEL_TOPLAM"_s, 1200.0}}),
                            report::recordReader({{u"URUNKOD"_s, u"YF-200"_s},
                                                  {u"URUNADI"_s, u"YAĞ FİLTRESİ"_s},
                                                  {u"HAR_MIKTAR"_s, 4},
                                                  {u"HAR_FIYAT"_s, 250.0},
                                                  {u"HAR_TUTAR"_s, 1000.0},
                                                  {u"HAR_KDV_TUTARI"_s, 200.0},
                                                  {u"HAR_ISKONTOLAR_TOPLAMI"_s, 10.0},
                                                  {u"SATIR_GENEL_TOPLAM"_s, 1190.0}})};
    return rows;
}

// Account code, account name, period start and period end. The long statement test looks for
// "01.01.2026" and "15.12.2026" on every page.
const account::StatementHeading kHeading{u"120.34.001"_s, u"DEMO OTO YEDEK PARÇA LTD. ŞTİ."_s,
                                         QDate(2026, 1, 1), QDate(2026, 12, 15)};

// Every test builds through this, so all reports share the same heading and print time.
report::ReportDocument build(StatementLayout layout, const QList<StatementRow> &rows)
{
    return account::buildStatementReport(layout, rows, kHeading, kPrinted);
}

// The whole PDF's text, or one page's.
QString pdfText(const QString &path, int page = 0)
{
    // "-layout" keeps the columns in their printed positions, so the kept texts capture alignment
    // as well as wording. "-" sends the text to standard output.
    QStringList arguments{u"-layout"_s, path, u"-"_s};
    // A page of 0 means the whole document. Otherwise "-f" and "-l" go in front of the other
    // arguments to limit extraction to that single page.
    if (page > 0)
        arguments =
            QStringList{u"-f"_s, QString::number(page), u"-l"_s, QString::number(page)} + arguments;
    QProcess process;
    process.start(u"pdftotext"_s, arguments);
    // Waits at most 30 seconds. If pdftotext is missing or too slow, the result is empty or
    // partial and the comparisons that use it fail.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Invoices with 0 to 7 lines of long product names between receipts.
QList<StatementRow> invoicesOfManyLines(int count)
{
    QList<StatementRow> rows;
    // Odd numbers are invoices with a debit of 100. Even numbers are receipts with a credit of 50.
    // Dates wrap through number % 300 days after the first of January.
    for (int number = 1; number <= count; ++number) {
        const bool invoice = number % 2 == 1;
        rows.append(row(invoice ? u"Yurt İçi Satış Faturası"_s : u"Tahsilat Makbuzu"_s,
                        u"E-%1"_s.arg(number), QDate(2026, 1, 1).addDays(number % 300),
                        u"Satır %1"_s.arg(number), invoice ? 100 : 0, invoice ? 0 : 50,
                        50.0 * number));
        // The invoice test in the loop condition keeps receipts lineless. Invoice n gets n % 8
        // lines: for example, invoice 9 gets 1 line and invoice 15 gets 7.
        for (int line = 0; invoice && line < number % 8; ++line)
            rows.last().invoiceLines.append(
                report::recordReader({{u"URUNKOD"_s, u"P-%1-%2"_s.arg(number).arg(line)},
                                      {u"URUNADI"_s, u"ÜRÜN %1 SATIR %2"_s.arg(number).arg(line)},
                                      {u"HAR_MIKTAR"_s, line + 1},
                                      {u"HAR_FIYAT"_s, 10.0},
                                      {u"HAR_TUTAR"_s, 10.0 * (line + 1)},
                                      {u"HAR_KDV_TUTARI"_s, 2.0 * (line + 1)}}));
    }
    return rows;
}

// Flattens the band names of all pages in page order, so a test can check sequences and counts
// across page breaks without caring where the breaks fall.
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
    // m_dir is created with the test object. Failing here stops every test before it tries to
    // write into a directory that does not exist.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row names the layout and the kept text file. The same name, with ".pdf" added, is used
    // for the written file.
    void pdfMatchesTheKeptText_data()
    {
        QTest::addColumn<StatementLayout>("layout");
        QTest::addColumn<QString>("golden");
        QTest::newRow("summary") << StatementLayout::Summary << u"statement-summary.txt"_s;
        QTest::newRow("detailed") << StatementLayout::Detailed << u"statement-detailed.txt"_s;
    }
    void pdfMatchesTheKeptText()
    {
        QFETCH(StatementLayout, layout);
        QFETCH(QString, golden);
        const QString path = m_dir.filePath(golden + u".pdf"_s);
        report::writePdf(build(layout, statement()), path);
        B2B_COMPARE_KEPT(pdfText(path), golden);
    }

    void detailedRowsAreColouredAndInvoicesHeaded()
    {
        const report::ReportDocument document = build(StatementLayout::Detailed, statement());
        // The expected order is: the carry-over as an ordinary row; F-100 followed by its heading
        // and both lines; F-101 followed by its heading alone; the payment; then the summary.
        // Indexing page 0 below assumes all of these fit on the first page.
        QCOMPARE(bandNames(document),
                 (QStringList{u"title"_s, u"pageHeader"_s, u"otherRow"_s, u"invoiceRow"_s,
                              u"invoiceHeading"_s, u"invoiceLine"_s, u"invoiceLine"_s,
                              u"invoiceRow"_s, u"invoiceHeading"_s, u"otherRow"_s, u"summary"_s}));
        const QList<report::PlacedBand> &bands = document.pages[0].bands;
        // Indexes follow that order: 2 is the carry-over, 3 is F-100's row, 4 its heading and 5
        // its first line.
        QCOMPARE(bands[3].fill, QColor(250, 128, 114));
        QCOMPARE(bands[3].frame.style, Qt::DashLine);
        QCOMPARE(bands[4].fill, QColor(255, 228, 196));
        QCOMPARE(bands[2].frame.style, Qt::SolidLine);
        // The line's "Tutar" is its amount with VAT.
        QCOMPARE(bands[5].texts[4].text, u"1.200,00"_s);
    }

    void summaryCountsAndTotalsTheRowsOnly()
    {
        const report::ReportDocument document = build(StatementLayout::Detailed, statement());
        // The summary is the last band of the last page, whatever the page count.
        const report::PlacedBand &summary = document.pages.constLast().bands.constLast();
        QStringList texts;
        for (const report::PlacedText &text : summary.texts)
            texts.append(text.text);
        // Empty cells are dropped so that only captions and values are compared.
        texts.removeAll(QString());
        // The count of 4 covers statement rows only; F-100's two lines are not counted. The totals
        // are 1000 + 2400 debit and 1234,50 credit, with the balance 3400 − 1234,50.
        QCOMPARE(texts,
                 (QStringList{u"İşlem Sayısı :"_s, u"4"_s, u"Toplam Borç"_s, u"Toplam Alacak"_s,
                              u"Bakiye"_s, u"3.400,00"_s, u"1.234,50"_s, u"2.165,50"_s}));
    }

    void statementWithoutInvoicesHasNoSubHeadings()
    {
        QList<StatementRow> rows = statement();
        // Removing indexes 1 and 2 drops both invoices, leaving the carry-over and the payment.
        rows.remove(1, 2);
        const QStringList names = bandNames(build(StatementLayout::Detailed, rows));
        QVERIFY(!names.contains(u"invoiceHeading"_s));
        QCOMPARE(names.count(u"otherRow"_s), 2);
    }

    // Every page carries the customer, the period, its number and the
    // column headings. Page 2 is kept as text.
    void longStatementRunsOverPages()
    {
        QList<StatementRow> rows;
        // Multiples of 3 are invoices and the rest are receipts, all with a debit of 10. The debit
        // total is therefore 2000 × 10 = 20.000,00.
        for (int number = 1; number <= 2000; ++number)
            rows.append(row(number % 3 ? u"Tahsilat Makbuzu"_s : u"Yurt İçi Satış Faturası"_s,
                            u"E-%1"_s.arg(number), QDate(2026, 1, 1).addDays(number % 365),
                            u"Satır %1"_s.arg(number), 10, 0, 10.0 * number));
        const report::ReportDocument document = build(StatementLayout::Summary, rows);
        QVERIFY(document.pages.size() >= 40); // 2,000 rows of 6 mm on 190 mm pages
        const QStringList names = bandNames(document);
        // The summary layout names each row band "row" whatever its type, and it adds no line
        // bands.
        QCOMPARE(names.count(u"row"_s), 2000);
        // Exactly one page header per page means the header repeats on each page and never appears
        // twice on one.
        QCOMPARE(names.count(u"pageHeader"_s), document.pages.size());
        QCOMPARE(names.constLast(), u"summary"_s);
        const QString path = m_dir.filePath(u"uzun.pdf"_s);
        report::writePdf(document, path);
        // pdftotext ends each page with a form feed. Skipping empty parts drops the empty piece
        // after the last one, so the piece count equals the page count.
        const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), document.pages.size());
        for (qsizetype page = 0; page < pages.size(); ++page) {
            const QString &text = pages[page];
            const QString where = u"page %1"_s.arg(page + 1);
            for (const QString &expected :
                 {u"Cari Kodu : 120.34.001"_s, u"DEMO OTO YEDEK PARÇA LTD. ŞTİ."_s, u"Dönem :"_s,
                  u"01.01.2026"_s, u"15.12.2026"_s, u"Sayfa %1"_s.arg(page + 1), u"Evrak Tipi"_s,
                  u"Bakiye"_s})
                QVERIFY2(text.contains(expected), qPrintable(where + u": "_s + expected));
        }
        QVERIFY(pages.constLast().contains(u"İşlem Sayısı : 2000"_s));
        QVERIFY(pages.constLast().contains(u"20.000,00"_s)); // the debit total
        B2B_COMPARE_KEPT(pdfText(path, 2), u"statement-page2.txt"_s);
    }

    // Invoices of many lines in the detailed layout: an invoice's row is
    // never left at the bottom of a page without its lines' captions and
    // first two lines, and a page that goes on with an invoice's lines shows
    // their captions above them. No line is lost.
    void detailedInvoicesKeepTheirFirstLinesAndCaptions()
    {
        // The total number of lines is counted from the source rows, so a line dropped or
        // duplicated at a page break shows up in the comparison below.
        const QList<StatementRow> rows = invoicesOfManyLines(300);
        qsizetype lines = 0;
        for (const StatementRow &statementRow : rows)
            lines += statementRow.invoiceLines.size();
        const report::ReportDocument document = build(StatementLayout::Detailed, rows);
        QVERIFY(document.pages.size() > 20);
        QCOMPARE(bandNames(document).count(u"invoiceLine"_s), lines);
        qsizetype rowIndex = 0;
        for (qsizetype page = 0; page < document.pages.size(); ++page) {
            const QList<report::PlacedBand> &bands = document.pages[page].bands;
            const QString where = u"page %1"_s.arg(page + 1);
            const qsizetype first = page == 0 ? 2 : 1; // after the title and the page header
            // A page must not open with a line that has no caption above it. If it opens with a
            // heading, that heading must be marked as a repeat.
            QVERIFY2(bands[first].name != u"invoiceLine", qPrintable(where));
            if (bands[first].name == u"invoiceHeading")
                QVERIFY2(bands[first].repeated, qPrintable(where));
            for (qsizetype band = first; band < bands.size(); ++band) {
                if (bands[band].name != u"invoiceRow")
                    continue;
                // rowIndex carries across pages, stepping over receipts. This works because
                // invoice rows and their bands appear in the same order, pairing each invoiceRow
                // band with its source row.
                while (!rows[rowIndex].invoice)
                    ++rowIndex;
                // An invoice with one line needs that line kept with it; one with three or more
                // needs two. For example, invoice 1 needs 1 line and invoice 3 needs 2. The check
                // below means the heading and those lines follow the row on the same page.
                const qsizetype kept = std::min<qsizetype>(2, rows[rowIndex++].invoiceLines.size());
                QVERIFY2(band + 1 + kept < bands.size(), qPrintable(where));
                QCOMPARE(bands[band + 1].name, u"invoiceHeading"_s);
                for (qsizetype line = 0; line < kept; ++line)
                    QCOMPARE(bands[band + 2 + line].name, u"invoiceLine"_s);
            }
        }
        const QString path = m_dir.filePath(u"uzun-detayli.pdf"_s);
        report::writePdf(document, path);
        B2B_COMPARE_KEPT(pdfText(path, 2), u"statement-detailed-page2.txt"_s);
    }

    // Long descriptions and product names wrap inside their places, taller
    // rows holding them whole, instead of being cut at both ends.
    void longTextsWrap()
    {
        // A long description and a long product name. If either were cut at an end, its first or
        // last words would be missing from the extracted text.
        QList<StatementRow> rows = statement();
        const QString description =
            u"Havale/EFT - Ziraat Bankası - Ocak ve Şubat ayları faturalarının kapatılması için "
            "yapılan ödeme, kalan tutar bir sonraki ay"_s;
        const QString name =
            u"RADYATÖR ALT HORTUMU KLİMALI OTOMATİK ŞANZIMANLI DİZEL MOTORLU ARAÇLAR İÇİN "
            "ORİJİNAL HİDROLİK"_s;
        // This type contains no "Fatura", so the replaced row stays an ordinary row with the same
        // amounts and balance as the payment it replaces.
        rows[3] = row(u"Gelen Havale/EFT"_s, u"EFT-12345678"_s, QDate(2026, 3, 1), description, 0,
                      1234.5, 2165.5);
        rows[1].invoiceLines[0] = report::recordReader({{u"URUNKOD"_s, u"RD-100"_s},
                                                        {u"URUNADI"_s, name},
                                                        {u"HAR_MIKTAR"_s, 1},
                                                        {u"HAR_FIYAT"_s, 1000.0},
                                                        {u"HAR_TUTAR"_s, 1000.0},
                                                        {u"HAR_KDV_TUTARI"_s, 200.0}});
        const QString path = m_dir.filePath(u"uzun-metin.pdf"_s);
        report::writePdf(build(StatementLayout::Detailed, rows), path);
        const QString text = pdfText(path);
        // Each word is checked separately because wrapping may split the text across lines of the
        // extracted output.
        for (const QString &word : QString(description + u' ' + name).split(u' '))
            QVERIFY2(text.contains(word), qPrintable(word));
    }

    // The workbook is a table: one column per field under one row of
    // headings, the invoice lines' fields beside the statement's, amounts
    // and dates typed, the totals under their columns with their captions
    // in cells of their own.
    void workbookMatchesTheKeptCells_data()
    {
        // Same statement as the PDF tests; each row names the layout and the kept cell text.
        QTest::addColumn<StatementLayout>("layout");
        QTest::addColumn<QString>("golden");
        QTest::newRow("summary") << StatementLayout::Summary << u"statement-summary-workbook.txt"_s;
        QTest::newRow("detailed") << StatementLayout::Detailed
                                  << u"statement-detailed-workbook.txt"_s;
    }
    void workbookMatchesTheKeptCells()
    {
        QFETCH(StatementLayout, layout);
        QFETCH(QString, golden);
        const QString path = m_dir.filePath(golden + u".xlsx"_s);
        report::writeXlsx(build(layout, statement()), path);
        // The workbook is read back from disk, so the test checks what was actually written rather
        // than the document in memory.
        const testing::WorkbookReader workbook(path);
        QVERIFY(workbook.isValid());
        B2B_COMPARE_KEPT(workbook.text(), golden);
        // The workbook must also be set to print landscape.
        QVERIFY(workbook.landscape());
    }

    // The detailed rows keep the PDF's fills and frames: the invoice row
    // salmon and dashed, its lines beige and dashed, other rows blue-grey.
    void detailedWorkbookKeepsFillsAndFrames()
    {
        const QString path = m_dir.filePath(u"detayli.xlsx"_s);
        report::writeXlsx(build(StatementLayout::Detailed, statement()), path);
        const testing::WorkbookReader workbook(path);
        QVERIFY(workbook.isValid());
        // Returns the row of the first cell holding the given text, or 0 if no cell does. With 0,
        // the cells looked up below do not exist and the comparisons fail.
        const auto rowOf = [&workbook](const QString &documentNumber) {
            for (const testing::WorkbookCell &cell : workbook.cells()) {
                if (cell.value == documentNumber)
                    return testing::WorkbookReader::rowOf(cell.reference);
            }
            return 0;
        };
        // F-100 finds the invoice row, FB-100 (the first line's product code) finds its line, and
        // T-7 finds the payment.
        const QString invoice = QString::number(rowOf(u"F-100"_s));
        const QString line = QString::number(rowOf(u"FB-100"_s));
        const QString other = QString::number(rowOf(u"T-7"_s));
        // Statement cells are read in column B and line cells in column H, beside them. Fills are
        // ARGB with an opaque FF alpha; FA8072 is the PDF's invoice fill, 250, 128, 114.
        QCOMPARE(workbook.fillOf(workbook.cell(u"B"_s + invoice).style), u"FFFA8072"_s);
        QCOMPARE(workbook.borderOf(workbook.cell(u"B"_s + invoice).style), u"dashed"_s);
        QCOMPARE(workbook.fillOf(workbook.cell(u"H"_s + line).style), u"FFFFE4C4"_s);
        QCOMPARE(workbook.borderOf(workbook.cell(u"H"_s + line).style), u"dashed"_s);
        QCOMPARE(workbook.fillOf(workbook.cell(u"B"_s + other).style), u"FF99B4D1"_s);
        QCOMPARE(workbook.borderOf(workbook.cell(u"B"_s + other).style), u"thin"_s);
    }

private:
    // QTemporaryDir removes the directory and every written file when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Builds the test application and runs each private slot, including data rows. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_StatementReport)
#include "tst_statementreport.moc"
