#pragma once

#include "report/reportbuilder.h"

namespace b2b::account {

// The field of a statement row holding the balance after it: the rows
// shown down to it, the carried-forward row among them when it is shown.
inline constexpr QStringView kRunningBalance = u"RUNNING_BALANCE";

// One statement row as the grid shows it, with the invoice lines of its
// document (read only for the detailed statement).
struct StatementRow {
    report::FieldReader fields;
    QList<report::FieldReader> invoiceLines;
    bool invoice = false; // headed by the lines' captions in the detailed layout
};

enum class StatementLayout {
    Detailed, // "Detaylı Ekstre": every row followed by its invoice lines
    Summary,  // "Detaysız Ekstre": one line per document
};

// Whose statement it is and of which period, atop every page.
struct StatementHeading {
    QString customerCode;
    QString customerName;
    QDate start;
    QDate end;
};

// The statement on A4 landscape with 10 mm margins: the date of printing;
// on every page the customer's code and name, the period, the page's number
// and the column headings; one framed line per row (with, in the detailed
// layout, coloured rows and under every invoice the lines' captions and its
// lines, the row kept on one page with the captions and its first two
// lines); and the summary box with the number of rows and the debit,
// credit and balance totals of the rows. As a workbook: sheet "Ekstre",
// the statement's columns and, in the detailed layout, the lines' beside
// them.
const report::ReportLayout &statementReportLayout(StatementLayout layout);

report::ReportDocument buildStatementReport(StatementLayout layout, const QList<StatementRow> &rows,
                                            const StatementHeading &heading,
                                            const QDateTime &printedAt);

} // namespace b2b::account
