#pragma once

#include "data/sql/connectionprofile.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Why a certificate chain (DER, the server's own first) is not to be
// trusted under `options` for `hostName`, as the end of
// tlsmessage::certificatePrefix; empty when it is to be trusted.
QString certificateProblem(const QList<QByteArray> &chain, const sql::EncryptionOptions &options,
                           const QString &hostName);

} // namespace b2b::tds
