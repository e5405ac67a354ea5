#pragma once

#include "report/reportbuilder.h"

namespace b2b::orders {

// One order of the report with its lines, read through field readers so the
// report can be filled from the datasets or from any record.
struct ReportedOrder {
    report::FieldReader header;
    QList<report::FieldReader> lines;
};

// "Sipariş Raporu": A4 portrait, 10 mm margins; the title; per order its
// captions with a rule under them, a grey band with its number, date and
// totals, the line captions and a pale blue-grey band per line (the order
// kept on one page with its first line, the line captions again atop every
// page its lines run onto); and the page footer with the print time and the
// page number. As a workbook: sheet "Sipariş Raporu", the order's columns
// and its lines' beside them.
const report::ReportLayout &orderReportLayout();

report::ReportDocument buildOrderReport(const QList<ReportedOrder> &orders,
                                        const QDateTime &printedAt);

} // namespace b2b::orders
