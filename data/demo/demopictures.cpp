/*
 * Draws the demo's product pictures, advertisements and banner as JPEG bytes with QPainter. Each
 * public function gets a filled canvas, which refuses to run without a QGuiApplication, paints
 * shapes and text, ends the painter, then encodes the image through toJpeg. product places one of
 * eight part drawings, chosen by PartShape, in a fixed area of a 320×240 picture and writes the
 * code, name and maker beneath it. advertisement scales its margin and fonts with the size it is
 * given, while banner is always 900×600.
 */
#include "demopictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <stdexcept>

namespace b2b::demo::pictures {

namespace {

constexpr QSize kProductSize(320, 240);
constexpr int kJpegQuality = 80;

// The image is encoded into memory through a QBuffer, so no file is written. The result of save is
// not checked.
QByteArray toJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", kJpegQuality);
    return bytes;
}

QImage canvas(QSize size, const QColor &background)
{
    // Without a GUI application there is no font database, and drawing text
    // would abort the process instead of failing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::logic_error("demo pictures need a QGuiApplication");
    // RGB32 has no alpha channel, which JPEG could not keep anyway.
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// A pixel size fixes the text height in image pixels, whatever the screen's DPI. If the family is
// not installed, Qt's font matching picks a substitute.
QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

const QColor kMetal(150, 156, 163);
const QColor kDarkMetal(88, 94, 102);
const QColor kOutline(40, 44, 52);

// The pen set here stays on the painter. product resets it before drawing text.
void drawBrakePad(QPainter &p, const QRectF &area)
{
    const QRectF plate = area.adjusted(10, 25, -10, -25);
    p.setBrush(kDarkMetal);
    p.drawRoundedRect(plate, 30, 30);
    p.setBrush(QColor(70, 60, 55));
    const QRectF lining = plate.adjusted(14, 12, -14, -12);
    p.drawRoundedRect(lining, 22, 22);
    p.setPen(QPen(kOutline, 3));
    p.drawLine(QPointF(lining.center().x(), lining.top()),
               QPointF(lining.center().x(), lining.bottom()));
}

void drawBrakeDisc(QPainter &p, const QRectF &area)
{
    const QPointF c = area.center();
    // For product's 180×150 area, r = 75 − 4 = 71. The five holes sit 72° apart on a circle of 0.3
    // r.
    const double r = std::min(area.width(), area.height()) / 2 - 4;
    p.setBrush(kMetal);
    p.drawEllipse(c, r, r);
    p.setBrush(kDarkMetal);
    p.drawEllipse(c, r * 0.45, r * 0.45);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.15, r * 0.15);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.3, r * 0.05, r * 0.05);
    }
}

void drawFilter(QPainter &p, const QRectF &area)
{
    // The body is inset by 28% of the width on each side: 50.4 px of 180, leaving 79.2 px. The
    // lines run every 12 px from 30 px below its top to 10 px above its bottom.
    const QRectF body = area.adjusted(area.width() * 0.28, 8, -area.width() * 0.28, -8);
    p.setBrush(QColor(30, 90, 160));
    p.drawRoundedRect(body, 10, 10);
    p.setBrush(kMetal);
    p.drawRect(QRectF(body.left(), body.top(), body.width(), 18));
    p.setPen(QPen(Qt::white, 2));
    for (double y = body.top() + 30; y < body.bottom() - 10; y += 12)
        p.drawLine(QPointF(body.left() + 8, y), QPointF(body.right() - 8, y));
}

void drawShockAbsorber(QPainter &p, const QRectF &area)
{
    const double x = area.center().x();
    p.setBrush(kMetal);
    p.drawRect(QRectF(x - 4, area.top(), 8, area.height() * 0.45));
    p.setBrush(QColor(190, 40, 40));
    p.drawRoundedRect(QRectF(x - 18, area.top() + area.height() * 0.4, 36, area.height() * 0.6), 6,
                      6);
    p.setPen(QPen(QColor(40, 120, 60), 4));
    QPainterPath spring;
    spring.moveTo(x - 30, area.top() + 10);
    // The ten zigzag segments alternate sides, each 0.075 of the height, so the spring spans 0.75
    // of the area; for 150 px each step is 11.25 px.
    for (int i = 1; i <= 10; ++i)
        spring.lineTo(i % 2 ? x + 30 : x - 30, area.top() + 10 + i * area.height() * 0.075);
    p.setBrush(Qt::NoBrush);
    p.drawPath(spring);
}

