#pragma once

#include "report/reportlayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <array>

namespace b2b::report {

// A report font as it is drawn and measured: the described family where it
// is installed, else its metric-compatible stand-in (Liberation Sans for
// Arial), so that texts keep the widths they were designed with. Kerning is
// off, so that a text is exactly as wide as its characters' advances added
// up; those are kept per character, measured once.
class FontFace {
public:
    explicit FontFace(const ReportFont &font);

    const QFont &font() const { return m_font; }
    double widthMm(QStringView text) const;
    // Above and below the baseline, in millimetres.
    double ascentMm() const { return m_ascentMm; }
    double descentMm() const { return m_descentMm; }
    // The height of the text wrapped at word boundaries into lines of that
    // width, in millimetres.
    double wrappedHeightMm(const QString &text, double widthMm) const;

private:
    double advanceMm(QChar character) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascentMm = 0;
    double m_descentMm = 0;
    // Advances of the Latin characters, Turkish ones among them; negative
    // until measured.
    mutable std::array<double, 0x180> m_advancesMm;
};

// The faces of a report's fonts, each made once and kept for the thread:
// asking the font database and measuring anew for every text of a long
// report costs seconds.
class ReportFonts {
public:
    static const FontFace &face(const ReportFont &font);
    static QString installedFamily(const QString &family);

    // Faces are measured at the PDF's resolution, in dots per inch.
    static constexpr double kResolution = 1200;
};

} // namespace b2b::report
