#pragma once

#include <QByteArray>
#include <QString>

namespace b2b::erpsim {

// The options of a PRELOGIN request that the answer depends on.
struct PreloginRequest {
    quint8 encryption = 0; // as the client asked; the simulator never encrypts
};

// Reads the option table of a PRELOGIN message (throws ProtocolError).
PreloginRequest parsePrelogin(QByteArrayView payload);
// The answer: server version, encryption not supported, no instance, no MARS.
QByteArray preloginResponse();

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

} // namespace b2b::erpsim
