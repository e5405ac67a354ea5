#pragma once

#include "report/reportdocument.h"

namespace b2b::report {

// The workbook writer (xlsxexporter.h) is the plugin b2b_workbook, so that
// the workbook library and what it loads (libcrypto among them) come with
// the first workbook the dealer saves instead of with every start. The
// plugin exports one function of this type under this name.
using WorkbookWriter = void (*)(const ReportDocument &document, const QString &path);
inline constexpr char kWorkbookPlugin[] = "b2b_workbook";
inline constexpr char kWorkbookWriterName[] = "b2bWriteWorkbook";

// Writes the report as an Excel workbook through the plugin, loaded on the
// first call. Throws ExportError, naming the plugin when it cannot be loaded.
void writeWorkbook(const ReportDocument &document, const QString &path);

} // namespace b2b::report
