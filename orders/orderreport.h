#pragma once

#include "report/reportbuilder.h"

namespace b2b::orders {

// One order of the report with its lines, read through field readers so the
// report can be filled from the datasets or from any record.
struct ReportedOrder {
    report::FieldReader header;
    QList<report::FieldReader> lines;
};

// "Sipariş Raporu": A4 portrait, 10 mm margins; the title, the column
// captions with a rule under them on every page, per order a grey band with
// its number, date and totals, the line captions and a pale blue-grey band
// per line, and the page footer with the print time and the page number.
const report::ReportLayout &orderReportLayout();

report::ReportDocument buildOrderReport(const QList<ReportedOrder> &orders,
                                        const QDateTime &printedAt);

} // namespace b2b::orders
