// Draws the program's pictures: one per button of the main window's button
// bar, the row-state pictures of the catalogue grids, the report buttons and
// the supplier banner. Usage:
// b2b_draw_pictures <output folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Each icon is drawn in a 64 by 64 pixel coordinate space, and every coordinate in the icon
// functions below assumes that size.
constexpr int kIcon = 64;
const QColor kBlue(0x1d, 0x5f, 0xa8);
const QColor kDark(0x33, 0x3a, 0x44);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kGold(0xf2, 0xa9, 0x00);

QPen pen(const QColor &color, qreal width)
{
    // Round caps and joins keep thick strokes from ending in square corners, which matters at
    // these line widths.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawSearch(QPainter &p)
{
    // The handle is drawn before the lens, so the lens covers the handle's inner end.
    p.setPen(pen(kDark, 8));
    p.drawLine(QPointF(40, 40), QPointF(58, 58));
    p.setPen(pen(kBlue, 6));
    p.setBrush(QColor(0xdd, 0xea, 0xf8));
    p.drawEllipse(QPointF(26, 26), 18, 18);
}

void drawCampaign(QPainter &p)
{
    QPainterPath tag;
    tag.moveTo(6, 30);
    tag.lineTo(30, 6);
    tag.lineTo(58, 6);
    tag.lineTo(58, 34);
    tag.lineTo(34, 58);
    tag.closeSubpath();
    // The outline uses a darker shade of the fill, so the tag keeps its edge against a red
    // background.
    p.setPen(pen(kRed.darker(130), 3));
    p.setBrush(kRed);
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 16), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(Qt::white);
    // The white hole drawn just before has the same white, and text drawing uses the pen, not the
    // brush, which is why the pen is set to white here.
    p.drawText(QRectF(14, 18, 36, 32), Qt::AlignCenter, QStringLiteral("%"));
}

void drawBasket(QPainter &p)
{
    p.setPen(pen(kDark, 5));
    p.setBrush(Qt::NoBrush);
    // The cart's frame is an open polyline, so the brush is cleared first; otherwise it would be
    // filled as a polygon.
    p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(14, 10), QPointF(22, 42), QPointF(52, 42)}));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(16, 16), QPointF(58, 16), QPointF(52, 36), QPointF(21, 36)}));
    p.setBrush(kDark);
    p.drawEllipse(QPointF(26, 52), 5, 5);
    p.drawEllipse(QPointF(48, 52), 5, 5);
}

void drawStatement(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 4, 40, 56));
    p.setPen(pen(kBlue, 3));
    // This gives four text lines at y 14, 22, 30 and 38, leaving room under them for the label at
    // y 42.
    for (int y = 14; y <= 38; y += 8)
        p.drawLine(QPointF(18, y), QPointF(46, y));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(kGreen);
    p.drawText(QRectF(12, 42, 40, 16), Qt::AlignCenter, QStringLiteral("TL"));
}

void drawBank(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(kGold);
    p.drawPolygon(QPolygonF({QPointF(4, 22), QPointF(32, 4), QPointF(60, 22)}));
    p.setBrush(QColor(0xe8, 0xe8, 0xe8));
    // This draws four columns at x 10, 22, 34 and 46, each 8 wide, between the gold roof and the
    // dark base.
    for (int x = 10; x <= 46; x += 12)
        p.drawRect(QRectF(x, 26, 8, 24));
    p.setBrush(kDark);
    p.drawRect(QRectF(4, 52, 56, 8));
}

void drawOrders(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(QColor(0xc8, 0x9b, 0x5e));
    p.drawRoundedRect(QRectF(8, 8, 48, 54), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 14, 36, 42));
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRoundedRect(QRectF(22, 3, 20, 10), 3, 3);
    // There are three rows, at y 24, 35 and 46, each with a green tick and a blue line beside it.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 24 + i * 11;
        p.setPen(pen(kGreen, 3));
        p.drawPolyline(QPolygonF({QPointF(18, y), QPointF(21, y + 3), QPointF(26, y - 3)}));
        p.setPen(pen(kBlue, 3));
        p.drawLine(QPointF(30, y), QPointF(46, y));
    }
}

