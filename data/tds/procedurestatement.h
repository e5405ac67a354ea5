#pragma once

#include "data/sql/parameter.h"

namespace b2b::tds {

// db-lib sends a zero-length RPC parameter as NULL, yet the ERP's procedures
// tell an empty search word ('') from a missing one (NULL). A call that
// carries an empty text therefore goes through sp_executesql as an EXEC
// statement, in which each empty text is the constant '' (N'' for Unicode)
// and every other value stays a typed parameter.

// True when an input or input/output text parameter holds an empty string.
bool isEmptyTextArgument(const sql::Parameter &parameter);
bool hasEmptyTextArgument(const sql::ParameterList &params);

// The call written for sp_executesql, e.g.
//   EXEC @RETURN_VALUE = [stoksearchALL] @carigrupid=@carigrupid, @SFIELD1=''
// `parameters` are what sp_executesql binds: the return status variable
// (direction ReturnValue, named after the declared return value, else
// "@RETURN_VALUE") and every argument that is not an empty input text, in
// declaration order; output ones keep their direction so that they are
// declared and sent as OUTPUT. An input/output parameter holding an empty
// text is sent as NULL and set to '' by the statement before the call.
struct ProcedureStatement {
    QString statement;
    QList<sql::Parameter> parameters;
    QString returnStatusName;
};

ProcedureStatement procedureStatement(QStringView procedure, const sql::ParameterList &params);

// The variable that takes a call's return status: named after its declared
// return value, else "@RETURN_VALUE", with `variablePrefix` in front
// ("@o3_RETURN_VALUE").
QString returnStatusVariable(const sql::ParameterList &params, QStringView variablePrefix = {});

// A procedure or column name in brackets: "[stoksearchALL]".
QString quotedIdentifier(QStringView name);

// The constant that stands for an empty text of the parameter's type: ''
// for single-byte text, which keeps the code page of a varchar, else N''.
QString emptyTextLiteral(const sql::Parameter &parameter);

} // namespace b2b::tds
