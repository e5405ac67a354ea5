#pragma once

#include "data/tds/wire/prelogintable.h"

#include <QByteArray>
#include <QString>

namespace b2b::tdsserver {

// Encryption a server offers, as SQL Server's own settings decide it.
enum class EncryptionOffer {
    None,      // no certificate: every PRELOGIN is answered "not supported"
    Available, // a certificate: a client asking for encryption gets the whole
               // session encrypted, one that does not gets its LOGIN7 encrypted only
    Forced,    // "Force Encryption": every session is encrypted, whatever the client asks
};

// The values of the PRELOGIN encryption option, in a request and in its answer.
namespace encryption = tdswire::prelogin::encryption;

// The options of a PRELOGIN message that the answer depends on (the same
// option table is read from an answer).
struct PreloginRequest {
    quint8 encryption = encryption::notSupported; // no option: none
};

// Reads the option table of a PRELOGIN message (throws ProtocolError).
PreloginRequest parsePrelogin(QByteArrayView payload);
// The answer: server version, the encryption answer, no instance, no MARS.
QByteArray preloginResponse(quint8 encryptionAnswer = encryption::notSupported);
// What a server with this offer answers a client asking `requested`, as SQL
// Server answers: without a certificate, "not supported"; with one, "on" to
// a client asking for it and "off" (the login alone) to one that does not;
// forced, "on" or "required" to every client.
quint8 encryptionAnswer(EncryptionOffer offer, quint8 requested);
// A name for the log: "off", "on", "not supported", "required".
QString encryptionName(quint8 value);

// What a LOGIN7 record says.
struct Login7 {
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString language;
    QString database;
};

// Reads a LOGIN7 record: its fixed part, then each text from the offset and
// length the record gives, the password unscrambled. Throws ProtocolError
// for a record whose offsets or lengths point outside it.
Login7 parseLogin7(QByteArrayView payload);

// The byte scrambling of the LOGIN7 password: each byte has its halves
// swapped and is XORed with 0xA5. Both directions are given so that tests
// can build records the way a client does.
QByteArray scramblePassword(const QString &password);
QString unscramblePassword(QByteArrayView scrambled);

} // namespace b2b::tdsserver
