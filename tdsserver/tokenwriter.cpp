/*
 * Builds the token stream of one server answer in a single ByteWriter: each method appends one
 * token or a group of tokens, and take() hands the bytes over to be cut into packets. Tokens with
 * a variable body go through withLength, which writes a USHORT placeholder and patches it once the
 * body is written. Result sets and return values are built in a separate writer and appended
 * whole, so when a value encoder from wiretypes throws, the main stream stays as it was.
 * columnWireTypes chooses the wire types in which a result set is then written.
 */
#include "tokenwriter.h"

namespace b2b::tdsserver {

namespace {

constexpr quint8 tokenEnvChange = 0xE3;
constexpr quint8 tokenLoginAck = 0xAD;
constexpr quint8 tokenColMetadata = 0x81;
constexpr quint8 tokenRow = 0xD1;
constexpr quint8 tokenReturnStatus = 0x79;
constexpr quint8 tokenReturnValue = 0xAC;
constexpr quint8 interfaceTransactSql = 1;
constexpr quint16 columnNullable = 0x0001;
constexpr quint8 returnValueOutput = 0x01;

// Writes a USHORT length in front of what `body` writes.
template <typename Body> void withLength(ByteWriter &out, Body &&body)
{
    const qsizetype at = out.size();
    // The placeholder is patched after body() runs, with the bytes body wrote, not counting the
    // two length bytes. A body of 10 bytes gives size − at − 2 = 10.
    out.u16(0);
    body();
    out.patchU16(at, quint16(out.size() - at - 2));
}

} // namespace

TokenWriter::TokenWriter(QString serverName)
    : m_serverName(std::move(serverName))
{}

void TokenWriter::envChange(EnvChange type, const QString &newValue, const QString &oldValue)
{
    m_out.u8(tokenEnvChange);
    withLength(m_out, [&] {
        m_out.u8(quint8(type));
        m_out.bVarChar(newValue);
        m_out.bVarChar(oldValue);
    });
}

void TokenWriter::envChangeBytes(EnvChange type, QByteArrayView newValue, QByteArrayView oldValue)
{
    m_out.u8(tokenEnvChange);
    withLength(m_out, [&] {
        m_out.u8(quint8(type));
        // Each length is a single byte, so each value must be at most 255 bytes for its length to
        // match the bytes that follow.
        m_out.u8(quint8(newValue.size()));
        m_out.bytes(newValue);
        m_out.u8(quint8(oldValue.size()));
        m_out.bytes(oldValue);
    });
}

void TokenWriter::message_(quint8 token, const ServerMessage &message)
{
    m_out.u8(token);
    withLength(m_out, [&] {
        m_out.i32(message.number);
        m_out.u8(message.state);
        m_out.u8(message.severity);
        m_out.usVarChar(message.text);
        m_out.bVarChar(m_serverName);
        m_out.bVarChar(message.procedure);
        m_out.u32(1); // line number
    });
}

void TokenWriter::loginAck(quint32 tdsVersion, const QString &programName)
{
    m_out.u8(tokenLoginAck);
    withLength(m_out, [&] {
        m_out.u8(interfaceTransactSql);
        // The version travels high byte first (0x74000004 as 74 00 00 04).
        m_out.u8(quint8(tdsVersion >> 24));
        m_out.u8(quint8(tdsVersion >> 16));
        m_out.u8(quint8(tdsVersion >> 8));
        m_out.u8(quint8(tdsVersion));
        m_out.bVarChar(programName);
        m_out.bytes(QByteArray("\x10\x00\x03\xE8", 4)); // 16.0.1000
    });
}

void TokenWriter::resultSet(const sql::ResultSet &set, const QList<WireType> &types)
{
    // Built apart so that a value that cannot be sent leaves no half-written
    // result in the stream, only the error that replaces it.
    ByteWriter tokens;
    tokens.u8(tokenColMetadata);
    tokens.u16(quint16(set.columns.size()));
    // types is indexed by column here, so it must hold an entry for every column, as
    // columnWireTypes gives.
    for (qsizetype column = 0; column < set.columns.size(); ++column) {
        tokens.u32(0); // user type
        tokens.u16(columnNullable);
        writeTypeInfo(tokens, types[column], true);
        tokens.bVarChar(set.columns[column].name);
    }
    for (const QVariantList &row : set.rows) {
        tokens.u8(tokenRow);
        // A row shorter than types is padded with NULLs, so every ROW carries one value for each
        // column in the metadata.
        for (qsizetype column = 0; column < types.size(); ++column)
            writeValue(tokens, types[column], column < row.size() ? row[column] : QVariant());
    }
    m_out.bytes(tokens.data());
}

void TokenWriter::returnStatus(qint32 value)
{
    m_out.u8(tokenReturnStatus);
    m_out.i32(value);
}

void TokenWriter::returnValue(quint16 ordinal, const QString &name, const WireType &type,
                              const QVariant &value)
{
    ByteWriter token;
    token.u8(tokenReturnValue);
    token.u16(ordinal);
    token.bVarChar(name);
    // Marks the value as an output parameter. Its type info is written without the table-name byte
    // that long types carry in COLMETADATA.
    token.u8(returnValueOutput);
    token.u32(0); // user type
    token.u16(columnNullable);
    writeTypeInfo(token, type, false);
    writeValue(token, type, value);
    m_out.bytes(token.data());
}

void TokenWriter::done(DoneKind kind, quint16 status, quint16 command, quint64 rowCount)
{
    // The DoneKind value is itself the token byte, so DONE, DONEPROC and DONEINPROC share this one
    // layout.
    m_out.u8(quint8(kind));
    m_out.u16(status);
    m_out.u16(command);
    m_out.u64(rowCount);
}

QList<WireType> columnWireTypes(const sql::ResultSet &set)
{
    QList<WireType> types;
    types.reserve(set.columns.size());
    for (qsizetype column = 0; column < set.columns.size(); ++column) {
        QList<QVariant> values;
        values.reserve(set.rows.size());
        for (const QVariantList &row : set.rows)
            values.append(column < row.size() ? row[column] : QVariant());
        types.append(fittedType(WireType::forColumn(set.columns[column].type), values));
    }
    return types;
}

} // namespace b2b::tdsserver
