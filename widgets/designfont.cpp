/*
 * Uses the requested family where the font database lists it, otherwise the system's general font,
 * and applies the point size either way.
 */
#include "widgets/designfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace b2b::widgets {

QFont designFont(const QString &family, int pointSize)
{
    QFont font = QFontDatabase::families().contains(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

} // namespace b2b::widgets
