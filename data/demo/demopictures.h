#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace b2b::demo {

// The outline drawn for a product's picture, by the kind of part.
enum class PartShape {
    BrakePad,
    BrakeDisc,
    Filter,
    ShockAbsorber,
    BeltKit,
    Lamp,
    SparkPlug,
    Gear,
};

// Pictures of the demo database, drawn rather than shipped: a product
// sketch with its code, advertisement cards and the banner. Every function
// returns JPEG bytes and draws the same picture for the same arguments.
// Text needs fonts, so a QGuiApplication must exist (any platform, also
// "offscreen").
namespace pictures {

QByteArray product(PartShape shape, const QString &code, const QString &maker, const QString &name);

// An advertisement card: a coloured background, a headline and a line below.
QByteArray advertisement(QSize size, const QColor &color, const QString &headline,
                         const QString &subline);

// The banner shown once after login: a large card with a frame.
QByteArray banner(const QString &headline, const QString &subline);

} // namespace pictures

} // namespace b2b::demo
