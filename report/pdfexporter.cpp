#include "report/pdfexporter.h"

#include "report/exporterror.h"
#include "report/filereplacement.h"
#include "report/painterrenderer.h"

#include <QBuffer>
#include <QPdfWriter>

namespace b2b::report {

namespace {

// Fine enough that positions in tenths of millimetres keep their place.
constexpr int kPdfResolution = 1200;

} // namespace

void writePdf(const ReportDocument &document, const QString &path)
{
    // The PDF writer ignores a device that refuses its bytes and writes on,
    // so the document is made in memory, where writing cannot fail, and then
    // written to the file by a writer that checks every step.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("B2B"));
        if (!PainterRenderer(document).render(writer))
            throw ExportError::writing(path, QStringLiteral("PDF oluşturulamadı."));
    }
    replaceFile(path, pdf);
}

} // namespace b2b::report
