#pragma once

class QWidget;

namespace b2b::shell {

// For the start-up benchmark (bench/startup_benchmark.cpp): when the
// environment variable B2B_STARTUP_MARK names a file, the program writes
// there, once `window` has been painted and sent to the display for the
// first time, the monotonic clock, its own processor time and that of its
// main thread in nanoseconds, and ends at once. Without the variable it does nothing. Asked
// for before any other work after that first paint, it is what runs first.
void markStartupWhenShown(QWidget &window);

} // namespace b2b::shell
