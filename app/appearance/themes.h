#pragma once

#include <QString>
#include <QStringList>

namespace b2b::appearance {

// The look the program was designed in; in force until a theme is applied.
inline const QString kDesignTheme = QStringLiteral("Office2013White");

// The visual themes of the program, each named by a text. Applying one
// restyles every window at once.
//
// The names are the toolkit's own styles in the toolkit's order, followed by
// the looks of ours that differ from them in more than a name: the design
// look and a dark one.
class Themes {
public:
    static QStringList names();

    // Applies the theme of that name. A name offered by nobody (an older
    // installation's choice, say) is kept as the applied name, and the design
    // look stays in force.
    static void apply(const QString &name);

    // The name last applied.
    static QString applied();
};

} // namespace b2b::appearance
