#pragma once

#include "data/tds/tdsbackend.h"
#include "gateway/gatewayconfig.h"
#include "gateway/gatewaylog.h"
#include "gateway/loginlimits.h"
#include "gateway/rules.h"
#include "tdsserver/packets.h"
#include "tdsserver/tlstransport.h"
#include "tdsserver/tokenwriter.h"

#include <functional>
#include <memory>

namespace b2b::tdsserver {
class Response;
struct RpcCall;
} // namespace b2b::tdsserver

namespace b2b::gateway {

struct ExecuteSql;

// What every session of a gateway shares.
struct GatewayContext {
    using ErpFactory = std::function<std::unique_ptr<tds::TdsBackend>()>;

    GatewayContext(GatewayConfig configuration, ErpFactory erpFactory);

    GatewayConfig config;
    // A new session with the ERP, through the client's own SQL Server
    // backend, which also sends a call batch as the gateway compared it.
    ErpFactory erp;
    std::unique_ptr<tdstls::ServerCredentials> credentials; // null: no encryption
    GatewayLog log;
    LoginLimits loginLimits;
    DealerSessions dealerSessions;
};

// One client's session with the gateway, and its own session with the ERP.
// PRELOGIN and LOGIN7 come first: the installation's client login gets a
// session that runs the data layer's session statements only; a customer
// code and its password (checked against the ERP) one bound to that dealer.
// After the login each request is read back into the data layer's calls,
// let through the rules, run on the ERP and answered in TDS. A refused
// request is answered with the gateway's own server error and logged; the
// session goes on.
class GatewaySession {
public:
    GatewaySession(GatewayContext &context, QString peer);
    ~GatewaySession();

    GatewaySession(const GatewaySession &) = delete;
    GatewaySession &operator=(const GatewaySession &) = delete;

    struct Reply {
        QByteArray tokens;
        bool close = false; // close the connection after sending (or at once when empty)
        // The PRELOGIN answer agreed on encryption: the TLS handshake follows.
        bool startTls = false;
    };
    Reply handle(const tdsserver::Message &message);

    int packetSize() const { return m_packetSize; }

private:
    Reply prelogin(const tdsserver::Message &message);
    Reply login(const tdsserver::Message &message);
    Reply batch(const tdsserver::Message &message);
    Reply rpc(const tdsserver::Message &message);
    Reply refusal(const tdsserver::Message &message, const QString &request, const QString &reason);

    void sessionStatement(tdsserver::Response &out, statements::Id id);
    void statement(tdsserver::Response &out, const ClientCall &call, tdsserver::DoneKind kind);
    void callBatch(tdsserver::Response &out, const ExecuteSql &request);
    void procedureStatement(tdsserver::Response &out, const ExecuteSql &request);
    void procedureRpc(tdsserver::Response &out, const tdsserver::RpcCall &call);
    void noteWritten(const AdmittedCall &admitted);
    std::optional<qint64> ownerOf(statements::Id lookup, const QVariant &id);
    QString dealerName() const;
    quint16 transactionStatus() const;

    GatewayContext &m_context;
    QString m_peer;
    enum class State { Prelogin, Login, LoggedIn } m_state = State::Prelogin;
    std::unique_ptr<tds::TdsBackend> m_erp;
    std::unique_ptr<Rules> m_rules;
    std::optional<qint64> m_dealerSession; // counted in the context's dealer sessions
    int m_packetSize = 4096;
    quint64 m_transactionId = 0;
    quint64 m_nextTransactionId = 1;
};

} // namespace b2b::gateway
