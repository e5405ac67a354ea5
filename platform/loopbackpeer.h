#pragma once

namespace b2b::platform {

// Whether the peer of an accepted loopback TCP connection is a socket of
// this very process: db-lib's, and not another program's on this computer
// racing it to the relay's port. The kernel names a TCP peer's process to
// nobody (SO_PEERCRED is for local sockets only), so the connection is
// looked up in the system's socket table (/proc/net/tcp) and its peer's
// socket among this process's descriptors (/proc/self/fd). False when
// either cannot be read.
bool isOwnLoopbackPeer(int descriptor);

} // namespace b2b::platform
