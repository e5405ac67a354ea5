#pragma once

#include <QString>
#include <stdexcept>

namespace b2b::sql {

// Every failure of the data layer: a connect, statement or procedure call
// that the database refused, or a connection that could not be restored.
// The message is the database's own text (or a Turkish one of ours) and is
// what the general error report shows.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, int serverNumber = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_serverNumber(serverNumber)
    {}

    QString message() const { return m_message; }
    // The server's message number where there is one (SQL Server msgno), else 0.
    int serverNumber() const { return m_serverNumber; }

private:
    QString m_message;
    int m_serverNumber;
};

} // namespace b2b::sql
