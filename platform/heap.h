#pragma once

namespace b2b::platform {

// Hands the heap's free memory back to the system now, rather than keeping
// it for later allocations. Does nothing where the C library cannot.
void returnFreedMemory();

// Fixes the C library's two heap thresholds: blocks up to `mmapThreshold`
// bytes come from the heap, and up to `trimThreshold` bytes stay free at
// its top. Fixing one stops glibc moving the other, so both are given. Does
// nothing elsewhere than glibc.
void fixHeapThresholds(int mmapThreshold, int trimThreshold);

} // namespace b2b::platform
