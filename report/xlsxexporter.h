#pragma once

#include "report/reportdocument.h"

namespace b2b::report {

// Writes a laid-out report as an Excel workbook (.xlsx): one worksheet, one
// row per band that shows text, one column per distinct left edge of the
// texts; numbers stay numbers with their number format, dates are dates,
// fills and fonts are kept, every page starts after a page break, and bands
// without text are left out. The file is replaced only once it has been
// written whole. Throws ExportError when it cannot be written.
void writeXlsx(const ReportDocument &document, const QString &path);

} // namespace b2b::report
