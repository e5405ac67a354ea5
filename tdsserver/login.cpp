/*
 * This file handles the two messages that open a session. For PRELOGIN, parsePrelogin takes the
 * client's encryption wish from the option table, encryptionAnswer turns that wish and the
 * server's offer into a reply value, and preloginResponse builds the answering table. parseLogin7
 * reads the LOGIN7 record: a fixed head, then a table of offset and length pairs, each resolved
 * against the record with bounds checks. The password among them is unscrambled by the same byte
 * transform that scramblePassword applies, so tests can build records the way a client does.
 */
#include "login.h"

#include "bytes.h"

namespace b2b::tdsserver {

namespace {

namespace option = tdswire::prelogin::option;

// This is the head before the offset table: three 32-bit fields read by name, then 24 bytes
// skipped.
constexpr qsizetype login7FixedSize = 36;

quint8 swapHalves(quint8 byte)
{
    // For example, 0x12 becomes 0x21. The cast drops the bits shifted past the low byte.
    return quint8((byte << 4) | (byte >> 4));
}

} // namespace

PreloginRequest parsePrelogin(QByteArrayView payload)
{
    const auto options = tdswire::prelogin::readTable(payload);
    if (!options)
        throw ProtocolError(QStringLiteral("PRELOGIN option table is broken"));
    PreloginRequest request;
    for (const tdswire::prelogin::Option &entry : *options) {
        // An option with an empty value is ignored, so the request keeps its "not supported"
        // default. If the option appears twice, the last one wins.
        if (entry.token == option::encryption && !entry.value.isEmpty())
            request.encryption = quint8(entry.value[0]);
    }
    return request;
}

quint8 encryptionAnswer(EncryptionOffer offer, quint8 requested)
{
    switch (offer) {
    case EncryptionOffer::None:
        return encryption::notSupported;
    case EncryptionOffer::Available:
        if (requested == encryption::on || requested == encryption::required)
            return encryption::on;
        // Under Available, a request of "not supported" or any unknown value gets "not supported".
        return requested == encryption::off ? encryption::off : encryption::notSupported;
    case EncryptionOffer::Forced:
        return requested == encryption::on ? encryption::on : encryption::required;
    }
    // This is reached only for an offer value outside the enum's three members.
    return encryption::notSupported;
}

QString encryptionName(quint8 value)
{
    switch (value) {
    case encryption::off:
        return QStringLiteral("off");
    case encryption::on:
        return QStringLiteral("on");
    case encryption::notSupported:
        return QStringLiteral("not supported");
    case encryption::required:
        return QStringLiteral("required");
    default:
        // An unknown value is shown as two hex digits, so 5 logs as "0x05".
        return QStringLiteral("0x%1").arg(uint(value), 2, 16, QChar(u'0'));
    }
}

QByteArray preloginResponse(quint8 encryptionAnswer)
{
    // Version 16.0.1000, sub-build 0: what a current server reports.
    return tdswire::prelogin::writeTable(
        {{option::version, QByteArray("\x10\x00\x03\xE8\x00\x00", 6)},
         {option::encryption, QByteArray(1, char(encryptionAnswer))},
         {option::instance, QByteArray(1, '\0')},
         {option::threadId, QByteArray()},
         {option::mars, QByteArray(1, '\0')}});
}

Login7 parseLogin7(QByteArrayView payload)
{
    ByteReader fixed(payload);
    const quint32 length = fixed.u32();
    // The declared length must cover at least the fixed head and must fit within the received
    // payload.
    if (length > quint32(payload.size()) || length < login7FixedSize)
        throw ProtocolError(
            QStringLiteral("LOGIN7 length %1 does not match the message of %2 bytes")
                .arg(length)
                .arg(payload.size()));
    // Texts are checked against this record, not the whole payload, so bytes after the record are
    // never read as text.
    const QByteArrayView record = payload.first(length);

    Login7 login;
    login.tdsVersion = fixed.u32();
    login.packetSize = fixed.u32();
    // After the three 32-bit reads, this skips the rest of the head so the reader stands at the
    // first offset and length pair.
    fixed.skip(login7FixedSize - 12);

    // Offset and length (in characters) of each text, relative to the record.
    auto text = [&](bool scrambled = false) {
        const quint16 offset = fixed.u16();
        const quint16 characters = fixed.u16();
        // An empty text returns at once, without any check of its offset.
        if (characters == 0)
            return QString();
        // The sum is done in qsizetype so that 16-bit values cannot wrap. For example, offset 90
        // with 10 characters needs a record of at least 110 bytes.
        if (qsizetype(offset) + qsizetype(characters) * 2 > record.size())
            throw ProtocolError(
                QStringLiteral("LOGIN7 text at %1 of %2 characters lies outside the record")
                    .arg(offset)
                    .arg(characters));
        const QByteArrayView raw = record.sliced(offset, characters * 2);
        if (scrambled)
            return unscramblePassword(raw);
        ByteReader reader(raw);
        return reader.utf16(characters);
    };
    login.hostName = text();
    login.userName = text();
    login.password = text(true);
    login.appName = text();
    login.serverName = text();
    // These skips keep the reader aligned with the fixed order of the pairs, so the language and
    // database pairs are read from the right place.
    fixed.skip(4); // feature extension: no feature is acknowledged
    fixed.skip(4); // client interface name
    login.language = text();
    login.database = text();
    return login;
}

QByteArray scramblePassword(const QString &password)
{
    QByteArray bytes = toUtf16Bytes(password);
    for (char &byte : bytes)
        byte = char(swapHalves(quint8(byte)) ^ 0xA5);
    return bytes;
}

QString unscramblePassword(QByteArrayView scrambled)
{
    QByteArray bytes = scrambled.toByteArray();
    for (char &byte : bytes)
        byte = char(swapHalves(quint8(byte) ^ 0xA5));
    ByteReader reader(bytes);
    // An odd byte count loses its last byte, since only whole code units are read.
    return reader.utf16(bytes.size() / 2);
}

} // namespace b2b::tdsserver
