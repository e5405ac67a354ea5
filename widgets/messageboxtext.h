#pragma once

#include <QString>

namespace b2b::widgets {

// What a message box shows of its text, so that a text of any length (a
// server's error of thousands of characters) gives a box that fits on the
// screen: up to a dozen lines, as the box wraps them, are shown; a longer
// text shows its beginning, ending in an ellipsis, and the whole of it
// behind the box's details button, where it scrolls. A long run of
// characters without a space gets invisible places to wrap at, so that it
// does not widen the box past the screen.
struct MessageBoxText {
    QString shown;
    // The whole text when `shown` is only its beginning, else empty.
    QString details;

    static MessageBoxText of(const QString &text);
};

} // namespace b2b::widgets
