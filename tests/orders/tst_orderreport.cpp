// The order report as the dealer gets it: the PDF of a fixed order read back
// through pdftotext and compared with the kept text, its page size and
// count; the workbook read back cell by cell; a long order running over
// pages; an empty order list; and files that cannot be written.

#include "orders/orderreport.h"
#include "report/exporterror.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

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

QString pdfText(const QString &path)
{
    return run(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
}

// "Pages:" and "Page size:" of pdfinfo.
QString pdfInfo(const QString &path, const QString &key)
{
    const QString info = run(u"pdfinfo"_s, {path});
    const QRegularExpression line(u"^"_s + QRegularExpression::escape(key) + u":\\s*(.*)$"_s,
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// The cells of the workbook's sheet: reference -> (type, value, style).
struct Cell {
    QString type; // "n" for numbers, "s" for shared strings
    QString value;
    int style = 0;
};

QString unzipped(const QString &workbook, const QString &member)
{
    return run(u"unzip"_s, {u"-p"_s, workbook, member});
}

QMap<QString, Cell> sheetCells(const QString &workbook, QStringList *pageBreakRows = nullptr)
{
    QStringList strings;
    QXmlStreamReader shared(unzipped(workbook, u"xl/sharedStrings.xml"_s));
    while (!shared.atEnd()) {
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.append(shared.readElementText());
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(unzipped(workbook, u"xl/worksheets/sheet1.xml"_s));
    QString reference;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c") {
            reference = sheet.attributes().value(QStringLiteral("r")).toString();
            cells[reference].type = sheet.attributes().value(QStringLiteral("t")).toString();
            cells[reference].style = sheet.attributes().value(QStringLiteral("s")).toInt();
            if (cells[reference].type.isEmpty())
                cells[reference].type = u"n"_s;
        } else if (sheet.name() == u"v") {
            Cell &cell = cells[reference];
            const QString value = sheet.readElementText();
            cell.value = cell.type == u"s" ? strings.value(value.toInt()) : value;
        } else if (sheet.name() == u"brk" && pageBreakRows) {
            pageBreakRows->append(sheet.attributes().value(QStringLiteral("id")).toString());
        }
    }
    return cells;
}

} // namespace

class tst_OrderReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &tool : {u"pdftotext"_s, u"pdfinfo"_s, u"unzip"_s}) {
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

        QFile golden(QFINDTESTDATA("golden/orderreport.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(golden.readAll());
        const QString actual = pdfText(path);
        if (actual != expected) {
            // Kept beside the test program, to look at or to take as the new text.
            QFile failed(QCoreApplication::applicationDirPath() + u"/orderreport.actual.txt"_s);
            QVERIFY(failed.open(QIODevice::WriteOnly));
            failed.write(actual.toUtf8());
            qWarning("report text differs; written to %s", qPrintable(failed.fileName()));
        }
        QCOMPARE(actual, expected);
    }

    void longOrderRunsOverPagesWithHeaderAndFooterOnEach()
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
            QVERIFY2(text.contains(u"Sipariş No :"_s), qPrintable(u"page %1"_s.arg(page + 1)));
            QVERIFY(text.contains(u"Page %1"_s.arg(page + 1)));
            QVERIFY(text.contains(u"15.12.2026 14:30:05"_s));
            QCOMPARE(text.count(u"Sipariş Raporu"_s), page == 0 ? 1 : 0);
            linesPrinted += text.count(QRegularExpression(u"(BALATASI|FİLTRESİ|AMORTİSÖR)"_s));
        }
        QCOMPARE(linesPrinted, 300);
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

    void workbookKeepsNumbersFillsAndPageBreaks()
    {
        const QString path = m_dir.filePath(u"siparis.xlsx"_s);
        report::writeXlsx(orders::buildOrderReport({fixedOrder()}, kPrinted), path);
        const QMap<QString, Cell> cells = sheetCells(path);

        // Rows: title, captions, order, line captions, three lines, footer.
        QCOMPARE(cells.value(u"A1"_s).value, u"Sipariş Raporu"_s);
        QCOMPARE(cells.value(u"A2"_s).value, u"Sipariş No :"_s);
        QCOMPARE(cells.value(u"A3"_s).value, u"B2B-1-0042"_s);
        QCOMPARE(cells.value(u"A3"_s).type, u"s"_s);

        // The order's totals and the lines' amounts are numbers, not texts.
        QStringList numbers;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (it->type == u"n" && !it->value.isEmpty())
                numbers.append(it.key() + u'=' + it->value);
        }
        // Columns are the texts' distinct left edges: the order's amounts at
        // 51.8, 88.5, 121.4 and 155.5 mm are D, F, H and J.
        QVERIFY2(numbers.contains(u"D3=12.5"_s), qPrintable(numbers.join(u' ')));
        QVERIFY2(numbers.contains(u"F3=1234.5"_s), qPrintable(numbers.join(u' ')));
        QVERIFY2(numbers.contains(u"J3=1481.4"_s), qPrintable(numbers.join(u' ')));
        QVERIFY2(numbers.filter(u"=902.25"_s).size() == 1, qPrintable(numbers.join(u' ')));
        // The order date is a date (a serial number), the dealer sees 14.12.2026.
        QVERIFY2(numbers.contains(u"C3=46370"_s), qPrintable(numbers.join(u' ')));

        // The grey order band and the blue-grey line bands keep their fills.
        const QString styles = unzipped(path, u"xl/styles.xml"_s);
        QVERIFY(styles.contains(u"FFD3D3D3"_s));
        QVERIFY(styles.contains(u"FFDCE6F0"_s));
        QVERIFY(styles.contains(u"#,##0.00 &quot;TL&quot;"_s));
        QVERIFY(cells.value(u"A3"_s).style != cells.value(u"A2"_s).style);
    }

    void workbookBreaksPagesAsThePdf()
    {
        const QString path = m_dir.filePath(u"uzun.xlsx"_s);
        const report::ReportDocument document =
            orders::buildOrderReport({fixedOrder(300)}, kPrinted);
        report::writeXlsx(document, path);
        QStringList breaks;
        const QMap<QString, Cell> cells = sheetCells(path, &breaks);
        QCOMPARE(breaks.size(), document.pages.size() - 1);
        // Every page after the first starts with the column captions.
        for (const QString &row : breaks)
            QCOMPARE(cells.value(u"A"_s + QString::number(row.toInt() + 1)).value,
                     u"Sipariş No :"_s);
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
