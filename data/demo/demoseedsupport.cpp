/*
 * Gives the seed its shared helpers: pattern filling for Random, the stored text form of dates,
 * and a wrapper around one prepared SQLite statement, plus a one-shot execute. A Statement is
 * prepared once. Each run binds parameters 1 to n, steps, then resets and clears the bindings, so
 * the next run starts from nothing bound. Every SQLite failure is turned into sql::DatabaseError,
 * carrying the engine's message.
 */
#include "demoseedsupport.h"

#include "data/sql/databaseerror.h"

#include <sqlite3.h>

namespace b2b::demo::seed {

// Each '#' or '@' uses up one random number. Editing a pattern therefore shifts every value drawn
// after it from the same seed.
QString Random::fill(QStringView pattern)
{
    QString text;
    text.reserve(pattern.size());
    for (const QChar c : pattern) {
        if (c == u'#')
            text.append(QChar(u'0' + between(0, 9)));
        else if (c == u'@')
            text.append(QChar(u'A' + between(0, 25)));
        else
            text.append(c);
    }
    return text;
}

QString dateTimeText(const QDate &date, int hour, int minute, int second)
{
    // The QTime is built without milliseconds, so the text always ends in ".000".
    return QDateTime(date, QTime(hour, minute, second))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

Statement::Statement(sqlite3 *db, const char *sql)
    : m_db(db)
{
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times. The length
    // -1 reads the SQL up to its terminating NUL.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr)
        != SQLITE_OK)
        fail();
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::bind(int index, int value)
{
    sqlite3_bind_int(m_statement, index, value);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
}

void Statement::bind(int index, bool value)
{
    sqlite3_bind_int(m_statement, index, value ? 1 : 0);
}

void Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because utf8 is destroyed when
    // the method returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const QByteArray &blob)
{
    sqlite3_bind_blob(m_statement, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, Null)
{
    sqlite3_bind_null(m_statement, index);
}

void Statement::bind(int index, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        bind(index, Null());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // Int and Bool are widened to a 64-bit bind, so true is stored as 1.
        bind(index, value.toLongLong());
        break;
    case QMetaType::Double:
        bind(index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        bind(index, value.toByteArray());
        break;
    default:
        // Any other type, QString and QDate among them, is bound as the text from toString.
        bind(index, value.toString());
        break;
    }
}

qint64 Statement::step()
{
    // SQLITE_ROW is accepted too, so a statement that returns rows does not throw; only its first
    // row is stepped.
    const int code = sqlite3_step(m_statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW)
        fail();
    // Resetting and clearing here means a run that binds fewer parameters leaves the rest NULL,
    // not holding the previous row's values.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // The rowid is the connection's last insert, so a statement that inserts nothing returns the
    // key of an earlier insert.
    return sqlite3_last_insert_rowid(m_db);
}

void Statement::fail() const
{
    throw sql::DatabaseError(QStringLiteral("Demo verisi yazılamadı: ")
                             + QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void execute(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec may leave error null, in which case the connection's message is used
        // instead. The buffer is freed before the throw.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw sql::DatabaseError(QStringLiteral("Demo verisi yazılamadı: ") + message);
    }
}

} // namespace b2b::demo::seed
