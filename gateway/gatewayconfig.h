#pragma once

#include "data/sql/connectionprofile.h"

#include <QString>
#include <chrono>

namespace b2b::gateway {

struct GatewayConfig {
    quint16 port = 0;          // 0: a free port is picked
    bool loopbackOnly = false; // listen on 127.0.0.1 only (tests); else on every address
    // The ERP's SQL Server, as the gateway alone knows it.
    sql::ConnectionProfile erp;
    // The client bounds its own commands (a criteria search may run long);
    // the gateway waits on the ERP as long as the client waits on it.
    sql::BackendOptions erpOptions = [] {
        sql::BackendOptions options;
        options.queryTimeoutSeconds = 0;
        return options;
    }();
    // The installation's client login: what the client connects with before
    // a dealer logs in.
    QString clientUser;
    QString clientPassword;
    // TLS towards the clients: the certificate (with its chain) and its key,
    // PEM; `encrypt` makes every session encrypted, else none is.
    QString certificatePath;
    QString keyPath;
    bool encrypt = true;
    QString logPath; // one JSON object a line; empty: no log

    // Limits: after `failedLoginsAllowed` failed logins of a customer code,
    // or from an address, within `failedLoginWindow`, that code or address
    // waits `loginPause`; a dealer has at most `sessionsPerDealer` sessions
    // open; a session silent for `idleTimeout` is closed (the ERP rolls
    // back what it left open).
    int failedLoginsAllowed = 5;
    std::chrono::seconds failedLoginWindow{60};
    std::chrono::seconds loginPause{60};
    int sessionsPerDealer = 20;
    std::chrono::seconds idleTimeout{1800};
};

} // namespace b2b::gateway
