#pragma once

#include "data/sql/databaseerror.h"

#include <QString>
#include <optional>

struct tds_dblib_dbprocess;

namespace b2b::tds {

// How every failure to open a session begins.
inline const QString kConnectFailurePrefix =
    QStringLiteral("Veritabanı sunucusuna bağlanılamadı: ");

// What db-lib and the server reported while one connection did one thing.
// The first server error (severity above 10) is what a user needs to read;
// a library error (network, time-out, conversion) counts when the server
// said nothing. Informational messages ("Changed database context") are not
// errors and are dropped.
class Diagnostics {
public:
    // The operating system's error behind a library error: errno and its text.
    struct SystemError {
        int number = 0;
        QString text;
    };

    void addServerMessage(int number, int severity, const QString &text);
    // The common causes (a refused connection, a server that hung up) are
    // given as a Turkish sentence followed by db-lib's text; every library
    // error goes to the error log whole.
    void addLibraryError(int number, const QString &text, const SystemError &system);
    void clear();

    bool hasError() const { return m_serverError || m_libraryError; }
    // The error to throw; `fallback` is used when nothing was reported.
    sql::DatabaseError error(const QString &prefix, const QString &fallback) const;

private:
    struct Message {
        QString text;
        int number = 0;
    };
    std::optional<Message> m_serverError;
    std::optional<Message> m_libraryError;
};

// Initialises db-lib once per process and installs its error and message
// handlers. Those handlers are process-wide; they route every report to the
// Diagnostics that owns the DBPROCESS (attachDiagnostics), or, for reports
// without one (during dbopen, conversions), to the innermost
// UnattachedReportsScope of the calling thread.
void initialiseLibrary();

void attachDiagnostics(tds_dblib_dbprocess *connection, Diagnostics *diagnostics);

class UnattachedReportsScope {
public:
    explicit UnattachedReportsScope(Diagnostics &diagnostics);
    ~UnattachedReportsScope();
    UnattachedReportsScope(const UnattachedReportsScope &) = delete;
    UnattachedReportsScope &operator=(const UnattachedReportsScope &) = delete;

private:
    Diagnostics *m_previous;
};

} // namespace b2b::tds
