#pragma once

#include <QKeyEvent>

namespace b2b::widgets {

// A press of Enter, on the main keyboard or the number pad.
inline bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace b2b::widgets
