#pragma once

#include "parameter.h"
#include "resultset.h"

namespace b2b::sql {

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

    // How long the following commands may run before they are given up, in
    // seconds; 0 returns to the installation's BackendOptions::queryTimeoutSeconds.
    // Holds for this session alone, including after it is opened again.
    virtual void setCommandTimeout(int seconds) = 0;

    // A short name for messages and tests: "sqlserver" or "sqlite".
    virtual QString kind() const = 0;
};

} // namespace b2b::sql
