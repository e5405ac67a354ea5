#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// How the grid reads the values of its cells: the data layer hands out
// QVariants (ints, doubles, exact decimals, date-times, texts; invalid for
// NULL), and sorting, filtering and summaries must treat them by what they
// are, not by their text.
namespace b2b::locale::values {

// NULL, or a text of blanks only.
bool isBlank(const QVariant &value);
bool isNumber(const QVariant &value);
bool isDate(const QVariant &value);
// Exact decimals convert through their own digits.
double toNumber(const QVariant &value);
QDateTime toDateTime(const QVariant &value);

// Orders two cell values: blanks first, numbers by value, dates by time,
// texts by Turkish collation. Returns <0, 0 or >0.
int compare(const QVariant &left, const QVariant &right);

// The text under which equal cell values meet, for filtering by value and
// for the distinct values of a column (12.50 as a decimal and 12.5 as a
// double are the same value). Blanks give an empty key.
QString key(const QVariant &value);

// Upper case by Turkish rules ("i" -> "İ", "ı" -> "I"), so that texts
// compare regardless of case the way a Turkish reader expects.
QString foldCase(const QString &text);

// A number as a dealer types it: "1.234,5", "1234,5", "-3" or "12.5".
std::optional<double> parseNumber(const QString &text);
// A date as the grid shows it: "31.12.2024", optionally with "HH:mm[:ss]".
std::optional<QDateTime> parseDate(const QString &text);

} // namespace b2b::locale::values
