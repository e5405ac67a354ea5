#include "report/pagebuffers.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace b2b::report {

void keepPageBuffersInHeap()
{
#ifdef __GLIBC__
    constexpr int kMiB = 1024 * 1024;
    // Fixing one threshold stops glibc moving the other: both are set.
    [[maybe_unused]] static const bool kept =
        (mallopt(M_MMAP_THRESHOLD, 32 * kMiB), mallopt(M_TRIM_THRESHOLD, 64 * kMiB), true);
#endif
}

} // namespace b2b::report
