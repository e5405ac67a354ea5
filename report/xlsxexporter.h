#pragma once

#include "report/reportdocument.h"

namespace b2b::report {

// Writes a laid-out report as an Excel workbook (.xlsx): its table on one
// worksheet named as the layout says, the title with the date of printing,
// the page header's facts once, the column headings in one row (frozen,
// filtered, printed atop every page), a row per band line with numbers and
// dates typed ("#,##0.00", "dd.mm.yyyy"), fills and frames as on paper, the
// totals under their columns, columns as wide as their longest text, and
// printed one page wide. The file is replaced only once it has been written
// whole. Throws ExportError when it cannot be written.
void writeXlsx(const ReportDocument &document, const QString &path);

} // namespace b2b::report
