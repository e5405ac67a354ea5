// The plugin b2b_workbook: the workbook writer behind workbookwriter.h.

#include "report/workbookwriter.h"
#include "report/xlsxexporter.h"

#include <QtGlobal>
#include <type_traits>

// C linkage keeps the symbol's name unmangled, because the loader looks it up by that plain name.
extern "C" Q_DECL_EXPORT void b2bWriteWorkbook(const b2b::report::ReportDocument &document,
                                               const QString &path)
{
    b2b::report::writeXlsx(document, path);
}

// Fails the build when this stops matching WorkbookWriter.
static_assert(std::is_same_v<decltype(&b2bWriteWorkbook), b2b::report::WorkbookWriter>);
