#include "report/pagebuffers.h"

#include "platform/heap.h"

namespace b2b::report {

void keepPageBuffersInHeap()
{
    constexpr int kMiB = 1024 * 1024;
    // The local static makes the thresholds get set only once, on the first call.
    [[maybe_unused]] static const bool kept =
        (platform::fixHeapThresholds(32 * kMiB, 64 * kMiB), true);
}

} // namespace b2b::report
