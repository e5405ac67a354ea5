#pragma once

namespace b2b::platform {

// A word from one thread to another that waits on descriptors: its
// descriptor becomes readable once raise() is called, and stays so, so
// that BoundedSocket::waitForReadable() can wait on it beside sockets.
class Wakeup {
public:
    // Throws BoundedSocket::Failure when the system has no descriptors left.
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    void raise() const;
    int descriptor() const { return m_pipe[0]; }

private:
    int m_pipe[2] = {-1, -1};
};

} // namespace b2b::platform
