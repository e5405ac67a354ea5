#pragma once

#include "core/errors/messageerror.h"

#include <QString>

namespace b2b::report {

// A report file that could not be written; the message is Turkish and names
// the file and the reason, ready for the dealer.
class ExportError : public MessageError {
public:
    using MessageError::MessageError;

    // "Rapor "<path>" dosyasına yazılamadı: <reason>"
    static ExportError writing(const QString &path, const QString &reason)
    {
        return ExportError(
            QStringLiteral("Rapor \"%1\" dosyasına yazılamadı: %2").arg(path, reason));
    }
};

} // namespace b2b::report
