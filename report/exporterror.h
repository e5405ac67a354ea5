#pragma once

#include <QString>
#include <stdexcept>

namespace b2b::report {

// A report file that could not be written; the message is Turkish and names
// the file and the reason, ready for the dealer.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    // "Rapor "<path>" dosyasına yazılamadı: <reason>"
    static ExportError writing(const QString &path, const QString &reason)
    {
        return ExportError(
            QStringLiteral("Rapor \"%1\" dosyasına yazılamadı: %2").arg(path, reason));
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace b2b::report
