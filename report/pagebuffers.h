#pragma once

namespace b2b::report {

// Qt's PDF writer compresses every finished page through two buffers of
// about 10 MB that it takes from the heap and frees again. glibc's malloc
// moves its thresholds by the blocks freed so far, and depending on what
// else the heap holds it either reuses those buffers or hands them back to
// the system after every page and takes them anew, with their pages faulted
// in again, for the next: that doubled the time of writing a statement of
// 1,300 pages. This fixes the thresholds at the values glibc itself moves
// towards (blocks up to 32 MB from the heap, up to 64 MB kept free at its
// top), once for the program, before the first report is drawn; elsewhere
// than glibc it does nothing.
void keepPageBuffersInHeap();

} // namespace b2b::report