void drawFeedback(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    QPainterPath back;
    // The gold bubble is drawn first, so the blue one overlaps it from the front.
    back.addRoundedRect(QRectF(24, 6, 36, 26), 8, 8);
    p.setBrush(kGold);
    p.drawPath(back);
    QPainterPath front;
    front.addRoundedRect(QRectF(4, 20, 40, 28), 8, 8);
    front.moveTo(14, 46);
    front.lineTo(10, 60);
    front.lineTo(26, 47);
    p.setBrush(kBlue);
    // simplified() merges the rounded body and the tail into one outline, so no seam is stroked
    // where they meet.
    p.drawPath(front.simplified());
    p.setBrush(Qt::white);
    // The dots are drawn without a pen so they stay small, plain white circles at x 14, 24 and 34.
    p.setPen(Qt::NoPen);
    for (int x = 14; x <= 34; x += 10)
        p.drawEllipse(QPointF(x, 34), 3, 3);
}

void drawWheel(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(pen(kDark, 2));
    p.setBrush(kDark);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(0xc0, 0xc0, 0xc0));
    // The hub is half the tyre's radius.
    p.drawEllipse(centre, radius * 0.5, radius * 0.5);
}

void drawAbout(QPainter &p)
{
    QPainterPath body;
    body.moveTo(4, 44);
    body.lineTo(4, 34);
    body.lineTo(14, 30);
    body.lineTo(22, 18);
    body.lineTo(44, 18);
    body.lineTo(52, 30);
    body.lineTo(60, 33);
    body.lineTo(60, 44);
    body.closeSubpath();
    p.setPen(pen(kRed.darker(140), 3));
    p.setBrush(kRed);
    // The windows are drawn over the filled body with a thinner stroke of the same darker red.
    p.drawPath(body);
    p.setBrush(QColor(0xcf, 0xe6, 0xfa));
    p.setPen(pen(kRed.darker(140), 2));
    p.drawPolygon(QPolygonF({QPointF(18, 30), QPointF(24, 22), QPointF(32, 22), QPointF(32, 30)}));
    p.drawPolygon(QPolygonF({QPointF(36, 30), QPointF(36, 22), QPointF(42, 22), QPointF(48, 30)}));
    // The wheels come last so they overlap the body's lower edge.
    drawWheel(p, QPointF(17, 46), 8);
    drawWheel(p, QPointF(47, 46), 8);
}

void drawGear(QPainter &p, QPointF centre, qreal outer, qreal inner, int teeth, const QColor &fill)
{
    QPainterPath gear;
    // The outline has 2 × teeth arcs, each pi/teeth radians wide, alternating between the outer
    // radius (a tooth) and the inner radius (a gap). Each arc is taken as a straight chord. With
    // 10 teeth, each piece spans 18 degrees, and i = 0 runs from -9 to 9 degrees at the outer
    // radius.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const QPointF from = centre + QPointF(qCos(a0), qSin(a0)) * radius;
        const QPointF to = centre + QPointF(qCos(a1), qSin(a1)) * radius;
        // Only the first point starts the path. Later ones draw the radial edge from the previous
        // radius to the next, forming the tooth's flank.
        if (i == 0)
            gear.moveTo(from);
        else
            gear.lineTo(from);
        gear.lineTo(to);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, inner * 0.4, inner * 0.4);
    p.setBrush(fill);
    // Subtracting the hole leaves a real gap, so whatever lies under the gear shows through its
    // centre. For example, in the settings icon the hole's radius is 21 × 0.4 = 8.4.
    p.drawPath(gear.subtracted(hole));
}

void drawSettings(QPainter &p)
{
    // The pen is set before drawGear, which sets only the brush, so this pen draws the gear's
    // outline.
    p.setPen(pen(kDark, 2));
    drawGear(p, QPointF(32, 32), 28, 21, 10, QColor(0x78, 0x86, 0x96));
}

