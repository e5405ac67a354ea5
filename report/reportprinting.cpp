#include "report/reportprinting.h"

#include "core/dialogs/errorreport.h"
#include "core/plugins/pluginlibrary.h"
#include "report/printingplugin.h"

namespace b2b::report {

namespace {

// The plugin's calls, loaded on the first use; none, and the dealer told
// why, when it cannot be loaded.
const ReportPrinting *printing()
{
    try {
        const auto factory = reinterpret_cast<ReportPrintingFactory>(
            plugins::pluginFactory(QString::fromLatin1(kPrintingPlugin), kPrintingFactoryName));
        return factory();
    } catch (const plugins::PluginError &error) {
        dialogs::reportError(error.message());
        return nullptr;
    }
}

} // namespace

void showPreview(const ReportDocument &document, QWidget *parent)
{
    if (const ReportPrinting *loaded = printing())
        loaded->showPreview(document, parent);
}

bool printWithDialog(const ReportDocument &document, QWidget *parent)
{
    const ReportPrinting *loaded = printing();
    return loaded && loaded->printWithDialog(document, parent);
}

} // namespace b2b::report
