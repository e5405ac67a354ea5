#include "diagnostics.h"

#include "core/locale/errortexts.h"
#include "data/sql/decimal.h"

#include <mutex>
#include <sybdb.h>

namespace b2b::tds {

namespace {

thread_local Diagnostics *t_unattached = nullptr;

// Severity 10 and below are informational in SQL Server.
constexpr int highestInformationalSeverity = 10;

Diagnostics *diagnosticsFor(DBPROCESS *connection)
{
    if (connection) {
        if (auto *owner = reinterpret_cast<Diagnostics *>(dbgetuserdata(connection)))
            return owner;
    }
    return t_unattached;
}

int handleError(DBPROCESS *connection, int /*severity*/, int number, int osNumber, char *text,
                char *systemText)
{
    // Without an operating system error its text reads "Success".
    const bool hasSystemError = osNumber != 0 && osNumber != DBNOERR && systemText;
    // SYBESMSG only says "see the server's messages", which the message
    // handler has already collected.
    if (number != SYBESMSG) {
        if (Diagnostics *diagnostics = diagnosticsFor(connection)) {
            diagnostics->addLibraryError(
                number, QString::fromUtf8(text ? text : ""),
                hasSystemError ? Diagnostics::SystemError{osNumber, QString::fromUtf8(systemText)}
                               : Diagnostics::SystemError{});
        }
    }
    // Give up on whatever failed (including time-outs) and let the caller
    // see FAIL; waiting on forever would freeze the user interface.
    return INT_CANCEL;
}

int handleMessage(DBPROCESS *connection, DBINT number, int /*state*/, int severity, char *text,
                  char * /*server*/, char * /*procedure*/, int /*line*/)
{
    if (Diagnostics *diagnostics = diagnosticsFor(connection))
        diagnostics->addServerMessage(number, severity, QString::fromUtf8(text ? text : ""));
    return 0;
}

} // namespace

void Diagnostics::addServerMessage(int number, int severity, const QString &text)
{
    if (severity > highestInformationalSeverity && !m_serverError)
        m_serverError = Message{text.trimmed(), number};
}

void Diagnostics::addLibraryError(int number, const QString &text, const SystemError &system)
{
    QString original = text.trimmed();
    if (!system.text.trimmed().isEmpty())
        original += QStringLiteral(" (%1)").arg(system.text.trimmed());
    qCWarning(locale::errorLog).noquote() << "db-lib error" << number << original;
    if (m_libraryError)
        return;
    // The dealer reads the cause in Turkish; db-lib's words follow for the
    // support staff, unless db-lib's is all there is.
    const QString cause = locale::ErrorTexts::connectionCause(number, system.number);
    m_libraryError = Message{
        cause.isEmpty() ? original : locale::ErrorTexts::withOriginal(cause, original), number};
}

void Diagnostics::clear()
{
    m_serverError.reset();
    m_libraryError.reset();
}

sql::DatabaseError Diagnostics::error(const QString &prefix, const QString &fallback) const
{
    if (m_serverError)
        return sql::DatabaseError(prefix + m_serverError->text, m_serverError->number);
    // db-lib's own numbers are not server message numbers.
    return sql::DatabaseError(prefix + (m_libraryError ? m_libraryError->text : fallback));
}

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sql::registerDecimalMetaType();
        dbinit();
        dberrhandle(handleError);
        dbmsghandle(handleMessage);
    });
}

void attachDiagnostics(DBPROCESS *connection, Diagnostics *diagnostics)
{
    dbsetuserdata(connection, reinterpret_cast<BYTE *>(diagnostics));
}

UnattachedReportsScope::UnattachedReportsScope(Diagnostics &diagnostics)
    : m_previous(t_unattached)
{
    t_unattached = &diagnostics;
}

UnattachedReportsScope::~UnattachedReportsScope()
{
    t_unattached = m_previous;
}

} // namespace b2b::tds
