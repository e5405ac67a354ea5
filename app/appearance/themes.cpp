/*
 * Maps theme names to a toolkit style plus a palette and applies them to the whole application.
 * Names that match a style key use that style with its standard palette. The dark name and every
 * other name use the base style with one of two fixed palettes. The last requested name is kept in
 * a file-level variable, which starts at the design theme, and applied() returns it even when the
 * design look was used in its place.
 */
#include "app/appearance/themes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace b2b::appearance {

namespace {

const QString kDarkTheme = QStringLiteral("Office2013DarkGray");
// Our looks are drawn by this toolkit style with a palette of their own.
const QString kBaseStyle = QStringLiteral("Fusion");

// Initialised to the design name, so applied() reports it before any apply() call.
QString g_applied = kDesignTheme;

QPalette designPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::WindowText, QColor(0x44, 0x44, 0x44));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf3, 0xf3));
    palette.setColor(QPalette::Text, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Button, QColor(0xfd, 0xfd, 0xfd));
    palette.setColor(QPalette::ButtonText, QColor(0x44, 0x44, 0x44));
    palette.setColor(QPalette::Highlight, QColor(0x2b, 0x57, 0x9a));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0xd4, 0xd4, 0xd4));
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, QColor(0x44, 0x44, 0x44));
    return palette;
}

// Colours set without a group apply to every group. The last three lines then override the
// Disabled group only, greying disabled text, button text and window text.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x44, 0x44, 0x44));
    palette.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Button, QColor(0x55, 0x55, 0x55));
    palette.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x8e, 0xe0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    return palette;
}

void useStyle(const QString &styleName, const QPalette *palette)
{
    // For an unknown style name, setStyle returns null and style and palette both stay as they
    // were.
    QStyle *style = QApplication::setStyle(styleName);
    if (!style)
        return;
    // Without a palette of our own, the style's standard palette replaces whatever palette an
    // earlier theme had set.
    QApplication::setPalette(palette ? *palette : style->standardPalette());
}

} // namespace

QStringList Themes::names()
{
    QStringList names = QStyleFactory::keys();
    names.append(kDesignTheme);
    names.append(kDarkTheme);
    return names;
}

void Themes::apply(const QString &name)
{
    // The name is recorded before any branch runs, including the fallback.
    g_applied = name;
    if (name == kDarkTheme) {
        const QPalette palette = darkPalette();
        useStyle(kBaseStyle, &palette);
    } else if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
        useStyle(name, nullptr);
    } else {
        // The design look, also for names nobody offers.
        const QPalette palette = designPalette();
        useStyle(kBaseStyle, &palette);
    }
}

QString Themes::applied()
{
    return g_applied;
}

} // namespace b2b::appearance
