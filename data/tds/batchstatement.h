#pragma once

#include "data/sql/backend.h"

namespace b2b::tds {

// Several calls of a batch written as one sp_executesql request, since
// db-lib sends one RPC per request. Each call keeps its own statement text
// and parameter list:
//
//   SET XACT_ABORT ON;
//   EXEC sp_executesql N'SELECT ... WHERE ID=@ID', N'@ID int', @ID=@c0_ID;
//   SELECT 0 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS];
//   EXEC @c1_RETURN_VALUE = [MB_SIPARIS_INSUPD_DT] @SIRANO=@c1_SIRANO, ...;
//   SELECT 1 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS];
//
// The outer request binds every call's values as variables named after the
// call ("@c1_SIRANO"). A statement's own markers stay as the statement
// wrote them and are bound by the inner sp_executesql. The result set after
// each call marks where its results end and what its last statement
// touched, so that results, counts and outputs go back to the call they
// belong to. XACT_ABORT makes the first
// failing call end the request, as it would end a run of single calls.
struct BatchStatement {
    QString statement;
    QList<sql::Parameter> parameters; // what the outer sp_executesql binds
};

BatchStatement batchStatement(const QList<sql::Call> &calls);

// The columns of the end marker's result set: the call's index and the rows
// its last statement touched (taken for a call that returned no rows).
inline constexpr QStringView kCallEndColumn = u"B2B_CALL_END";
inline constexpr QStringView kCallRowsColumn = u"B2B_CALL_ROWS";

// "@c1_SIRANO" -> call 1, "@SIRANO"; nullopt for names of no call.
struct CallVariable {
    qsizetype call = 0;
    QString parameter;
};
std::optional<CallVariable> callVariable(QStringView variable);

} // namespace b2b::tds
