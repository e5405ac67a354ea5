#pragma once

#include "data/sql/connectionprofile.h"
#include "datasource.h"
#include "platform/boundedsocket.h"
#include "platform/wakeup.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace b2b::tdstls {
class Endpoint;
}

namespace b2b::tds {

// Carries one db-lib session to the SQL Server inside the client's own TLS,
// on the very connection the session uses, so that what was checked is
// what carries the session.
//
// db-lib cannot be trusted with it: asked to require encryption, it still
// goes on when the server (or anyone between) answers that it encrypts the
// login alone, and it cannot check a pinned certificate or another host
// name. So the relay makes the connection to the server itself: its PRELOGIN
// asks for encryption, it refuses what the settings do not allow, runs the
// TLS handshake inside PRELOGIN packets and checks the certificate. Only
// then does it listen on 127.0.0.1 for db-lib, configured with encryption
// off for that port: the relay answers db-lib's PRELOGIN itself and from
// then on carries db-lib's packets inside TLS records (directly on TCP, as
// TDS 7.x does once the handshake is done) and the server's back, on a
// thread of its own, until either side closes.
class TlsRelay {
public:
    using Clock = std::chrono::steady_clock;

    // What the server agreed to. Mandatory settings allow the whole session
    // only; optional ones take what the server offers.
    enum class Protection {
        Session,   // every packet after the PRELOGIN inside TLS
        LoginOnly, // the LOGIN7 alone inside TLS (the server's choice; optional only)
        None,      // a server without encryption (optional only)
    };

    // Connects to the server at `port`, settles encryption and checks the
    // certificate, then listens for db-lib; each wait ends by `deadline`,
    // which also ends a db-lib login that has not finished by then.
    // Throws sql::DatabaseError with the dealer's message.
    TlsRelay(const DataSource &source, int port, const sql::EncryptionOptions &options,
             Clock::time_point deadline, int loginSeconds);
    ~TlsRelay();
    TlsRelay(const TlsRelay &) = delete;
    TlsRelay &operator=(const TlsRelay &) = delete;

    // The loopback port db-lib is to connect to, once.
    quint16 port() const { return m_port; }
    Protection protection() const { return m_protection; }

    // db-lib has logged in: the login's deadline no longer ends the link.
    void loginFinished() { m_loginFinished = true; }
    // The deadline passed during db-lib's login, and the relay ended the link.
    bool loginTimedOut() const { return m_loginTimedOut; }

private:
    void negotiate(const QString &hostName, const sql::EncryptionOptions &options);
    QByteArray readServerPacket();
    void handshake(const QString &hostName, const sql::EncryptionOptions &options);
    void listen();

    void run();
    bool acceptLibrary();
    void answerLibraryPrelogin();
    void carry();
    bool fromServer();
    bool fromLibrary();
    void sendLogin(QByteArrayView bytes);

    Clock::time_point m_deadline;
    Protection m_protection = Protection::Session;
    QByteArray m_serverVersion;
    platform::BoundedSocket m_server;
    platform::BoundedSocket m_listener;
    std::unique_ptr<tdstls::Endpoint> m_endpoint;
    quint16 m_port = 0;

    // db-lib's connection: set by the relay's thread, shut down by the owner.
    std::mutex m_libraryMutex;
    platform::BoundedSocket m_library;
    // Bytes of db-lib's LOGIN7 not yet whole, for a login-only session.
    QByteArray m_loginBytes;

    std::unique_ptr<platform::Wakeup> m_stop; // the owner's word to the thread
    std::atomic<bool> m_loginFinished = false;
    std::atomic<bool> m_loginTimedOut = false;
    std::thread m_thread;
};

} // namespace b2b::tds
