#pragma once

#include "data/sql/parameter.h"

namespace b2b::tds {

// The type a statement parameter travels with: its declared type, or for an
// ad-hoc parameter the type its value suggests (int, bigint, bit, float,
// decimal(p,s) of the value, datetime, nvarchar(n), varbinary(max); NULL as
// nvarchar(1)).
sql::TypeInfo statementParameterType(const sql::Parameter &parameter);

// The characters an ad-hoc text parameter is declared with: lengths are
// rounded up to a few steps so that statements differing only in the length
// of a value share one cached plan; longer than 4000 gives 0 (no limit).
int textDeclarationSize(qsizetype length);

// The @params argument of sp_executesql: "@CID int, @CODE nvarchar(16)";
// input/output and return value parameters are declared OUTPUT.
QString parameterDeclarations(const QList<sql::Parameter> &parameters);

} // namespace b2b::tds
