/*
 * Parses the payloads of SQL batch, RPC and transaction manager messages into batch text, calls
 * and transaction requests. Each parser wraps the payload in a ByteReader and skips the
 * ALL_HEADERS block, whose leading four bytes give its total length including themselves, before
 * reading the body. Values that break the expected layout throw ProtocolError.
 */
#include "requests.h"

namespace b2b::tdsserver {

namespace {

constexpr quint16 procIdSwitch = 0xFFFF;
constexpr quint8 byReferenceFlag = 0x01;
constexpr quint8 batchSeparator = 0xFF;
constexpr quint8 legacyBatchSeparator = 0x80;

void skipAllHeaders(ByteReader &reader)
{
    const quint32 total = reader.u32();
    if (total < 4)
        throw ProtocolError(
            QStringLiteral("ALL_HEADERS length %1 is shorter than itself").arg(total));
    // A total of exactly 4 is an empty block and skips nothing.
    reader.skip(qsizetype(total) - 4);
}

RpcCall readCall(ByteReader &reader)
{
    RpcCall call;
    const quint16 nameLength = reader.u16();
    // The name-length value 0xFFFF means a two-byte procedure id follows instead of a name.
    if (nameLength == procIdSwitch)
        call.procedureId = reader.u16();
    else
        call.procedureName = reader.utf16(nameLength);
    // A call by id 0 is refused just like an empty name, because 0 is how RpcCall marks a call by
    // name.
    if (call.procedureId == 0 && call.procedureName.isEmpty())
        throw ProtocolError(QStringLiteral("RPC without procedure name or id"));
    reader.u16(); // option flags: recompile and metadata flags change nothing here

    // A parameter begins with its name length in UTF-16 units. A 0xFF or 0x80 in that byte instead
    // ends this call, and parseRpc then reads the next call.
    while (!reader.atEnd()) {
        const quint8 next = reader.u8();
        if (next == batchSeparator || next == legacyBatchSeparator)
            break;
        RpcParameter parameter;
        parameter.name = reader.utf16(next);
        const quint8 status = reader.u8();
        parameter.byReference = status & byReferenceFlag;
        try {
            parameter.type = readTypeInfo(reader);
            parameter.value = readValue(reader, parameter.type);
        } catch (const ProtocolError &error) {
            // The parameter is numbered from 1 within its call, so the error points at the
            // offending one.
            throw ProtocolError(QStringLiteral("parameter %1 (\"%2\"): %3")
                                    .arg(call.parameters.size() + 1)
                                    .arg(parameter.name, error.message()));
        }
        call.parameters.append(std::move(parameter));
    }
    return call;
}

} // namespace

QString parseSqlBatch(QByteArrayView payload)
{
    ByteReader reader(payload);
    skipAllHeaders(reader);
    // The text is UTF-16, so an odd byte count cannot be whole characters.
    if (reader.remaining() % 2 != 0)
        throw ProtocolError(QStringLiteral("batch text of an odd number of bytes"));
    return reader.utf16(reader.remaining() / 2);
}

QList<RpcCall> parseRpc(QByteArrayView payload)
{
    ByteReader reader(payload);
    skipAllHeaders(reader);
    QList<RpcCall> calls;
    // The loop reads at least one call, and then reads another for as long as bytes remain after a
    // separator.
    do {
        calls.append(readCall(reader));
    } while (!reader.atEnd());
    return calls;
}

TransactionRequest parseTransactionRequest(QByteArrayView payload)
{
    ByteReader reader(payload);
    skipAllHeaders(reader);
    const quint16 type = reader.u16();
    // The 16-bit request type is cast to the enum unchecked. Any value other than these four falls
    // out of the switch to the throw.
    switch (TransactionRequest(type)) {
    case TransactionRequest::Begin:
    case TransactionRequest::Commit:
    case TransactionRequest::Rollback:
    case TransactionRequest::Save:
        return TransactionRequest(type);
    }
    throw ProtocolError(
        QStringLiteral("transaction manager request %1 is not supported").arg(type));
}

} // namespace b2b::tdsserver
