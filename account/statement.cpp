/*
 * Builds the account statement: one customer's movements over a date range, a running balance
 * worked out row by row, the lines of a chosen invoice, and the rows and file choices that a PDF
 * or Excel export needs. Each database round is split in three. A prepare step binds parameters
 * and takes fetch requests, a static run step executes them on a session connection, and a show
 * step applies the fetched rows to the datasets. query() and reportRows() chain these three steps
 * on m_dm.ByteData. The period and the carried-forward date must be known before the rows are
 * applied, because both isShown() and the running balance read them.
 */
#include "account/statement.h"

#include "core/locale/displayformat.h"
#include "data/datamodule.h"
#include "data/fielddef.h"
#include "data/sql/decimal.h"
#include "data/statements/catalogue.h"
#include "report/exporterror.h"

#include <QFileInfo>

namespace b2b::account {

namespace {

// Compared exactly with HAR_FIS_TIPI: only rows of this type offer their lines through
// linesRequest().
const QString kDomesticInvoice = QStringLiteral("Yurt İçi Satış Faturası");
// The ERP's section of invoices: sales, returns and the rest all keep their
// lines under it.
constexpr int kInvoiceSection = 12700;
// The leading blank is part of the text that HAR_FIS_TIPI is compared with.
const QString kCarriedForward = QStringLiteral(" Nakli Yekün");
const QString kBadRange = QStringLiteral(
    "Başlangıç tarihi bitiş tarihinden sonra olamaz. Lütfen tarih aralığını düzeltiniz.");
const QString kNothingToExport =
    QStringLiteral("Henüz aktarılacak bir ekstre yok. Lütfen önce \"Sorgula\" ile ekstrenizi "
                   "getiriniz.");

// The statement's columns the screen and the reports use, and the running
// balance worked out here.
QList<data::FieldDef> statementFields()
{
    // RUNNING_BALANCE is marked calc: the query does not fill it, and the calc-fields handler in
    // the constructor does.
    return data::parseFieldList(
        u"HAR_ID int; HAR_OWN_BOLUM_ID int; HAR_OWNER_ID int; HAR_FIS_TIPI text(45); "
        u"HAR_EVRAK_NO text(20); HAR_ISLEM_TARIHI datetime; HAR_ISLEM_TIPI text(1); "
        u"HAR_DOVIZ_KODU text(5); HAR_TUTAR_YEREL decimal(38,4); "
        u"HAR_TUTAR_BORC_YEREL decimal(38,4); HAR_TUTAR_ALACAK_YEREL decimal(38,4); "
        u"HAR_BAKIYE_YEREL decimal(38,4); HAR_IZAH text(75); RUNNING_BALANCE decimal(38,4) calc");
}

// The statement asks for the lines of at most this many invoices at once.
constexpr qsizetype kInvoicesPerQuery = 1000;

} // namespace

QString Statement::currencyCode(bool gMarkerShown)
{
    // The chosen code is bound to both @DK1 and @DK2 in prepareQuery().
    return gMarkerShown ? QStringLiteral("TL2") : QStringLiteral("TL");
}

bool Statement::isDomesticInvoice(const QString &documentType)
{
    return documentType == kDomesticInvoice;
}

QString Statement::invoiceTotalText(double total)
{
    // The format object is built once and shared by every call.
    static const locale::DisplayFormat twoIntegerDigits(QStringLiteral("0#.00"));
    return QStringLiteral("Yıl içindeki toplam fatura tutarı : ") + twoIntegerDigits.format(total);
}

QString Statement::savedMessage(const QString &fileName)
{
    return QStringLiteral("Dosyanız ") + fileName + QStringLiteral(" yoluna kaydedildi");
}

// m_rows takes its statement from the catalogue id. The other three datasets get their SQL in the
// body.
Statement::Statement(data::TDM &dm)
    : m_dm(dm)
    , m_rows(dm.ByteData, QStringLiteral("EkstreTL"), statements::Id::AccountStatement)
    , m_lines(dm.ByteData, QStringLiteral("FatHarEkstre"))
    , m_carryOver(dm.ByteData, QStringLiteral("MasterQ"))
    , m_invoiceTotal(dm.ByteData, QStringLiteral("Hesapla"))
{
    m_rows.setFieldList(statementFields());
    // Rows are worked out in order from the first, so the row above already
    // holds its balance.
    m_rows.setCalcFieldsHandler([this](data::Dataset &rows, int row) {
        // For example, amounts of 100 and -30 give balances of 100 and then 70. A row that
        // isShown() hides, or one with no amount, repeats the balance of the row above, and the
        // first row starts from zero.
        sql::Decimal balance = row > 0
                                   ? sql::Decimal::fromVariant(rows.value(row - 1, kRunningBalance))
                                   : sql::Decimal::fromString(u"0");
        const QVariant amount = rows.value(row, u"HAR_BAKIYE_YEREL");
        if (isShown(row) && !amount.isNull())
            balance += sql::Decimal::fromVariant(amount);
        rows.setCalculatedValue(row, kRunningBalance, QVariant::fromValue(balance));
    });
    m_lines.setSql(statements::text(statements::Id::InvoiceLines));
    m_lines.setFieldList(data::parseFieldList(
        u"URUNKOD text(100); URUNADI text(150); HAR_MIKTAR decimal(18,6); "
        u"HAR_MIKTAR_1 decimal(18,6); HAR_BIRIM_1 text(20); HAR_FIYAT decimal(18,6); "
        u"HAR_TUTAR decimal(18,4) \"#,##0.00\"; HAR_KDV_TUTARI decimal(18,4) \"#,##0.00\"; "
        u"HAR_ISKONTOLAR_TOPLAMI decimal(24,4) \"#,##0.00\"; "
        u"SATIR_GENEL_TOPLAM decimal(19,4) \"#,##0.00\""));
    m_carryOver.setSql(statements::text(statements::Id::CarryOverDate));
    m_invoiceTotal.setSql(statements::text(statements::Id::InvoiceTotal));
}

std::optional<QString> Statement::rangeRefusal(QDate start, QDate end)
{
    // Invalid dates are refused as well, while a start equal to the end is accepted.
    if (start.isValid() && end.isValid() && start <= end)
        return std::nullopt;
    return kBadRange;
}

std::optional<QString> Statement::query(QDate start, QDate end, bool gMarkerShown)
{
    // A refused range reads nothing and returns no value; rangeRefusal() gives the text to show.
    if (rangeRefusal(start, end))
        return std::nullopt;
    const StatementQuery reads = prepareQuery(start, end, gMarkerShown);
    StatementAnswer answer;
    try {
        // The reads run synchronously on the shared connection. If any of them throws, the rows
        // and lines are closed before the error goes on, so no earlier statement stays open.
        answer = runQuery(reads, m_dm.ByteData);
    } catch (...) {
        clearRows();
        throw;
    }
    return showAnswer(reads, std::move(answer));
}

StatementQuery Statement::prepareQuery(QDate start, QDate end, bool gMarkerShown)
{
    data::Query &probe = m_dm.bkontrol;
    // The probe is the first read of each round.
    probe.setSql(statements::text(statements::Id::ConnectionProbe));
    // Both bounds are taken at midnight of their dates.
    const QDateTime from(start, QTime(0, 0));
    const QDateTime to(end, QTime(0, 0));
    const QString code = m_dm.Cari.fieldByName(u"KOD").toString();
    const QString name = m_dm.Cari.fieldByName(u"ADI").toString();
    const QString currency = currencyCode(gMarkerShown);
    // The ERP's carried-forward row is dated @T1 and sums the movements
    // before @T2: both are the period's start, so that the row is the
    // balance the period opens with.
    m_rows.setParam(u"@T1", from);
    m_rows.setParam(u"@T2", from);
    m_rows.setParam(u"@TT1", from);
    m_rows.setParam(u"@TT2", to);
    // Each value is bound under two parameter names.
    m_rows.setParam(u"@CK1", code);
    m_rows.setParam(u"@CK2", code);
    m_rows.setParam(u"@CA1", name);
    m_rows.setParam(u"@CA2", name);
    m_rows.setParam(u"@DK1", currency);
    m_rows.setParam(u"@DK2", currency);
    m_invoiceTotal.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    return {start,
            end,
            probe.fetchRequest(),
            m_carryOver.fetchRequest(),
            m_rows.fetchRequest(),
            m_invoiceTotal.fetchRequest()};
}

// The four reads run in a fixed order, and an exception from any one of them stops the reads after
// it.
StatementAnswer Statement::runQuery(const StatementQuery &query, data::Connection &session)
{
    // A lost session is opened again by the connection itself, with its
    // bounded attempts, and the probe is then run once more; what still
    // fails is the database's own message, and the later reads are not sent.
    if (!session.isOpen())
        session.open();
    StatementAnswer answer;
    answer.probe = query.probe.run(session);
    answer.carryOver = query.carryOver.run(session);
    answer.rows = query.rows.run(session);
    answer.invoiceTotal = query.invoiceTotal.run(session);
    return answer;
}

QString Statement::showAnswer(const StatementQuery &query, StatementAnswer answer)
{
    // The lines of an invoice from the earlier statement are closed along with it.
    m_dm.bkontrol.applyFetch(std::move(answer.probe));
    m_lines.close();
    // Known before the rows are loaded, so the grid filters them as they come.
    m_start = query.start;
    m_end = query.end;
    m_carryOver.applyFetch(std::move(answer.carryOver));
    // No firm row, or no date: the earliest date, so every row shows.
    const QVariant date = m_carryOver.isEmpty() ? QVariant() : m_carryOver.value(0, 0);
    // An invalid date makes isShown() show every row, the carried-forward row included.
    m_carryOverDate = date.isValid() ? date.toDateTime().date() : QDate();
    m_rows.applyFetch(std::move(answer.rows));
    m_invoiceTotal.applyFetch(std::move(answer.invoiceTotal));
    // Applied last, so value(0, 0) is this round's total. An empty or null total converts to 0.
    return invoiceTotalText(m_invoiceTotal.value(0, 0).toDouble());
}

void Statement::clearRows()
{
    m_lines.close();
    m_rows.close();
}

bool Statement::isShown(int row) const
{
    // The carried-forward row is hidden only when its date is known and the period starts on or
    // before that date. When the period starts after it, every row shows.
    if (!m_carryOverDate.isValid() || m_start > m_carryOverDate)
        return true;
    return m_rows.value(row, u"HAR_FIS_TIPI").toString() != kCarriedForward;
}

QList<int> Statement::shownRows() const
{
    QList<int> shown;
    for (int row = 0; row < m_rows.recordCount(); ++row) {
        if (isShown(row))
            shown.append(row);
    }
    return shown;
}

std::optional<Statement::LinesRequest> Statement::linesRequest(int row)
{
    // Only domestic sales invoices have lines to show. For any other type, nothing is read.
    if (!isDomesticInvoice(m_rows.value(row, u"HAR_FIS_TIPI").toString()))
        return std::nullopt;
    LinesRequest request;
    request.section = m_rows.value(row, u"HAR_OWN_BOLUM_ID").toInt();
    request.owner = m_rows.value(row, u"HAR_OWNER_ID").toInt();
    // The section and owner are also kept in the request, so that isDocumentOf() can check whether
    // a row still matches the request when its lines arrive.
    m_lines.setParam(u"HAR_OWN_BOLUM_ID", request.section);
    m_lines.setParam(u"HAR_OWNER_ID", request.owner);
    request.fetch = m_lines.fetchRequest();
    return request;
}

bool Statement::isDocumentOf(const LinesRequest &request, int row) const
{
    // Also false for a row index outside the dataset, as after a new query has shrunk it.
    return row >= 0 && row < m_rows.recordCount()
           && m_rows.value(row, u"HAR_OWN_BOLUM_ID").toInt() == request.section
           && m_rows.value(row, u"HAR_OWNER_ID").toInt() == request.owner;
}

void Statement::showLines(data::Fetched lines)
{
    m_lines.applyFetch(std::move(lines));
}

StatementHeading Statement::heading() const
{
    return {m_dm.Cari.fieldByName(u"KOD").toString(), m_dm.Cari.fieldByName(u"ADI").toString(),
            m_start, m_end};
}

bool Statement::isInvoice(int row) const
{
    // Judged by the section id and not by the type text, so sales, returns and the other invoice
    // types all count.
    return m_rows.value(row, u"HAR_OWN_BOLUM_ID").toInt() == kInvoiceSection;
}

QList<StatementRow> Statement::reportRows(StatementLayout layout)
{
    ReportRowsRead read = prepareReportRows(layout);
    // A statement without invoice lines to fetch is returned without touching the database.
    if (read.queries.isEmpty())
        return read.rows;
    const QList<sql::ExecResult> answers = runReportRows(read, m_dm.ByteData);
    return withInvoiceLines(std::move(read), answers);
}

Statement::ReportRowsRead Statement::prepareReportRows(StatementLayout layout) const
{
    QStringList names;
    for (const data::FieldDef &field : m_rows.fields())
        names.append(field.name);
    ReportRowsRead read;
    // Each shown row is copied with every declared field, RUNNING_BALANCE included, in the order
    // of the field list. invoiceRows maps an owner id to the indices of the rows that carry it.
    for (const int row : shownRows()) {
        QVariantList values;
        values.reserve(names.size());
        for (qsizetype column = 0; column < names.size(); ++column)
            values.append(m_rows.value(row, int(column)));
        const bool invoice = isInvoice(row);
        read.rows.append({report::rowReader(names, std::move(values)), {}, invoice});
        if (layout == StatementLayout::Detailed && invoice)
            read.invoiceRows[m_rows.value(row, u"HAR_OWNER_ID").toInt()].append(read.rows.size()
                                                                                - 1);
    }
    // Every invoice's lines in one request, a statement for each thousand
    // invoices, however many there are.
    const QList<int> invoices = read.invoiceRows.keys();
    const QVariant customer = m_dm.Cari.fieldByName(u"ID");
    // With 2500 invoices, for example, three statements are built, for 1000, 1000 and 500
    // invoices. Each binds ID1 to IDn for its invoices, and listLength gives the statement the
    // matching n.
    for (qsizetype first = 0; first < invoices.size(); first += kInvoicesPerQuery) {
        const QList<int> chunk = invoices.mid(first, kInvoicesPerQuery);
        sql::ParameterList params;
        params.bind(u"BOLUM", kInvoiceSection);
        params.bind(u"CARIID", customer);
        for (qsizetype index = 0; index < chunk.size(); ++index)
            params.bind(QString(u"ID" + QString::number(index + 1)), chunk[index]);
        statements::Shape shape;
        shape.listLength = int(chunk.size());
        read.queries.append(
            sql::Call::statement(statements::text(statements::Id::LinesOfInvoices, shape), params));
    }
    return read;
}

QList<sql::ExecResult> Statement::runReportRows(const ReportRowsRead &read,
                                                data::Connection &session)
{
    QList<sql::Call> queries = read.queries;
    return session.executeBatch(queries);
}

QList<StatementRow> Statement::withInvoiceLines(ReportRowsRead read,
                                                const QList<sql::ExecResult> &answers)
{
    // An answer without a result set adds nothing. Each line goes to every row listed under its
    // HAR_FATURA_ID, so an invoice that appears on two rows gets its lines on both.
    for (const sql::ExecResult &answer : answers) {
        if (answer.resultSets.isEmpty())
            continue;
        const sql::ResultSet &lines = answer.resultSets.constFirst();
        QStringList columns;
        for (const sql::Column &column : lines.columns)
            columns.append(column.name);
        const qsizetype invoiceColumn = columns.indexOf(u"HAR_FATURA_ID");
        for (const QVariantList &line : lines.rows) {
            const report::FieldReader reader = report::rowReader(columns, line);
            for (const qsizetype row : read.invoiceRows.value(line.value(invoiceColumn).toInt()))
                read.rows[row].invoiceLines.append(reader);
        }
    }
    return std::move(read.rows);
}

std::optional<QString> Statement::exportRefusal() const
{
    // The rows are closed before any query and after a failed one, and in both cases there is
    // nothing to export.
    if (!m_rows.isOpen())
        return kNothingToExport;
    return std::nullopt;
}

Statement::SaveQuestion Statement::saveQuestion(FileKind kind) const
{
    // The suggested name is the one last chosen for that kind of file.
    if (kind == report::ReportFile::Pdf)
        return {QStringLiteral("PDF"), QStringLiteral("PDF Dosyası (*.pdf)"), m_lastPdfName};
    return {QStringLiteral("Excel"), QStringLiteral("Excel Dosyaları (*.xlsx)"),
            m_lastWorkbookName};
}

QString Statement::chooseFile(FileKind kind, const QString &chosen)
{
    (kind == report::ReportFile::Pdf ? m_lastPdfName : m_lastWorkbookName) = chosen;
    return QFileInfo(report::reportFileName(chosen, kind)).absoluteFilePath();
}

Statement::Exported Statement::writeExport(StatementLayout layout, FileKind kind,
                                           const QString &fileName, const QList<StatementRow> &rows,
                                           const std::function<void(bool busy)> &writing) const
{
    // The report is dated at the moment of writing.
    const report::ReportDocument document =
        buildStatementReport(layout, rows, heading(), QDateTime::currentDateTime());
    std::optional<QString> failure;
    // writing(true) and writing(false) bracket only the file write, and writing(false) is also
    // called when the write fails with an ExportError.
    if (writing)
        writing(true);
    try {
        report::writeReportFile(document, fileName, kind);
    } catch (const report::ExportError &error) {
        failure = error.message();
    }
    if (writing)
        writing(false);
    // A failure returns no file name, the error's text, and the flag set to true.
    if (failure)
        return {std::nullopt, *failure, true};
    return {fileName, savedMessage(fileName)};
}

} // namespace b2b::account
