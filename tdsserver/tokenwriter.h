#pragma once

#include "bytes.h"
#include "data/sql/resultset.h"
#include "wiretypes.h"

namespace b2b::tdsserver {

// The status bits of DONE, DONEPROC and DONEINPROC.
namespace donestatus {
constexpr quint16 final = 0x0000;
constexpr quint16 more = 0x0001;
constexpr quint16 error = 0x0002;
constexpr quint16 inTransaction = 0x0004;
constexpr quint16 count = 0x0010;
constexpr quint16 attention = 0x0020;
} // namespace donestatus

enum class DoneKind : quint8 { Done = 0xFD, DoneProc = 0xFE, DoneInProc = 0xFF };

// The ENVCHANGE types the simulator sends.
enum class EnvChange : quint8 {
    Database = 1,
    Language = 2,
    PacketSize = 4,
    Collation = 7,
    BeginTransaction = 8,
    CommitTransaction = 9,
    RollbackTransaction = 10,
};

// One server message (ERROR or INFO token).
struct ServerMessage {
    ServerMessage() = default;
    ServerMessage(qint32 number, quint8 state, quint8 severity, QString text,
                  QString procedure = {})
        : number(number)
        , state(state)
        , severity(severity)
        , text(std::move(text))
        , procedure(std::move(procedure))
    {}

    qint32 number = 0;
    quint8 state = 1;
    quint8 severity = 16;
    QString text;
    QString procedure;
};

// Writes the tokens of a server answer into one token stream.
class TokenWriter {
public:
    explicit TokenWriter(QString serverName);

    void envChange(EnvChange type, const QString &newValue, const QString &oldValue);
    void envChangeBytes(EnvChange type, QByteArrayView newValue, QByteArrayView oldValue);
    void info(const ServerMessage &message) { message_(0xAB, message); }
    void error(const ServerMessage &message) { message_(0xAA, message); }
    void loginAck(quint32 tdsVersion, const QString &programName);
    // COLMETADATA and the ROWs of a result set, in the types `types` (one a column).
    void resultSet(const sql::ResultSet &set, const QList<WireType> &types);
    void returnStatus(qint32 value);
    void returnValue(quint16 ordinal, const QString &name, const WireType &type,
                     const QVariant &value);
    void done(DoneKind kind, quint16 status, quint16 command = 0, quint64 rowCount = 0);

    qsizetype size() const { return m_out.size(); }
    QByteArray take() { return m_out.take(); }

private:
    void message_(quint8 token, const ServerMessage &message);
    QString m_serverName;
    ByteWriter m_out;
};

// The wire types in which the columns of a result set are sent: the data
// layer's column types, widened where a value would not fit.
QList<WireType> columnWireTypes(const sql::ResultSet &set);

} // namespace b2b::tdsserver
