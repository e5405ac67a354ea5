#pragma once

#include "report/reportdocument.h"

class QPagedPaintDevice;

namespace b2b::report {

// Draws a laid-out report with QPainter: onto a PDF writer, a printer or the
// print preview's printer. The device's page layout is set from the report.
class PainterRenderer {
public:
    explicit PainterRenderer(const ReportDocument &document);

    // Sets the device's page size, orientation and margins, then draws every
    // page. Returns false when the device could not be painted on.
    bool render(QPagedPaintDevice &device) const;

    // The page layout the report asks for.
    QPageLayout pageLayout() const;

private:
    const ReportDocument &m_document;
};

} // namespace b2b::report
