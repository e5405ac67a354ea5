/*
 * Builds the token stream of one server answer, holding back each DONE until it is known whether
 * another token follows. tokens() and done() first flush a pending DONE with the more bit, because
 * something else is about to be written. finish() flushes it without that bit, or writes a final
 * DONE of its own when none is pending. The file also clamps the negotiated packet size and writes
 * the tokens of an accepted login.
 */
#include "response.h"

#include "wiretypes.h"

#include <algorithm>

namespace b2b::tdsserver {

namespace {

constexpr quint32 tdsVersion74 = 0x74000004;
constexpr int smallestPacket = 512;
constexpr int largestPacket = 32767;
constexpr int defaultPacket = 4096;

} // namespace

Response::Response(const QString &serverName)
    : m_tokens(serverName)
{}

TokenWriter &Response::tokens()
{
    flush(donestatus::more);
    return m_tokens;
}

void Response::done(DoneKind kind, quint16 status, quint16 command, std::optional<quint64> rows)
{
    flush(donestatus::more);
    // The count bit is set only when rows are given. For example, rows 3 gives status|count with a
    // row count of 3, and no rows leaves the bit clear with a count of 0.
    m_pending =
        Done{kind, quint16(status | (rows ? donestatus::count : 0)), command, rows.value_or(0)};
}

void Response::fail(const sql::DatabaseError &error, DoneKind kind, const QString &procedure)
{
    // A server number of 0 or below is reported as 50000, with state 1 and severity 16.
    tokens().error({error.serverNumber() > 0 ? error.serverNumber() : kUserDefinedError, 1, 16,
                    error.message(), procedure});
    done(kind, donestatus::error);
}

QByteArray Response::finish(DoneKind kind)
{
    // A pending DONE becomes the last one as it stands, and `kind` is then not used.
    if (!m_pending)
        m_pending = Done{kind, donestatus::final, 0, 0};
    flush(0);
    return m_tokens.take();
}

void Response::flush(quint16 more)
{
    if (!m_pending)
        return;
    m_tokens.done(m_pending->kind, m_pending->status | more, m_pending->command,
                  m_pending->rowCount);
    m_pending.reset();
}

int negotiatedPacketSize(quint32 requested)
{
    // For example, 0 gives 4096, 100 gives 512, 65535 gives 32767 and 8000 stays 8000.
    return requested == 0 ? defaultPacket
                          : std::clamp(int(requested), smallestPacket, largestPacket);
}

void acceptLogin(TokenWriter &tokens, const QString &database, int packetSize)
{
    // The old value is given as "master", the database the session is reported to leave.
    tokens.envChange(EnvChange::Database, database, QStringLiteral("master"));
    tokens.info({5701, 2, kInformationalSeverity,
                 QStringLiteral("Changed database context to '%1'.").arg(database)});
    tokens.envChangeBytes(EnvChange::Collation, serverCollation(), {});
    tokens.envChange(EnvChange::Language, QStringLiteral("us_english"), QString());
    tokens.info({5703, 1, kInformationalSeverity,
                 QStringLiteral("Changed language setting to us_english.")});
    tokens.loginAck(tdsVersion74, QStringLiteral("Microsoft SQL Server"));
    tokens.envChange(EnvChange::PacketSize, QString::number(packetSize),
                     QString::number(defaultPacket));
}

} // namespace b2b::tdsserver
