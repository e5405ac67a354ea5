#include "report/reportbuilder.h"

#include "core/locale/displayformat.h"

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
    return plain;
}

double footerHeight(const ReportLayout &layout)
{
    const BandLayout *footer = layout.bandOfKind(BandKind::PageFooter);
    return footer ? footer->heightMm : 0;
}

} // namespace

FieldReader recordReader(QVariantMap values)
{
    return
        [values = std::move(values)](QStringView field) { return values.value(field.toString()); };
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
    const BandLayout &band = m_layout.band(name);
    if (!m_pageOpen)
        startPage();
    // The title comes before the page header on its page.
    if (band.kind != BandKind::Title)
        placePageHeader();
    const double bottom = m_layout.page.contentSizeMm().height() - footerHeight(m_layout);
    // A band taller than a whole page is placed anyway rather than looping.
    if (m_nextTopMm + band.heightMm > bottom + 1e-9 && m_pageHasBody) {
        closePage();
        startPage();
        placePageHeader();
    }
    place(band, record);
    m_pageHasBody = true;
}

ReportDocument ReportBuilder::finish()
{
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
        place(*header, {});
}

void ReportBuilder::place(const BandLayout &band, const FieldReader &record)
{
    m_document.pages.last().bands.append(fill(band, record, m_nextTopMm));
    m_nextTopMm += band.heightMm;
}

void ReportBuilder::closePage()
{
    placePageHeader();
    if (const BandLayout *footer = m_layout.bandOfKind(BandKind::PageFooter)) {
        const double top = m_layout.page.contentSizeMm().height() - footer->heightMm;
        m_document.pages.last().bands.append(fill(*footer, {}, top));
    }
    m_pageOpen = false;
}

PlacedBand ReportBuilder::fill(const BandLayout &band, const FieldReader &record,
                               double topMm) const
{
    PlacedBand placed;
    placed.name = band.name;
    placed.kind = band.kind;
    placed.rectMm = QRectF(0, topMm, m_layout.page.contentSizeMm().width(), band.heightMm);
    placed.fill = band.fill;
    placed.frame = band.frame;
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
        placed.texts.append(text);
    }
    for (const Rule &rule : band.rules)
        placed.rules.append(
            {rule.lineMm.translated(0, topMm), rule.widthPixels, rule.style, rule.color});
    return placed;
}

QString ReportBuilder::expand(const QString &text) const
{
    if (!text.contains(u'['))
        return text;
    QString expanded = text;
    expanded.replace(QStringLiteral("[Date]"), m_printedAt.toString(QStringLiteral("dd.MM.yyyy")));
    expanded.replace(QStringLiteral("[Time]"), m_printedAt.toString(QStringLiteral("HH:mm:ss")));
    expanded.replace(QStringLiteral("[Page#]"), QString::number(m_document.pages.size()));
    return expanded;
}

} // namespace b2b::report
