/*
 * Maps a chosen name and a file kind to the name the file is written under, and to the PDF writer
 * or the workbook writer.
 */
#include "report/reportfile.h"

#include "report/pdfexporter.h"
#include "report/workbookwriter.h"

namespace b2b::report {

QString reportFileName(const QString &chosen, ReportFile kind)
{
    if (kind == ReportFile::Pdf)
        return chosen.endsWith(u".pdf", Qt::CaseInsensitive) ? chosen : chosen + u".pdf";
    if (chosen.endsWith(u".xlsx", Qt::CaseInsensitive))
        return chosen;
    // The match ignores case, so Rapor.XLS becomes Rapor.XLSx.
    if (chosen.endsWith(u".xls", Qt::CaseInsensitive))
        return chosen + u'x';
    return chosen + u".xlsx";
}

void writeReportFile(const ReportDocument &document, const QString &path, ReportFile kind)
{
    if (kind == ReportFile::Pdf)
        writePdf(document, path);
    else
        writeWorkbook(document, path);
}

} // namespace b2b::report
