// The order report of one order with 1,000 lines: laying it out, writing it
// as PDF and as an Excel workbook. Reports the wall time of each and the
// heap the step holds at its peak on top of what was in use before (glibc's
// own count of bytes in use, sampled before the written file is dropped).

#include "orders/orderreport.h"
#include "report/pdfexporter.h"
#include "report/xlsxexporter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace b2b;

namespace {

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

QList<orders::ReportedOrder> bigOrder(int lines)
{
    orders::ReportedOrder order;
    order.header =
        report::recordReader({{QStringLiteral("FISNO"), QStringLiteral("B2B-1-0042")},
                              {QStringLiteral("FISTAR"), QDateTime(QDate(2026, 12, 14), QTime())},
                              {QStringLiteral("KALEMISKTOPLAM"), 12.5},
                              {QStringLiteral("ARATOPLAM"), 123456.5},
                              {QStringLiteral("FISKDVTUTARI"), 24691.3},
                              {QStringLiteral("GENELTOPLAM"), 148147.8}});
    for (int line = 0; line < lines; ++line)
        order.lines.append(report::recordReader(
            {{QStringLiteral("STOKADI"), QStringLiteral("FREN BALATASI ÖN %1").arg(line)},
             {QStringLiteral("MIKTAR"), line % 7 + 1},
             {QStringLiteral("FIYAT"), 100.25 + line},
             {QStringLiteral("TUTAR"), (100.25 + line) * (line % 7 + 1)}}));
    return {order};
}

const QDateTime kPrinted(QDate(2026, 12, 15), QTime(14, 30));

void layOut(benchmark::State &state)
{
    const auto orders = bigOrder(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::buildOrderReport(orders, kPrinted));
}

template <auto Write> void writeReport(benchmark::State &state, const char *suffix)
{
    const auto orders = bigOrder(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.") + QLatin1String(suffix));
    double peak = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        const report::ReportDocument document = orders::buildOrderReport(orders, kPrinted);
        Write(document, path);
        peak = std::max(peak, double(heapInUse() - before));
    }
    state.counters["heap_MiB"] = peak / (1024.0 * 1024.0);
}

void toPdf(benchmark::State &state)
{
    writeReport<&report::writePdf>(state, "pdf");
}

void toWorkbook(benchmark::State &state)
{
    writeReport<&report::writeXlsx>(state, "xlsx");
}

} // namespace

BENCHMARK(layOut)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(toPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(toWorkbook)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