void drawBeltKit(QPainter &p, const QRectF &area)
{
    const QPointF a = area.topLeft() + QPointF(area.width() * 0.3, area.height() * 0.3);
    const QPointF b = area.topLeft() + QPointF(area.width() * 0.72, area.height() * 0.35);
    const QPointF c = area.topLeft() + QPointF(area.width() * 0.5, area.height() * 0.78);
    p.setPen(QPen(QColor(30, 30, 30), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The belt is drawn first, so the pulleys painted after it cover its corners.
    p.drawPolygon(QPolygonF({a, b, c}));
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kMetal);
    for (const QPointF &centre : {a, b, c})
        p.drawEllipse(centre, 26, 26);
}

void drawLamp(QPainter &p, const QRectF &area)
{
    QPainterPath shape;
    shape.moveTo(area.left() + 10, area.bottom() - 20);
    shape.cubicTo(area.left(), area.top(), area.right(), area.top() + 10, area.right() - 10,
                  area.bottom() - 30);
    shape.closeSubpath();
    p.setBrush(QColor(215, 225, 235));
    p.drawPath(shape);
    p.setBrush(QColor(250, 230, 120));
    // The yellow ellipse for the bulb is drawn over the lens shape, centred on the area.
    p.drawEllipse(area.center(), 28, 22);
}

void drawSparkPlug(QPainter &p, const QRectF &area)
{
    const double x = area.center().x();
    p.setBrush(QColor(240, 240, 235));
    p.drawRoundedRect(QRectF(x - 14, area.top(), 28, area.height() * 0.45), 8, 8);
    p.setBrush(kMetal);
    p.drawRect(QRectF(x - 22, area.top() + area.height() * 0.45, 44, area.height() * 0.2));
    p.setBrush(kDarkMetal);
    p.drawRect(QRectF(x - 10, area.top() + area.height() * 0.65, 20, area.height() * 0.3));
}

void drawGear(QPainter &p, const QRectF &area)
{
    const QPointF c = area.center();
    const double r = std::min(area.width(), area.height()) / 2 - 6;
    QPolygonF teeth;
    // (i / 2) % 2 switches radius every two points: 0.82 r, then r. The 48 points therefore give
    // 24 runs, 12 of them teeth two points wide. With the 180×150 area, r = 69.
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * M_PI / 48;
        const double radius = (i / 2) % 2 ? r : r * 0.82;
        teeth << c + QPointF(std::cos(a), std::sin(a)) * radius;
    }
    p.setBrush(kMetal);
    p.drawPolygon(teeth);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

} // namespace

QByteArray product(PartShape shape, const QString &code, const QString &maker, const QString &name)
{
    QImage image = canvas(kProductSize, QColor(248, 248, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 2));
    // 70 + 180 + 70 = 320, so the drawing is centred horizontally. The text starts at y = 170,
    // below its 164 px bottom.
    const QRectF area(70, 14, 180, 150);
    switch (shape) {
    case PartShape::BrakePad:
        drawBrakePad(p, area);
        break;
    case PartShape::BrakeDisc:
        drawBrakeDisc(p, area);
        break;
    case PartShape::Filter:
        drawFilter(p, area);
        break;
    case PartShape::ShockAbsorber:
        drawShockAbsorber(p, area);
        break;
    case PartShape::BeltKit:
        drawBeltKit(p, area);
        break;
    case PartShape::Lamp:
        drawLamp(p, area);
        break;
    case PartShape::SparkPlug:
        drawSparkPlug(p, area);
        break;
    case PartShape::Gear:
        drawGear(p, area);
        break;
    }
    // The drawings change the pen and brush, so the text colour is set again here.
    p.setPen(kOutline);
    p.setFont(font(20, true));
    p.drawText(QRectF(0, 170, kProductSize.width(), 26), Qt::AlignCenter, code);
    p.setFont(font(12, false));
    // The name is cut with an ellipsis to fit the 304 px line. The code and maker are not
    // shortened.
    p.drawText(QRectF(8, 196, kProductSize.width() - 16, 20), Qt::AlignCenter,
               p.fontMetrics().elidedText(name, Qt::ElideRight, kProductSize.width() - 16));
    p.setFont(font(12, true));
    p.setPen(QColor(180, 30, 30));
    p.drawText(QRectF(8, 216, kProductSize.width() - 16, 20), Qt::AlignCenter, maker);
    p.end();
    return toJpeg(image);
}

// The margin is 1/20 of the width, the headline fills the upper half of the inner rectangle and
// the subline the lower half. For 600×300: margin 30, headline font 42 px, subline 21 px. The
// minimums 14 and 10 apply only to small heights.
QByteArray advertisement(QSize size, const QColor &color, const QString &headline,
                         const QString &subline)
{
    QImage image = canvas(size, color);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, color.lighter(130));
    shade.setColorAt(1, color.darker(140));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::white);
    const int margin = size.width() / 20;
    const QRect text = image.rect().adjusted(margin, margin, -margin, -margin);
    p.setFont(font(std::max(14, size.height() / 7), true));
    p.drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignCenter | Qt::TextWordWrap,
               headline);
    p.setFont(font(std::max(10, size.height() / 14), false));
    p.drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
               subline);
    p.end();
    return toJpeg(image);
}

QByteArray banner(const QString &headline, const QString &subline)
{
    const QSize size(900, 600);
    QImage image = canvas(size, QColor(20, 40, 80));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient radius is 600 px, so the glow fades out near the corners rather than at the
    // edges.
    QRadialGradient glow(size.width() / 2.0, size.height() / 2.0, size.width() / 1.5);
    glow.setColorAt(0, QColor(40, 90, 170));
    glow.setColorAt(1, QColor(10, 20, 50));
    p.fillRect(image.rect(), glow);
    p.setPen(QPen(QColor(250, 200, 60), 8));
    // A gold frame is inset 20 px on every side. The text boxes stay inside it at 60 px from the
    // sides.
    p.drawRoundedRect(image.rect().adjusted(20, 20, -20, -20), 30, 30);
    p.setPen(Qt::white);
    p.setFont(font(56, true));
    p.drawText(QRect(60, 120, size.width() - 120, 220), Qt::AlignCenter | Qt::TextWordWrap,
               headline);
    p.setFont(font(28, false));
    p.drawText(QRect(60, 360, size.width() - 120, 160), Qt::AlignCenter | Qt::TextWordWrap,
               subline);
    p.end();
    return toJpeg(image);
}

} // namespace b2b::demo::pictures
