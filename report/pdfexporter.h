#pragma once

#include "report/reportdocument.h"

namespace b2b::report {

// Writes a laid-out report as a PDF file: every page as laid out, fonts
// embedded, no outline, no password. The file is replaced only once it has
// been written whole. Throws ExportError when it cannot be written.
void writePdf(const ReportDocument &document, const QString &path);

} // namespace b2b::report
