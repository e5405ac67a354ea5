#pragma once

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::widgets {

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like, // '_' stands for one character, '%' for any run; no wildcard: anywhere in the text
    NotLike,
    Between, // both ends included
    NotBetween,
    Blank,
    NotBlank,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Contains,
    NotContains,
};

// The operators in the order the custom filter dialog offers them.
QList<FilterOperator> filterOperators();
QString operatorText(FilterOperator op);
bool operatorTakesValue(FilterOperator op);
bool operatorTakesSecondValue(FilterOperator op);

// One condition on a column's cells as the dealer typed it. Numbers and
// dates are compared by value when the cell holds one, texts by their
// shown text regardless of case (Turkish rules).
class FilterCondition {
public:
    FilterCondition() = default;
    FilterCondition(FilterOperator op, const QString &value = {}, const QString &secondValue = {});

    FilterOperator op() const { return m_op; }
    QString value() const { return m_value; }
    QString secondValue() const { return m_secondValue; }

    bool accepts(const QVariant &raw, const QString &shown) const;
    // Whether the typed values can be compared with cells like `sample`: a
    // number column needs numbers for "küçük", a date column dates.
    bool fitsValuesLike(const QVariant &sample) const;
    QString description() const;

private:
    std::optional<int> compareWith(const QVariant &raw, const QString &shown,
                                   const QString &operand, const std::optional<double> &number,
                                   const std::optional<QDateTime> &date) const;

    FilterOperator m_op = FilterOperator::Equal;
    QString m_value;
    QString m_secondValue;
    QString m_folded;
    std::optional<double> m_number;
    std::optional<double> m_secondNumber;
    std::optional<QDateTime> m_date;
    std::optional<QDateTime> m_secondDate;
    QRegularExpression m_likePattern;
};

// The filter of one column: a value picked from the drop-down, blanks,
// non-blanks, or one or two custom conditions joined by VE/VEYA.
class ColumnFilter {
public:
    enum class Kind { None, Value, Blanks, NonBlanks, Custom };

    ColumnFilter() = default;
    static ColumnFilter byValue(const QVariant &value, const QString &shown);
    static ColumnFilter blanks();
    static ColumnFilter nonBlanks();
    static ColumnFilter custom(const FilterCondition &first,
                               const std::optional<FilterCondition> &second = std::nullopt,
                               bool joinWithOr = false);

    Kind kind() const { return m_kind; }
    bool isActive() const { return m_kind != Kind::None; }
    // Whether accepts() reads the shown text (it need not be made otherwise).
    bool needsShownText() const;
    bool accepts(const QVariant &raw, const QString &shown) const;
    // "[Marka] eşit 'BOSCH'", for the filter bar.
    QString description(const QString &caption) const;

    const FilterCondition &first() const { return m_first; }
    const std::optional<FilterCondition> &second() const { return m_second; }
    bool joinsWithOr() const { return m_or; }

private:
    Kind m_kind = Kind::None;
    QString m_key;
    QString m_shown;
    FilterCondition m_first;
    std::optional<FilterCondition> m_second;
    bool m_or = false;
};

} // namespace b2b::widgets
