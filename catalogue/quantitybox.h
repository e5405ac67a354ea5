#pragma once

#include <QAbstractSpinBox>
#include <optional>

namespace b2b::catalogue {

// The detail viewer's quantity box: a spin box for whole numbers that holds
// exactly what the dealer typed. A QSpinBox would read "1,5" as 15 (the
// comma taken for a thousands separator), cut 99999999999 down to its
// maximum and put its last value back into an emptied box on Enter; the
// add must see the text itself to refuse such a quantity. So this box
// leaves its text alone: it takes blanks, a sign and digits, and also
// points and commas, read as every typed quantity is read
// (catalogue::readQuantity): points between thousands, and a decimal comma
// that the viewer says is refused instead of silently joining the digits
// around it. Letters are not taken. The arrows step a whole number within
// ±`limit`.
class QuantityBox : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit QuantityBox(int limit, QWidget *parent = nullptr);

    void setValue(int value);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    // The text as a whole number, if it is one.
    std::optional<qint64> wholeNumber() const;

    int m_limit;
};

} // namespace b2b::catalogue