void drawExit(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(QColor(0x8d, 0x5a, 0x2b));
    p.drawRect(QRectF(8, 4, 30, 56));
    p.setBrush(kGold);
    p.drawEllipse(QPointF(32, 34), 3, 3);
    p.setPen(pen(kRed, 7));
    p.drawLine(QPointF(30, 32), QPointF(58, 32));
    p.drawPolyline(QPolygonF({QPointF(48, 22), QPointF(58, 32), QPointF(48, 42)}));
}

// The supplier's banner: the name over a road running into the distance,
// with a wheel and a gear standing for the parts trade.
void drawBanner(QPainter &p, QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The sky takes the top 45 percent of the height and the ground the rest, so the two fills
    // cover the whole image between them.
    const qreal horizon = h * 0.45;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(0x0d, 0x2a, 0x4f));
    sky.setColorAt(1, QColor(0x4a, 0x8b, 0xc9));
    p.fillRect(QRectF(0, 0, w, horizon), sky);

    QLinearGradient ground(0, horizon, 0, h);
    ground.setColorAt(0, QColor(0x5d, 0x73, 0x4a));
    ground.setColorAt(1, QColor(0x2f, 0x3d, 0x24));
    p.fillRect(QRectF(0, horizon, w, h - horizon), ground);

    const QPointF vanishing(w / 2, horizon);
    QPainterPath road;
    // The road is 16 pixels wide at the vanishing point and widens to 90 percent of the width at
    // the bottom edge.
    road.moveTo(vanishing + QPointF(-8, 0));
    road.lineTo(vanishing + QPointF(8, 0));
    road.lineTo(w * 0.95, h);
    road.lineTo(w * 0.05, h);
    road.closeSubpath();
    QLinearGradient asphalt(0, horizon, 0, h);
    asphalt.setColorAt(0, QColor(0x55, 0x55, 0x5a));
    asphalt.setColorAt(1, QColor(0x26, 0x26, 0x2a));
    p.setPen(Qt::NoPen);
    p.setBrush(asphalt);
    p.drawPath(road);

    // Centre line: dashes grow towards the viewer.
    p.setBrush(QColor(0xf5, 0xd0, 0x3a));
    // Both the dash position and the dash width grow with t. The position is quadratic, so dashes
    // spread apart towards the bottom, and the half-width grows from 1.4 at t = 0.04 to 9.8 at t =
    // 0.88.
    for (qreal t = 0.04; t < 1.0; t += 0.12) {
        // Capping t2 at 1 keeps the last dash from running below the image.
        const qreal t2 = qMin(1.0, t + 0.06);
        const qreal y0 = horizon + (h - horizon) * t * t;
        const qreal y1 = horizon + (h - horizon) * t2 * t2;
        const qreal half0 = 1 + 10 * t;
        const qreal half1 = 1 + 10 * t2;
        p.drawPolygon(QPolygonF({QPointF(w / 2 - half0, y0), QPointF(w / 2 + half0, y0),
                                 QPointF(w / 2 + half1, y1), QPointF(w / 2 - half1, y1)}));
    }

    // This dark pen gives the gear its outline; drawGear sets only the fill.
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 4));
    drawGear(p, QPointF(w * 0.14, h * 0.78), h * 0.13, h * 0.10, 12, QColor(0x9a, 0xa5, 0xb1));
    p.setPen(Qt::NoPen);
    const QPointF wheel(w * 0.86, h * 0.78);
    p.setBrush(QColor(0x1a, 0x1a, 0x1a));
    // The tyre is drawn as three layers: the tyre, then the rim at 0.08 of the height, then five
    // bolt holes.
    p.drawEllipse(wheel, h * 0.14, h * 0.14);
    p.setBrush(QColor(0xc8, 0xc8, 0xc8));
    p.drawEllipse(wheel, h * 0.08, h * 0.08);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    for (int i = 0; i < 5; ++i) {
        // The five bolts are spaced 72 degrees apart on a circle of 0.045 of the height around the
        // hub.
        const qreal a = i * 2 * M_PI / 5;
        p.drawEllipse(wheel + QPointF(qCos(a), qSin(a)) * h * 0.045, h * 0.012, h * 0.012);
    }

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setItalic(true);
    // The letter size follows the banner height. For example, an 822-pixel height gives
    // int(115.08) = 115 pixels.
    title.setPixelSize(int(h * 0.14));
    title.setLetterSpacing(QFont::PercentageSpacing, 104);
    QPainterPath lettering;
    const QString name = QStringLiteral("VELORA OTO");
    // The text is measured with the same font, letter spacing included, so subtracting its width
    // from the banner width centres it.
    const qreal textWidth = QFontMetricsF(title).horizontalAdvance(name);
    lettering.addText(QPointF((w - textWidth) / 2, h * 0.27), title, name);
    p.setBrush(QColor(0, 0, 0, 110));
    // The shadow is a copy of the lettering, moved 5 pixels right and down and drawn first in
    // translucent black, so the lettering covers all but its lower right edge.
    p.drawPath(lettering.translated(5, 5));
    // The gradient runs from 0.12 to 0.28 of the height, spanning the letters that stand on the
    // 0.27 baseline.
    QLinearGradient chrome(0, h * 0.12, 0, h * 0.28);
    chrome.setColorAt(0, Qt::white);
    chrome.setColorAt(0.55, QColor(0xd8, 0xdd, 0xe3));
    chrome.setColorAt(1, QColor(0x9b, 0xa6, 0xb2));
    p.setPen(QPen(kRed, 3));
    p.setBrush(chrome);
    p.drawPath(lettering);

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setBold(true);
    subtitle.setPixelSize(int(h * 0.045));
    p.setFont(subtitle);
    p.setPen(QColor(0xf5, 0xd0, 0x3a));
    p.drawText(QRectF(0, h * 0.30, w, h * 0.07), Qt::AlignCenter,
               QStringLiteral("Yedek Parça Bayi Sipariş Sistemi"));
}

