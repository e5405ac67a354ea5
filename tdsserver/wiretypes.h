#pragma once

#include "bytes.h"
#include "data/sql/fieldtype.h"

#include <QList>
#include <QVariant>

namespace b2b::tdsserver {

// The data type codes of TYPE_INFO that the simulator reads or writes.
namespace typecode {
constexpr quint8 null = 0x1F;
constexpr quint8 int1 = 0x30;
constexpr quint8 bit = 0x32;
constexpr quint8 int2 = 0x34;
constexpr quint8 int4 = 0x38;
constexpr quint8 smallDateTime = 0x3A;
constexpr quint8 real = 0x3B;
constexpr quint8 money = 0x3C;
constexpr quint8 dateTime = 0x3D;
constexpr quint8 float8 = 0x3E;
constexpr quint8 smallMoney = 0x7A;
constexpr quint8 int8 = 0x7F;
constexpr quint8 intN = 0x26;
constexpr quint8 legacyDecimal = 0x37;
constexpr quint8 legacyNumeric = 0x3F;
constexpr quint8 bitN = 0x68;
constexpr quint8 decimalN = 0x6A;
constexpr quint8 numericN = 0x6C;
constexpr quint8 floatN = 0x6D;
constexpr quint8 moneyN = 0x6E;
constexpr quint8 dateTimeN = 0x6F;
constexpr quint8 dateN = 0x28;
constexpr quint8 timeN = 0x29;
constexpr quint8 dateTime2N = 0x2A;
constexpr quint8 bigVarBinary = 0xA5;
constexpr quint8 bigVarChar = 0xA7;
constexpr quint8 bigBinary = 0xAD;
constexpr quint8 bigChar = 0xAF;
constexpr quint8 nVarChar = 0xE7;
constexpr quint8 nChar = 0xEF;
constexpr quint8 text = 0x23;
constexpr quint8 image = 0x22;
constexpr quint8 nText = 0x63;
} // namespace typecode

// The maximum length that marks a (max) type, whose values travel as PLP.
constexpr quint32 maxTypeLength = 0xFFFF;

// The collation of the simulated server: Turkish_CI_AS, so single-byte text
// is Windows-1254 on the wire.
QByteArray serverCollation();

// One TYPE_INFO: the type code with its length, precision and scale.
struct WireType {
    quint8 code = typecode::null;
    quint32 maxLength = 0; // bytes; maxTypeLength for the (max) types
    quint8 precision = 0;
    quint8 scale = 0;

    bool isPlp() const;
    bool isLongLength() const; // TEXT, NTEXT, IMAGE
    // The type as a declaration names it: "int", "decimal(18,6)", "nvarchar(max)".
    QString sqlName() const;
    // The data layer's type of a value received in this type.
    sql::TypeInfo typeInfo() const;

    // The type the server announces for a result column of the data layer's type.
    static WireType forColumn(const sql::TypeInfo &type);
};

// Reads the TYPE_INFO of an RPC parameter. An unknown or unsupported type
// throws ProtocolError naming it.
WireType readTypeInfo(ByteReader &reader);
// Reads a parameter value of that type: int, qlonglong, bool, double,
// sql::Decimal, QDateTime, QString, QByteArray, or an invalid QVariant for NULL.
QVariant readValue(ByteReader &reader, const WireType &type);

// Writes TYPE_INFO; `inColumnMetadata` adds the table name that COLMETADATA
// carries for TEXT, NTEXT and IMAGE.
void writeTypeInfo(ByteWriter &writer, const WireType &type, bool inColumnMetadata);
// Writes a value in a ROW or RETURNVALUE. A value the type cannot hold
// throws sql::DatabaseError with the server's conversion message.
void writeValue(ByteWriter &writer, const WireType &type, const QVariant &value);

// Widens a declared text, binary or decimal type so that every one of the
// values fits: the embedded database does not enforce declared lengths,
// and the client sizes its buffers by what the metadata announces.
WireType fittedType(WireType type, const QList<QVariant> &values);

// The value as the request log shows it (binary as hex, cut after 64 bytes).
QString loggedValue(const QVariant &value);

} // namespace b2b::tdsserver
