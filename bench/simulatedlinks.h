#pragma once

#include "data/sql/connectionprofile.h"
#include "tools/erp-sim/server.h"
#include "tools/testpki/testpki.h"

#include <QTemporaryDir>
#include <memory>

namespace b2b::bench {

// The ERP simulator over one database file on four links: without delay
// and with 40 ms before every answer, so that a benchmark shows what the
// client's round trips cost over the internet; each in plain text (the
// client saying Encrypt=off, as to a local test server) and encrypted, with
// a certificate of a test authority that the client verifies.
class SimulatedLinks {
public:
    static constexpr int kSlowLatencyMs = 40;

    explicit SimulatedLinks(const QString &databasePath)
        : m_certificates(testpki::writeTestCertificates(m_pki.path(), false))
    {
        for (int encrypted = 0; encrypted < 2; ++encrypted) {
            for (int slow = 0; slow < 2; ++slow) {
                erpsim::ServerConfig config;
                config.databasePath = databasePath;
                config.user = user();
                config.password = password();
                config.latencyMs = slow ? kSlowLatencyMs : 0;
                if (encrypted) {
                    config.tls.certificatePath =
                        m_certificates.certificate(QStringLiteral("server"));
                    config.tls.keyPath = m_certificates.key(QStringLiteral("server"));
                    config.tls.offer = erpsim::EncryptionOffer::Available;
                }
                auto &server = m_servers[encrypted][slow];
                server = std::make_unique<erpsim::Server>(config);
                server->listen();
                server->start();
            }
        }
    }
    ~SimulatedLinks()
    {
        for (auto &pair : m_servers) {
            for (auto &server : pair)
                server->stop();
        }
    }
    SimulatedLinks(const SimulatedLinks &) = delete;
    SimulatedLinks &operator=(const SimulatedLinks &) = delete;

    // The link of a benchmark's latency argument: 0, or anything else for the slow one.
    erpsim::Server &server(int latencyMs, bool encrypted = false) const
    {
        return *m_servers[encrypted ? 1 : 0][latencyMs == 0 ? 0 : 1];
    }
    sql::ConnectionProfile profile(int latencyMs, bool encrypted = false) const
    {
        return {QStringLiteral("127.0.0.1,%1").arg(server(latencyMs, encrypted).port()),
                QStringLiteral("ERP"), user(), password()};
    }
    // What the client sets for that link.
    sql::BackendOptions options(bool encrypted = false) const
    {
        sql::BackendOptions options;
        if (encrypted)
            options.encryption.caFile = m_certificates.caFile();
        else
            options.encryption.mode = sql::EncryptionOptions::Mode::Off;
        return options;
    }

private:
    static QString user() { return QStringLiteral("b2b"); }
    static QString password() { return QStringLiteral("bench"); }

    QTemporaryDir m_pki;
    testpki::TestCertificates m_certificates;
    std::unique_ptr<erpsim::Server> m_servers[2][2];
};

} // namespace b2b::bench
