#include "platform/heap.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace b2b::platform {

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void fixHeapThresholds([[maybe_unused]] int mmapThreshold, [[maybe_unused]] int trimThreshold)
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
#endif
}

} // namespace b2b::platform
