// The plugin b2b_printing: the preview and the printing behind
// printingplugin.h, on Qt Print Support.

#include "report/printingplugin.h"

#include "report/painterrenderer.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <type_traits>

namespace b2b::report {

namespace {

// The printer takes the report's pages and its title as the job's name.
void setUpPrinter(QPrinter &printer, const PainterRenderer &renderer,
                  const ReportDocument &document)
{
    // Set before the dialog opens, so the dialog shows the report's page size, orientation,
    // margins and job name.
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(document.title);
}

void showPreview(const ReportDocument &document, QWidget *parent)
{
    const PainterRenderer renderer(document);
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, renderer, document);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(document.title);
    // The preview asks for its pages whenever it needs them, and each request draws the whole
    // report again. The renderer, captured by reference, stays alive while exec blocks.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&renderer](QPrinter *target) { renderer.render(*target); });
    preview.exec();
}

bool printWithDialog(const ReportDocument &document, QWidget *parent)
{
    const PainterRenderer renderer(document);
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, renderer, document);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    // Cancelled: nothing is printed and the caller gets false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    renderer.render(printer);
    return true;
}

} // namespace

} // namespace b2b::report

extern "C" Q_DECL_EXPORT const b2b::report::ReportPrinting *b2bReportPrinting()
{
    // One table for the whole process; the returned address stays valid for every caller.
    static const b2b::report::ReportPrinting printing{&b2b::report::showPreview,
                                                      &b2b::report::printWithDialog};
    return &printing;
}

// The exported function must keep exactly the ReportPrintingFactory type.
static_assert(std::is_same_v<decltype(&b2bReportPrinting), b2b::report::ReportPrintingFactory>);
