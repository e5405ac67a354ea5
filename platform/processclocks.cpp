/*
 * Reads the monotonic, process CPU and thread CPU clocks in nanoseconds, and ends the process
 * without any clean-up.
 */
#include "platform/processclocks.h"

#include <ctime>
#include <unistd.h>

namespace b2b::platform {

namespace {

qint64 nanoseconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    // Whole seconds are scaled and the remainder added: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

ProcessClocks readProcessClocks()
{
    return {nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_PROCESS_CPUTIME_ID),
            nanoseconds(CLOCK_THREAD_CPUTIME_ID)};
}

void exitAtOnce(int code)
{
    _exit(code);
}

} // namespace b2b::platform
