// The account statement of a dealer with 20,000 movements in the year: from
// "Sorgula" to the painted grid, the detailed statement of it written as
// PDF, and beside it the floor of plainly drawing the same texts with
// QPdfWriter (the goal: the statement within twice the floor). Reports the
// wall time and the heap each step holds at its peak on top of what was in
// use before (glibc's count of bytes in use).
//
// The demo ERP is seeded small, then the demo dealer gets 20,000 movements
// of this year: every fourth an invoice with two lines, the rest receipts.

#include "account/extreform.h"
#include "account/statement.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoseed.h"
#include "data/sqlite/sqlitebackend.h"
#include "report/pagebuffers.h"
#include "report/pdfexporter.h"
#include "report/reportfonts.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace b2b;

namespace {

constexpr int kMovements = 20000;

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A demo ERP with the dealer's busy year, made once for every benchmark.
const QString &databasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QString file = dir.filePath(QStringLiteral("ekstre.sqlite"));
        demo::SeedOptions options;
        options.products = 500;
        options.picturedProducts = 0;
        demo::createDemoDatabase(file, options);
        sqlite::SqliteBackend db(file, demo::demoCatalog());
        db.open();
        db.exec(QStringLiteral("BEGIN"));
        const int year = QDate::currentDate().year();
        for (int movement = 0; movement < kMovements; ++movement) {
            const bool invoice = movement % 4 == 0;
            const QDate day = QDate(year, 1, 1).addDays(movement % 300);
            const int owner = 900000 + movement;
            sql::ParameterList row;
            row.bind(u"BOLUM", invoice ? 12700 : 13130);
            row.bind(u"OWNER", owner);
            row.bind(u"TIP", invoice ? 20 : 11);
            row.bind(u"CODE", demo::kDemoDealerCode.toString());
            row.bind(u"NO", QStringLiteral("B-%1").arg(movement));
            row.bind(u"DAY", QDateTime(day, QTime()));
            row.bind(u"SIDE", invoice ? 0 : 1);
            row.bind(u"AMOUNT", 100.0 + movement % 97);
            db.exec(QStringLiteral(
                        "INSERT INTO CARI_HAR (BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                        "ISLEMTIPI, DOVIZID, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, IZAH, SUBEID) "
                        "SELECT :BOLUM, :OWNER, :TIP, ID, :NO, :DAY, :SIDE, 1, :AMOUNT, :AMOUNT, "
                        ":AMOUNT, 'Deneme', 1 FROM CARI WHERE KOD = :CODE"),
                    row);
            if (!invoice)
                continue;
            for (int line = 1; line <= 2; ++line)
                db.exec(QStringLiteral(
                            "INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, KARTTIPI, KARTID, MIKTAR, "
                            "FIYAT, TUTAR, KDVTUTARI, ISKONTOTUTARI, SATIRTOPLAMI) "
                            "SELECT :OWNER, %1, 'S', MIN(ID), 1, 50, 50, 10, 0, 60 FROM STOK")
                            .arg(line),
                        row);
        }
        db.exec(QStringLiteral("COMMIT"));
        return file;
    }();
    return path;
}

std::unique_ptr<data::TDM> openDealer()
{
    auto dm = std::make_unique<data::TDM>(&data::createBackend);
    dm->ByteData.setProfile(
        {sql::ConnectionProfile::embeddedScheme() + databasePath(), {}, {}, {}});
    dm->ByteData.open();
    dm->Cari.setSql(QStringLiteral("Select * from CARI where KOD=:CODE"));
    dm->Cari.setParam(u"CODE", demo::kDemoDealerCode.toString());
    dm->Cari.open();
    return dm;
}

void queryToPaintedGrid(benchmark::State &state)
{
    const std::unique_ptr<data::TDM> dm = openDealer();
    double peak = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        account::TExtreForm form(*dm);
        form.resize(1024, 605);
        form.startDate()->setDate(QDate(QDate::currentDate().year(), 1, 1));
        form.runQuery();
        // The reads run on the session thread; the rows come with the answer.
        while (form.isQuerying())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(form.grab());
        rows = form.grid()->rowCount();
        peak = std::max(peak, double(heapInUse() - before));
    }
    state.counters["rows"] = double(rows);
    state.counters["heap_MiB"] = peak / (1024.0 * 1024.0);
}

