#include "report/reportprinting.h"

#include "report/painterrenderer.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace b2b::report {

void showPreview(const ReportDocument &document, QWidget *parent)
{
    const PainterRenderer renderer(document);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(document.title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(document.title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&renderer](QPrinter *target) { renderer.render(*target); });
    preview.exec();
}

bool printWithDialog(const ReportDocument &document, QWidget *parent)
{
    const PainterRenderer renderer(document);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(document.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    renderer.render(printer);
    return true;
}

} // namespace b2b::report
