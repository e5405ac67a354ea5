// Times the data grid against a bare QTableView over the same rows: from
// handing over a model that holds 10,000 or 100,000 product rows to the
// first painted picture (rendered offscreen with grab()), and the heap the
// view takes on top of the model. Also times what the dealer does on the
// big result: sorting by name, a text filter, and opening the drop-down of
// a column whose every value differs. Sorting and the drop-down stand
// beside their floors: the least work that gives the same order. And a
// dataset's open over the embedded backend's table of 100,000 products:
// the memory its rows take once open, and at the worst moment of the read.

#include "catalogue/searchresultgrid.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/fielddef.h"
#include "data/sql/decimal.h"
#include "data/sqlite/sqlitebackend.h"
#include "tests/data/fakebackend.h"
#include "widgets/datagrid.h"
#include "widgets/filterpopup.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// Rows as the data layer holds them: one QVariantList per row.
class RowModel : public QAbstractTableModel {
public:
    RowModel(QStringList fields, QList<QVariantList> rows)
        : m_fields(std::move(fields))
        , m_rows(std::move(rows))
    {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_rows[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_fields[section];
        return {};
    }

    const QVariant &cell(int row, int column) const { return m_rows[row][column]; }

    // Says the first row changed, as a posted edit does.
    void touchFirstRow() { Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1)); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

const QStringList kFields = {u"ID"_s,          u"KOD"_s,        u"ADI"_s,     u"OZELALAN1"_s,
                             u"OZELALAN6"_s,   u"MARKA"_s,      u"BIRIM"_s,   u"FIYATI"_s,
                             u"SEMBOL"_s,      u"DOVIZLITL"_s,  u"ISKONTO"_s, u"ISKONTO2"_s,
                             u"ISKONTOLUSU"_s, u"ORAN"_s,       u"MIKTAR"_s,  u"KAMPANYADURUMU"_s,
                             u"RESIMDURUM"_s,  u"PROGRAM_ADI"_s};

QVariant decimal(double value, int scale)
{
    return QVariant::fromValue(sql::Decimal::fromDouble(value, scale));
}

std::unique_ptr<RowModel> productRows(int count)
{
    static const QStringList names = {u"AMORTİSÖR ÖN SAĞ"_s, u"FREN BALATASI ARKA"_s,
                                      u"YAĞ FİLTRESİ"_s, u"TRİGER SETİ"_s, u"BUJİ"_s};
    static const QStringList brands = {u"BOSCH"_s, u"MANN"_s, u"VALEO"_s, u"SACHS"_s};
    static const QStringList states = {u"VAR"_s, u"YOK"_s, u"SINIRLI"_s, u"TEDARİK"_s};
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double price = 10.0 + (i * 37 % 10000) / 7.0;
        rows.append(QVariantList{
            i + 1, QStringLiteral("P%1").arg(i, 7, 10, QChar(u'0')),
            QString(names[i % names.size()] + u' ' + QString::number(i % 977)),
            QStringLiteral("OEM%1").arg(i * 13 % 100000), QVariant(), brands[i % brands.size()],
            u"ADET"_s, decimal(price, 6), u"EUR"_s, decimal(price * 35.2, 6), decimal(10, 2),
            decimal(5, 2), decimal(price * 35.2 * 0.855 * 1.2, 6), decimal(20, 2),
            states[i % states.size()], i % 10 == 0 ? u"KAMPANYALI"_s : QString(),
            i % 3 == 0 ? u"RESİM VAR"_s : u"RESİM YOK"_s,
            i % 3 == 0 ? QVariant(QStringLiteral("%1.jpg").arg(i)) : QVariant()});
    }
    return std::make_unique<RowModel>(kFields, std::move(rows));
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

constexpr QSize kScreen(1024, 600);

// The search screen's own result grid, at the screen's size.
void configureSearchGrid(widgets::DataGrid &grid)
{
    catalogue::configureSearchResultGrid(grid);
    grid.resize(kScreen);
}

// From handing a fresh model to a view to its first picture, and the heap
// the view holds at that moment.
template <typename ShowRows> void measureLoadAndPaint(benchmark::State &state, ShowRows showRows)
{
    const int rows = int(state.range(0));
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = productRows(rows);
        const size_t before = heapInUse();
        state.ResumeTiming();
        showRows(model.get(), [&] {
            state.PauseTiming();
            heap = double(heapInUse() - before);
        });
        model.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MiB"] = heap / (1024.0 * 1024.0);
}

void gridLoadAndPaint(benchmark::State &state)
{
    measureLoadAndPaint(state, [](RowModel *model, const auto &painted) {
        widgets::DataGrid grid;
        configureSearchGrid(grid);
        grid.setSourceModel(model);
        benchmark::DoNotOptimize(grid.grab().cacheKey());
        painted();
    });
}

void bareTableViewLoadAndPaint(benchmark::State &state)
{
    measureLoadAndPaint(state, [](RowModel *model, const auto &painted) {
        QTableView view;
        view.resize(kScreen);
        view.setModel(model);
        benchmark::DoNotOptimize(view.grab().cacheKey());
        painted();
    });
}

// What the dealer does on a loaded result, each timed on its own.
struct LoadedGrid {
    std::unique_ptr<RowModel> model;
    widgets::DataGrid grid;

