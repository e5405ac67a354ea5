#include "sqlitebackend.h"

#include "columntypes.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "dialectadapter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace b2b::sqlite {

namespace {

// A procedure call runs in a scope of its own, so that a procedure that
// fails halfway leaves none of its writes behind: a savepoint inside the
// caller's transaction (savepoints of one name nest), else a transaction.
struct ProcedureScope {
    const char *begin;
    const char *end;
    const char *rollback;
};
constexpr ProcedureScope insideTransaction{"SAVEPOINT b2b_procedure", "RELEASE b2b_procedure",
                                           "ROLLBACK TO b2b_procedure; RELEASE b2b_procedure"};
// Deferred, so that the searches of several sessions read side by side.
constexpr ProcedureScope readingFirst{"BEGIN", "COMMIT", "ROLLBACK"};
// Holding the write lock from the start: it queues behind other writers on
// the busy time-out instead of failing.
constexpr ProcedureScope writingFirst{"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};

// The procedure read and then had to write beside another session's write:
// SQLite refuses that at once rather than wait into a deadlock, and the
// procedure, rolled back whole, can run again from its start.
struct WriteLockRefused {};

// Runs `call` in `scope`; `fail` throws for a result code of SQLite.
template <typename Call, typename Fail>
sql::ExecResult runInScope(sqlite3 *db, const ProcedureScope &scope, Call &&call, Fail &&fail)
{
    if (const int rc = sqlite3_exec(db, scope.begin, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(rc);
    try {
        sql::ExecResult result = call();
        if (const int rc = sqlite3_exec(db, scope.end, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            fail(rc);
        return result;
    } catch (...) {
        const bool lockRefused = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
        // The procedure's own error is what the caller needs to see; a failing
        // rollback could add nothing to it.
        sqlite3_exec(db, scope.rollback, nullptr, nullptr, nullptr);
        if (lockRefused && &scope == &readingFirst)
            throw WriteLockRefused();
        throw;
    }
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct HandleCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;

QString sqliteMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // constData() of an empty array is "" rather than null, so an empty
    // string stays an empty string and does not become NULL.
    sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void bindValue(sqlite3_stmt *statement, int index, const QString &name, const QVariant &value)
{
    if (!value.isValid()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    if (value.typeId() == qMetaTypeId<sql::Decimal>()) {
        const auto decimal = value.value<sql::Decimal>();
        if (decimal.isValid())
            sqlite3_bind_double(statement, index, decimal.toDouble());
        else
            sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            bindText(statement, index, storedDateTimeText(dateTime));
        else
            sqlite3_bind_null(statement, index);
        return;
    }
    case QMetaType::QString:
        bindText(statement, index, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
        return;
    }
    default:
        throw sql::DatabaseError(QStringLiteral("Desteklenmeyen parametre türü: %1 (%2)")
                                     .arg(name, QLatin1StringView(value.typeName())));
    }
}

void bindParameters(sqlite3_stmt *statement, const sql::ParameterList &params)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char *rawName = sqlite3_bind_parameter_name(statement, index);
        if (!rawName)
            throw sql::DatabaseError(QStringLiteral(
                "Adı olmayan parametre kullanılamaz; parametreler :AD biçiminde yazılır."));
        const QString name = QString::fromUtf8(rawName);
        const sql::Parameter *parameter = params.find(name);
        if (!parameter)
            throw sql::DatabaseError(QStringLiteral("Parametre değeri verilmedi: %1")
                                         .arg(sql::ParameterList::bareName(name)));
        bindValue(statement, index, name, parameter->value);
    }
}

// The value of a result column as SQLite holds it: qlonglong, double,
// QString, QByteArray or NULL.
QVariant storedValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QByteArray(bytes, sqlite3_column_bytes(statement, column));
    }
    default:
        return QVariant();
    }
}

} // namespace

SqliteBackend::SqliteBackend(QString path, std::shared_ptr<const ProcedureCatalog> catalog,
                             const sql::BackendOptions &options)
    : m_path(std::move(path))
    , m_catalog(std::move(catalog))
    , m_options(options)
{
    sql::registerDecimalMetaType();
}

SqliteBackend::~SqliteBackend()
{
    close();
}

void SqliteBackend::createEmpty(const QString &path)
{
    QFile file(path);
    if (file.exists())
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı zaten var: %1").arg(path));
    // SQLite takes a file of length zero for an empty database; NewOnly makes
    // the creation fail rather than truncate a file that appeared meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı oluşturulamadı: %1 (%2)")
                                     .arg(path, file.errorString()));
}

