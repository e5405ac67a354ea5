#pragma once

#include "report/reportlayout.h"

#include <QFont>
#include <QFontMetricsF>

namespace b2b::report {

// The font a report font is drawn and measured with: the described family
// where it is installed, else its metric-compatible stand-in (Liberation
// Sans for Arial), so that texts keep the widths they were designed with.
// Each look is made once and kept: asking the font database for every text
// of a long report costs seconds.
class ReportFonts {
public:
    static const QFont &font(const ReportFont &font);
    // The width of the text in that font, in millimetres.
    static double widthMm(const ReportFont &font, const QString &text);
    // The height of the text wrapped at word boundaries into lines of that
    // width, in millimetres.
    static double wrappedHeightMm(const ReportFont &font, const QString &text, double widthMm);
    // The metrics at the PDF's resolution, kResolution dots per inch.
    static const QFontMetricsF &metrics(const ReportFont &font);
    static QString installedFamily(const QString &family);

    static constexpr double kResolution = 1200;
};

} // namespace b2b::report
