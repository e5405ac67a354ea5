#pragma once

#include "data/sql/connectionprofile.h"
#include "datasource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>

namespace b2b::tds {

// The texts the dealer reads when the link to the ERP cannot be made safe.
namespace tlsmessage {
inline const QString notSupported =
    QStringLiteral("ERP sunucusu şifreli bağlantıyı desteklemiyor.");
inline const QString certificatePrefix =
    QStringLiteral("ERP sunucusunun sertifikası doğrulanamadı: ");
QString loginOnly();
QString handshakeFailed(const QString &cause);
QString timedOut(int seconds);
} // namespace tlsmessage

// Our own look at the server's encryption, on a connection of its own that
// ends before any login: the PRELOGIN asking what db-lib will ask, then, if
// the server agrees to encrypt, the TLS handshake inside PRELOGIN packets
// and the check of the certificate it showed.
//
// It does what db-lib cannot: it names the cause of a refusal (db-lib only
// says the connection failed), refuses a server that offers to encrypt the
// login alone, checks a pinned certificate byte for byte and a host name
// other than the address's; and its every wait ends by the time-out given.
class ServerTlsCheck {
public:
    struct Finding {
        QString networkError; // why no connection could be made; nothing else was looked at
        QString problem;      // the whole Turkish message; empty: nothing is wrong
    };

    // Every wait ends within `timeout`; a look that runs out says that the
    // link could not be made in `loginSeconds`, the time-out the dealer knows.
    static Finding look(const DataSource &source, const sql::EncryptionOptions &options,
                        std::chrono::milliseconds timeout, int loginSeconds);
};

// Why a certificate chain (DER, the server's own first) is not to be
// trusted under `options` for `hostName`, as the end of
// tlsmessage::certificatePrefix; empty when it is to be trusted.
QString certificateProblem(const QList<QByteArray> &chain, const sql::EncryptionOptions &options,
                           const QString &hostName);

} // namespace b2b::tds
