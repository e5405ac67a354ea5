#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace b2b::widgets {

// One sort key per row of a column, read once and compared as often as a
// sort or the drop-down needs: a comparison is then a look at two numbers,
// never two cells copied out of the model and turned into text. The order
// is the grid's order of cell values (blanks first, numbers by value, dates
// by time, texts by Turkish collation).
//
// A text column keeps, for every row, the place of its text among the
// column's distinct texts in collation order: a column repeats its texts
// (names, brands, states), so only the distinct ones are collated, once,
// and sorting compares places. A column whose values are not all of one
// kind (numbers beside texts) is ordered by the texts of its values.
class ColumnSortKeys {
public:
    using Reader = std::function<QVariant(int row)>;

    ColumnSortKeys(int rows, const Reader &read);

    int rowCount() const { return int(m_blank.size()); }
    bool isBlank(int row) const { return m_blank[size_t(row)] != 0; }
    // <0, 0 or >0, as the rows' values order.
    int compare(int left, int right) const
    {
        const size_t l = size_t(left);
        const size_t r = size_t(right);
        if (m_blank[l] || m_blank[r])
            return int(m_blank[r] != 0) - int(m_blank[l] != 0);
        return m_keys[l] < m_keys[r] ? -1 : (m_keys[r] < m_keys[l] ? 1 : 0);
    }
    bool less(int left, int right) const { return compare(left, right) < 0; }

    // One row of every distinct non-blank value, in order: what the
    // column's drop-down lists.
    std::vector<int> firstRowOfEachValue() const;

    // Takes a row's new value; false when the value does not fit the keys
    // (another kind, or a text the column did not hold), and the keys must
    // be read anew.
    bool update(int row, const QVariant &value);

private:
    enum class Kind { Blank, Number, Date, Boolean, Text };

    static Kind kindOf(const QVariant &value);
    // The key of a non-blank value of the column's kind.
    std::optional<double> keyOf(const QVariant &value) const;
    void placeTexts(const std::vector<QVariant> &values);

    Kind m_kind = Kind::Blank;
    std::vector<char> m_blank;
    // Numbers, dates (milliseconds of the wall-clock time), booleans, or
    // the places of texts in collation order.
    std::vector<double> m_keys;
    QHash<QString, double> m_textPlaces;
    int m_placeCount = 0;
};

} // namespace b2b::widgets