    explicit LoadedGrid(int rows)
        : model(productRows(rows))
    {
        configureSearchGrid(grid);
        grid.setSourceModel(model.get());
        grid.grab();
    }
};

void gridSortByName(benchmark::State &state)
{
    LoadedGrid loaded(int(state.range(0)));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        loaded.grid.view()->sortByColumn(3, order);
        benchmark::DoNotOptimize(loaded.grid.grab().cacheKey());
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}

void gridTextFilter(benchmark::State &state)
{
    LoadedGrid loaded(int(state.range(0)));
    int shown = 0;
    for (auto _ : state) {
        loaded.grid.setColumnFilter(3, widgets::ColumnFilter::custom(widgets::FilterCondition(
                                           widgets::FilterOperator::Contains, u"filtre"_s)));
        shown = loaded.grid.rowCount();
        benchmark::DoNotOptimize(loaded.grid.grab().cacheKey());
        loaded.grid.clearFilters();
    }
    state.counters["shown"] = shown;
}

void gridDropDownOfUniqueCodes(benchmark::State &state)
{
    LoadedGrid loaded(int(state.range(0)));
    for (auto _ : state) {
        // The distinct values are worked out again after every change of rows.
        loaded.model->touchFirstRow();
        loaded.grid.showFilterPopup(2);
        auto *popup = loaded.grid.findChild<widgets::FilterPopup *>();
        benchmark::DoNotOptimize(popup->grab().cacheKey());
        delete popup;
    }
}

// Where the grid's columns read the product's name and code.
constexpr int kNameField = 2;
constexpr int kCodeField = 1;

std::vector<QCollatorSortKey> turkishSortKeys(const QStringList &texts)
{
    const QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    return keys;
}

QStringList fieldTexts(const RowModel &model, int field)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.cell(row, field).toString());
    return texts;
}

bool keyLess(const QCollatorSortKey &a, const QCollatorSortKey &b)
{
    return a.compare(b) < 0;
}

// The floor of sorting by name: the same names' collation keys, made
// beforehand, put in order by std::sort.
void sortKeysFloor(benchmark::State &state)
{
    const auto model = productRows(int(state.range(0)));
    const std::vector<QCollatorSortKey> keys = turkishSortKeys(fieldTexts(*model, kNameField));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QCollatorSortKey> sorted = keys;
        state.ResumeTiming();
        std::sort(sorted.begin(), sorted.end(), keyLess);
        benchmark::DoNotOptimize(sorted.data());
    }
}

// The floor of the drop-down of codes: the distinct codes gathered in a
// hash set, their collation keys made and put in order, and the same popup
// over the texts in that order, painted.
void dropDownFloor(benchmark::State &state)
{
    const auto model = productRows(int(state.range(0)));
    const QStringList codes = fieldTexts(*model, kCodeField);
    widgets::DataGrid parent;
    for (auto _ : state) {
        QSet<QString> seen;
        QStringList distinct;
        for (const QString &code : codes) {
            const qsizetype before = seen.size();
            seen.insert(code);
            if (seen.size() != before)
                distinct.append(code);
        }
        const std::vector<QCollatorSortKey> keys = turkishSortKeys(distinct);
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&keys](int a, int b) { return keyLess(keys[size_t(a)], keys[size_t(b)]); });
        QStringList shown;
        shown.reserve(distinct.size());
        for (int index : order)
            shown.append(distinct[index]);
        auto *popup = new widgets::FilterPopup(shown, &parent);
        benchmark::DoNotOptimize(popup->grab().cacheKey());
        delete popup;
    }
}

