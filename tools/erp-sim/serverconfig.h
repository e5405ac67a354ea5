#pragma once

#include "tdsserver/login.h"
#include "tdsserver/tokenwriter.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace b2b::erpsim {

// The simulator speaks TDS through the server side that it shares with the
// gateway (tdsserver/).
using namespace tdsserver;

// Faults to inject, by the number of the request (counted over all
// connections from 1, in the order the requests arrive).
struct FaultPlan {
    QMap<int, ServerMessage> failures; // answer this request with the error
    QSet<int> drops;                   // close the connection on this request
    QSet<int> lostAnswers;             // run this request, then close without the answer

    // "N:MSGNO:TEXT" (the text may hold ':'); nullopt when malformed.
    static std::optional<std::pair<int, ServerMessage>> parseFailure(const QString &option);
};

// Ways a handshake goes wrong, for the client's tests.
enum class HandshakeFault {
    None,
    Stall,   // the client's handshake is read and never answered
    Garbage, // the client's first handshake packet is answered with bytes that are not TLS
    // A man in the middle's downgrade: a client asking for encryption hears
    // "off" and gets its LOGIN7 alone encrypted, the rest of the session plain.
    Downgrade,
};

struct TlsConfig {
    QString certificatePath; // PEM: the server's certificate, then its chain
    QString keyPath;         // PEM: its private key
    EncryptionOffer offer = EncryptionOffer::None;
    HandshakeFault fault = HandshakeFault::None;
};

struct ServerConfig {
    QString databasePath;
    QString user; // empty: every login is accepted
    QString password;
    int latencyMs = 0; // waited before each answer
    QString logPath;
    FaultPlan faults;
    TlsConfig tls;
    quint16 port = 0; // 0: a free port is picked
};

} // namespace b2b::erpsim
