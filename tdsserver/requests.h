#pragma once

#include "wiretypes.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace b2b::tdsserver {

// One RPC parameter as received.
struct RpcParameter {
    QString name;             // with '@'; empty for a positional parameter
    bool byReference = false; // an output parameter
    WireType type;
    QVariant value;
};

// One RPC: by procedure name, or by the id of a well-known system procedure.
struct RpcCall {
    QString procedureName;
    quint16 procedureId = 0; // 0 when called by name
    QList<RpcParameter> parameters;
};

// The well-known procedure ids of the RPC request.
namespace procid {
constexpr quint16 executeSql = 10;
} // namespace procid

enum class TransactionRequest : quint16 {
    Begin = 5,
    Commit = 7,
    Rollback = 8,
    Save = 9,
};

// The parsers of the request messages. Each skips ALL_HEADERS and throws
// ProtocolError for contents that do not follow the protocol.
QString parseSqlBatch(QByteArrayView payload);
// One message may hold several RPCs divided by batch separators.
QList<RpcCall> parseRpc(QByteArrayView payload);
TransactionRequest parseTransactionRequest(QByteArrayView payload);

} // namespace b2b::tdsserver
