#pragma once

// Puts the gateway in front of the ERP simulator for the fixture's gateway
// row (tests/app/erpfixture.h): a test program that includes this header
// runs its database cases through the gateway too, logged in as the
// fixture's dealer. The gateway runs in the test process, on this computer,
// encrypted on both sides when the run is (B2B_TEST_TLS=1), with the
// simulator's certificate towards the client.

#include "data/tds/tdsbackend.h"
#include "gateway/gatewayserver.h"
#include "tests/app/erpfixture.h"

namespace b2b::testing {

inline const QString kClientUser = QStringLiteral("b2b-istemci");
inline const QString kClientPassword = QStringLiteral("kurulum");

inline gateway::GatewayConfig gatewayConfig(const sql::ConnectionProfile &erp)
{
    gateway::GatewayConfig config;
    config.loopbackOnly = true;
    config.erp = erp;
    config.erpOptions.encryption = SimulatorTls::clientEncryption();
    config.clientUser = kClientUser;
    config.clientPassword = kClientPassword;
    config.encrypt = SimulatorTls::enabled();
    if (config.encrypt) {
        config.certificatePath = SimulatorTls::serverCertificatePath();
        config.keyPath = SimulatorTls::serverKeyPath();
    }
    return config;
}

inline std::unique_ptr<gateway::GatewayServer> startGateway(const gateway::GatewayConfig &config)
{
    const sql::ConnectionProfile erp = config.erp;
    const sql::BackendOptions options = config.erpOptions;
    auto server = std::make_unique<gateway::GatewayServer>(
        config, [erp, options] { return std::make_unique<tds::TdsBackend>(erp, options); });
    server->listen();
    server->start();
    return server;
}

inline QString gatewayAddress(const gateway::GatewayServer &server)
{
    return QStringLiteral("127.0.0.1,%1").arg(server.port());
}

// Set before the first case's rows are made.
inline const bool kGatewayRow = [] {
    gatewayStarter() = [](const sql::ConnectionProfile &erp, std::shared_ptr<void> &running) {
        std::shared_ptr<gateway::GatewayServer> server = startGateway(gatewayConfig(erp));
        running = server;
        return sql::ConnectionProfile{gatewayAddress(*server), {}, kClientUser, kClientPassword};
    };
    return true;
}();

} // namespace b2b::testing
