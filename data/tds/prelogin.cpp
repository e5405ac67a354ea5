#include "prelogin.h"

#include <QtEndian>
#include <iterator>

namespace b2b::tds::prelogin {

namespace {

namespace option {
constexpr quint8 version = 0x00;
constexpr quint8 encryption = 0x01;
constexpr quint8 instance = 0x02;
constexpr quint8 threadId = 0x03;
constexpr quint8 mars = 0x04;
constexpr quint8 terminator = 0xFF;
} // namespace option

constexpr qsizetype kEntrySize = 5;
constexpr qsizetype kVersionSize = 6;

struct Option {
    quint8 token;
    QByteArray value;
};

QByteArray table(std::initializer_list<Option> options)
{
    QByteArray entries;
    QByteArray data;
    const qsizetype tableSize = qsizetype(options.size()) * kEntrySize + 1;
    for (const Option &option : options) {
        char entry[kEntrySize];
        entry[0] = char(option.token);
        qToBigEndian<quint16>(quint16(tableSize + data.size()), entry + 1);
        qToBigEndian<quint16>(quint16(option.value.size()), entry + 3);
        entries.append(entry, kEntrySize);
        data += option.value;
    }
    entries.append(char(option::terminator));
    return entries + data;
}

} // namespace

QByteArray packets(quint8 type, QByteArrayView payload)
{
    QByteArray out;
    qsizetype offset = 0;
    quint8 number = 1;
    do {
        const qsizetype chunk = std::min(kPacketSize - kHeaderSize, payload.size() - offset);
        char header[kHeaderSize] = {};
        header[0] = char(type);
        header[1] = char(offset + chunk >= payload.size() ? kEndOfMessage : 0);
        qToBigEndian<quint16>(quint16(chunk + kHeaderSize), header + 2);
        header[6] = char(number++);
        out.append(header, kHeaderSize);
        out.append(payload.sliced(offset, chunk));
        offset += chunk;
    } while (offset < payload.size());
    return out;
}

quint16 packetLength(QByteArrayView header)
{
    return qFromBigEndian<quint16>(header.data() + 2);
}

QByteArray request(quint8 encryption)
{
    // Version 11.0 as a client of TDS 7.4; the default instance (an empty
    // name matches whichever instance listens on the port); no MARS.
    return table({{option::version, QByteArray("\x0B\x00\x00\x00\x00\x00", kVersionSize)},
                  {option::encryption, QByteArray(1, char(encryption))},
                  {option::instance, QByteArray(1, '\0')},
                  {option::threadId, QByteArray(4, '\0')},
                  {option::mars, QByteArray(1, '\0')}});
}

std::optional<Answer> parseAnswer(QByteArrayView payload)
{
    Answer answer;
    for (qsizetype at = 0;; at += kEntrySize) {
        if (at >= payload.size())
            return std::nullopt;
        const auto token = quint8(payload[at]);
        if (token == option::terminator)
            return answer;
        if (at + kEntrySize > payload.size())
            return std::nullopt;
        const quint16 offset = qFromBigEndian<quint16>(payload.data() + at + 1);
        const quint16 length = qFromBigEndian<quint16>(payload.data() + at + 3);
        if (qsizetype(offset) + length > payload.size())
            return std::nullopt;
        if (token == option::encryption && length >= 1)
            answer.encryption = quint8(payload[offset]);
        else if (token == option::version && length == kVersionSize)
            answer.version = payload.sliced(offset, length).toByteArray();
    }
}

QByteArray libraryAnswer(const Answer &server)
{
    const QByteArray version =
        server.version.isEmpty() ? QByteArray(kVersionSize, '\0') : server.version;
    return table({{option::version, version},
                  {option::encryption, QByteArray(1, char(encrypt::notSupported))},
                  {option::instance, QByteArray(1, '\0')},
                  {option::threadId, QByteArray()},
                  {option::mars, QByteArray(1, '\0')}});
}

} // namespace b2b::tds::prelogin
