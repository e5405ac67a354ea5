#pragma once

#include "report/reportdocument.h"

class QWidget;

namespace b2b::report {

// Both through the plugin b2b_printing (printingplugin.h); when it cannot be
// loaded, the dealer is told why and nothing is shown or printed.

// The report in Qt's print preview window, modal over `parent`; printing
// from there prints what is shown.
void showPreview(const ReportDocument &document, QWidget *parent);

// Qt's print dialog, then the report on the printer chosen there. Returns
// false when the dialog was cancelled.
bool printWithDialog(const ReportDocument &document, QWidget *parent);

} // namespace b2b::report
