#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace b2b::demo::seed {

// A pseudo-random sequence that is the same on every platform and library
// (std::uniform_*_distribution is not), so that one seed always yields the
// same demo database. SplitMix64.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number from `low` to `high`, both included.
    int between(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }
    // A number in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * unit(); }
    bool chance(double probability) { return unit() < probability; }
    template <typename T> const T &pick(const QList<T> &items)
    {
        return items.at(between(0, int(items.size()) - 1));
    }
    // Fills a pattern: '#' becomes a digit, '@' an upper-case letter, anything
    // else stays ("GDB####" -> "GDB1745").
    QString fill(QStringView pattern);

private:
    std::uint64_t m_state;
};

// Amounts are stored rounded to the scale of their column.
inline double roundTo(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

// The stored text form of DATETIME columns.
QString dateTimeText(const QDate &date, int hour = 0, int minute = 0, int second = 0);

// A NULL argument of Statement::run.
struct Null {};

// One prepared statement that is bound and stepped many times: the seed
// writes hundreds of thousands of rows, and preparing each would cost more
// than writing it. Failures throw sql::DatabaseError.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds the arguments in order, runs the statement and returns the key of
    // the inserted row.
    template <typename... Args> qint64 run(const Args &...args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return step();
    }

    // The same with a list of values of any length.
    qint64 runList(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values[i]);
        return step();
    }

private:
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, bool value);
    void bind(int index, const QString &value);
    void bind(int index, const char16_t *value) { bind(index, QString::fromUtf16(value)); }
    void bind(int index, const QByteArray &blob);
    void bind(int index, Null);
    // NULL, text, whole number, number or blob, by the variant's type.
    void bind(int index, const QVariant &value);
    qint64 step();
    [[noreturn]] void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Runs one statement without parameters (used for the transaction).
void execute(sqlite3 *db, const char *sql);

} // namespace b2b::demo::seed
