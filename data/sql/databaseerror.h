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
    // True when the session broke before the answer arrived: the database may
    // or may not have done the work, unlike a refusal, which it did not do.
    bool isConnectionLost() const { return m_connectionLost; }

protected:
    DatabaseError(const QString &message, int serverNumber, bool connectionLost)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_serverNumber(serverNumber)
        , m_connectionLost(connectionLost)
    {}

private:
    QString m_message;
    int m_serverNumber;
    bool m_connectionLost = false;
};

// The session broke before the answer arrived (see isConnectionLost()). A
// copy sliced to DatabaseError still says so.
class ConnectionLostError : public DatabaseError {
public:
    explicit ConnectionLostError(const QString &message)
        : DatabaseError(message, 0, true)
    {}
};

// The dealer cancelled the request before its answer arrived. Not a
// failure: nothing is reported, and a transaction it was in is rolled back
// as after any error. Deliberately no DatabaseError, so that no handler of
// database failures takes it for one.
class CancelledError : public std::exception {
public:
    const char *what() const noexcept override { return "request cancelled"; }
};

} // namespace b2b::sql
