#pragma once

#include "data/sql/fieldtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <sybdb.h>

namespace b2b::tds {

// One parameter value laid out the way dbrpcparam() takes it.
struct RpcValue {
    int type = SYBVARCHAR;
    QByteArray data; // the value's bytes; unused for NULL
    bool isNull = true;
    // maxlen of an output parameter: characters or bytes the server may return.
    DBINT outputLength = -1;

    // db-lib reads a zero length as NULL, so an empty text cannot be sent
    // as such; callers that can, replace it beforehand.
    DBINT length() const { return isNull ? 0 : DBINT(data.size()); }
    BYTE *bytes() { return isNull ? nullptr : reinterpret_cast<BYTE *>(data.data()); }
};

// Encodes a value for a parameter of the given type: Integer SYBINT4,
// SmallInt SYBINT2, BigInt SYBINT8, Boolean SYBBIT, Float SYBFLT8, Decimal
// SYBDECIMAL at the declared precision and scale, DateTime SYBDATETIME, Text
// and LongText nvarchar (UTF-8 converted by db-lib), ByteText varchar, Blob
// varbinary; long values go as the (max) types. Throws DatabaseError when
// the value does not fit the type.
RpcValue toRpcValue(const sql::TypeInfo &type, const QVariant &value);

// SQL Server datetime: days since 1900-01-01 and 1/300 seconds since midnight.
DBDATETIME toDbDateTime(const QDateTime &value);

// The column of the current result set as the data layer types it.
sql::TypeInfo columnTypeInfo(DBPROCESS *connection, int column);

// A value as db-lib hands it out (row column or return parameter); a null
// data pointer is NULL.
QVariant libraryValue(DBPROCESS *connection, int type, const BYTE *data, DBINT length);

} // namespace b2b::tds
