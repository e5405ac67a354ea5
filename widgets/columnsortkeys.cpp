/*
 * Gives each row of one column a number to sort by, so later comparisons never touch the model.
 * The constructor reads every row once through the Reader and settles on one kind for the whole
 * column: the kind shared by all non-blank values, or text as soon as two kinds meet. Numbers,
 * wall-clock milliseconds and booleans become keys directly. Texts go through placeTexts, which
 * collates each distinct text once. The header's compare and less, the drop-down's list of
 * distinct values and the single-row update all work on the keys and blank flags built here.
 */
#include "widgets/columnsortkeys.h"

#include "core/locale/cellvalues.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>

namespace b2b::widgets {

namespace {

const QCollator &turkishCollator()
{
    // A function-local static, so the Turkish collator is built on the first call and shared by
    // every column after that.
    static const QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    return collator;
}

// The wall-clock time as a number: the database's date-times carry no time
// zone, so they are ordered as written, without a trip through the local zone.
double wallClockMilliseconds(const QDateTime &time)
{
    // Julian day times 86,400,000 plus milliseconds since midnight. Two times on consecutive days
    // at the same clock time differ by exactly 86,400,000. Present-day Julian days (about 2.4
    // million) give about 2.1e14, well below 2^53, so a double holds the value exactly.
    return double(time.date().toJulianDay()) * 86'400'000.0 + time.time().msecsSinceStartOfDay();
}

} // namespace

ColumnSortKeys::Kind ColumnSortKeys::kindOf(const QVariant &value)
{
    // Invalid and null variants are blanks, tested first so the kind tests below only ever see
    // real values.
    if (!value.isValid() || value.isNull())
        return Kind::Blank;
    if (locale::values::isNumber(value))
        return Kind::Number;
    if (locale::values::isDate(value))
        return Kind::Date;
    if (value.metaType().id() == QMetaType::Bool)
        return Kind::Boolean;
    return Kind::Text;
}

ColumnSortKeys::ColumnSortKeys(int rows, const Reader &read)
{
    std::vector<QVariant> values;
    values.reserve(size_t(rows));
    // Sized before the loop so each row's blank flag can be written by index as it is read.
    m_blank.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        values.push_back(read(row));
        const Kind kind = kindOf(values.back());
        m_blank[size_t(row)] = kind == Kind::Blank;
        if (kind == Kind::Blank || kind == m_kind)
            continue;
        // The first non-blank value sets the kind, and any later value of another kind turns the
        // column to Text for good. For example, Number, blank, Date gives Text.
        m_kind = m_kind == Kind::Blank ? kind : Kind::Text;
    }
    m_keys.resize(size_t(rows));
    // Text columns, including mixed ones, are keyed by the places of their values' toString texts.
    if (m_kind == Kind::Text) {
        placeTexts(values);
        return;
    }
    for (size_t row = 0; row < values.size(); ++row) {
        // An all-blank column keeps Kind::Blank but then has every row flagged blank, so keyOf's
        // empty Blank case is never dereferenced here.
        if (!m_blank[row])
            m_keys[row] = *keyOf(values[row]);
    }
}

void ColumnSortKeys::placeTexts(const std::vector<QVariant> &values)
{
    // Collate each distinct text once, then number them in that order.
    QStringList distinct;
    // Stays -1 for blank rows, which are never looked up again.
    std::vector<int> distinctOfRow(values.size(), -1);
    for (size_t row = 0; row < values.size(); ++row) {
        if (m_blank[row])
            continue;
        const QString text = values[row].toString();
        auto found = m_textPlaces.constFind(text);
        if (found == m_textPlaces.cend()) {
            found = m_textPlaces.insert(text, double(distinct.size()));
            distinct.append(text);
        }
        distinctOfRow[row] = int(*found);
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(distinct.size()));
    for (const QString &text : std::as_const(distinct))
        keys.push_back(turkishCollator().sortKey(text));
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // Texts that collate alike share a place, as they compare equal.
    std::vector<double> placeOf(keys.size());
    double place = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The place rises only when neighbours collate differently. For example, sorted keys "a",
        // "A" (equal), "b" get places 0, 0, 1, and m_placeCount becomes 2.
        if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
            ++place;
        placeOf[size_t(order[i])] = place;
    }
    m_placeCount = order.empty() ? 0 : int(place) + 1;
    for (qsizetype i = 0; i < distinct.size(); ++i)
        m_textPlaces[distinct[i]] = placeOf[size_t(i)];
    for (size_t row = 0; row < values.size(); ++row) {
        if (!m_blank[row])
            m_keys[row] = placeOf[size_t(distinctOfRow[row])];
    }
}

std::optional<double> ColumnSortKeys::keyOf(const QVariant &value) const
{
    switch (m_kind) {
    case Kind::Blank:
        return std::nullopt;
    case Kind::Number:
        return locale::values::toNumber(value);
    case Kind::Date:
        return wallClockMilliseconds(locale::values::toDateTime(value));
    case Kind::Boolean:
        return double(value.toBool());
    case Kind::Text: {
        // A text the column did not hold when built has no place, so update refuses it.
        const auto place = m_textPlaces.constFind(value.toString());
        if (place == m_textPlaces.cend())
            return std::nullopt;
        return *place;
    }
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

std::vector<int> ColumnSortKeys::firstRowOfEachValue() const
{
    std::vector<int> rows;
    if (m_kind == Kind::Text) {
        // The places of the texts number them in order already.
        std::vector<int> firstRow(size_t(m_placeCount), -1);
        for (int row = 0; row < rowCount(); ++row) {
            if (isBlank(row))
                continue;
            // Places are whole numbers from 0 to m_placeCount - 1, so a key can index firstRow
            // directly. Texts that collate alike share one entry, namely the lowest row holding
            // any of them.
            int &first = firstRow[size_t(m_keys[size_t(row)])];
            if (first < 0)
                first = row;
        }
        for (int row : firstRow) {
            if (row >= 0)
                rows.push_back(row);
        }
        return rows;
    }
    for (int row = 0; row < rowCount(); ++row) {
        if (!isBlank(row))
            rows.push_back(row);
    }
    // A stable sort keeps the lowest row first among equal keys, so unique below keeps that row.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return less(a, b); });
    rows.erase(
        std::unique(rows.begin(), rows.end(), [this](int a, int b) { return compare(a, b) == 0; }),
        rows.end());
    return rows;
}

bool ColumnSortKeys::update(int row, const QVariant &value)
{
    if (row < 0 || row >= rowCount())
        return false;
    const Kind kind = kindOf(value);
    // A blank fits any column. Its old key is left in place, but compare checks the blank flags
    // first.
    if (kind == Kind::Blank) {
        m_blank[size_t(row)] = true;
        return true;
    }
    // A Text column takes any kind through toString. Any other column, including an all-blank one,
    // refuses a new kind, so the caller must rebuild.
    if (kind != m_kind && m_kind != Kind::Text)
        return false;
    const std::optional<double> key = keyOf(value);
    if (!key)
        return false;
    m_blank[size_t(row)] = false;
    m_keys[size_t(row)] = *key;
    return true;
}

} // namespace b2b::widgets
