#pragma once

#include "data/sql/backend.h"

#include <QHash>

namespace b2b::tds {

// Several calls of a batch written as one sp_executesql request, since
// db-lib sends one RPC per request. Each call keeps its own statement text
// and parameter list:
//
//   SET XACT_ABORT ON;
//   EXEC sp_executesql N'SELECT ... WHERE ID=@ID', N'@ID int', @ID=@c0_ID;
//   SELECT 0 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS];
//   DECLARE @o1_RETURN_VALUE int, @o1_RETURNID int;
//   EXEC @o1_RETURN_VALUE = [MB_SIPARIS_INSUPD_DT] @SIRANO=@c1_SIRANO, @ID=@c0_ID,
//        @RETURNID=@o1_RETURNID OUTPUT;
//   SELECT 1 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS],
//          @o1_RETURN_VALUE AS [B2B_RETURN_STATUS], @o1_RETURNID AS [RETURNID];
//
// The outer request binds the calls' input values as variables named after
// the first call that sends the value ("@c1_SIRANO"); a later input of the
// same server type and the same value on the wire uses that variable again
// (@ID=@c0_ID in call 1), since SQL Server takes at most 2,100 parameters
// in one request and a batch of similar calls repeats most of its values.
// A statement's own markers stay as the statement wrote them and are bound
// by the inner sp_executesql.
//
// Return statuses and output parameters are variables declared in the batch
// ("@o1_RETURNID"; an output that carries a value in is set from an input
// variable first):
// they cost no outer parameter, and come back as extra columns of the call's
// end marker. That marker also tells where the call's results end and what
// its last statement touched, so that results, counts and outputs go back to
// the call they belong to. XACT_ABORT makes the first failing call end the
// request, as it would end a run of single calls.
struct BatchStatement {
    QString statement;
    QList<sql::Parameter> parameters; // what the outer sp_executesql binds
};

// Writes the calls of one request in order, as long as the outer parameters
// they need together stay within a limit.
class BatchWriter {
public:
    explicit BatchWriter(qsizetype parameterLimit = sql::kBatchParameterLimit);

    // Adds the call unless its new outer variables would take the request
    // over the limit; the first call is always taken, so that a call too
    // large for any request still goes (alone).
    bool append(const sql::Call &call);
    qsizetype callCount() const { return m_callCount; }
    qsizetype parameterCount() const { return m_parameters.size(); }
    // The request of the calls appended so far.
    BatchStatement batch() const;

private:
    // The outer variable that carries an input value: the one bound for an
    // earlier input of the same identity, else a new one named after it.
    QString inputVariable(const sql::Parameter &parameter, const QByteArray &identity);
    QString statementCall(const sql::Call &call, const QList<QByteArray> &identities);
    void procedureCall(const sql::Call &call, const QList<QByteArray> &identities);

    qsizetype m_parameterLimit;
    qsizetype m_callCount = 0;
    QStringList m_lines;
    QList<sql::Parameter> m_parameters;
    QHash<QByteArray, QString> m_variables; // value identity -> outer variable
};

// The columns of the end marker's result set: the call's index and the rows
// its last statement touched (taken for a call that returned no rows); for a
// procedure, then its return status and each output parameter by its bare
// name.
inline constexpr QStringView kCallEndColumn = u"B2B_CALL_END";
inline constexpr QStringView kCallRowsColumn = u"B2B_CALL_ROWS";
inline constexpr QStringView kReturnStatusColumn = u"B2B_RETURN_STATUS";

// Hands what a call's end marker reports to the call: the row count (when
// the call returned no rows and db-lib reported none), the return status and
// the output parameters.
void readCallEnd(const sql::ResultSet &marker, sql::Call &call, sql::ExecResult &result);

} // namespace b2b::tds
