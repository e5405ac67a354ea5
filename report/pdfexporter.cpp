#include "report/pdfexporter.h"

#include "report/exporterror.h"
#include "report/painterrenderer.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace b2b::report {

namespace {

// Fine enough that positions in tenths of millimetres keep their place.
constexpr int kPdfResolution = 1200;

} // namespace

void writePdf(const ReportDocument &document, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError::writing(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("B2B"));
        if (!PainterRenderer(document).render(writer))
            throw ExportError::writing(path, QStringLiteral("PDF oluşturulamadı"));
    }
    if (!file.commit())
        throw ExportError::writing(path, file.errorString());
}

} // namespace b2b::report
