#pragma once

#include <functional>

class QWidget;

namespace b2b::shell {

// Runs `then` once `window` has been painted and sent to the display for the
// first time, in the event loop's next pass: work that can wait until a
// window is on screen goes there rather than before its show.
void afterFirstPaint(QWidget &window, std::function<void()> then);

} // namespace b2b::shell
