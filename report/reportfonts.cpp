/*
 * Measures report text in millimetres as the PDF writer will draw it. A FontFace builds the drawn
 * QFont and a QFontMetricsF on a 1×1 image set to the PDF's resolution, converting dots to
 * millimetres. It caches character advances below code 0x180 on first use. ReportFonts::face keeps
 * one face per distinct font for each thread, with a shortcut for the font asked for last.
 */
#include "report/reportfonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <memory>
#include <unordered_map>

namespace b2b::report {

namespace {

constexpr double kMmPerInch = 25.4;
// 1200 / 25.4 ≈ 47.24 dots per millimetre.
constexpr double kDotsPerMm = ReportFonts::kResolution / kMmPerInch;

// Measured as on the PDF writer, not at the screen's resolution, where
// hinting rounds small sizes.
const QPaintDevice &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // Dots per metre, here about 47244.
        const int dotsPerMeter = qRound(kDotsPerMm * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFont drawnFont(const ReportFont &font)
{
    QFont drawn(ReportFonts::installedFamily(font.family));
    drawn.setPointSizeF(font.pointSize);
    drawn.setBold(font.bold);
    drawn.setUnderline(font.underline);
    drawn.setKerning(false);
    return drawn;
}

struct FontKeyHash {
    size_t operator()(const ReportFont &font) const
    {
        return qHashMulti(0, font.family, font.pointSize, font.bold, font.underline);
    }
};

} // namespace

FontFace::FontFace(const ReportFont &font)
    : m_font(drawnFont(font))
    , m_metrics(m_font, &measuringDevice())
    , m_ascentMm(m_metrics.ascent() / kDotsPerMm)
    , m_descentMm(m_metrics.descent() / kDotsPerMm)
{
    m_advancesMm.fill(-1);
}

double FontFace::advanceMm(QChar character) const
{
    const char16_t code = character.unicode();
    // Characters past the table are measured anew each time.
    if (code >= m_advancesMm.size())
        return m_metrics.horizontalAdvance(character) / kDotsPerMm;
    double &advance = m_advancesMm[code];
    if (advance < 0)
        advance = m_metrics.horizontalAdvance(character) / kDotsPerMm;
    return advance;
}

double FontFace::widthMm(QStringView text) const
{
    double width = 0;
    for (const QChar character : text)
        width += advanceMm(character);
    return width;
}

double FontFace::wrappedHeightMm(const QString &text, double widthMm) const
{
    const QRectF wrapped =
        m_metrics.boundingRect(QRectF(0, 0, widthMm * kDotsPerMm, 1e6), Qt::TextWordWrap, text);
    return wrapped.height() / kDotsPerMm;
}

const FontFace &ReportFonts::face(const ReportFont &font)
{
    // Reports are made on one thread at a time; each keeps its own faces,
    // which stay where they are made. A report asks for the same font many
    // times over: the last one is at hand.
    thread_local std::unordered_map<ReportFont, std::unique_ptr<FontFace>, FontKeyHash> faces;
    thread_local const ReportFont *lastFont = nullptr;
    thread_local const FontFace *lastFace = nullptr;
    // lastFont points at a map key, which stays in place as the node-based map grows, so comparing
    // its contents is valid.
    if (lastFont && *lastFont == font)
        return *lastFace;
    auto known = faces.find(font);
    if (known == faces.end())
        known = faces.emplace(font, std::make_unique<FontFace>(font)).first;
    lastFont = &known->first;
    lastFace = known->second.get();
    return *lastFace;
}

QString ReportFonts::installedFamily(const QString &family)
{
    static const QHash<QString, QString> standIns{
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
    };
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return family;
    return standIns.value(family, family);
}

} // namespace b2b::report
