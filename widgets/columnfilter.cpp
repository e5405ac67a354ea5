/*
 * Decides whether a grid cell passes a column's filter, and describes that filter in words. A
 * ColumnFilter is none, one exact value compared by locale::values::key, blanks, non-blanks, or a
 * custom pair of FilterConditions joined by And or Or. A FilterCondition folds its operand and
 * parses it as a number and as a date once, in its constructor. Its accepts then tests the cell's
 * raw value for blanks, numbers and dates, and its shown text for the text operators.
 */
#include "widgets/columnfilter.h"

#include "core/locale/cellvalues.h"
#include "widgets/gridtexts.h"

#include <QCollator>
#include <QLocale>

namespace b2b::widgets {

namespace {

QString quoted(const QString &text)
{
    return u'\'' + text + u'\'';
}

// Reduces a difference to -1, 0 or 1, so number order has the same form as the collator's result.
int sign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// The dealer's LIKE pattern as an anchored expression; the pattern was
// folded to upper case already, the cell text is folded too.
QRegularExpression likeExpression(const QString &folded)
{
    QString pattern = folded;
    // Without a wildcard the pattern matches anywhere: "AB" becomes "%AB%".
    if (!pattern.contains(u'%') && !pattern.contains(u'_'))
        pattern = u'%' + pattern + u'%';
    QString expression;
    // '%' becomes ".*" and '_' one character, while every other character is escaped, so "A_C%"
    // gives "A.C.*", anchored at both ends.
    for (QChar c : std::as_const(pattern)) {
        if (c == u'%')
            expression += QStringLiteral(".*");
        else if (c == u'_')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // DotMatchesEverything lets '%' and '_' match line breaks in the cell text too.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QList<FilterOperator> filterOperators()
{
    return {
        FilterOperator::Equal,       FilterOperator::NotEqual,      FilterOperator::Less,
        FilterOperator::LessOrEqual, FilterOperator::Greater,       FilterOperator::GreaterOrEqual,
        FilterOperator::Like,        FilterOperator::NotLike,       FilterOperator::Between,
        FilterOperator::NotBetween,  FilterOperator::Blank,         FilterOperator::NotBlank,
        FilterOperator::BeginsWith,  FilterOperator::NotBeginsWith, FilterOperator::EndsWith,
        FilterOperator::NotEndsWith, FilterOperator::Contains,      FilterOperator::NotContains};
}

QString operatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return GridTexts::equals();
    case FilterOperator::NotEqual:
        return GridTexts::notEquals();
    case FilterOperator::Less:
        return GridTexts::less();
    case FilterOperator::LessOrEqual:
        return GridTexts::lessOrEqual();
    case FilterOperator::Greater:
        return GridTexts::greater();
    case FilterOperator::GreaterOrEqual:
        return GridTexts::greaterOrEqual();
    case FilterOperator::Like:
        return GridTexts::like();
    case FilterOperator::NotLike:
        return GridTexts::notLike();
    case FilterOperator::Between:
        return GridTexts::between();
    case FilterOperator::NotBetween:
        return GridTexts::notBetween();
    case FilterOperator::Blank:
        return GridTexts::isBlank();
    case FilterOperator::NotBlank:
        return GridTexts::isNotBlank();
    case FilterOperator::BeginsWith:
        return GridTexts::beginsWith();
    case FilterOperator::NotBeginsWith:
        return GridTexts::notBeginsWith();
    case FilterOperator::EndsWith:
        return GridTexts::endsWith();
    case FilterOperator::NotEndsWith:
        return GridTexts::notEndsWith();
    case FilterOperator::Contains:
        return GridTexts::contains();
    case FilterOperator::NotContains:
        return GridTexts::notContains();
    }
    // Reached only for a value that no case names; it gives an empty text.
    return {};
}

bool operatorTakesValue(FilterOperator op)
{
    // Blank and NotBlank test the cell alone; every other operator needs a first value.
    return op != FilterOperator::Blank && op != FilterOperator::NotBlank;
}

bool operatorTakesSecondValue(FilterOperator op)
{
    return op == FilterOperator::Between || op == FilterOperator::NotBetween;
}

// The operands are parsed here once rather than for each cell; an operand that is no number or no
// date leaves m_number or m_date empty, which compareWith and fitsValuesLike test.
FilterCondition::FilterCondition(FilterOperator op, const QString &value,
                                 const QString &secondValue)
    : m_op(op)
    , m_value(value)
    , m_secondValue(secondValue)
    , m_folded(locale::values::foldCase(value))
    , m_number(locale::values::parseNumber(value))
    , m_secondNumber(locale::values::parseNumber(secondValue))
    , m_date(locale::values::parseDate(value))
    , m_secondDate(locale::values::parseDate(secondValue))
{
    // Only Like and NotLike build an expression; for the other operators m_likePattern stays
    // default.
    if (op == FilterOperator::Like || op == FilterOperator::NotLike)
        m_likePattern = likeExpression(m_folded);
}

std::optional<int> FilterCondition::compareWith(const QVariant &raw, const QString &shown,
                                                const QString &operand,
                                                const std::optional<double> &number,
                                                const std::optional<QDateTime> &date) const
{
    // The raw value picks the kind of comparison. A number cell against an operand that is no
    // number gives no order, and so does a date cell against a non-date. Cell 15 with operand "10"
    // gives sign(5) = 1.
    if (locale::values::isNumber(raw)) {
        if (!number)
            return std::nullopt;
        return sign(locale::values::toNumber(raw) - *number);
    }
    if (locale::values::isDate(raw)) {
        if (!date)
            return std::nullopt;
        const QDateTime cell = locale::values::toDateTime(raw);
        return cell < *date ? -1 : (*date < cell ? 1 : 0);
    }
    // Any other cell compares its shown text with the operand, both folded, by Turkish collation;
    // the static collator is built on first use.
    static const QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    return collator.compare(locale::values::foldCase(shown), locale::values::foldCase(operand));
}

bool FilterCondition::accepts(const QVariant &raw, const QString &shown) const
{
    const bool blank = locale::values::isBlank(raw);
    switch (m_op) {
    case FilterOperator::Blank:
        return blank;
    case FilterOperator::NotBlank:
        return !blank;
    default:
        break;
    }
    // The text operators work on the folded shown text against m_folded, so case does not decide a
    // match.
    const QString folded = locale::values::foldCase(shown);
    switch (m_op) {
    case FilterOperator::Like:
        return m_likePattern.match(folded).hasMatch();
    case FilterOperator::NotLike:
        return !m_likePattern.match(folded).hasMatch();
    case FilterOperator::BeginsWith:
        return folded.startsWith(m_folded);
    case FilterOperator::NotBeginsWith:
        return !folded.startsWith(m_folded);
    case FilterOperator::EndsWith:
        return folded.endsWith(m_folded);
    case FilterOperator::NotEndsWith:
        return !folded.endsWith(m_folded);
    case FilterOperator::Contains:
        return folded.contains(m_folded);
    case FilterOperator::NotContains:
        return !folded.contains(m_folded);
    default:
        break;
    }
    // A blank cell has no value to compare: it is unequal to every value
    // and lies in no range.
    if (blank)
        return m_op == FilterOperator::NotEqual || m_op == FilterOperator::NotBetween;
    const std::optional<int> order = compareWith(raw, shown, m_value, m_number, m_date);
    // Inside means both operands are comparable, the cell is at least the first and at most the
    // second. Between 10 and 20 with cell 15 gives order 1 and upper -1, so it is inside; with
    // reversed bounds nothing is inside.
    if (m_op == FilterOperator::Between || m_op == FilterOperator::NotBetween) {
        const std::optional<int> upper =
            compareWith(raw, shown, m_secondValue, m_secondNumber, m_secondDate);
        const bool inside = order && upper && *order >= 0 && *upper <= 0;
        return m_op == FilterOperator::Between ? inside : !inside;
    }
    // No order means the cell and the operand are of different kinds; only NotEqual counts that as
    // a pass.
    if (!order)
        return m_op == FilterOperator::NotEqual;
    switch (m_op) {
    case FilterOperator::Equal:
        return *order == 0;
    case FilterOperator::NotEqual:
        return *order != 0;
    case FilterOperator::Less:
        return *order < 0;
    case FilterOperator::LessOrEqual:
        return *order <= 0;
    case FilterOperator::Greater:
        return *order > 0;
    case FilterOperator::GreaterOrEqual:
        return *order >= 0;
    default:
        return false;
    }
}

// The comparing operators fit a number or date sample only when the first operand parsed as that
// kind, and Between needs the second too. Text and blank operators fit any column.
bool FilterCondition::fitsValuesLike(const QVariant &sample) const
{
    switch (m_op) {
    case FilterOperator::Equal:
    case FilterOperator::NotEqual:
    case FilterOperator::Less:
    case FilterOperator::LessOrEqual:
    case FilterOperator::Greater:
    case FilterOperator::GreaterOrEqual:
        break;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        if (locale::values::isNumber(sample) && !m_secondNumber)
            return false;
        if (locale::values::isDate(sample) && !m_secondDate)
            return false;
        break;
    default:
        return true;
    }
    if (locale::values::isNumber(sample))
        return m_number.has_value();
    if (locale::values::isDate(sample))
        return m_date.has_value();
    return true;
}

QString FilterCondition::description() const
{
    // Operator text, then the quoted operands: Between 1 and 5 reads the operator, '1', the
    // and-word, '5'.
    QString text = operatorText(m_op);
    if (operatorTakesValue(m_op))
        text += u' ' + quoted(m_value);
    if (operatorTakesSecondValue(m_op))
        text += u' ' + GridTexts::andWord() + u' ' + quoted(m_secondValue);
    return text;
}

ColumnFilter ColumnFilter::byValue(const QVariant &value, const QString &shown)
{
    ColumnFilter filter;
    filter.m_kind = Kind::Value;
    // accepts compares only the key; the shown text is kept for description.
    filter.m_key = locale::values::key(value);
    filter.m_shown = shown;
    return filter;
}

ColumnFilter ColumnFilter::blanks()
{
    ColumnFilter filter;
    filter.m_kind = Kind::Blanks;
    return filter;
}

ColumnFilter ColumnFilter::nonBlanks()
{
    ColumnFilter filter;
    filter.m_kind = Kind::NonBlanks;
    return filter;
}

ColumnFilter ColumnFilter::custom(const FilterCondition &first,
                                  const std::optional<FilterCondition> &second, bool joinWithOr)
{
    ColumnFilter filter;
    filter.m_kind = Kind::Custom;
    filter.m_first = first;
    filter.m_second = second;
    filter.m_or = joinWithOr;
    return filter;
}

bool ColumnFilter::needsShownText() const
{
    // Only custom conditions read the shown text; the other kinds use the raw value alone.
    return m_kind == Kind::Custom;
}

bool ColumnFilter::accepts(const QVariant &raw, const QString &shown) const
{
    switch (m_kind) {
    case Kind::None:
        return true;
    case Kind::Value:
        return locale::values::key(raw) == m_key;
    case Kind::Blanks:
        return locale::values::isBlank(raw);
    case Kind::NonBlanks:
        return !locale::values::isBlank(raw);
    case Kind::Custom:
        break;
    }
    // The first condition always runs; the second runs only when || or && needs it.
    const bool first = m_first.accepts(raw, shown);
    if (!m_second)
        return first;
    if (m_or)
        return first || m_second->accepts(raw, shown);
    return first && m_second->accepts(raw, shown);
}

QString ColumnFilter::description(const QString &caption) const
{
    // Every part names the column in brackets, e.g. "[Tutar]"; a custom pair repeats it before the
    // second condition.
    const QString column = u'[' + caption + u']';
    switch (m_kind) {
    case Kind::None:
        return {};
    case Kind::Value:
        return column + u' ' + GridTexts::equals() + u' ' + quoted(m_shown);
    case Kind::Blanks:
        return column + u' ' + GridTexts::isBlank();
    case Kind::NonBlanks:
        return column + u' ' + GridTexts::isNotBlank();
    case Kind::Custom:
        break;
    }
    QString text = column + u' ' + m_first.description();
    if (m_second) {
        text += u' ' + (m_or ? GridTexts::boxOr() : GridTexts::boxAnd()) + u' ' + column + u' '
                + m_second->description();
    }
    return text;
}

} // namespace b2b::widgets
