/*
 * Fills report bands from records and stacks them into pages in the order they are added; the file
 * also holds the field readers and value formatting the bands use. Each add fills its bands at the
 * running top m_nextTopMm and grows bands whose texts wrap. addBandsTogether then places the page
 * header once per page and moves the group under it. When the group's bottom passes the body
 * bottom on a page that already has body, it closes the page and moves the group under a fresh
 * header and the continued headers. closePage pins the footer to the content bottom, and finish
 * closes the last page.
 */
#include "report/reportbuilder.h"

#include "core/locale/displayformat.h"
#include "report/reportfonts.h"

#include <stdexcept>

namespace b2b::report {

namespace {

const locale::DisplayFormat &patternOf(ValueFormat format)
{
    static const locale::DisplayFormat plain;
    static const locale::DisplayFormat money(QStringLiteral("#,##0.00 TL"));
    static const locale::DisplayFormat number(QStringLiteral("#,##0.00"));
    static const locale::DisplayFormat date(QStringLiteral("dd.mm.yyyy"));
    switch (format) {
    case ValueFormat::Plain:
        return plain;
    case ValueFormat::Money:
        return money;
    case ValueFormat::Number:
        return number;
    case ValueFormat::ShortDate:
        return date;
    }
    // Reached only for a value outside the listed formats.
    return plain;
}

double footerHeight(const ReportLayout &layout)
{
    const BandLayout *footer = layout.bandOfKind(BandKind::PageFooter);
    return footer ? footer->heightMm : 0;
}

// Above and below a wrapped text, within its place.
constexpr double kWrappedMarginsMm = 0.6;

void translate(PlacedBand &band, double downMm)
{
    if (downMm == 0)
        return;
    band.rectMm.translate(0, downMm);
    for (PlacedText &text : band.texts)
        text.rectMm.translate(0, downMm);
    for (PlacedRule &rule : band.rules)
        rule.lineMm.translate(0, downMm);
}

} // namespace

FieldReader recordReader(QVariantMap values)
{
    return
        [values = std::move(values)](QStringView field) { return values.value(field.toString()); };
}

// A name not among the columns, or a column past the row's end, gives an invalid QVariant.
FieldReader rowReader(QStringList names, QVariantList values)
{
    return [names = std::move(names), values = std::move(values)](QStringView field) {
        const qsizetype column = names.indexOf(field);
        return column < 0 ? QVariant() : values.value(column);
    };
}

QString formatValue(const QVariant &value, ValueFormat format)
{
    return patternOf(format).format(value);
}

QSizeF PageSetup::pageSizeMm() const
{
    const QSizeF portrait = QPageSize(size).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

QSizeF PageSetup::contentSizeMm() const
{
    const QSizeF page = pageSizeMm();
    // A4 portrait with 10 mm margins all round leaves 190 × 277 mm.
    return {page.width() - marginsMm.left() - marginsMm.right(),
            page.height() - marginsMm.top() - marginsMm.bottom()};
}

const BandLayout &ReportLayout::band(QStringView name) const
{
    for (const BandLayout &band : bands) {
        if (band.name == name)
            return band;
    }
    throw std::invalid_argument("report band not described: " + name.toString().toStdString());
}

const BandLayout *ReportLayout::bandOfKind(BandKind kind) const
{
    for (const BandLayout &band : bands) {
        if (band.kind == kind)
            return &band;
    }
    return nullptr;
}

bool PlacedBand::hasNoText() const
{
    for (const PlacedText &text : texts) {
        if (!text.text.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The layout is held by reference and must outlive the builder.
ReportBuilder::ReportBuilder(const ReportLayout &layout, const QDateTime &printedAt)
    : m_layout(layout)
    , m_printedAt(printedAt)
{
    m_document.title = layout.title;
    m_document.page = layout.page;
    m_document.workbook = layout.workbook;
    m_document.printedAt = printedAt;
}

void ReportBuilder::addBand(QStringView name, const FieldReader &record)
{
    addBandsTogether({{name.toString(), record}});
}

void ReportBuilder::addBandsTogether(const QList<BandEntry> &entries)
{
    if (!m_pageOpen)
        startPage();
    QList<PlacedBand> bands;
    bands.reserve(entries.size());
    // Each band goes under the one before it: from a top of 20 with heights 5 and 8, they start at
    // 20 and 25 and end at 33.
    double top = m_nextTopMm;
    bool titleOnly = true;
    for (const BandEntry &entry : entries) {
        const BandLayout &band = m_layout.band(entry.name);
        // An empty list counts as title only and adds nothing.
        titleOnly = titleOnly && band.kind == BandKind::Title;
        bands.append(fill(band, entry.record, top));
        top += bands.last().rectMm.height();
    }
    // The title comes before the page header on its page.
    if (titleOnly) {
        // A title needs no page header above it, is never moved to another page and does not count
        // as body.
        append(std::move(bands));
        return;
    }
    const auto moveUnderWhatIsPlaced = [this, &bands] {
        // Shifts the whole group so that its first band starts where the placed bands end, keeping
        // the spacing between its bands.
        const double moved = m_nextTopMm - bands.constFirst().rectMm.top();
        for (PlacedBand &band : bands)
            translate(band, moved);
    };
    if (!m_headerPlaced) {
        placePageHeader();
        moveUnderWhatIsPlaced();
    }
    // Bands taller than a whole page are placed anyway rather than looping.
    if (bands.constLast().rectMm.bottom() > bodyBottomMm() + 1e-9 && m_pageHasBody) {
        // The new page gets its header and then the continued headers before the group is moved
        // under them.
        closePage();
        startPage();
        placePageHeader();
        placeContinuedHeaders();
        moveUnderWhatIsPlaced();
    }
    append(std::move(bands));
    m_pageHasBody = true;
}

ReportDocument ReportBuilder::finish()
{
    // With nothing added, a page is still opened so the document has one.
    if (!m_pageOpen)
        startPage();
    closePage();
    return std::move(m_document);
}

void ReportBuilder::startPage()
{
    m_document.pages.append(ReportPage{});
    m_pageOpen = true;
    m_headerPlaced = false;
    m_pageHasBody = false;
    m_nextTopMm = 0;
}

void ReportBuilder::placePageHeader()
{
    if (m_headerPlaced)
        return;
    m_headerPlaced = true;
    if (const BandLayout *header = m_layout.bandOfKind(BandKind::PageHeader))
        append({fill(*header, m_pageRecord, m_nextTopMm)});
}

void ReportBuilder::placeContinuedHeaders()
{
    for (const BandEntry &entry : std::as_const(m_continuedHeaders)) {
        PlacedBand band = fill(m_layout.band(entry.name), entry.record, m_nextTopMm);
        band.repeated = true;
        append({std::move(band)});
    }
}

void ReportBuilder::append(QList<PlacedBand> bands)
{
    QList<PlacedBand> &placed = m_document.pages.last().bands;
    for (PlacedBand &band : bands) {
        // After appending, m_nextTopMm is the bottom of the last band placed.
        m_nextTopMm = band.rectMm.bottom();
        placed.append(std::move(band));
    }
}

double ReportBuilder::bodyBottomMm() const
{
    // For example, 277 mm of content with a 15 mm footer leaves the body ending at 262 mm.
    return m_layout.page.contentSizeMm().height() - footerHeight(m_layout);
}

void ReportBuilder::closePage()
{
    // A page that got only a title, or nothing at all, still gets its header.
    placePageHeader();
    if (const BandLayout *footer = m_layout.bandOfKind(BandKind::PageFooter)) {
        // The footer is pinned to the content bottom, however little of the page is used.
        const double top = m_layout.page.contentSizeMm().height() - footer->heightMm;
        m_document.pages.last().bands.append(fill(*footer, m_pageRecord, top));
    }
    m_pageOpen = false;
}

PlacedBand ReportBuilder::fill(const BandLayout &band, const FieldReader &record,
                               double topMm) const
{
    PlacedBand placed;
    placed.name = band.name;
    placed.kind = band.kind;
    // The band spans the content width, and topMm moves its texts and rules from band-relative to
    // page positions.
    placed.rectMm = QRectF(0, topMm, m_layout.page.contentSizeMm().width(), band.heightMm);
    placed.fill = band.fill;
    placed.frame = band.frame;
    placed.texts.reserve(band.texts.size());
    bool fitting = false;
    for (const TextItem &item : band.texts) {
        PlacedText text;
        text.rectMm = item.rectMm.translated(0, topMm);
        text.format = item.format;
        if (item.field.isEmpty()) {
            text.text = expand(item.text);
        } else {
            text.value = record ? record(item.field) : QVariant();
            text.text = formatValue(text.value, item.format);
        }
        text.font = item.font;
        text.alignment = item.alignment;
        text.color = item.color;
        text.fill = item.fill;
        text.frame = item.frame;
        text.column = item.column;
        // fitTexts runs only when some item may shrink or wrap.
        fitting = fitting || item.fit != TextFit::AsPlaced;
        placed.texts.append(std::move(text));
    }
    placed.rules.reserve(band.rules.size());
    for (const Rule &rule : band.rules)
        placed.rules.append(
            {rule.lineMm.translated(0, topMm), rule.widthPixels, rule.style, rule.color});
    if (fitting)
        fitTexts(placed, band);
    return placed;
}

void ReportBuilder::fitTexts(PlacedBand &placed, const BandLayout &band) const
{
    double grownMm = 0;
    for (qsizetype index = 0; index < placed.texts.size(); ++index) {
        // fill made one placed text per item, in order, so the indices of both lists match.
        const TextFit fit = band.texts[index].fit;
        PlacedText &text = placed.texts[index];
        if (fit == TextFit::AsPlaced || text.text.isEmpty())
            continue;
        const double room = text.rectMm.width() - 2 * kTextPaddingMm;
        double width = ReportFonts::face(text.font).widthMm(text.text);
        if (width <= room)
            continue;
        if (fit == TextFit::Shrink) {
            // The size scales by room / width, rounded down to half a point and never below
            // kSmallestPointSize. For example, 10 pt with a 30 mm room and a 35 mm width gives
            // floor(17.14) / 2 = 8.5 pt.
            const double smaller = std::max(kSmallestPointSize,
                                            std::floor(text.font.pointSize * room / width * 2) / 2);
            text.font.pointSize = smaller;
            // Measured again because rounding makes the scaled width inexact; a text still too
            // wide wraps at the smaller size.
            width = ReportFonts::face(text.font).widthMm(text.text);
            if (width <= room)
                continue;
        }
        text.wraps = true;
        const double needed =
            ReportFonts::face(text.font).wrappedHeightMm(text.text, room) + kWrappedMarginsMm;
        // The band grows by the largest shortfall among its wrapped texts.
        grownMm = std::max(grownMm, needed - text.rectMm.height());
    }
    if (grownMm <= 0)
        return;
    // Whatever reaches the band's bottom (frames, fills, the rules between
    // columns) grows with it.
    const double bottom = placed.rectMm.bottom() - 1e-6;
    placed.rectMm.setHeight(placed.rectMm.height() + grownMm);
    for (PlacedText &text : placed.texts) {
        if (text.rectMm.bottom() >= bottom)
            text.rectMm.setHeight(text.rectMm.height() + grownMm);
    }
    for (PlacedRule &rule : placed.rules) {
        QLineF &line = rule.lineMm;
        // Each endpoint moves on its own, so a vertical rule reaching the bottom stretches while a
        // rule lying along the bottom moves down.
        if (line.p1().y() >= bottom)
            line.setP1(line.p1() + QPointF(0, grownMm));
        if (line.p2().y() >= bottom)
            line.setP2(line.p2() + QPointF(0, grownMm));
    }
}

QString ReportBuilder::expand(const QString &text) const
{
    if (!text.contains(u'['))
        return text;
    QString expanded = text;
    expanded.replace(QStringLiteral("[Date]"), m_printedAt.toString(QStringLiteral("dd.MM.yyyy")));
    expanded.replace(QStringLiteral("[Time]"), m_printedAt.toString(QStringLiteral("HH:mm:ss")));
    // The page being filled is the last one appended, so its number is the page count.
    expanded.replace(QStringLiteral("[Page#]"), QString::number(m_document.pages.size()));
    return expanded;
}

} // namespace b2b::report
