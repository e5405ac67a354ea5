#include "report/reportfonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>

namespace b2b::report {

namespace {

constexpr double kMmPerInch = 25.4;

struct FontKey {
    QString family;
    double pointSize;
    bool bold;
    bool underline;
    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &key, size_t seed)
{
    return qHashMulti(seed, key.family, key.pointSize, key.bold, key.underline);
}

struct MadeFont {
    QFont font;
    QFontMetricsF metrics;
};

// Measured as on the PDF writer, not at the screen's resolution, where
// hinting rounds small sizes.
const QPaintDevice &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = qRound(ReportFonts::kResolution / kMmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

const MadeFont &made(const ReportFont &font)
{
    // Reports are made on one thread at a time; each keeps its own fonts.
    thread_local QHash<FontKey, MadeFont> fonts;
    const FontKey key{font.family, font.pointSize, font.bold, font.underline};
    auto known = fonts.constFind(key);
    if (known != fonts.constEnd())
        return *known;
    QFont painted(ReportFonts::installedFamily(font.family));
    painted.setPointSizeF(font.pointSize);
    painted.setBold(font.bold);
    painted.setUnderline(font.underline);
    return *fonts.insert(key, MadeFont{painted, QFontMetricsF(painted, &measuringDevice())});
}

} // namespace

const QFont &ReportFonts::font(const ReportFont &font)
{
    return made(font).font;
}

const QFontMetricsF &ReportFonts::metrics(const ReportFont &font)
{
    return made(font).metrics;
}

double ReportFonts::widthMm(const ReportFont &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text) * kMmPerInch / kResolution;
}

double ReportFonts::wrappedHeightMm(const ReportFont &font, const QString &text, double widthMm)
{
    const double dotsPerMm = kResolution / kMmPerInch;
    const QRectF wrapped =
        metrics(font).boundingRect(QRectF(0, 0, widthMm * dotsPerMm, 1e6), Qt::TextWordWrap, text);
    return wrapped.height() / dotsPerMm;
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
