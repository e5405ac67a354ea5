#pragma once

#include "data/sql/decimal.h"

#include <sybdb.h>

namespace b2b::tds {

// Exact conversions between Decimal and db-lib's DBDECIMAL / DBNUMERIC. The
// value is rounded half away from zero to the declared scale first (as the
// server would), then converted by db-lib from its text, so no digit ever
// passes through a double. Needs initialiseLibrary().

// Throws DatabaseError when the value is invalid or has more integer digits
// than precision - scale allows.
DBDECIMAL toDbDecimal(const sql::Decimal &value, int precision, int scale);

// type is SYBDECIMAL, SYBNUMERIC, SYBMONEY or SYBMONEY4 as db-lib reports it.
sql::Decimal decimalFromLibrary(int type, const BYTE *data, DBINT length);

} // namespace b2b::tds
