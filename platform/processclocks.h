#pragma once

#include <QtGlobal>

namespace b2b::platform {

// The process's clocks at one moment, in nanoseconds: the monotonic wall
// clock (comparable with another process's on the same machine), the CPU
// time of the whole process and of the calling thread.
struct ProcessClocks {
    qint64 wall = 0;
    qint64 processor = 0;
    qint64 thread = 0;
};

ProcessClocks readProcessClocks();

// Ends the process at once with `code`: no destructors, no clean-up.
[[noreturn]] void exitAtOnce(int code);

} // namespace b2b::platform
