#pragma once

#include "data/sql/parameter.h"

#include <QList>
#include <QString>

namespace b2b::data {

// One column of a dataset's field list.
struct FieldDef {
    QString name;
    sql::TypeInfo type;
    bool readOnly = false;   // computed by the database
    bool calculated = false; // computed by the client after every row read
    QString displayFormat;   // grid pattern such as "#,##0.00 TL"; empty = none
};

// The field lists and parameter lists of the ERP contract are long; they
// are written as compact declarations that read like the contract itself:
//
//   "ID identity; KOD text(100); MIKTAR bytetext(20) ro; TOTAL float calc \"#.00 TL\""
//   "@INSUPD smallint; @miktar decimal(18,6); @RETURNSTKHARID int inout; @RETURN_VALUE int return"
//
// Types: identity (a read-only integer key), int, smallint, bigint, bool,
// float, datetime, decimal(p,s), text(n), bytetext(n) (n defaults to 20),
// longtext, blob. A malformed declaration is a programming error and throws
// std::invalid_argument.
QList<FieldDef> parseFieldList(QStringView declaration);
QList<sql::ParamSpec> parseParamList(QStringView declaration);

} // namespace b2b::data
