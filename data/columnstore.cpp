/*
 * Keeps a dataset's rows column by column in compact typed buffers. ColumnStore makes one
 * StoredColumn per field type and hands each appended row's values to them. StoredColumn::append
 * pushes a NULL placeholder, then put converts the value when asked and tries store. When store
 * refuses, becomeVariants rewrites the whole column as QVariants. Text columns deduplicate through
 * a hash set whose hash and equality read the column's own character buffer, so a column must stay
 * where it was built.
 */
#include "data/columnstore.h"

#include "data/sql/decimal.h"

#include <QDateTime>
#include <QHashFunctions>
#include <bit>

namespace b2b::data {

using sql::FieldType;

namespace {

// Marks a NULL text row; it never equals a real id, which indexes m_textStarts.
constexpr quint32 kNoText = 0xffffffffu;
// Texts are looked up for repeats over the first rows; a column whose texts
// mostly differ there (codes, numbers) stops looking.
constexpr int kRepeatSampleRows = 1024;

// Both an invalid QVariant and a null one of any type count as NULL.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The wall-clock time as milliseconds: the database's times carry no zone.
qint64 wallClock(const QDateTime &time)
{
    // Julian day times 86,400,000 plus the milliseconds of the day: day 2451545 at 00:00:01 gives
    // 211,813,488,001,000.
    return time.date().toJulianDay() * 86'400'000 + time.time().msecsSinceStartOfDay();
}

QDateTime fromWallClock(qint64 milliseconds)
{
    // Floor division, so negative values work: -1 gives day -1 and time 86,399,999 ms.
    const qint64 day =
        milliseconds >= 0 ? milliseconds / 86'400'000 : -((-milliseconds - 1) / 86'400'000) - 1;
    // Built in local time, the only spec store accepts, so a round trip keeps the value.
    return QDateTime(QDate::fromJulianDay(day),
                     QTime::fromMSecsSinceStartOfDay(int(milliseconds - day * 86'400'000)));
}

} // namespace

// Blob and any other type start as variants. Text columns get a repeat index whose hash and
// equality hold this pointer.
StoredColumn::StoredColumn(const sql::TypeInfo &type, bool converting)
    : m_type(type)
    , m_converting(converting)
{
    switch (type.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        m_storage = Storage::Integer;
        break;
    case FieldType::BigInt:
        m_storage = Storage::BigInt;
        break;
    case FieldType::Boolean:
        m_storage = Storage::Boolean;
        break;
    case FieldType::Float:
        m_storage = Storage::Double;
        break;
    case FieldType::Decimal:
        m_storage = Storage::Decimal;
        break;
    case FieldType::DateTime:
        m_storage = Storage::DateTime;
        break;
    case FieldType::Text:
    case FieldType::ByteText:
    case FieldType::LongText:
        m_storage = Storage::Text;
        m_repeated = std::make_unique<std::unordered_set<quint32, TextHash, TextEqual>>(
            64, TextHash{this}, TextEqual{this});
        break;
    case FieldType::Blob:
    default:
        m_storage = Storage::Variant;
        break;
    }
}

// What a dataset with a field list makes of a value for the field's type.
QVariant StoredColumn::converted(const QVariant &value) const
{
    if (isNull(value))
        return QVariant();
    switch (m_type.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return value.toInt();
    case FieldType::BigInt:
        return value.toLongLong();
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Float:
        return value.toDouble();
    // A Decimal input stays exact. Anything else goes through double at the column's scale, for
    // example 1.5 at scale 2 becomes 1.50.
    case FieldType::Decimal: {
        const sql::Decimal d = value.metaType() == QMetaType::fromType<sql::Decimal>()
                                   ? value.value<sql::Decimal>()
                                   : sql::Decimal::fromDouble(value.toDouble(), m_type.scale);
        return QVariant::fromValue(d.rescaled(m_type.scale));
    }
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Text:
    case FieldType::ByteText:
    case FieldType::LongText:
        return value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    }
    // Reached only for types not listed above; such a value is returned unchanged.
    return value;
}

void StoredColumn::append(const QVariant &value)
{
    // The count and a NULL placeholder come first, so put can index row m_rows - 1.
    ++m_rows;
    switch (m_storage) {
    case Storage::Variant:
        m_variants.append(QVariant());
        break;
    case Storage::Text:
        m_textIds.push_back(kNoText);
        m_null.push_back(true);
        break;
    default:
        m_words.push_back(0);
        m_null.push_back(true);
        break;
    }
    put(m_rows - 1, value, m_converting);
    // Checked once, at the 1024th row: above 768 distinct texts the index is dropped, and later
    // texts are stored without looking for repeats.
    if (m_repeated && m_rows == kRepeatSampleRows
        && m_repeated->size() > size_t(kRepeatSampleRows) * 3 / 4)
        m_repeated.reset();
}

void StoredColumn::put(int row, const QVariant &value, bool convert)
{
    // unitsAt gives none when the value does not fit at the column's scale; the general path below
    // then decides.
    if (m_storage == Storage::Decimal && convert && !isNull(value)
        && value.metaType() == QMetaType::fromType<sql::Decimal>()) {
        // The common case of a decimal column, without a trip through text.
        if (const auto units = value.value<sql::Decimal>().unitsAt(m_type.scale)) {
            m_null[size_t(row)] = false;
            m_words[size_t(row)] = *units;
            return;
        }
    }
    // If the typed store refuses, the whole column turns into variants and keeps this value as it
    // is.
    const QVariant stored = convert ? converted(value) : value;
    if (store(row, stored))
        return;
    becomeVariants();
    m_variants[row] = stored;
}

bool StoredColumn::store(int row, const QVariant &value)
{
    const size_t at = size_t(row);
    if (m_storage == Storage::Variant) {
        m_variants[row] = value;
        return true;
    }
    if (isNull(value)) {
        m_null[at] = true;
        if (m_storage == Storage::Text)
            m_textIds[at] = kNoText;
        return true;
    }
    qint64 word = 0;
    switch (m_storage) {
    case Storage::Integer:
        // The type must match exactly: a string "5" unconverted in an Integer column makes the
        // column variants.
        if (value.metaType().id() != QMetaType::Int)
            return false;
        word = value.toInt();
        break;
    case Storage::BigInt:
        if (value.metaType().id() != QMetaType::LongLong)
            return false;
        word = value.toLongLong();
        break;
    case Storage::Boolean:
        if (value.metaType().id() != QMetaType::Bool)
            return false;
        word = value.toBool();
        break;
    case Storage::Double: {
        if (value.metaType().id() != QMetaType::Double)
            return false;
        // The double's bits are kept, so value() returns exactly the same double.
        word = std::bit_cast<qint64>(value.toDouble());
        break;
    }
    case Storage::Decimal: {
        if (value.metaType() != QMetaType::fromType<sql::Decimal>())
            return false;
        const sql::Decimal decimal = value.value<sql::Decimal>();
        // Only a decimal of the column's scale comes back the same.
        const std::optional<qint64> units =
            decimal.scale() == m_type.scale ? decimal.unitsAt(m_type.scale) : std::nullopt;
        if (!units)
            return false;
        word = *units;
        break;
    }
    case Storage::DateTime: {
        if (value.metaType().id() != QMetaType::QDateTime)
            return false;
        const QDateTime time = value.toDateTime();
        // A UTC or offset time would come back as local time, so it is refused.
        if (!time.isValid() || time.timeSpec() != Qt::LocalTime)
            return false;
        word = wallClock(time);
        break;
    }
    case Storage::Text:
        if (value.metaType().id() != QMetaType::QString)
            return false;
        m_textIds[at] = textId(value.toString());
        m_null[at] = false;
        return true;
    case Storage::Variant:
        break;
    }
    m_words[at] = word;
    m_null[at] = false;
    return true;
}

quint32 StoredColumn::textId(QStringView text)
{
    // The text is added, then taken back if it is there already.
    const auto id = quint32(m_textStarts.size() - 1);
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    m_textStarts.push_back(quint32(m_chars.size()));
    if (!m_repeated)
        return id;
    // The hash and equality read m_chars, so the text must be appended before the lookup.
    const auto [found, inserted] = m_repeated->insert(id);
    if (inserted)
        return id;
    // For a repeat, the copy just added is cut off and the earlier id is returned.
    m_chars.resize(m_textStarts[id]);
    m_textStarts.pop_back();
    return *found;
}

size_t StoredColumn::TextHash::operator()(quint32 id) const
{
    const quint32 start = column->m_textStarts[id];
    return qHash(QStringView(column->m_chars.data() + start, column->m_textStarts[id + 1] - start));
}

bool StoredColumn::TextEqual::operator()(quint32 a, quint32 b) const
{
    const auto text = [this](quint32 id) {
        const quint32 start = column->m_textStarts[id];
        return QStringView(column->m_chars.data() + start, column->m_textStarts[id + 1] - start);
    };
    return text(a) == text(b);
}

QVariant StoredColumn::value(int row) const
{
    const size_t at = size_t(row);
    if (m_storage == Storage::Variant)
        return m_variants[row];
    if (m_null[at])
        return QVariant();
    // Text columns keep no words, so word is 0 for them and unused.
    const qint64 word = m_words.empty() ? 0 : m_words[at];
    switch (m_storage) {
    case Storage::Integer:
        return int(word);
    case Storage::BigInt:
        return qlonglong(word);
    case Storage::Boolean:
        return word != 0;
    case Storage::Double:
        return std::bit_cast<double>(word);
    case Storage::Decimal:
        return QVariant::fromValue(sql::Decimal::fromUnits(word, m_type.scale));
    case Storage::DateTime:
        return fromWallClock(word);
    case Storage::Text: {
        const quint32 id = m_textIds[at];
        const quint32 start = m_textStarts[id];
        return QString(reinterpret_cast<const QChar *>(m_chars.data() + start),
                       qsizetype(m_textStarts[id + 1] - start));
    }
    case Storage::Variant:
        break;
    }
    return QVariant();
}

void StoredColumn::becomeVariants()
{
    // Every row is read through value() before the typed buffers are cleared, so each keeps its
    // QVariant.
    QVariantList values;
    values.reserve(m_rows);
    for (int row = 0; row < m_rows; ++row)
        values.append(value(row));
    m_storage = Storage::Variant;
    m_variants = std::move(values);
    m_repeated.reset();
    m_null = {};
    m_words = {};
    m_textIds = {};
    m_chars = {};
    // Resets to the single start entry that textId's id arithmetic needs.
    m_textStarts = {0};
}

void StoredColumn::finishLoading()
{
    // After loading, set() on a text column still appends its characters but no longer finds
    // repeats.
    m_repeated.reset();
    m_words.shrink_to_fit();
    m_textIds.shrink_to_fit();
    m_chars.shrink_to_fit();
    m_textStarts.shrink_to_fit();
}

ColumnStore::ColumnStore(const QList<sql::TypeInfo> &types, bool converting)
{
    // Reserved so emplace_back never moves a column out from under its TextHash and TextEqual
    // pointers.
    m_columns.reserve(size_t(types.size()));
    for (const sql::TypeInfo &type : types)
        m_columns.emplace_back(type, converting);
}

void ColumnStore::appendRow(const std::function<QVariant(int column)> &valueOf)
{
    // valueOf is called once per column, in column order.
    for (size_t column = 0; column < m_columns.size(); ++column)
        m_columns[column].append(valueOf(int(column)));
    // Rows are counted here as well, so a store without columns still counts rows.
    ++m_rows;
}

void ColumnStore::finishLoading()
{
    for (StoredColumn &column : m_columns)
        column.finishLoading();
}

QVariantList ColumnStore::row(int row) const
{
    QVariantList values;
    values.reserve(qsizetype(m_columns.size()));
    // Values come out in column order, one per column, NULL as an invalid QVariant.
    for (const StoredColumn &column : m_columns)
        values.append(column.value(row));
    return values;
}

} // namespace b2b::data