void SqliteBackend::open()
{
    if (m_db)
        return;
    if (!QFileInfo(m_path).isFile())
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı bulunamadı: %1").arg(m_path));

    // Without SQLITE_OPEN_CREATE a missing file is never created; a file the
    // process may not write is opened read-only by SQLite itself. No handle
    // is shared between threads: the search screen's ad job reads over a
    // connection of its own, opened on its worker thread, and the simulator
    // gives every client session its own backend. The serialized mode only
    // keeps a handle safe should one ever be passed to another thread.
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw sql::DatabaseError(
            QStringLiteral("Demo veritabanı açılamadı: %1 (%2)")
                .arg(m_path, db ? sqliteMessage(db.get()) : QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_extended_result_codes(db.get(), 1);
    // The demo tool may hold the file for a moment while it seeds it.
    sqlite3_busy_timeout(db.get(), busyTimeoutMilliseconds());

    // Opening reads nothing yet; reading the schema is what tells a database
    // from a damaged or foreign file. Only reads happen here, so such a file
    // stays as it is.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw sql::DatabaseError(
            QStringLiteral("Demo veritabanı dosyası bozuk veya okunamıyor: %1 (%2)")
                .arg(m_path, sqliteMessage(db.get())));
    if (sqlite3_exec(db.get(), "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw sql::DatabaseError(sqliteMessage(db.get()));
    if (m_catalog)
        m_catalog->registerFunctions(db.get());
    const std::lock_guard lock(m_handleLock);
    m_db = db.release();
}

void SqliteBackend::setCommandTimeout(int seconds)
{
    m_commandTimeoutSeconds = seconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, busyTimeoutMilliseconds());
}

int SqliteBackend::busyTimeoutMilliseconds() const
{
    const qint64 seconds =
        m_commandTimeoutSeconds > 0 ? m_commandTimeoutSeconds : m_options.queryTimeoutSeconds;
    return int(std::min<qint64>(seconds * 1000, std::numeric_limits<int>::max()));
}

void SqliteBackend::close()
{
    if (!m_db)
        return;
    const std::lock_guard lock(m_handleLock);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteBackend::interrupt() noexcept
{
    const std::lock_guard lock(m_handleLock);
    if (m_db)
        sqlite3_interrupt(m_db);
}

bool SqliteBackend::isReadOnly() const
{
    return sqlite3_db_readonly(openedHandle(), "main") == 1;
}

sqlite3 *SqliteBackend::openedHandle() const
{
    if (!m_db)
        throw sql::DatabaseError(
            QStringLiteral("Demo veritabanı bağlantısı açık değil: %1").arg(m_path));
    return m_db;
}

void SqliteBackend::throwError(int code) const
{
    if ((code & 0xff) == SQLITE_READONLY)
        throw sql::DatabaseError(QStringLiteral("Demo veritabanı salt okunur: %1 (%2)")
                                     .arg(m_path, sqliteMessage(m_db)));
    throw sql::DatabaseError(sqliteMessage(m_db));
}

sql::ExecResult SqliteBackend::execute(const QString &statement, const sql::ParameterList &params)
{
    return runClientText(statement, params, nullptr, nullptr);
}

sql::ExecResult SqliteBackend::executeInto(const QString &statement,
                                           const sql::ParameterList &params, sql::RowSink &rows)
{
    return runClientText(statement, params, nullptr, &rows);
}

sql::ExecResult SqliteBackend::executeWithOutputs(const QString &statement,
                                                  sql::ParameterList &params)
{
    return runClientText(statement, params, &params, nullptr);
}

sql::ExecResult SqliteBackend::runClientText(const QString &statement,
                                             const sql::ParameterList &params,
                                             sql::ParameterList *outputs, sql::RowSink *rows)
{
    openedHandle();
    sql::ExecResult result;
    for (const AdaptedStatement &adapted : adaptToSqlite(statement)) {
        if (!adapted.call) {
            runStatements(adapted.sql, params, result, rows);
            continue;
        }
        const ProcedureCall &call = *adapted.call;
        if (!m_catalog || !m_catalog->hasProcedure(call.name))
            throw sql::DatabaseError(QStringLiteral("Saklı yordam bulunamadı: %1").arg(call.name));
        const QList<sql::ParamSpec> declared = m_catalog->parameters(call.name);
        sql::ParameterList arguments = procedureArguments(call, declared, params);
        sql::ExecResult called = runProcedure(call.name, arguments);
        if (rows && !called.resultSets.isEmpty()) {
            sql::sendFirstSet(called, *rows);
            rows = nullptr;
        }
        result.resultSets.append(called.resultSets);
        if (called.rowsAffected >= 0)
            result.rowsAffected = called.rowsAffected;
        result.returnStatus = called.returnStatus;
        if (!outputs)
            continue;
        const QList<QString> targets = argumentTargets(call, declared);
        for (qsizetype i = 0; i < call.arguments.size(); ++i) {
            const ProcedureArgument &argument = call.arguments[i];
            if (argument.output)
                outputs->bind(argument.statementParameter, arguments.value(targets[i]));
        }
        if (!call.returnStatusVariable.isEmpty() && called.returnStatus)
            outputs->bind(call.returnStatusVariable, *called.returnStatus);
    }
    return result;
}

sql::ExecResult SqliteBackend::callProcedure(const QString &name, sql::ParameterList &params)
{
    return runProcedure(plainProcedureName(name), params);
}

QList<sql::ExecResult> SqliteBackend::executeBatch(QList<sql::Call> &calls)
{
    QList<sql::ExecResult> results;
    results.reserve(calls.size());
    for (sql::Call &call : calls) {
        results.append(call.kind == sql::Call::Kind::Procedure
                           ? callProcedure(call.text, call.params)
                           : execute(call.text, call.params));
    }
    return results;
}

void SqliteBackend::beginTransaction()
{
    if (inTransaction())
        throw sql::DatabaseError(QStringLiteral("Bu oturumda zaten açık bir işlem var."));
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteBackend::commitTransaction()
{
    exec(QStringLiteral("COMMIT"));
}

void SqliteBackend::rollbackTransaction() noexcept
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteBackend::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

sql::ExecResult SqliteBackend::runProcedure(const QString &plainName, sql::ParameterList &params)
{
    sqlite3 *db = openedHandle();
    if (!m_catalog || !m_catalog->hasProcedure(plainName))
        throw sql::DatabaseError(QStringLiteral("Saklı yordam bulunamadı: %1").arg(plainName));

    const auto call = [&] { return m_catalog->call(*this, plainName, params); };
    const auto fail = [this](int rc) { throwError(rc); };
    sql::ExecResult result;
    if (inTransaction()) {
        result = runInScope(db, insideTransaction, call, fail);
    } else {
        const sql::ParameterList given = params;
        try {
            result = runInScope(db, readingFirst, call, fail);
        } catch (const WriteLockRefused &) {
            params = given;
            result = runInScope(db, writingFirst, call, fail);
        }
    }
    if (result.returnStatus) {
        for (sql::Parameter &parameter : params.items()) {
            if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
                parameter.value = *result.returnStatus;
        }
    }
    return result;
}

sql::ExecResult SqliteBackend::exec(const QString &sqliteStatement,
                                    const sql::ParameterList &params)
{
    sql::ExecResult result;
    sql::RowSink *noSink = nullptr;
    runStatements(sqliteStatement, params, result, noSink);
    return result;
}

qint64 SqliteBackend::lastInsertId() const
{
    return sqlite3_last_insert_rowid(openedHandle());
}

void SqliteBackend::runStatements(const QString &sqliteText, const sql::ParameterList &params,
                                  sql::ExecResult &result, sql::RowSink *&rows)
{
    sqlite3 *db = openedHandle();
    const QByteArray utf8 = sqliteText.toUtf8();
    const char *next = utf8.constData();
    const char *const end = next + utf8.size();

    while (next < end) {
        sqlite3_stmt *raw = nullptr;
        const int prepared = sqlite3_prepare_v2(db, next, int(end - next), &raw, &next);
        if (prepared != SQLITE_OK)
            throwError(prepared);
        if (!raw)
            continue; // only whitespace or a comment was left
        const Statement statement(raw);
        bindParameters(raw, params);

        const int columnCount = sqlite3_column_count(raw);
        sql::ResultSet set;
        QList<bool> declared;
        for (int column = 0; column < columnCount; ++column) {
            ColumnLabel label = splitTypeHint(QString::fromUtf8(sqlite3_column_name(raw, column)));
            if (!label.type)
                label.type =
                    typeFromDeclaration(QString::fromUtf8(sqlite3_column_decltype(raw, column)));
            declared.append(label.type.has_value());
            set.columns.append(sql::Column{label.name, label.type.value_or(sql::TypeInfo{})});
        }

        // Straight into the sink when every column's type is known up front.
        sql::RowSink *const streamTo =
            columnCount > 0 && !declared.contains(false) ? std::exchange(rows, nullptr) : nullptr;
        if (streamTo)
            streamTo->beginRows(set.columns);
        const sqlite3_int64 changesBefore = sqlite3_total_changes64(db);
        int stepped;
        while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
            if (streamTo) {
                for (int column = 0; column < columnCount; ++column)
                    streamTo->addValue(
                        clientValue(storedValue(raw, column), set.columns[column].type));
                streamTo->endRow();
                continue;
            }
            QVariantList row;
            row.reserve(columnCount);
            for (int column = 0; column < columnCount; ++column) {
                const QVariant stored = storedValue(raw, column);
                row.append(declared[column] ? clientValue(stored, set.columns[column].type)
                                            : stored);
            }
            set.rows.append(row);
        }
        if (stepped != SQLITE_DONE)
            throwError(stepped);

        if (columnCount > 0) {
            // A computed column learns its type from the values it holds.
            for (int column = 0; column < columnCount; ++column) {
                if (declared[column])
                    continue;
                QList<QVariant> values;
                for (const QVariantList &row : std::as_const(set.rows))
                    values.append(row[column]);
                const sql::TypeInfo type = typeFromValues(values);
                set.columns[column].type = type;
                for (QVariantList &row : set.rows)
                    row[column] = clientValue(row[column], type);
            }
            if (rows) {
                sql::sendRows(set, *rows);
                rows = nullptr;
            }
            result.resultSets.append(set);
        } else if (!sqlite3_stmt_readonly(raw)) {
            // sqlite3_changes() keeps the count of an earlier statement after
            // one that changes no row (a CREATE), hence the comparison.
            result.rowsAffected =
                sqlite3_total_changes64(db) == changesBefore ? 0 : sqlite3_changes64(db);
        }
    }
}

} // namespace b2b::sqlite
