#pragma once

#include "data/sql/parameter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::sqlite {

// One argument of an "EXEC name ..." statement.
struct ProcedureArgument {
    QString parameter;          // "@NAME" for a named argument, empty for a positional one
    QString statementParameter; // the ":NAME" it takes its value from (bare name), if any
    QVariant literal;           // otherwise the literal value written in the text (invalid = NULL)
    bool output = false;        // written "... OUTPUT": the procedure's value comes back into
                                // statementParameter

    friend bool operator==(const ProcedureArgument &, const ProcedureArgument &) = default;
};

struct ProcedureCall {
    QString name; // without "dbo.", brackets and the ";1" group suffix
    QList<ProcedureArgument> arguments;
    // The bare name of the variable in "EXEC @NAME = proc" (or ":NAME"),
    // which receives the procedure's return status; empty without one.
    QString returnStatusVariable;
};

// A client statement as the embedded database runs it: either SQLite text or
// a stored-procedure call that the backend routes to its catalogue.
struct AdaptedStatement {
    QString sql;
    std::optional<ProcedureCall> call;
};

// Rewrites a statement text in the client's SQL Server dialect for SQLite.
// The text is split at ';' into its statements; the text of string literals,
// comments and quoted names is never changed. The rules:
//   SELECT [DISTINCT] TOP n / TOP (n) ...  -> SELECT [DISTINCT] ... LIMIT n
//                                             (at the end of that SELECT, inside
//                                             the parentheses of a subquery)
//   dbo.NAME (any case, also [dbo].)        -> NAME
//   ISNULL( / LEN(                          -> IFNULL( / LENGTH(
//   GETDATE()                               -> the local time as the datetime
//                                             columns store it
//   WITH (NOLOCK) / (NOLOCK)                -> removed
//   N'text' (any case)                      -> 'text'
//   EXEC / EXECUTE [@var =] name[;1] args   -> a ProcedureCall; the name may be
//                                             bracketed, an argument may end
//                                             in OUTPUT
// Throws sql::DatabaseError for an EXEC that it cannot read.
QList<AdaptedStatement> adaptToSqlite(QStringView sqlServerText);

// "dbo.stoksearch;1" -> "stoksearch": the plain name of a procedure.
QString plainProcedureName(QStringView name);

// The declared parameter (name with '@') that each argument of `call` goes
// to, in argument order: named arguments by their name, positional ones in
// declared order (the return value does not count). Too many arguments
// throw sql::DatabaseError.
QList<QString> argumentTargets(const ProcedureCall &call, const QList<sql::ParamSpec> &declared);

// The parameter list with which a procedure of the given declared parameters
// is called for `call`: named arguments by name, positional ones in declared
// order (the return value does not count), values from `statementParams`
// or from the literals. A statement parameter that was not given, an unknown
// name, too many arguments or an OUTPUT argument for a parameter that is no
// output parameter throw sql::DatabaseError.
sql::ParameterList procedureArguments(const ProcedureCall &call,
                                      const QList<sql::ParamSpec> &declared,
                                      const sql::ParameterList &statementParams);

} // namespace b2b::sqlite
