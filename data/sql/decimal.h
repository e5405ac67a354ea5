#pragma once

#include <QMetaType>
#include <QString>

namespace b2b::sql {

// An exact decimal number as the database holds it (DECIMAL/NUMERIC up to
// precision 38). It is carried as canonical text ("-12.500000": optional
// sign, digits, '.' and exactly scale() fraction digits) so that no value is
// ever squeezed through a double on its way between client and server.
// The client computes in double (toDouble); the exact form is kept for
// transport and display.
class Decimal {
public:
    Decimal() = default;

    // Parses "123", "-0.5", "+12.340"; returns an invalid Decimal for anything else.
    static Decimal fromString(QStringView text);
    // Rounds half away from zero to the given scale, as SQL Server does when
    // a float is converted to decimal.
    static Decimal fromDouble(double value, int scale);

    bool isValid() const { return !m_text.isEmpty(); }
    int scale() const;
    // Number of significant digits before and after the point (without sign).
    int precision() const;
    bool isNegative() const { return m_text.startsWith(u'-'); }

    // The same value at another scale (rounded half away from zero when shorter).
    Decimal rescaled(int scale) const;

    QString toString() const { return m_text; }
    double toDouble() const;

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
