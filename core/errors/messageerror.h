#pragma once

#include <QString>
#include <stdexcept>

namespace b2b {

// A failure whose message is Turkish and ready for the dealer; what() holds
// the same text in UTF-8 for logs and for code that only knows
// std::exception.
class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace b2b
