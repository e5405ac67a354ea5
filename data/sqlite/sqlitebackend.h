#pragma once

#include "data/sql/backend.h"
#include "data/sql/connectionprofile.h"
#include "procedurecatalog.h"

#include <memory>
#include <mutex>

namespace b2b::sqlite {

// The embedded demo ERP database: one SQLite file. Client statements arrive
// in the SQL Server dialect and are rewritten by the dialect adapter;
// procedure calls are routed to the catalogue that the demo ERP supplies,
// whose code in turn runs SQLite statements through NativeSession.
class SqliteBackend : public sql::Backend, public NativeSession {
public:
    SqliteBackend(QString path, std::shared_ptr<const ProcedureCatalog> catalog,
                  const sql::BackendOptions &options = {});
    ~SqliteBackend() override;

    SqliteBackend(const SqliteBackend &) = delete;
    SqliteBackend &operator=(const SqliteBackend &) = delete;

    // Creates a new, empty database file at `path` for the demo database to
    // be built in. Never touches an existing file: throws DatabaseError if
    // one is there or the file cannot be created.
    static void createEmpty(const QString &path);

    // Opens the existing file (never creates one). A write-protected file is
    // opened read-only and every write then fails with a clear message.
    void open() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    bool isReadOnly() const;

    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override;
    // The rows go to `rows` as sqlite3_step() gives them, unless a column
    // is computed without a type hint: its type comes from all its values,
    // so that set is read whole first. Procedures are the demo's code and
    // keep the base class's way.
    sql::ExecResult executeInto(const QString &statement, const sql::ParameterList &params,
                                sql::RowSink &rows) override;
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override;
    // Nothing travels over a network here: the calls simply run in order.
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override;
    // BEGIN IMMEDIATE: the write lock is taken at the start, so a second
    // writer waits (up to the command time-out) before it reads anything.
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() noexcept override;
    bool inTransaction() const override;
    // Runs statements as execute() does and also hands back what their
    // procedure calls give out, the way a server fills variables: the
    // return status of "EXEC @var = name" goes into the parameter `var`
    // (added when missing), the value of each "@P=:X OUTPUT" argument into
    // `X`. Later statements of the text see the new values.
    sql::ExecResult executeWithOutputs(const QString &statement, sql::ParameterList &params);
    // SQLite runs each statement to its end; the time-out bounds how long a
    // command waits for a lock that another writer holds.
    void setCommandTimeout(int seconds) override;
    // sqlite3_interrupt: the running statement ends with SQLITE_INTERRUPT
    // and the session stays open.
    void interrupt() noexcept override;
    QString kind() const override { return QStringLiteral("sqlite"); }

    sql::ExecResult exec(const QString &sqliteStatement,
                         const sql::ParameterList &params = {}) override;
    qint64 lastInsertId() const override;
    sqlite3 *handle() const override { return m_db; }

    QString path() const { return m_path; }

private:
    sqlite3 *openedHandle() const;
    int busyTimeoutMilliseconds() const;
    // `rows`, when set, takes the first result set's rows and is then
    // cleared (sql::Backend::executeInto).
    void runStatements(const QString &sqliteText, const sql::ParameterList &params,
                       sql::ExecResult &result, sql::RowSink *&rows);
    sql::ExecResult runProcedure(const QString &plainName, sql::ParameterList &params);
    sql::ExecResult runClientText(const QString &statement, const sql::ParameterList &params,
                                  sql::ParameterList *outputs, sql::RowSink *rows);
    [[noreturn]] void throwError(int code) const;

    QString m_path;
    std::shared_ptr<const ProcedureCatalog> m_catalog;
    sql::BackendOptions m_options;
    sqlite3 *m_db = nullptr;
    // Held while m_db is opened or closed, and by interrupt(), which comes
    // from another thread.
    std::mutex m_handleLock;
    int m_commandTimeoutSeconds = 0; // 0: the installation's query time-out
};

} // namespace b2b::sqlite
