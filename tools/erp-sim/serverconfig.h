#pragma once

#include "tokenwriter.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace b2b::erpsim {

// Faults to inject, by the number of the request (counted over all
// connections from 1, in the order the requests arrive).
struct FaultPlan {
    QMap<int, ServerMessage> failures; // answer this request with the error
    QSet<int> drops;                   // close the connection on this request
    QSet<int> lostAnswers;             // run this request, then close without the answer

    // "N:MSGNO:TEXT" (the text may hold ':'); nullopt when malformed.
    static std::optional<std::pair<int, ServerMessage>> parseFailure(const QString &option);
};

struct ServerConfig {
    QString databasePath;
    QString user; // empty: every login is accepted
    QString password;
    int latencyMs = 0; // waited before each answer
    QString logPath;
    FaultPlan faults;
    quint16 port = 0; // 0: a free port is picked
};

} // namespace b2b::erpsim
