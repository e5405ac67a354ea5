#pragma once

#include "parameter.h"
#include "resultset.h"
#include "rowsink.h"

namespace b2b::sql {

// One statement or stored-procedure call of a batch.
struct Call {
    enum class Kind { Statement, Procedure };
    Kind kind = Kind::Statement;
    QString text;         // statement text with ":NAME" parameters, or a procedure name
    ParameterList params; // procedure input/output parameters and the return value are written back

    static Call statement(const QString &text, const ParameterList &params = {})
    {
        return {Kind::Statement, text, params};
    }
    static Call procedure(const QString &name, const ParameterList &params)
    {
        return {Kind::Procedure, name, params};
    }
};

// The most values one request of a batch binds. SQL Server refuses a
// request with more than 2,100 parameters, and the request's own statement
// text and declaration list (sp_executesql's @stmt and @params) are two of
// them.
inline constexpr int kBatchParameterLimit = 2100 - 2;

// One database session. The two implementations (SQL Server over FreeTDS
// db-lib, and the embedded demo ERP on SQLite) accept the same statement
// texts and procedure calls, so callers cannot tell them apart.
//
// Every method reports failure by throwing DatabaseError with the
// database's own message text.
class Backend {
public:
    virtual ~Backend() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs a statement written in the client's (SQL Server) dialect with
    // ":NAME" parameters. Values always travel as parameters, never pasted
    // into the text.
    virtual ExecResult execute(const QString &statement, const ParameterList &params) = 0;

    // Calls a stored procedure by name (without "dbo." or the ";1" group
    // suffix). Input/output parameters and the return value (if declared)
    // receive what the procedure returned; the return status is also in the
    // result.
    virtual ExecResult callProcedure(const QString &name, ParameterList &params) = 0;

    // execute() and callProcedure() for a dataset's open: the rows of the
    // first result set go to `rows` as they are read, and the result holds
    // that set's columns without rows (its other sets, the rows affected
    // and the return status as ever). A backend that reads whole results
    // keeps these: they hand the rows over once the result is in.
    virtual ExecResult executeInto(const QString &statement, const ParameterList &params,
                                   RowSink &rows)
    {
        ExecResult result = execute(statement, params);
        sendFirstSet(result, rows);
        return result;
    }
    virtual ExecResult callProcedureInto(const QString &name, ParameterList &params, RowSink &rows)
    {
        ExecResult result = callProcedure(name, params);
        sendFirstSet(result, rows);
        return result;
    }

    // Runs the calls in order in as few requests as possible: one request per
    // chunk, a chunk holding as many whole calls as fit in
    // kBatchParameterLimit values (a value that several calls send is bound
    // once; a single call with more is a chunk of its own). Returns one
    // ExecResult per call, in call order. Stops at the first failing call by
    // throwing DatabaseError; the calls before it have run, so inside a
    // transaction the caller rolls back.
    virtual QList<ExecResult> executeBatch(QList<Call> &calls) = 0;

    // One transaction at a time; beginning a second one is refused. The
    // embedded database takes its write lock at the beginning, so two
    // writers never interleave.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    // Never throws: a session that is already lost has nothing to undo, and
    // the server discards a transaction whose session ends.
    virtual void rollbackTransaction() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // How long the following commands may run before they are given up, in
    // seconds; 0 returns to the installation's BackendOptions::queryTimeoutSeconds.
    // Holds for this session alone, including after it is opened again.
    virtual void setCommandTimeout(int seconds) = 0;

    // Makes the command running on the session's own thread end soon with
    // an error, from another thread (the only method that may be called
    // so). Does nothing when no command runs; the session stays usable or
    // reports itself closed.
    virtual void interrupt() noexcept = 0;

    // A short name for messages and tests: "sqlserver" or "sqlite".
    virtual QString kind() const = 0;
};

} // namespace b2b::sql
