#include "report/pdfexporter.h"

#include "report/exporterror.h"
#include "report/painterrenderer.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace b2b::report {

namespace {

// Fine enough that positions in tenths of millimetres keep their place.
constexpr int kPdfResolution = 1200;

ExportError writeFailure(const QString &path, const QString &reason)
{
    return ExportError(QStringLiteral("Rapor \"%1\" dosyasına yazılamadı: %2").arg(path, reason));
}

} // namespace

void writePdf(const ReportDocument &document, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("B2B"));
        if (!PainterRenderer(document).render(writer))
            throw writeFailure(path, QStringLiteral("PDF oluşturulamadı"));
    }
    if (!file.commit())
        throw writeFailure(path, file.errorString());
}

} // namespace b2b::report
