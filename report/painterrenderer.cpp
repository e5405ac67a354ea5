#include "report/painterrenderer.h"

#include "report/reportfonts.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace b2b::report {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kScreenPixelsPerInch = 96.0;

QPen framePen(const Frame &frame, double pixelsPerMm)
{
    QPen pen(frame.color);
    pen.setStyle(frame.style);
    pen.setWidthF(frame.widthPixels * kMmPerInch / kScreenPixelsPerInch * pixelsPerMm);
    return pen;
}

QRectF toDevice(const QRectF &mm, double pixelsPerMm)
{
    return {mm.x() * pixelsPerMm, mm.y() * pixelsPerMm, mm.width() * pixelsPerMm,
            mm.height() * pixelsPerMm};
}

void drawBox(QPainter &painter, const QRectF &rectMm, const QColor &fill, const Frame &frame,
             double pixelsPerMm)
{
    const QRectF rect = toDevice(rectMm, pixelsPerMm);
    if (fill.isValid())
        painter.fillRect(rect, fill);
    if (frame.sides == Frame::None)
        return;
    painter.setPen(framePen(frame, pixelsPerMm));
    if (frame.sides & Frame::Left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.sides & Frame::Top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.sides & Frame::Right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.sides & Frame::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace

PainterRenderer::PainterRenderer(const ReportDocument &document)
    : m_document(document)
{}

QPageLayout PainterRenderer::pageLayout() const
{
    return QPageLayout(QPageSize(m_document.page.size), m_document.page.orientation,
                       m_document.page.marginsMm, QPageLayout::Millimeter);
}

bool PainterRenderer::render(QPagedPaintDevice &device) const
{
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter's origin is the top left corner of the printable area.
    const double pixelsPerMm = device.logicalDpiX() / kMmPerInch;
    for (qsizetype index = 0; index < m_document.pages.size(); ++index) {
        if (index > 0)
            device.newPage();
        drawPage(painter, m_document.pages.at(index), pixelsPerMm);
    }
    return painter.end();
}

void PainterRenderer::drawPage(QPainter &painter, const ReportPage &page, double pixelsPerMm) const
{
    for (const PlacedBand &band : page.bands) {
        drawBox(painter, band.rectMm, band.fill, band.frame, pixelsPerMm);
        for (const PlacedText &text : band.texts) {
            drawBox(painter, text.rectMm, text.fill, text.frame, pixelsPerMm);
            if (text.text.isEmpty())
                continue;
            painter.setFont(ReportFonts::font(text.font));
            painter.setPen(text.color);
            painter.drawText(
                toDevice(text.rectMm.adjusted(kTextPaddingMm, 0, -kTextPaddingMm, 0), pixelsPerMm),
                static_cast<int>(text.alignment)
                    | (text.wraps ? Qt::TextWordWrap : Qt::TextSingleLine),
                text.text);
        }
        for (const PlacedRule &rule : band.rules) {
            Frame pen{.sides = Frame::All,
                      .style = rule.style,
                      .widthPixels = rule.widthPixels,
                      .color = rule.color};
            painter.setPen(framePen(pen, pixelsPerMm));
            painter.drawLine(
                QLineF(rule.lineMm.p1() * pixelsPerMm, rule.lineMm.p2() * pixelsPerMm));
        }
    }
}

} // namespace b2b::report