// The row-state pictures of the catalogue grids and their legend: a disc in
// the state's colour with a sign that still reads at 16 pixels.
void drawStateDisc(QPainter &p, const QColor &colour)
{
    p.setPen(pen(colour.darker(140), 4));
    p.setBrush(colour);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(pen(Qt::white, 9));
    // The pen is left white and the brush empty on purpose: each caller draws its sign with them
    // right after this returns.
    p.setBrush(Qt::NoBrush);
}

void drawStockAvailable(QPainter &p)
{
    drawStateDisc(p, kGreen);
    p.drawPolyline(QPolygonF({QPointF(18, 33), QPointF(28, 43), QPointF(46, 22)}));
}

void drawStockOut(QPainter &p)
{
    drawStateDisc(p, kRed);
    p.drawLine(QPointF(21, 21), QPointF(43, 43));
    p.drawLine(QPointF(43, 21), QPointF(21, 43));
}

void drawStockLimited(QPainter &p)
{
    drawStateDisc(p, QColor(0xef, 0x6c, 0x00));
    p.drawLine(QPointF(32, 16), QPointF(32, 36));
    // A point drawn with the 9-wide round-capped pen left by drawStateDisc shows up as a round dot
    // under the bar.
    p.drawPoint(QPointF(32, 48));
}

void drawStockOnOrder(QPainter &p)
{
    drawStateDisc(p, kBlue);
    // This narrows the inherited pen so the two clock hands fit inside the disc.
    p.setPen(pen(Qt::white, 6));
    p.drawLine(QPointF(32, 32), QPointF(32, 15));
    p.drawLine(QPointF(32, 32), QPointF(45, 40));
}

void drawCamera(QPainter &p)
{
    p.setPen(pen(kDark, 4));
    p.setBrush(QColor(0xcf, 0xd8, 0xdc));
    p.drawRoundedRect(QRectF(6, 18, 52, 36), 6, 6);
    p.drawRect(QRectF(22, 11, 20, 8));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(32, 36), 11, 11);
}

