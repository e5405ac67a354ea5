#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace b2b::locale {

// Writes a cell value with one of the display patterns the screens give
// their columns and footers, always in the Turkish number format (decimal
// comma, '.' between thousands) whatever the machine's locale.
//
// Number patterns: literal text around one number part made of '#', '0',
// ',' and '.': '0' is a digit that is always written, '#' one that is
// written only when needed, ',' anywhere in the integer part asks for
// thousands separators, '.' marks the decimals. "#,##0.00 TL" writes
// 1234.5 as "1.234,50 TL", "#.00 TL" writes 0.5 as ",50 TL", "##.## Adet"
// writes 2.5 as "2,5 Adet" and 3 as "3 Adet", "0#.00" writes 5 as "05,00".
// Values round half away from zero on their decimal digits (2.675 -> 2,68).
//
// Date patterns (no '#' or '0'): "dd", "d", "mm", "m", "yyyy" (three or more
// y: four digits, so "dd.mm.yyyyy" writes 31.12.2024), "yy", "hh", "nn"
// (minutes), "ss"; anything else is literal.
//
// Without a pattern numbers are written in their shortest form and dates as
// "dd.mm.yyyy" (with the time when it is not midnight). NULL is always
// written as an empty text; a value the pattern does not fit (a text under
// a number pattern) is written as it is.
class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &pattern);

    QString pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }

    QString format(const QVariant &value) const;

private:
    enum class Kind { Plain, Number, Date };
    struct DateToken {
        QChar field; // 'd', 'm', 'y', 'h', 'n', 's', or null for literal text
        int width = 0;
        QString literal;
    };

    void parseNumberPattern(int start);
    void parseDatePattern();
    QString formatNumber(const QVariant &value) const;
    QString formatDate(const QVariant &value) const;

    QString m_pattern;
    Kind m_kind = Kind::Plain;

    QString m_prefix;
    QString m_suffix;
    bool m_grouping = false;
    int m_minIntegerDigits = 0;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;

    QList<DateToken> m_dateTokens;
};

} // namespace b2b::locale
