/*
 * A spin box whose value is its own text. Typing is limited to blanks, a sign, digits, points and
 * commas. The arrows step the whole number that wholeNumber reads from the text, kept within
 * ±m_limit. The box keeps no value apart from its line edit.
 */
#include "catalogue/quantitybox.h"

#include "catalogue/quantity.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace b2b::catalogue {

QuantityBox::QuantityBox(int limit, QWidget *parent)
    : QAbstractSpinBox(parent)
    , m_limit(limit)
{
    // Passes the line edit's edits on as the box's own textChanged signal, so listeners see
    // exactly what was typed.
    connect(lineEdit(), &QLineEdit::textChanged, this, &QuantityBox::textChanged);
}

void QuantityBox::setValue(int value)
{
    lineEdit()->setText(QString::number(value));
}

QValidator::State QuantityBox::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    static const QRegularExpression typeable(QStringLiteral("^ *[+-]?[0-9.,]*$"));
    // Every text the pattern matches is Acceptable, never Intermediate, so half-typed texts such
    // as "-" or "1," stay in the box as typed.
    return typeable.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

void QuantityBox::stepBy(int steps)
{
    const std::optional<qint64> value = wholeNumber();
    if (!value)
        return;
    // The sum is taken in qint64 before clamping: with limit 10, a value of 9 stepped by +3 gives
    // 12, which is clamped to 10.
    const qint64 stepped = std::clamp<qint64>(*value + steps, -m_limit, m_limit);
    lineEdit()->setText(QString::number(stepped));
}

QAbstractSpinBox::StepEnabled QuantityBox::stepEnabled() const
{
    // A number beyond the limit is left for the add to refuse, not stepped
    // back into range.
    const std::optional<qint64> value = wholeNumber();
    if (!value || *value > m_limit || *value < -m_limit)
        return StepNone;
    StepEnabled enabled = StepNone;
    if (*value < m_limit)
        enabled |= StepUpEnabled;
    if (*value > -m_limit)
        enabled |= StepDownEnabled;
    return enabled;
}

std::optional<qint64> QuantityBox::wholeNumber() const
{
    bool ok = false;
    // Plain digits, with or without blanks around them or a sign, are read directly. Anything else
    // goes to readQuantity.
    const qint64 value = text().trimmed().toLongLong(&ok);
    if (ok)
        return value;
    // "1.500" steps from the number the add reads in it.
    const QuantityReading reading = readQuantity(text());
    if (reading.quantity && reading.whole)
        return static_cast<qint64>(*reading.quantity);
    return std::nullopt;
}

} // namespace b2b::catalogue