// Reads the rows of the queried statement, lays out the detailed statement
// and writes it as PDF; returns its number of pages and the heap it held on
// top of `heapBefore`, sampled before the document is let go.
std::pair<qsizetype, double> writeDetailed(account::Statement &statement, const QString &path,
                                           size_t heapBefore)
{
    const report::ReportDocument document =
        account::buildStatementReport(account::StatementLayout::Detailed,
                                      statement.reportRows(account::StatementLayout::Detailed),
                                      statement.heading(), QDateTime::currentDateTime());
    report::writePdf(document, path);
    return {document.pages.size(), double(heapInUse() - heapBefore)};
}

void detailedPdf(benchmark::State &state)
{
    const std::unique_ptr<data::TDM> dm = openDealer();
    account::Statement statement(*dm);
    const int year = QDate::currentDate().year();
    statement.query(QDate(year, 1, 1), QDate(year, 12, 31), false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ekstre.pdf"));
    // The fonts' first use in the program is left out here as in the floor.
    writeDetailed(statement, path, heapInUse());
    double peak = 0;
    qsizetype pages = 0;
    for (auto _ : state) {
        const auto [written, heap] = writeDetailed(statement, path, heapInUse());
        pages = written;
        peak = std::max(peak, heap);
    }
    state.counters["pages"] = double(pages);
    state.counters["heap_MiB"] = peak / (1024.0 * 1024.0);
}

using PlainPage = QList<std::pair<QPointF, QString>>;

// Draws the texts at their places, in one font set once, into memory.
qsizetype drawPlainly(const QList<PlainPage> &pages, const QFont &font)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&writer);
    painter.setFont(font);
    const double dotsPerMm = 1200 / 25.4;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        for (const auto &[at, text] : pages[page])
            painter.drawText(at * dotsPerMm, text);
    }
    painter.end();
    return pdf.size();
}

// The floor beside detailedPdf: the texts of the same detailed statement,
// laid out once beforehand, drawn plainly by QPdfWriter at the same
// resolution, in the statement's body font set once, page by page, into
// memory, with the heap kept as the report keeps it (pagebuffers.h). What
// the statement costs above this is reading, laying out, fonts, fills,
// frames and rules, and writing the file.
void pdfPlainLinesFloor(benchmark::State &state)
{
    const std::unique_ptr<data::TDM> dm = openDealer();
    account::Statement statement(*dm);
    const int year = QDate::currentDate().year();
    statement.query(QDate(year, 1, 1), QDate(year, 12, 31), false);
    const report::ReportDocument document =
        account::buildStatementReport(account::StatementLayout::Detailed,
                                      statement.reportRows(account::StatementLayout::Detailed),
                                      statement.heading(), QDateTime::currentDateTime());
    QList<PlainPage> pages;
    qsizetype texts = 0;
    for (const report::ReportPage &page : document.pages) {
        PlainPage &lines = pages.emplace_back();
        for (const report::PlacedBand &band : page.bands) {
            for (const report::PlacedText &text : band.texts) {
                if (!text.text.isEmpty())
                    lines.append({text.rectMm.bottomLeft(), text.text});
            }
        }
        texts += lines.size();
    }
    const QFont font = report::ReportFonts::face(report::ReportFont{.pointSize = 9}).font();
    report::keepPageBuffersInHeap();
    drawPlainly(pages, font); // the font's first use, left out as in detailedPdf
    for (auto _ : state)
        benchmark::DoNotOptimize(drawPlainly(pages, font));
    state.counters["pages"] = double(pages.size());
    state.counters["texts"] = double(texts);
}

} // namespace

BENCHMARK(queryToPaintedGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(detailedPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(pdfPlainLinesFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    databasePath(); // the seed is not part of any measurement
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
