/*
 * Holds one result in memory as a column store and moves a current row over it. open() builds a
 * Fetch with fetchRequest(), from the subclass's readCall() plus the master key, runs it on the
 * Connection and passes the Fetched to applyFetch(), which loads the rows, computes calculated
 * fields and emits opened. Edits go through setFieldValue() with a snapshot of the row; post()
 * sends one update for the changed columns, and finishPost() keeps or undoes them by the answer.
 * Query and StoredProc differ in the call they build and in their direct execSql() and execProc().
 */
#include "dataset.h"

#include "data/connection.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/statements/catalogue.h"
#include "platform/heap.h"

#include <QDateTime>

namespace b2b::data {

using sql::DatabaseError;
using sql::FieldType;

namespace {

// From this many rows on, memory the rows leave behind (the backend's
// rows after a load, the columns after a close) goes back to the system
// at once rather than staying with the program.
constexpr int kBigResultRows = 10'000;

} // namespace

Dataset::Dataset(Connection &connection, const QString &name, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    setObjectName(name);
}

Fetched Fetch::run(Connection &connection) const
{
    // The parameters are copied into the result because callProcedure writes output values into
    // the list it is given; applyFetch() then makes them the dataset's own.
    Fetched fetched{{}, call.params};
    std::optional<RowLoader> loader;
    // With a row layout the rows stream into a RowLoader while the backend reads them; without one
    // they stay in result.resultSets, and applyFetch() converts them.
    if (rows)
        loader.emplace(*rows);
    sql::RowSink *sink = loader ? &*loader : nullptr;
    fetched.result = call.kind == sql::Call::Kind::Procedure
                         ? connection.callProcedure(call.text, fetched.params, timeoutSeconds, sink)
                         : connection.execute(call.text, fetched.params, timeoutSeconds, sink);
    if (loader)
        fetched.rows = loader->finish();
    return fetched;
}

void Dataset::open()
{
    if (m_open)
        return;
    // If the fetch throws, applyFetch() is never reached and the dataset stays closed.
    applyFetch(fetchRequest().run(m_connection));
}

int Fetched::rowCount() const
{
    if (rows)
        return rows->store.rowCount();
    return result.resultSets.isEmpty() ? 0 : int(result.resultSets.constFirst().rows.size());
}

QVariant Fetched::firstRowValue(QStringView name) const
{
    if (rowCount() == 0)
        return {};
    if (!rows)
        return result.resultSets.constFirst().value(0, name);
    for (int i = 0; i < rows->fields.size(); ++i) {
        if (rows->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return rows->store.value(0, i);
    }
    return {};
}

Fetch Dataset::fetchRequest()
{
    // While the master is closed the parameter keeps whatever was bound before.
    if (m_master && m_master->isOpen())
        m_params.bind(m_masterParam, masterKey());
    return Fetch{readCall(), m_commandTimeout, rowLayout()};
}

void Dataset::applyFetch(Fetched fetched)
{
    close();
    m_params = std::move(fetched.params);
    if (!fetched.rows) {
        // Read whole: converted here, each of the backend's rows let go as
        // soon as it is in the columns.
        RowLoader loader(rowLayout());
        sql::sendFirstSet(fetched.result, loader);
        fetched.rows = loader.finish();
    }
    loadRows(std::move(*fetched.rows));
    m_open = true;
    Q_EMIT opened();
    Q_EMIT currentRowChanged(m_current);
}

void Dataset::close()
{
    if (!m_open)
        return;
    m_open = false;
    // Counted before the store is replaced, because the new empty store always reports 0 rows; the
    // columns are released before returnFreedMemory() runs.
    const bool big = m_store.rowCount() >= kBigResultRows;
    m_store = ColumnStore();
    if (big)
        platform::returnFreedMemory();
    m_fields.clear();
    m_changed.clear();
    m_posting.reset();
    m_current = -1;
    m_eof = true;
    Q_EMIT closed();
}

void Dataset::loadRows(LoadedRows rows)
{
    m_fields = std::move(rows.fields);
    m_store = std::move(rows.store);
    // The rows read are in the columns alone now; what their reading left
    // free goes back to the system.
    if (m_store.rowCount() >= kBigResultRows)
        platform::returnFreedMemory();
    for (int row = 0; row < m_store.rowCount(); ++row)
        computeCalculatedFields(row);
    m_current = m_store.rowCount() == 0 ? -1 : 0;
    m_eof = m_store.rowCount() == 0;
    m_changed.clear();
    m_posting.reset();
}

void Dataset::computeCalculatedFields(int row)
{
    // Calculated columns are reset to null first, so a handler that skips a field leaves null
    // rather than a value computed before an edit.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].calculated)
            m_store.set(row, i, QVariant());
    }
    if (m_calcFields)
        m_calcFields(*this, row);
}

void Dataset::setRecNo(int row)
{
    if (isEmpty())
        return;
    // With 5 rows, setRecNo(9) lands on row 4 and setRecNo(-2) on row 0; eof is cleared even when
    // the row does not change.
    row = std::clamp(row, 0, recordCount() - 1);
    m_eof = false;
    if (row == m_current)
        return;
    // Unposted edits of the row being left are undone, not kept.
    if (isModified())
        cancel();
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

void Dataset::next()
{
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setRecNo(m_current + 1);
}

void Dataset::prior()
{
    if (m_current > 0)
        setRecNo(m_current - 1);
}

int Dataset::fieldIndex(QStringView name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_store.value(row, column);
}

QVariant Dataset::value(int row, QStringView name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(
            QStringLiteral("%1: '%2' alanı bulunamadı.").arg(this->name()).arg(name));
    return value(row, column);
}

QVariantMap Dataset::record(int row) const
{
    QVariantMap values;
    for (int column = 0; column < m_fields.size(); ++column)
        values.insert(m_fields[column].name, value(row, column));
    return values;
}

QVariant Dataset::fieldByName(QStringView name) const
{
    if (!m_open && m_fieldList.isEmpty())
        throw DatabaseError(QStringLiteral("%1: veri kümesi kapalı.").arg(this->name()));
    // A closed dataset with a field list answers null for its own fields; any other name falls
    // through to value(-1, name), which throws because m_fields is empty after close().
    if (!m_open) {
        // A closed dataset with a field list still knows its fields.
        for (const FieldDef &f : m_fieldList) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return QVariant();
        }
    }
    return value(m_current, name);
}

void Dataset::setCalculatedValue(int row, QStringView name, const QVariant &value)
{
    const int column = fieldIndex(name);
    if (column < 0 || !m_fields[column].calculated)
        throw DatabaseError(
            QStringLiteral("%1: '%2' hesaplanan bir alan değil.").arg(this->name()).arg(name));
    m_store.set(row, column, value);
}

void Dataset::setUpdateTarget(statements::Id update)
{
    m_update = update;
}

QString Dataset::updatableField(QStringView name) const
{
    if (!m_update)
        return {};
    // The name is returned as the update statement spells it, because postRequest() uses that
    // spelling both as the assigned column and as the parameter name.
    for (const QString &field : statements::rowUpdate(*m_update).fields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return {};
}

void Dataset::setFieldValue(QStringView name, const QVariant &value)
{
    if (m_current < 0)
        throw DatabaseError(QStringLiteral("%1: değiştirilecek kayıt yok.").arg(this->name()));
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(
            QStringLiteral("%1: '%2' alanı bulunamadı.").arg(this->name()).arg(name));
    if (updatableField(m_fields[column].name).isEmpty())
        throw DatabaseError(QStringLiteral("%1: '%2' alanı değiştirilemez.")
                                .arg(this->name(), m_fields[column].name));
    // The row is snapshotted only on the first change, so after several edits cancel() still
    // restores the values as loaded; each column enters m_changed once, in first-edit order.
    if (m_changed.isEmpty())
        m_originalRow = m_store.row(m_current);
    m_store.set(m_current, column, value);
    if (!m_changed.contains(column))
        m_changed.append(column);
}

void Dataset::cancel()
{
    if (m_changed.isEmpty())
        return;
    for (int column : std::as_const(m_changed))
        m_store.set(m_current, column, m_originalRow[column]);
    m_changed.clear();
}

bool Dataset::post()
{
    const std::optional<Fetch> write = postRequest();
    if (!write)
        return true;
    qint64 rows = 0;
    try {
        rows = write->run(connection()).result.rowsAffected;
    } catch (...) {
        finishPost(false);
        throw;
    }
    // A backend that does not count the rows (-1) is taken at its word.
    finishPost(rows != 0);
    return rows != 0;
}

std::optional<Fetch> Dataset::postRequest()
{
    if (m_changed.isEmpty())
        return std::nullopt;
    // The handler runs before the changed columns are read, so fields it sets go out in the same
    // statement.
    if (m_beforePost)
        m_beforePost(*this);

    // m_update is set whenever m_changed is non-empty, since setFieldValue only accepts fields the
    // update target lists.
    const int keyColumn = fieldIndex(statements::rowUpdate(*m_update).key);
    statements::Shape shape;
    sql::ParameterList params;
    for (int column : std::as_const(m_changed)) {
        const QString field = updatableField(m_fields[column].name);
        shape.assigned.append(field);
        params.bind(field, value(m_current, column));
    }
    params.bind(statements::kRowKey, value(m_current, keyColumn));
    // m_changed is emptied so further edits take a new snapshot, while m_posting keeps the row,
    // columns and snapshot that finishPost() needs to undo this one.
    m_posting = Posting{m_current, std::exchange(m_changed, {}), m_originalRow};
    return Fetch{sql::Call::statement(statements::text(*m_update, shape), params),
                 m_commandTimeout};
}

void Dataset::finishPost(bool written)
{
    if (!m_posting)
        return;
    const Posting posting = *std::exchange(m_posting, std::nullopt);
    if (!written) {
        for (int column : posting.changed)
            m_store.set(posting.row, column, posting.originalRow[column]);
        return;
    }
    computeCalculatedFields(posting.row);
    Q_EMIT rowUpdated(posting.row);
}

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &param)
{
    // Every connection from the old master to this dataset is dropped before the new link is made;
    // passing a null master only unlinks.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_masterParam = param;
    if (master)
        connect(master, &Dataset::currentRowChanged, this, &Dataset::refreshFromMaster);
}

QVariant Dataset::masterKey() const
{
    if (!m_master || !m_master->isOpen())
        return {};
    return m_master->fieldByName(m_masterField);
}

void Dataset::refreshFromMaster()
{
    // A closed detail stays closed when its master moves; only an open one is reopened, and that
    // reopen binds the new master key.
    if (m_followers > 0 || !m_open || !m_master || !m_master->isOpen())
        return;
    close();
    open();
}

// --- Query -------------------------------------------------------------------

void Query::setSql(const QString &statement)
{
    // Closing and emptying the parameters means any binding must happen after setSql.
    close();
    m_sql = statement;
    m_params = sql::ParameterList();
}

sql::Call Query::readCall() const
{
    return sql::Call::statement(m_sql, m_params);
}

qint64 Query::execSql()
{
    return connection().execute(m_sql, m_params, commandTimeout()).rowsAffected;
}

// --- StoredProc ----------------------------------------------------------------

StoredProc::StoredProc(Connection &connection, const QString &name, const QString &procedure,
                       const QList<sql::ParamSpec> &parameters, QObject *parent)
    : Dataset(connection, name, parent)
    , m_procedure(procedure)
{
    m_params = sql::ParameterList(parameters);
}

StoredProc::StoredProc(Connection &connection, const QString &name, statements::Id procedure,
                       QObject *parent)
    : StoredProc(connection, name, statements::statement(procedure).text,
                 parseParamList(statements::statement(procedure).parameters), parent)
{}

sql::Call StoredProc::readCall() const
{
    return sql::Call::procedure(m_procedure, m_params);
}

void StoredProc::execProc()
{
    // Output parameters land in m_params, since callProcedure takes the list by reference; the
    // returned result is discarded.
    connection().callProcedure(m_procedure, m_params, commandTimeout());
}

} // namespace b2b::data
