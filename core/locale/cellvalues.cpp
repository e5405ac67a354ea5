/*
 * Gives cell values typed meaning: blank, number or date tests, ordering, matching keys, Turkish
 * case folding and parsing of typed input. The Turkish locale and its collator are built once as
 * function statics and shared by compare() and parseNumber().
 */
#include "core/locale/cellvalues.h"

#include "data/sql/decimal.h"

#include <QCollator>
#include <QLocale>

namespace b2b::locale::values {

namespace {

const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

const QCollator &turkishCollator()
{
    static const QCollator collator(turkish());
    return collator;
}

bool isDecimal(const QVariant &value)
{
    // Exact decimals are a registered type, not one of Qt's built-in ids, so they are matched by
    // meta type.
    return value.metaType() == QMetaType::fromType<sql::Decimal>();
}

} // namespace

bool isBlank(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // Only a text can be blank by its content; a zero or false of another type is not blank.
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    return false;
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return isDecimal(value);
    }
}

bool isDate(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate;
}

double toNumber(const QVariant &value)
{
    if (isDecimal(value))
        return value.value<sql::Decimal>().toDouble();
    return value.toDouble();
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

int compare(const QVariant &left, const QVariant &right)
{
    // Unlike isBlank(), only NULL counts here, and a text of blanks is ordered as text. With one
    // side NULL the result is rightBlank − leftBlank: NULL against a value gives −1, so NULL sorts
    // first, and two NULLs are equal.
    const bool leftBlank = !left.isValid() || left.isNull();
    const bool rightBlank = !right.isValid() || right.isNull();
    if (leftBlank || rightBlank)
        return int(rightBlank) - int(leftBlank);
    // Numbers of any kind, decimals included, are compared as doubles.
    if (isNumber(left) && isNumber(right)) {
        const double a = toNumber(left);
        const double b = toNumber(right);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (isDate(left) && isDate(right)) {
        const QDateTime a = toDateTime(left);
        const QDateTime b = toDateTime(right);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (left.metaType().id() == QMetaType::Bool && right.metaType().id() == QMetaType::Bool)
        return int(left.toBool()) - int(right.toBool());
    // Anything else falls back to collating the two texts, including mixed kinds such as a number
    // against a text.
    return turkishCollator().compare(left.toString(), right.toString());
}

QString key(const QVariant &value)
{
    if (isBlank(value))
        return {};
    // 'g' with 15 significant digits gives one spelling per value: a decimal 12.50 and a double
    // 12.5 both become "12.5".
    if (isNumber(value))
        return QString::number(toNumber(value), 'g', 15);
    if (isDate(value))
        return toDateTime(value).toString(Qt::ISODateWithMs);
    return value.toString();
}

QString foldCase(const QString &text)
{
    // Unicode upper case is right for Turkish except for the dotted i; the
    // locale's own upper-casing would be right too, but far too slow for a
    // filter over 100,000 rows.
    QString dotted = text;
    dotted.replace(u'i', u'\u0130');
    return dotted.toUpper();
}

std::optional<double> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The Turkish reading is tried first, so "1.234,5" gives 1234.5. The C locale's reading is
    // tried only when the Turkish one fails.
    double number = turkish().toDouble(trimmed, &ok);
    if (ok)
        return number;
    // A point with no comma is read as a decimal point: "12.5" is what a
    // dealer means when pasting a number from elsewhere.
    number = QLocale::c().toDouble(trimmed, &ok);
    if (ok)
        return number;
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The formats are tried in order and the first valid result wins. Without a time part the
    // result is at midnight, and empty or unmatched text gives no value.
    for (const auto *format :
         {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDateTime parsed = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

} // namespace b2b::locale::values
