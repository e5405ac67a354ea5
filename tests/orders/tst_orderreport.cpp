// The order report as the dealer gets it: the PDF of a fixed order read back
// through pdftotext and compared with the kept text, its page size and
// count; a long order running over pages with the line captions on each; a
// long product name wrapped; an empty order list; the workbook read back
// cell by cell, its column widths and a long order as one table; and files
// that cannot be written.

#include "orders/orderreport.h"
#include "report/exporterror.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"
#include "tests/report/goldentext.h"
#include "tests/report/workbookreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using orders::ReportedOrder;

namespace {

const QDateTime kPrinted(QDate(2026, 12, 15), QTime(14, 30, 5));

ReportedOrder fixedOrder(int lineCount = 3)
{
    ReportedOrder order;
    order.header = report::recordReader({{u"FISNO"_s, u"B2B-1-0042"_s},
                                         {u"FISTAR"_s, QDateTime(QDate(2026, 12, 14), QTime())},
                                         {u"KALEMISKTOPLAM"_s, 12.5},
                                         {u"ARATOPLAM"_s, 1234.5},
                                         {u"FISKDVTUTARI"_s, 246.9},
                                         {u"GENELTOPLAM"_s, 1481.4}});
    const QStringList names{u"FREN BALATASI ÖN"_s, u"YAĞ FİLTRESİ"_s, u"AMORTİSÖR"_s};
    for (int line = 0; line < lineCount; ++line) {
        order.lines.append(report::recordReader({{u"STOKADI"_s, names[line % names.size()]},
                                                 {u"MIKTAR"_s, line + 1},
                                                 {u"FIYAT"_s, 100.25 * (line + 1)},
                                                 {u"TUTAR"_s, 100.25 * (line + 1) * (line + 1)}}));
    }
    return order;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The whole PDF's text, or one page's.
QString pdfText(const QString &path, int page = 0)
{
    QStringList arguments{u"-layout"_s, path, u"-"_s};
    if (page > 0)
        arguments =
            QStringList{u"-f"_s, QString::number(page), u"-l"_s, QString::number(page)} + arguments;
    return run(u"pdftotext"_s, arguments);
}

// "Pages:" and "Page size:" of pdfinfo.
QString pdfInfo(const QString &path, const QString &key)
{
    const QString info = run(u"pdfinfo"_s, {path});
    const QRegularExpression line(u"^"_s + QRegularExpression::escape(key) + u":\\s*(.*)$"_s,
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

} // namespace

class tst_OrderReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &tool : {u"pdftotext"_s, u"pdfinfo"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + u" is missing: run scripts/setup.sh"_s));
        }
        QVERIFY(m_dir.isValid());
    }

    void pdfMatchesTheKeptText()
    {
        const QString path = m_dir.filePath(u"siparis.pdf"_s);
        report::writePdf(orders::buildOrderReport({fixedOrder()}, kPrinted), path);
        QCOMPARE(pdfInfo(path, u"Pages"_s), u"1"_s);
        QVERIFY2(pdfInfo(path, u"Page size"_s).startsWith(u"595 x 842"_s),
                 qPrintable(pdfInfo(path, u"Page size"_s))); // A4 portrait

        B2B_COMPARE_KEPT(pdfText(path), u"orderreport.txt"_s);
    }

    // Every page after the first carries the lines' captions above the
    // lines that run onto it, and the footer; the order's captions and row
    // stay with the order on the first page. Page 2 is kept as text.
    void longOrderRunsOverPagesWithCaptionsAndFooterOnEach()
    {
        const QString path = m_dir.filePath(u"uzun.pdf"_s);
        const report::ReportDocument document =
            orders::buildOrderReport({fixedOrder(300)}, kPrinted);
        report::writePdf(document, path);
        const int pages = pdfInfo(path, u"Pages"_s).toInt();
        QCOMPARE(pages, document.pages.size());
        QVERIFY(pages >= 7); // 300 lines of 6 mm on 277 mm pages

        const QStringList pageTexts = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        int linesPrinted = 0;
        for (int page = 0; page < pages; ++page) {
            const QString &text = pageTexts[page];
            const QString where = u"page %1"_s.arg(page + 1);
            QVERIFY2(text.contains(u"Ürün Adı :"_s), qPrintable(where));
            QVERIFY2(text.indexOf(u"Ürün Adı :"_s) < text.indexOf(u"BALATASI"_s),
                     qPrintable(where));
            QCOMPARE(text.count(u"Sipariş No :"_s), page == 0 ? 1 : 0);
            QCOMPARE(text.count(u"B2B-1-0042"_s), page == 0 ? 1 : 0);
            QVERIFY(text.contains(u"Page %1"_s.arg(page + 1)));
            QVERIFY(text.contains(u"15.12.2026 14:30:05"_s));
            QCOMPARE(text.count(u"Sipariş Raporu"_s), page == 0 ? 1 : 0);
            linesPrinted += text.count(QRegularExpression(u"(BALATASI|FİLTRESİ|AMORTİSÖR)"_s));
        }
        QCOMPARE(linesPrinted, 300);
        B2B_COMPARE_KEPT(pdfText(path, 2), u"orderreport-page2.txt"_s);
    }

    // A product name longer than its place wraps onto more lines of its
    // band instead of being cut; the amounts stay whole and on the right.
    void longProductNameWraps()
    {
        ReportedOrder order = fixedOrder(1);
        const QString name =
            u"ÖN SAĞ AMORTİSÖR TAKIMI GAZLI YAĞLI KOMPLE ÇİFT TÜPLÜ HİDROLİK DESTEKLİ UZUN"_s;
        order.lines.append(report::recordReader({{u"STOKADI"_s, name},
                                                 {u"MIKTAR"_s, 2},
                                                 {u"FIYAT"_s, 123456.78},
                                                 {u"TUTAR"_s, 246913.56}}));
        const QString path = m_dir.filePath(u"uzunad.pdf"_s);
        const report::ReportDocument document = orders::buildOrderReport({order}, kPrinted);
        report::writePdf(document, path);
        const QString text = pdfText(path);
        for (const QString &word : name.split(u' '))
            QVERIFY2(text.contains(word), qPrintable(word));
        QVERIFY(text.contains(u"123.456,78 TL"_s));
        QVERIFY(text.contains(u"246.913,56 TL"_s));
        const report::PlacedBand &line = document.pages[0].bands[5];
        QCOMPARE(line.name, u"line"_s);
        QVERIFY(line.rectMm.height() > 6);
    }

    void emptyOrderListGivesTitlesAndCaptionsOnly()
    {
        const QString path = m_dir.filePath(u"bos.pdf"_s);
        report::writePdf(orders::buildOrderReport({}, kPrinted), path);
        const QString text = pdfText(path);
        QCOMPARE(pdfInfo(path, u"Pages"_s), u"1"_s);
        QVERIFY(text.contains(u"Sipariş Raporu"_s));
        QVERIFY(text.contains(u"Genel Toplam :"_s));
        QVERIFY(text.contains(u"Page 1"_s));
        QVERIFY(!text.contains(u"Ürün Adı :"_s));
        QVERIFY(!text.contains(u"TL"_s));
    }

    // The workbook is a table: the order's fields and its lines' fields in
    // columns of their own under one row of headings, amounts and dates
    // typed, the grey order row and the blue-grey line rows filled.
    void workbookMatchesTheKeptCells()
    {
        const QString path = m_dir.filePath(u"siparis.xlsx"_s);
        report::writeXlsx(orders::buildOrderReport({fixedOrder()}, kPrinted), path);
        const testing::WorkbookReader workbook(path);
        QVERIFY(workbook.isValid());
        B2B_COMPARE_KEPT(workbook.text(), u"orderreport-workbook.txt"_s);
        QVERIFY(!workbook.landscape());
        QCOMPARE(workbook.fillOf(workbook.cell(u"A4"_s).style), u"FFD3D3D3"_s);
        QCOMPARE(workbook.fillOf(workbook.cell(u"G5"_s).style), u"FFDCE6F0"_s);
        QCOMPARE(workbook.borderOf(workbook.cell(u"A3"_s).style), u"medium"_s);
    }

    // Every column is wide enough for its heading and its longest amount or
    // date, as the spreadsheet writes them: no "###" in place of a number.
    void workbookColumnsFitTheirTexts()
    {
        const QString path = m_dir.filePath(u"genis.xlsx"_s);
        ReportedOrder order = fixedOrder();
        order.lines.append(
            report::recordReader({{u"STOKADI"_s, u"ÖN SAĞ AMORTİSÖR TAKIMI GAZLI YAĞLI KOMPLE"_s},
                                  {u"MIKTAR"_s, 1250},
                                  {u"FIYAT"_s, 123456.78},
                                  {u"TUTAR"_s, 154320975.5}}));
        report::writeXlsx(orders::buildOrderReport({order}, kPrinted), path);
        const testing::WorkbookReader workbook(path);
        QVERIFY(workbook.isValid());
        for (const testing::WorkbookCell &cell : workbook.cells()) {
            // The title overflows into the empty cells beside it; texts do
            // not turn into "###".
            if (testing::WorkbookReader::rowOf(cell.reference) < 3
                || (cell.type == u"text" && testing::WorkbookReader::rowOf(cell.reference) > 3))
                continue;
            // The spreadsheet shows 154,320,975.50 for the number.
            const QString shown =
                cell.type == u"number" && cell.numberFormat == u"#,##0.00"
                    ? QLocale(QLocale::English).toString(cell.value.toDouble(), 'f', 2)
                    : cell.value;
            const double width =
                workbook.columnWidth(testing::WorkbookReader::columnOf(cell.reference));
            QVERIFY2(
                width >= 0.8 * shown.size(),
                qPrintable(u"%1 (%2) in %3 characters"_s.arg(cell.reference, shown).arg(width)));
        }
    }

    // A long order is one table: every line a row, the headings once and
    // printed atop every page, no page breaks of the PDF's, the order's row
    // not repeated.
    void longOrderIsOneTable()
    {
        const QString path = m_dir.filePath(u"uzun.xlsx"_s);
        report::writeXlsx(orders::buildOrderReport({fixedOrder(300)}, kPrinted), path);
        const testing::WorkbookReader workbook(path);
        QVERIFY(workbook.isValid());
        int lines = 0;
        int orders = 0;
        int headings = 0;
        for (const testing::WorkbookCell &cell : workbook.cells()) {
            const QString column = testing::WorkbookReader::columnOf(cell.reference);
            lines += column == u"G" && cell.value != u"Ürün Adı" ? 1 : 0;
            orders += cell.value == u"B2B-1-0042" ? 1 : 0;
            headings += cell.value == u"Sipariş No" ? 1 : 0;
        }
        QCOMPARE(lines, 300);
        QCOMPARE(orders, 1);
        QCOMPARE(headings, 1);
        QCOMPARE(workbook.printTitleRows(), u"$3:$3"_s);
        QCOMPARE(workbook.autoFilter(), u"A3:J304"_s);
        QCOMPARE(workbook.fitToPages(), u"1x0"_s);
    }

    void unwritableFileIsReportedInTurkish_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("pdf") << u"yok/rapor.pdf"_s;
        QTest::newRow("xlsx") << u"yok/rapor.xlsx"_s;
    }
    void unwritableFileIsReportedInTurkish()
    {
        QFETCH(QString, fileName);
        const QString path = m_dir.filePath(fileName); // its folder does not exist
        const report::ReportDocument document = orders::buildOrderReport({fixedOrder()}, kPrinted);
        try {
            if (fileName.endsWith(u".pdf"))
                report::writePdf(document, path);
            else
                report::writeXlsx(document, path);
            QFAIL("no error for a file in a missing folder");
        } catch (const report::ExportError &error) {
            QVERIFY2(
                error.message().startsWith(u"Rapor \""_s + path + u"\" dosyasına yazılamadı: "_s),
                qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_OrderReport)
#include "tst_orderreport.moc"
