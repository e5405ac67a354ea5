/*
 * Builds and reads the PRELOGIN tables of the relay's handshake. request() goes to the server,
 * parseAnswer() reads the server's reply, and libraryAnswer() turns that reply into the one db-lib
 * receives. packets() splits any of them into packets of kPacketSize.
 */
#include "prelogin.h"

namespace b2b::tds::prelogin {

namespace {
namespace option = tdswire::prelogin::option;
using tdswire::prelogin::kVersionSize;
} // namespace

QByteArray packets(quint8 type, QByteArrayView payload)
{
    return tdswire::packetize(type, payload, kPacketSize);
}

QByteArray request(quint8 encryption)
{
    // Version 11.0 as a client of TDS 7.4; the default instance (an empty
    // name matches whichever instance listens on the port); no MARS.
    return tdswire::prelogin::writeTable(
        {{option::version, QByteArray("\x0B\x00\x00\x00\x00\x00", kVersionSize)},
         {option::encryption, QByteArray(1, char(encryption))},
         {option::instance, QByteArray(1, '\0')},
         {option::threadId, QByteArray(4, '\0')},
         {option::mars, QByteArray(1, '\0')}});
}

std::optional<Answer> parseAnswer(QByteArrayView payload)
{
    const auto options = tdswire::prelogin::readTable(payload);
    if (!options)
        return std::nullopt;
    Answer answer;
    // Options missing from the table keep the defaults: encryption notSupported and an empty
    // version. A version of any length other than six bytes is ignored, and a repeated option
    // keeps its last value.
    for (const tdswire::prelogin::Option &entry : *options) {
        if (entry.token == option::encryption && !entry.value.isEmpty())
            answer.encryption = quint8(entry.value[0]);
        else if (entry.token == option::version && entry.value.size() == kVersionSize)
            answer.version = entry.value;
    }
    return answer;
}

QByteArray libraryAnswer(const Answer &server)
{
    // A server that gave no version is echoed as six zero bytes, because the table always carries
    // a version entry.
    const QByteArray version =
        server.version.isEmpty() ? QByteArray(kVersionSize, '\0') : server.version;
    return tdswire::prelogin::writeTable(
        {{option::version, version},
         {option::encryption, QByteArray(1, char(encrypt::notSupported))},
         {option::instance, QByteArray(1, '\0')},
         {option::threadId, QByteArray()},
         {option::mars, QByteArray(1, '\0')}});
}

} // namespace b2b::tds::prelogin
