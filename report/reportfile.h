#pragma once

#include "report/reportdocument.h"

namespace b2b::report {

// The files a report is saved as.
enum class ReportFile { Pdf, Workbook };

// The name a chosen file is written under: ".pdf" added unless the name
// ends in it; ".xlsx" added, or an old ".xls" turned into it, since Excel
// refuses a workbook whose name does not say what it is.
QString reportFileName(const QString &chosen, ReportFile kind);

// Writes the report as that kind of file. Throws ExportError.
void writeReportFile(const ReportDocument &document, const QString &path, ReportFile kind);

} // namespace b2b::report
