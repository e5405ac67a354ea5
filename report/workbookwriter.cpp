/*
 * Looks up the writer function in the workbook plugin and calls it; a plugin that fails to load
 * becomes an ExportError for the path.
 */
#include "report/workbookwriter.h"

#include "core/plugins/pluginlibrary.h"
#include "report/exporterror.h"

namespace b2b::report {

void writeWorkbook(const ReportDocument &document, const QString &path)
{
    WorkbookWriter writer = nullptr;
    try {
        writer = reinterpret_cast<WorkbookWriter>(
            plugins::pluginFactory(QString::fromLatin1(kWorkbookPlugin), kWorkbookWriterName));
    } catch (const plugins::PluginError &error) {
        throw ExportError::writing(path, error.message());
    }
    // ExportErrors thrown by the writer itself pass straight through.
    writer(document, path);
}

} // namespace b2b::report
