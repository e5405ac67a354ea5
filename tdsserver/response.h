#pragma once

#include "data/sql/databaseerror.h"
#include "tokenwriter.h"

#include <optional>

namespace b2b::tdsserver {

// The DONE command of a statement that returned rows.
inline constexpr quint16 kSelectCommand = 0xC1;
// SQL Server's number of an error raised without a number of its own.
inline constexpr int kUserDefinedError = 50000;
// Messages of this severity and below are information, not errors.
inline constexpr quint8 kInformationalSeverity = 10;

// The answer being written. Each DONE token is held back until the next
// token shows whether more follows, so that DONE_MORE is set on all but the
// last.
class Response {
public:
    explicit Response(const QString &serverName);

    TokenWriter &tokens();
    void done(DoneKind kind, quint16 status, quint16 command = 0, std::optional<quint64> rows = {});
    // The database's error as an ERROR token, and the DONE that says so.
    void fail(const sql::DatabaseError &error, DoneKind kind, const QString &procedure = {});
    // The token stream; a final DONE of `kind` when none is pending.
    QByteArray finish(DoneKind kind);

private:
    void flush(quint16 more);

    struct Done {
        DoneKind kind;
        quint16 status;
        quint16 command;
        quint64 rowCount;
    };
    TokenWriter m_tokens;
    std::optional<Done> m_pending;
};

// The packet size a LOGIN7 asks for, within what a server accepts; 0 asks
// for the default.
int negotiatedPacketSize(quint32 requested);

// The tokens of an accepted login: the database, the collation and the
// language the session starts with, the acknowledgement and the packet size.
void acceptLogin(TokenWriter &tokens, const QString &database, int packetSize);

} // namespace b2b::tdsserver
