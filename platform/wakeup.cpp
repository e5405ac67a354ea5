/*
 * Builds Wakeup on a pipe: raise() writes one byte to the write end, and nothing here reads it
 * back.
 */
#include "platform/wakeup.h"

#include "platform/boundedsocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace b2b::platform {

Wakeup::Wakeup()
{
    if (::pipe2(m_pipe, O_CLOEXEC) < 0)
        throw BoundedSocket::Failure{BoundedSocket::Failure::Kind::System, errno,
                                     QString::fromLocal8Bit(strerror(errno))};
}

Wakeup::~Wakeup()
{
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void Wakeup::raise() const
{
    // The byte's value is never looked at; only the read end's readability counts.
    const char word = 0;
    if (::write(m_pipe[1], &word, 1) < 0) {
        // A full pipe has been raised already.
    }
}

} // namespace b2b::platform