// The product rows as a dataset reads them: 19 typed fields (the grid's 18
// and the stock count), the rows coming from the backend afresh each time.
const QString kProductFields =
    u"ID int; KOD text(30); ADI text(150); OZELALAN1 text(50); OZELALAN6 text(50); "
    "MARKA text(50); BIRIM text(10); FIYATI decimal(18,6); SEMBOL text(5); "
    "DOVIZLITL decimal(18,6); ISKONTO decimal(5,2); ISKONTO2 decimal(5,2); "
    "ISKONTOLUSU decimal(18,6); ORAN decimal(5,2); MIKTAR text(10); KAMPANYADURUMU text(20); "
    "RESIMDURUM text(20); PROGRAM_ADI text(100); STOK int"_s;

sql::ResultSet productResult(int count)
{
    const QList<data::FieldDef> fields = data::parseFieldList(kProductFields);
    sql::ResultSet result;
    for (const data::FieldDef &field : fields)
        result.columns.append({field.name, field.type});
    const auto model = productRows(count);
    result.rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        QVariantList values;
        values.reserve(fields.size());
        for (int column = 0; column < kFields.size(); ++column)
            values.append(model->cell(row, column));
        values.append(row % 50);
        result.rows.append(std::move(values));
    }
    return result;
}

// The values themselves, as a program holds them at the least: a text's
// UTF-16 characters, 4 bytes for an integer, 8 for a decimal, a double or
// a date; nothing for NULL.
double rawBytes(const sql::ResultSet &result)
{
    double bytes = 0;
    for (const QVariantList &row : result.rows) {
        for (const QVariant &value : row) {
            if (!value.isValid())
                continue;
            switch (value.metaType().id()) {
            case QMetaType::QString:
                bytes += 2.0 * double(value.toString().size());
                break;
            case QMetaType::Int:
                bytes += 4;
                break;
            default:
                bytes += 8;
                break;
            }
        }
    }
    return bytes;
}

// Everything malloc hands out, the large blocks it maps on their own too.
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

constexpr double kMiB = 1024.0 * 1024.0;

// From a dataset's open (the backend's rows in hand) to the search grid's
// first picture over it; the memory the open rows take against the raw
// values, and what is left of it once the dataset is closed.
void datasetLoadAndPaint(benchmark::State &state)
{
    const int count = int(state.range(0));
    test::FakeBackend::Shared backend;
    sql::ResultSet pending;
    backend.answer = [&pending](const QString &, const sql::ParameterList &) {
        sql::ExecResult result;
        result.resultSets.append(std::exchange(pending, {}));
        return result;
    };
    data::Connection connection(test::fakeFactory(backend));
    data::Query query(connection, u"TestAraDs"_s);
    query.setFieldList(data::parseFieldList(kProductFields));
    query.setSql(u"SELECT * FROM STOK"_s);
    widgets::DataGrid grid;
    configureSearchGrid(grid);
    grid.setDataset(&query);
    double raw = 0;
    double held = 0;
    double leftAfterClose = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = allocatedBytes();
        pending = productResult(count);
        raw = rawBytes(pending);
        state.ResumeTiming();
        query.open();
        benchmark::DoNotOptimize(grid.grab().cacheKey());
        state.PauseTiming();
        held = allocatedBytes() - before;
        query.close();
        leftAfterClose = allocatedBytes() - before;
        state.ResumeTiming();
    }
    state.counters["raw_MiB"] = raw / kMiB;
    state.counters["held_MiB"] = held / kMiB;
    state.counters["x_raw"] = held / raw;
    state.counters["closed_MiB"] = leftAfterClose / kMiB;
}

// The product rows as a table of the embedded database, its columns
// declared as the dataset's fields are typed.
const QString kProductTable =
    u"CREATE TABLE GRID_STOK (ID INT, KOD NVARCHAR(30), ADI NVARCHAR(150), "
    "OZELALAN1 NVARCHAR(50), OZELALAN6 NVARCHAR(50), MARKA NVARCHAR(50), BIRIM NVARCHAR(10), "
    "FIYATI DECIMAL_REAL(18,6), SEMBOL NVARCHAR(5), DOVIZLITL DECIMAL_REAL(18,6), "
    "ISKONTO DECIMAL_REAL(5,2), ISKONTO2 DECIMAL_REAL(5,2), ISKONTOLUSU DECIMAL_REAL(18,6), "
    "ORAN DECIMAL_REAL(5,2), MIKTAR NVARCHAR(10), KAMPANYADURUMU NVARCHAR(20), "
    "RESIMDURUM NVARCHAR(20), PROGRAM_ADI NVARCHAR(100), STOK INT)"_s;

