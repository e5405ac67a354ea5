#pragma once

#include "report/reportdocument.h"

class QWidget;

namespace b2b::report {

// The preview and the printing (reportprinting.h) are the plugin
// b2b_printing, so that Qt Print Support is loaded with the first preview or
// print instead of with every start. The plugin exports one function of
// this type under this name, which gives its two calls.
struct ReportPrinting {
    void (*showPreview)(const ReportDocument &document, QWidget *parent);
    bool (*printWithDialog)(const ReportDocument &document, QWidget *parent);
};
using ReportPrintingFactory = const ReportPrinting *(*)();
inline constexpr char kPrintingPlugin[] = "b2b_printing";
inline constexpr char kPrintingFactoryName[] = "b2bReportPrinting";

} // namespace b2b::report