void drawPictureAvailable(QPainter &p)
{
    drawCamera(p);
}

void drawPictureMissing(QPainter &p)
{
    // Only the camera is faded. Opacity is set back to 1 before the red strike, which therefore
    // stays fully opaque.
    p.setOpacity(0.45);
    drawCamera(p);
    p.setOpacity(1);
    p.setPen(pen(kRed, 7));
    p.drawLine(QPointF(8, 56), QPointF(56, 8));
}

// A sheet of paper with a folded corner, the base of the report pictures.
void drawSheet(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF(
        {QPointF(10, 4), QPointF(40, 4), QPointF(54, 18), QPointF(54, 60), QPointF(10, 60)}));
    // This draws the fold of the top-right corner over the outline.
    p.drawPolyline(QPolygonF({QPointF(40, 4), QPointF(40, 18), QPointF(54, 18)}));
}

void drawReport(QPainter &p)
{
    drawSheet(p);
    p.setPen(pen(kBlue, 3));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(17, 24 + i * 8), QPointF(40, 24 + i * 8));
    p.setPen(pen(kDark, 6));
    p.drawLine(QPointF(44, 48), QPointF(58, 62));
    p.setPen(pen(kBlue, 4));
    // A partly transparent glass lets the sheet's lines show through the lens.
    p.setBrush(QColor(0xdd, 0xea, 0xf8, 200));
    p.drawEllipse(QPointF(36, 40), 11, 11);
}

void drawLabelledSheet(QPainter &p, const QColor &colour, const QString &label)
{
    drawSheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The label starts at x 4, left of the sheet's edge at 10, so it sticks out over the left
    // side.
    p.drawRoundedRect(QRectF(4, 30, 44, 20), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Labels longer than three characters get the smaller size. For example, "XLSX" is drawn at 12
    // pixels and "PDF" at 14.
    font.setPixelSize(label.size() > 3 ? 12 : 14);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 30, 44, 20), Qt::AlignCenter, label);
}

void drawPdf(QPainter &p)
{
    drawLabelledSheet(p, kRed, QStringLiteral("PDF"));
}

void drawExcel(QPainter &p)
{
    drawLabelledSheet(p, kGreen, QStringLiteral("XLSX"));
}

void drawPrint(QPainter &p)
{
    p.setPen(pen(kDark, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 6, 32, 20));
    p.setBrush(QColor(0x90, 0x9a, 0xa6));
    p.drawRoundedRect(QRectF(6, 22, 52, 26), 5, 5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 40, 32, 20));
    p.setPen(pen(kBlue, 2));
    p.drawLine(QPointF(21, 48), QPointF(43, 48));
    p.drawLine(QPointF(21, 54), QPointF(37, 54));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(50, 30), 3, 3);
}

// The feedback list's pictures: an envelope for a message, closed while it
// waits for an answer and marked once answered; the buttons' pen, eye and
// circling arrow.
void drawEnvelope(QPainter &p)
{
    p.setPen(pen(kDark, 4));
    p.setBrush(QColor(0xff, 0xf8, 0xe1));
    p.drawRect(QRectF(6, 16, 52, 34));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(6, 16), QPointF(32, 36), QPointF(58, 16)}));
}

void drawMessageUnanswered(QPainter &p)
{
    drawEnvelope(p);
}

void drawMessageAnswered(QPainter &p)
{
    drawEnvelope(p);
    p.setPen(pen(Qt::white, 3));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(46, 46), 15, 15);
    p.setPen(pen(Qt::white, 6));
    p.drawPolyline(QPolygonF({QPointF(38, 46), QPointF(44, 52), QPointF(54, 40)}));
}

void drawMessageNew(QPainter &p)
{
    drawEnvelope(p);
    p.setPen(pen(kBlue, 9));
    p.drawLine(QPointF(20, 58), QPointF(56, 8));
    p.setPen(pen(kGold, 5));
    p.drawLine(QPointF(20, 58), QPointF(26, 50));
}

