#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::sql {

// An exact decimal number as the database holds it (DECIMAL/NUMERIC up to
// precision 38). It is carried as canonical text ("-12.500000": optional
// sign, digits, '.' and exactly scale() fraction digits) so that no value is
// ever squeezed through a double on its way between client and server.
// Money is computed on it exactly (+, -, *, dividedBy) and rounded where
// the ERP's column takes it; toDouble is for what is only compared or drawn.
class Decimal {
public:
    Decimal() = default;

    // Parses "123", "-0.5", "+12.340"; returns an invalid Decimal for anything else.
    static Decimal fromString(QStringView text);
    // Rounds half away from zero to the given scale, as SQL Server does when
    // a float is converted to decimal.
    static Decimal fromDouble(double value, int scale);
    // A value as the backends and the grid hand it out: a Decimal as it is,
    // an integer exactly, a double through the shortest text that reads back
    // as it (0.1 is 0.1, not the binary value beside it), a text as
    // fromString reads it. NULL and anything else give an invalid Decimal.
    static Decimal fromVariant(const QVariant &value);

    bool isValid() const { return !m_text.isEmpty(); }
    int scale() const;
    // Number of significant digits before and after the point (without sign).
    int precision() const;
    bool isNegative() const { return m_text.startsWith(u'-'); }
    bool isZero() const;

    // The same value at another scale (rounded half away from zero when shorter).
    Decimal rescaled(int scale) const;

    QString toString() const { return m_text; }
    double toDouble() const;

    // The value in whole units of the last place at `scale` (12.34 at scale
    // 3 is 12340), rounded half away from zero when shorter; nothing when
    // invalid or past 64 bits. With fromUnits, how a column of one scale
    // keeps its decimals as plain integers.
    std::optional<qint64> unitsAt(int scale) const;
    static Decimal fromUnits(qint64 units, int scale);

    // Exact arithmetic up to 38 digits. A sum or difference has the larger
    // scale of the two, a product the sum of both. An invalid operand, or a
    // result of more than 38 digits, gives an invalid Decimal.
    friend Decimal operator+(const Decimal &left, const Decimal &right);
    friend Decimal operator-(const Decimal &left, const Decimal &right);
    friend Decimal operator*(const Decimal &left, const Decimal &right);
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    // The quotient rounded half away from zero to `scale` digits; invalid for
    // a zero divisor.
    Decimal dividedBy(const Decimal &divisor, int scale) const;

    // The same text: 1.50 and 1.5 are different Decimals (compare values by
    // rescaling both to one scale).
    friend bool operator==(const Decimal &, const Decimal &) = default;

private:
    explicit Decimal(QString canonical)
        : m_text(std::move(canonical))
    {}
    QString m_text;
};

// Registers the QVariant converters Decimal <-> double / QString. Called once
// by every backend before values are handed out; safe to call repeatedly.
void registerDecimalMetaType();

} // namespace b2b::sql

Q_DECLARE_METATYPE(b2b::sql::Decimal)
