#pragma once

#include <QString>
#include <QStringList>

namespace b2b::tds {

// Turns the client's ":NAME" parameter markers into the "@NAME" variables
// that sp_executesql binds. Text inside string literals ('it''s :x', N'...'),
// quoted and bracketed identifiers, "--" and "/* */" comments, and the "::"
// scope operator is left exactly as written.
//
// db-lib cannot send an empty string as a parameter value (a zero length
// means NULL), so the markers of the names in emptyTextNames become the
// constant N'' instead; the value is fixed by its emptiness alone, never by
// what a user typed.
QString toServerParameters(QStringView statement, const QStringList &emptyTextNames = {});

} // namespace b2b::tds
