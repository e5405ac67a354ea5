#pragma once

#include <QLocale>
#include <QString>

namespace b2b::locale {

// The dealers work on Turkish systems, so numbers are always written the
// Turkish way (decimal comma, '.' between thousands) whatever the machine's
// own locale says.
QLocale turkishLocale();

// Makes the Turkish locale the program's default (QLocale()), for widgets and
// every QLocale().toString() alike. Called once at start.
void useTurkishNumberFormat();

// The shortest form: up to 15 significant digits, no trailing zeros, no
// thousands separators, a minus sign for negative values
// (2.73 -> "2,73", 1234.57 -> "1234,57", -50 -> "-50").
QString formatShortest(double value);

// Fixed point with the given number of decimals and no thousands separators
// (1234.567 -> "1234,57").
QString formatFixed(double value, int decimals = 2);

// Fixed point with thousands separators, as amounts are shown in grids
// (1234567.5 -> "1.234.567,50").
QString formatGrouped(double value, int decimals = 2);

} // namespace b2b::locale