// Writes productResult(count) into a new database at `path`; returns the
// raw size of its values.
double writeProductTable(const QString &path, int count)
{
    sqlite::SqliteBackend::createEmpty(path);
    sqlite::SqliteBackend db(path, nullptr);
    db.open();
    db.exec(kProductTable);
    sql::ResultSet rows = productResult(count);
    QStringList markers;
    for (const sql::Column &column : std::as_const(rows.columns))
        markers.append(u':' + column.name);
    const QString insert =
        u"INSERT INTO GRID_STOK VALUES (%1)"_s.arg(markers.join(QLatin1Char(',')));
    db.exec(u"BEGIN"_s);
    for (const QVariantList &row : std::as_const(rows.rows)) {
        sql::ParameterList params;
        for (qsizetype column = 0; column < row.size(); ++column)
            params.bind(rows.columns[column].name, row[column]);
        db.exec(insert, params);
    }
    db.exec(u"COMMIT"_s);
    return rawBytes(rows);
}

// The high-water mark of the memory the process holds, in bytes. glibc no
// longer lets a program hook its allocations, and mallinfo2() tells only
// what is allocated when it is asked, not the most that was allocated
// between two questions; the kernel keeps that most for us as the
// resident high-water mark (VmHWM), and writing "5" to
// /proc/self/clear_refs sets it back to the resident size of the moment.
// Resident pages count what was touched, whichever thread's heap it is (the
// session thread allocates in an arena of its own), so the freed memory is
// first given back to the system (malloc_trim) for the mark to start from
// the memory in use.
class PeakMemory {
public:
    // Starts a new measure; false where the kernel does not offer it.
    bool restart()
    {
        malloc_trim(0);
        QFile clear(u"/proc/self/clear_refs"_s);
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        clear.close();
        m_start = statusBytes("VmRSS:");
        return m_start > 0;
    }
    // How far the mark has risen above the start.
    double rise() const { return statusBytes("VmHWM:") - m_start; }

private:
    static double statusBytes(const char *key)
    {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith(key))
                return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toDouble()
                       * 1024.0;
        }
        return 0;
    }

    double m_start = 0;
};

// From a dataset's open over the embedded backend's table (the rows read
// on the session thread) to the search grid's first picture over it; the
// memory the open rows take against the raw values, and the most the
// program held on top of what it held before, at any moment of the open.
void datasetOpenFromEmbedded(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"grid.sqlite"_s);
    const double raw = writeProductTable(path, count);
    data::Connection connection(
        [path](const sql::ConnectionProfile &, const sql::BackendOptions &) {
            return std::make_unique<sqlite::SqliteBackend>(path, nullptr);
        });
    data::Query query(connection, u"TestAraDs"_s);
    query.setFieldList(data::parseFieldList(kProductFields));
    query.setSql(u"SELECT * FROM GRID_STOK"_s);
    // The first open brings the session and the database's pages in: it
    // is the open of every later search that is measured.
    query.open();
    query.close();
    widgets::DataGrid grid;
    configureSearchGrid(grid);
    grid.setDataset(&query);
    PeakMemory peak;
    double held = 0;
    double highest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = allocatedBytes();
        if (!peak.restart()) {
            state.SkipWithError("no resident high-water mark to read");
            break;
        }
        state.ResumeTiming();
        query.open();
        state.PauseTiming();
        highest = peak.rise();
        held = allocatedBytes() - before;
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.grab().cacheKey());
        state.PauseTiming();
        query.close();
        state.ResumeTiming();
    }
    state.counters["raw_MiB"] = raw / kMiB;
    state.counters["held_MiB"] = held / kMiB;
    state.counters["x_raw"] = held / raw;
    state.counters["peak_MiB"] = highest / kMiB;
    state.counters["peak_x_raw"] = highest / raw;
}

} // namespace

BENCHMARK(gridLoadAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(bareTableViewLoadAndPaint)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(datasetLoadAndPaint)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(datasetOpenFromEmbedded)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(gridSortByName)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(sortKeysFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(gridTextFilter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(gridDropDownOfUniqueCodes)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(dropDownFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sql::registerDecimalMetaType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
