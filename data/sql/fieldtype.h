#pragma once

#include <QString>

namespace b2b::sql {

// The column and parameter types the ERP contract speaks of. Text is Unicode
// (NVARCHAR), ByteText single-byte code-page text (VARCHAR in Windows-1254).
enum class FieldType {
    Integer,
    SmallInt,
    BigInt,
    Boolean,
    Float,
    Decimal,
    DateTime,
    Text,
    ByteText,
    LongText,
    Blob,
};

struct TypeInfo {
    FieldType type = FieldType::Text;
    int size = 0;      // characters of Text / ByteText; 0 = no limit
    int precision = 0; // Decimal only
    int scale = 0;     // Decimal only

    static TypeInfo integer() { return {FieldType::Integer}; }
    static TypeInfo smallInt() { return {FieldType::SmallInt}; }
    static TypeInfo boolean() { return {FieldType::Boolean}; }
    static TypeInfo floating() { return {FieldType::Float}; }
    static TypeInfo dateTime() { return {FieldType::DateTime}; }
    static TypeInfo text(int size = 20) { return {FieldType::Text, size}; }
    static TypeInfo byteText(int size = 20) { return {FieldType::ByteText, size}; }
    static TypeInfo longText() { return {FieldType::LongText}; }
    static TypeInfo blob() { return {FieldType::Blob}; }
    static TypeInfo decimal(int precision, int scale)
    {
        return {FieldType::Decimal, 0, precision, scale};
    }

    friend bool operator==(const TypeInfo &, const TypeInfo &) = default;
};

// The type as SQL Server declares it, e.g. "decimal(18,6)" or "nvarchar(150)".
QString sqlServerTypeName(const TypeInfo &type);

} // namespace b2b::sql
