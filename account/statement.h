#pragma once

#include "account/statementreport.h"
#include "data/dataset.h"
#include "report/reportfile.h"

#include <QDate>
#include <QHash>
#include <functional>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::account {

// "Sorgula" as the GUI thread takes it: the range and the four reads with
// snapshots of their parameters, to run as one request on the session thread.
struct StatementQuery {
    QDate start;
    QDate end;
    data::Fetch probe;
    data::Fetch carryOver;
    data::Fetch rows;
    data::Fetch invoiceTotal;
};

// What the reads of a StatementQuery gave, in the order they ran.
struct StatementAnswer {
    data::Fetched probe;
    data::Fetched carryOver;
    data::Fetched rows;
    data::Fetched invoiceTotal;
};

// The account statement screen's work without the screen: the statement of
// a date range from the ERP's IHC_EKSTRE, which of its rows are shown (the
// carried-forward row against the ERP's carry-over date), the year's
// invoice total, the invoice lines of a row, and the statement as PDF or
// workbook in the detailed or the summary layout.
class Statement {
public:
    // "TL", or "TL2" while the G marker shows.
    static QString currencyCode(bool gMarkerShown);
    // The rows of a domestic sales invoice are painted and open their lines.
    static bool isDomesticInvoice(const QString &documentType);
    // "Yıl içindeki toplam fatura tutarı : " with the total as "0#.00".
    static QString invoiceTotalText(double total);

    explicit Statement(data::TDM &dm);

    // The statement rows (EkstreTL), each with its running balance
    // (kRunningBalance) over the shown rows, and an invoice's lines
    // (FatHarEkstre).
    data::StoredProc &rows() { return m_rows; }
    data::Query &invoiceLines() { return m_lines; }

    // "Sorgula": checks the connection, reads the statement of the range in
    // the currency the G marker asks for (the carried-forward row summing
    // what lies before the start), reads the carry-over date and the
    // year's invoice total. Returns the status bar's text. A range that ends
    // before it starts is refused (rangeRefusal()) and reads nothing. Throws
    // DatabaseError; a failing step leaves the later ones undone.
    std::optional<QString> query(QDate start, QDate end, bool gMarkerShown);

    // The halves of query() for the screen, which must not wait: the range
    // check (the screen tells its refusal), the reads taken here, run on
    // the session thread, and their answer shown, which returns the status
    // bar's text.
    static std::optional<QString> rangeRefusal(QDate start, QDate end);
    StatementQuery prepareQuery(QDate start, QDate end, bool gMarkerShown);
    static StatementAnswer runQuery(const StatementQuery &query, data::Connection &session);
    QString showAnswer(const StatementQuery &query, StatementAnswer answer);
    // A query that failed leaves no rows of the one before.
    void clearRows();

    // Whether the statement row is shown: every row when the range starts
    // after the ERP's carry-over date, else every row but the carried-forward
    // one (" Nakli Yekün"), as the ERP's own carry-over entry is in range.
    bool isShown(int row) const;
    // The shown rows, in the order the procedure gave them.
    QList<int> shownRows() const;
    // Whether the row is an invoice of any kind (sale, return, ...): the
    // detailed statement prints its lines under it.
    bool isInvoice(int row) const;

    // The lines of the row's document, in two halves for the screen, which
    // must not wait: the read, with the document it asks for (nullopt, and
    // nothing to read, for a row that is not a domestic sales invoice), run
    // on the session thread; then its answer loaded into invoiceLines().
    struct LinesRequest {
        data::Fetch fetch;
        int section = 0; // HAR_OWN_BOLUM_ID and HAR_OWNER_ID: the document
        int owner = 0;
    };
    std::optional<LinesRequest> linesRequest(int row);
    // Whether the row is still the document a request asked for: the lines
    // of a document the dealer has left are not shown.
    bool isDocumentOf(const LinesRequest &request, int row) const;
    void showLines(data::Fetched lines);

    // The customer and the period last queried, as the reports head them.
    StatementHeading heading() const;
    // The shown rows as the reports print them; for the detailed layout
    // each invoice carries its lines, all read in one request
    // (account.linesofinvoices, a statement for each thousand invoices).
    // reportRows() waits for the read; the screen runs its parts:
    // prepareReportRows() here, runReportRows() on the session thread
    // (only when `queries` has any), withInvoiceLines() on its answer.
    struct ReportRowsRead {
        QList<StatementRow> rows;
        QHash<int, QList<qsizetype>> invoiceRows; // the printed rows of each invoice, by its key
        QList<sql::Call> queries;
    };
    QList<StatementRow> reportRows(StatementLayout layout);
    ReportRowsRead prepareReportRows(StatementLayout layout) const;
    static QList<sql::ExecResult> runReportRows(const ReportRowsRead &read,
                                                data::Connection &session);
    static QList<StatementRow> withInvoiceLines(ReportRowsRead read,
                                                const QList<sql::ExecResult> &answers);

    // "Dosyanız <file> yoluna kaydedildi"
    static QString savedMessage(const QString &fileName);

    // A PDF or Excel entry of the "PDF"/"Excel" menus, in its steps: the
    // refusal before the first "Sorgula"; the save dialog's question,
    // offering the name last chosen in that dialog; the dealer's choice
    // remembered, giving the file's full name; the layout written there,
    // with the message that tells how it went. `writing` runs around the
    // writing itself (the screen's progress window).
    using FileKind = report::ReportFile;
    std::optional<QString> exportRefusal() const;
    struct SaveQuestion {
        QString caption;
        QString filter;
        QString suggestedName;
    };
    SaveQuestion saveQuestion(FileKind kind) const;
    QString chooseFile(FileKind kind, const QString &chosen);
    struct Exported {
        std::optional<QString> fileName; // none: not written
        QString message;
        bool failed = false;
    };
    Exported writeExport(StatementLayout layout, FileKind kind, const QString &fileName,
                         const QList<StatementRow> &rows,
                         const std::function<void(bool busy)> &writing = {}) const;

private:
    data::TDM &m_dm;
    data::StoredProc m_rows;
    data::Query m_lines;
    data::Query m_carryOver;
    data::Query m_invoiceTotal;
    QDate m_start;
    QDate m_end;
    QDate m_carryOverDate;
    QString m_lastPdfName;
    QString m_lastWorkbookName;
};

} // namespace b2b::account
