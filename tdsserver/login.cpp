#include "login.h"

#include "bytes.h"

namespace b2b::tdsserver {

namespace {

constexpr quint8 optionVersion = 0x00;
constexpr quint8 optionEncryption = 0x01;
constexpr quint8 optionInstance = 0x02;
constexpr quint8 optionThreadId = 0x03;
constexpr quint8 optionMars = 0x04;
constexpr quint8 optionTerminator = 0xFF;

constexpr qsizetype login7FixedSize = 36;

quint8 swapHalves(quint8 byte)
{
    return quint8((byte << 4) | (byte >> 4));
}

} // namespace

PreloginRequest parsePrelogin(QByteArrayView payload)
{
    PreloginRequest request;
    ByteReader table(payload);
    for (;;) {
        const quint8 option = table.u8();
        if (option == optionTerminator)
            break;
        const quint16 offset = table.u16BigEndian();
        const quint16 length = table.u16BigEndian();
        if (qsizetype(offset) + length > payload.size())
            throw ProtocolError(QStringLiteral("PRELOGIN option 0x%1 points outside the message")
                                    .arg(uint(option), 2, 16, QChar(u'0')));
        if (option == optionEncryption && length >= 1)
            request.encryption = quint8(payload[offset]);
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
        return requested == encryption::off ? encryption::off : encryption::notSupported;
    case EncryptionOffer::Forced:
        return requested == encryption::on ? encryption::on : encryption::required;
    }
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
        return QStringLiteral("0x%1").arg(uint(value), 2, 16, QChar(u'0'));
    }
}

QByteArray preloginResponse(quint8 encryptionAnswer)
{
    struct Option {
        quint8 token;
        QByteArray data;
    };
    const Option options[] = {
        // Version 16.0.1000, sub-build 0: what a current server reports.
        {optionVersion, QByteArray("\x10\x00\x03\xE8\x00\x00", 6)},
        {optionEncryption, QByteArray(1, char(encryptionAnswer))},
        {optionInstance, QByteArray(1, '\0')},
        {optionThreadId, QByteArray()},
        {optionMars, QByteArray(1, '\0')},
    };
    constexpr qsizetype optionHeaderSize = 5;
    ByteWriter table;
    ByteWriter data;
    const qsizetype tableSize = std::size(options) * optionHeaderSize + 1;
    for (const Option &option : options) {
        table.u8(option.token);
        table.u16BigEndian(quint16(tableSize + data.size()));
        table.u16BigEndian(quint16(option.data.size()));
        data.bytes(option.data);
    }
    table.u8(optionTerminator);
    return table.take() + data.take();
}

Login7 parseLogin7(QByteArrayView payload)
{
    ByteReader fixed(payload);
    const quint32 length = fixed.u32();
    if (length > quint32(payload.size()) || length < login7FixedSize)
        throw ProtocolError(
            QStringLiteral("LOGIN7 length %1 does not match the message of %2 bytes")
                .arg(length)
                .arg(payload.size()));
    const QByteArrayView record = payload.first(length);

    Login7 login;
    login.tdsVersion = fixed.u32();
    login.packetSize = fixed.u32();
    fixed.skip(login7FixedSize - 12);

    // Offset and length (in characters) of each text, relative to the record.
    auto text = [&](bool scrambled = false) {
        const quint16 offset = fixed.u16();
        const quint16 characters = fixed.u16();
        if (characters == 0)
            return QString();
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
    return reader.utf16(bytes.size() / 2);
}

} // namespace b2b::tdsserver