void drawMessageRead(QPainter &p)
{
    p.setPen(pen(kDark, 4));
    p.setBrush(Qt::white);
    QPainterPath eye;
    eye.moveTo(4, 32);
    eye.quadTo(32, 4, 60, 32);
    eye.quadTo(32, 60, 4, 32);
    p.drawPath(eye);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(32, 32), 10, 10);
}

void drawRefresh(QPainter &p)
{
    p.setPen(pen(kGreen, 7));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. The arc starts at 60 degrees and sweeps 280,
    // leaving an 80 degree gap at the top right where the arrowhead goes.
    p.drawArc(QRectF(10, 10, 44, 44), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(40, 4), QPointF(54, 18), QPointF(36, 22)}));
}

bool saveIcon(const QDir &folder, const QString &name, const std::function<void(QPainter &)> &draw)
{
    // The image starts fully transparent, so everything the icon does not paint stays see-through
    // in the PNG.
    QImage image(kIcon, kIcon, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting is ended before saving, so the image holds every stroke when it is written.
    painter.end();
    // The file name is the given name plus ".png". The return value is only whether the save
    // succeeded.
    return image.save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char *argv[])
{
    // A QGuiApplication is created first because drawing text with fonts requires one.
    QGuiApplication app(argc, argv);
    // A wrong argument count exits with 2, separate from 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: b2b_draw_pictures <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The && chain stops at the first failed save, so any icons after it are not written.
    bool ok = saveIcon(folder, QStringLiteral("search"), drawSearch)
              && saveIcon(folder, QStringLiteral("campaign"), drawCampaign)
              && saveIcon(folder, QStringLiteral("basket"), drawBasket)
              && saveIcon(folder, QStringLiteral("statement"), drawStatement)
              && saveIcon(folder, QStringLiteral("bank"), drawBank)
              && saveIcon(folder, QStringLiteral("orders"), drawOrders)
              && saveIcon(folder, QStringLiteral("feedback"), drawFeedback)
              && saveIcon(folder, QStringLiteral("about"), drawAbout)
              && saveIcon(folder, QStringLiteral("settings"), drawSettings)
              && saveIcon(folder, QStringLiteral("exit"), drawExit)
              && saveIcon(folder, QStringLiteral("stock-available"), drawStockAvailable)
              && saveIcon(folder, QStringLiteral("stock-out"), drawStockOut)
              && saveIcon(folder, QStringLiteral("stock-limited"), drawStockLimited)
              && saveIcon(folder, QStringLiteral("stock-on-order"), drawStockOnOrder)
              && saveIcon(folder, QStringLiteral("picture-available"), drawPictureAvailable)
              && saveIcon(folder, QStringLiteral("picture-missing"), drawPictureMissing)
              && saveIcon(folder, QStringLiteral("report"), drawReport)
              && saveIcon(folder, QStringLiteral("pdf"), drawPdf)
              && saveIcon(folder, QStringLiteral("excel"), drawExcel)
              && saveIcon(folder, QStringLiteral("print"), drawPrint)
              && saveIcon(folder, QStringLiteral("message-unanswered"), drawMessageUnanswered)
              && saveIcon(folder, QStringLiteral("message-answered"), drawMessageAnswered)
              && saveIcon(folder, QStringLiteral("message-new"), drawMessageNew)
              && saveIcon(folder, QStringLiteral("message-read"), drawMessageRead)
              && saveIcon(folder, QStringLiteral("refresh"), drawRefresh);

    // The banner uses an opaque format because its sky and ground fills cover every pixel.
    QImage banner(1006, 822, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBanner(painter, banner.size());
    painter.end();
    // The banner is drawn even after a failed icon, but it is saved only if every icon was saved.
    ok = ok && banner.save(folder.filePath(QStringLiteral("banner.png")));
    if (!ok)
        std::fprintf(stderr, "could not write the pictures\n");
    return ok ? 0 : 1;
}
