#pragma once

#include "data/sql/fieldtype.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace b2b::data {

// One column of a dataset's rows, held by type rather than as a QVariant
// per cell: integers, booleans, doubles, date-times and decimals (as whole
// units of the column's scale) as one 64-bit word a row, texts as an index
// into the column's characters, where a text that repeats is kept once.
// What goes in comes out as the same QVariant (type and value); a value the
// column cannot keep so (a decimal past 64 bits, a time with a time zone, a
// value of another type) turns the column into plain QVariants, so nothing
// is ever lost.
//
// A converting column's rows are converted to its field type as they are
// appended, as a dataset with a field list reads them; a value set later
// (an edit, a computed value) is always converted.
class StoredColumn {
public:
    StoredColumn(const sql::TypeInfo &type, bool converting);

    int rowCount() const { return m_rows; }
    void append(const QVariant &value);
    void set(int row, const QVariant &value) { put(row, value, true); }
    QVariant value(int row) const;
    // The load is over: the index of repeated texts is let go.
    void finishLoading();

private:
    enum class Storage { Integer, BigInt, Boolean, Double, Decimal, DateTime, Text, Variant };

    void put(int row, const QVariant &value, bool convert);
    QVariant converted(const QVariant &value) const;
    // Stores a value of the column's type; false when it does not fit.
    bool store(int row, const QVariant &value);
    void becomeVariants();
    quint32 textId(QStringView text);

    sql::TypeInfo m_type;
    bool m_converting;
    Storage m_storage;
    int m_rows = 0;
    std::vector<bool> m_null;
    std::vector<qint64> m_words;
    // Texts: per row the number of its text; the texts' characters one
    // after the other, and where each begins (one entry past the last).
    std::vector<quint32> m_textIds;
    std::vector<char16_t> m_chars;
    std::vector<quint32> m_textStarts{0};
    struct TextHash {
        const StoredColumn *column;
        size_t operator()(quint32 id) const;
    };
    struct TextEqual {
        const StoredColumn *column;
        bool operator()(quint32 a, quint32 b) const;
    };
    std::unique_ptr<std::unordered_set<quint32, TextHash, TextEqual>> m_repeated;
    QVariantList m_variants;
};

// The rows of a dataset, column by column.
class ColumnStore {
public:
    ColumnStore() = default;
    ColumnStore(const QList<sql::TypeInfo> &types, bool converting);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    void appendRow(const std::function<QVariant(int column)> &valueOf);
    void finishLoading();
    QVariant value(int row, int column) const { return m_columns[size_t(column)].value(row); }
    void set(int row, int column, const QVariant &value)
    {
        m_columns[size_t(column)].set(row, value);
    }
    QVariantList row(int row) const;

private:
    // Reserved once: a column's index of repeated texts points back at it.
    std::vector<StoredColumn> m_columns;
    int m_rows = 0;
};

} // namespace b2b::data
