#pragma once

#include "data/sql/connectionprofile.h"
#include "tools/erp-sim/server.h"

#include <memory>

namespace b2b::bench {

// The ERP simulator over one database file on two links: one without delay
// and one with 40 ms before every answer, so that a benchmark shows what the
// client's round trips cost over the internet.
class SimulatedLinks {
public:
    static constexpr int kSlowLatencyMs = 40;

    explicit SimulatedLinks(const QString &databasePath)
    {
        for (int i = 0; i < 2; ++i) {
            erpsim::ServerConfig config;
            config.databasePath = databasePath;
            config.user = user();
            config.password = password();
            config.latencyMs = i == 0 ? 0 : kSlowLatencyMs;
            m_servers[i] = std::make_unique<erpsim::Server>(config);
            m_servers[i]->listen();
            m_servers[i]->start();
        }
    }
    ~SimulatedLinks()
    {
        for (auto &server : m_servers)
            server->stop();
    }
    SimulatedLinks(const SimulatedLinks &) = delete;
    SimulatedLinks &operator=(const SimulatedLinks &) = delete;

    // The link of a benchmark's latency argument: 0, or anything else for the slow one.
    erpsim::Server &server(int latencyMs) const { return *m_servers[latencyMs == 0 ? 0 : 1]; }
    sql::ConnectionProfile profile(int latencyMs) const
    {
        return {QStringLiteral("127.0.0.1,%1").arg(server(latencyMs).port()), QStringLiteral("ERP"),
                user(), password()};
    }

private:
    static QString user() { return QStringLiteral("b2b"); }
    static QString password() { return QStringLiteral("bench"); }

    std::unique_ptr<erpsim::Server> m_servers[2];
};

} // namespace b2b::bench
