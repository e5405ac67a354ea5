#pragma once

#include "data/columnstore.h"
#include "data/fielddef.h"
#include "data/rowloader.h"
#include "data/sql/backend.h"
#include "data/sql/parameter.h"
#include "data/sql/resultset.h"
#include "data/statements/catalogue.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace b2b::data {

class Connection;

// What a dataset's open gave: the result, the parameters as the call left
// them (a procedure's output values) and, for a fetch with a row layout,
// the first result set's rows already in the dataset's columns (the result
// then holds that set's columns alone).
struct Fetched {
    sql::ExecResult result;
    sql::ParameterList params;
    std::optional<LoadedRows> rows = std::nullopt;

    // The rows read, and a value of the first one by its column's name
    // (NULL without a row or such a column), wherever they were read to:
    // a dataset's columns, or the result for a plain call.
    int rowCount() const;
    QVariant firstRowValue(QStringView name) const;
};

// The request half of a dataset's open: the statement or procedure call
// with a snapshot of its parameters, a plain value that runs on the
// session thread (docs/architecture.md, "Threads"). With a row layout the
// rows are converted into the dataset's columns while they are read.
struct Fetch {
    sql::Call call;
    int timeoutSeconds = 0;
    std::optional<RowLayout> rows = std::nullopt;

    Fetched run(Connection &connection) const;
};

// A named set of rows read over the connection, with a current row: what
// the screens write statements and parameters into, open, read and close.
//
// With a field list the dataset exposes exactly the listed columns, typed
// as listed (a statement that lacks one fails on open); without one it
// exposes whatever the statement returns. Opening an open dataset neither
// re-runs the statement nor moves the cursor. An empty dataset's fields
// read as NULL.
class Dataset : public QObject {
    Q_OBJECT

public:
    using CalcFieldsHandler = std::function<void(Dataset &, int row)>;
    using BeforePostHandler = std::function<void(Dataset &)>;

    Dataset(Connection &connection, const QString &name, QObject *parent = nullptr);

    QString name() const { return objectName(); }

    void setFieldList(const QList<FieldDef> &fields) { m_fieldList = fields; }
    const QList<FieldDef> &fieldList() const { return m_fieldList; }

    // Seconds each command of this dataset may run; 0 (the default) is the
    // connection's query time-out.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }

    // Runs the statement and loads its rows: fetchRequest() and
    // applyFetch() at once, waiting for the answer.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // The two halves of open() for a screen that must not wait: the
    // request, with the master's key bound, taken on the GUI thread and run
    // on the session thread; then its answer loaded here, replacing the
    // rows shown until then. The dataset is open after applyFetch().
    Fetch fetchRequest();
    void applyFetch(Fetched fetched);
    // What fetchRequest() reads the rows into, for a fetch of this
    // dataset's rows made elsewhere.
    RowLayout rowLayout() const { return {name(), m_fieldList}; }

    // --- rows and cursor -------------------------------------------------
    int recordCount() const { return m_store.rowCount(); }
    bool isEmpty() const { return m_store.rowCount() == 0; }
    int recNo() const { return m_current; } // 0-based; -1 when empty
    void setRecNo(int row);
    void first() { setRecNo(0); }
    void last() { setRecNo(recordCount() - 1); }
    void next();
    void prior();
    // True after next() has run past the last row (or when empty).
    bool eof() const { return m_eof; }

    // The columns exposed while open, in order.
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(QStringView name) const;
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }

    // Value of the current row; NULL when the dataset is empty. An unknown
    // field name throws DatabaseError.
    QVariant fieldByName(QStringView name) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView name) const;
    // The row's values by field name.
    QVariantMap record(int row) const;

    // --- computed and edited values ---------------------------------------
    void setCalcFieldsHandler(CalcFieldsHandler handler) { m_calcFields = std::move(handler); }
    void setCalculatedValue(int row, QStringView name, const QVariant &value);

    // Rows edited here are posted back to one table by key, with the row
    // update of the statement catalogue (statements::rowUpdate): only its
    // fields are written, and only those that changed.
    void setUpdateTarget(statements::Id update);
    void setBeforePostHandler(BeforePostHandler handler) { m_beforePost = std::move(handler); }
    // Changes a field of the current row (in memory until post()).
    void setFieldValue(QStringView name, const QVariant &value);
    bool isModified() const { return !m_changed.isEmpty(); }
    // Writes the changed fields of the current row. False when the update
    // reached no row (another client deleted it): the change is then undone
    // here too, so the dataset never shows a value that is stored nowhere.
    bool post();
    void cancel();
    // post() in two halves for a screen that must not wait: the update of
    // the changed fields with its time-out, taken on the GUI thread and run
    // on the session thread (nothing when nothing changed), while the row
    // shows the change whichever row is current; then whether the update
    // reached the row: the change is kept, or undone as post() undoes it.
    // Rows read again meanwhile leave nothing to finish.
    std::optional<Fetch> postRequest();
    void finishPost(bool written);

    // --- master/detail ------------------------------------------------------
    // While both are open, the detail re-reads its rows whenever the master's
    // current row changes, with `param` set from the master's `masterField`.
    void setMaster(Dataset *master, const QString &masterField, const QString &param);
    Dataset *master() const { return m_master; }
    // The master's current value of the master field: the key the next read
    // asks for. NULL without an open master.
    QVariant masterKey() const;
    // A detail with a DetailFollower is read by it, off the GUI thread; it
    // then no longer re-reads itself when the master moves. Counted: two
    // screens of one kind may live at once for a moment.
    void attachFollower() { ++m_followers; }
    void detachFollower() { --m_followers; }

    // Parameters of the next open or execution.
    sql::ParameterList &params() { return m_params; }
    const sql::ParameterList &params() const { return m_params; }

Q_SIGNALS:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowUpdated(int row);

protected:
    // The statement or procedure call that reads the rows.
    virtual sql::Call readCall() const = 0;

    Connection &connection() const { return m_connection; }
    sql::ParameterList m_params;

private:
    void loadRows(LoadedRows rows);
    void computeCalculatedFields(int row);
    void refreshFromMaster();

    Connection &m_connection;
    QList<FieldDef> m_fieldList;
    int m_commandTimeout = 0;
    QList<FieldDef> m_fields;
    ColumnStore m_store;
    int m_current = -1;
    bool m_eof = true;
    bool m_open = false;

    CalcFieldsHandler m_calcFields;
    BeforePostHandler m_beforePost;
    // The catalogue's spelling of a field the update target writes; empty
    // when it writes no such field.
    QString updatableField(QStringView name) const;
    std::optional<statements::Id> m_update;
    QList<int> m_changed; // field indexes changed on the current row
    QVariantList m_originalRow;
    // A change whose update runs on the session thread (postRequest()).
    struct Posting {
        int row;
        QList<int> changed;
        QVariantList originalRow;
    };
    std::optional<Posting> m_posting;

    QPointer<Dataset> m_master;
    QString m_masterField;
    QString m_masterParam;
    int m_followers = 0;
};

// A dataset over a statement with ":NAME" parameters. Assigning a new
// statement clears the parameters; values are then set by name.
class Query : public Dataset {
    Q_OBJECT

public:
    Query(Connection &connection, const QString &name, QObject *parent = nullptr)
        : Dataset(connection, name, parent)
    {}

    void setSql(const QString &statement);
    QString sql() const { return m_sql; }
    void setParam(QStringView name, const QVariant &value) { m_params.bind(name, value); }

    // Runs a statement that returns no rows; returns the rows it touched.
    qint64 execSql();

protected:
    sql::Call readCall() const override;

private:
    QString m_sql;
};

// A dataset over a stored procedure with its declared parameter list.
// Callers set input values by name; after open() or execProc() the
// input/output parameters and the return value hold what the procedure
// gave back.
class StoredProc : public Dataset {
    Q_OBJECT

public:
    StoredProc(Connection &connection, const QString &name, const QString &procedure,
               const QList<sql::ParamSpec> &parameters, QObject *parent = nullptr);
    // A procedure of the statement catalogue, with its declared parameters.
    StoredProc(Connection &connection, const QString &name, statements::Id procedure,
               QObject *parent = nullptr);

    QString procedureName() const { return m_procedure; }
    void setParam(QStringView name, const QVariant &value) { m_params.set(name, value); }
    QVariant param(QStringView name) const { return m_params.value(name); }

    // Calls the procedure for its effect (rows, if any, are not kept).
    void execProc();

protected:
    sql::Call readCall() const override;

private:
    QString m_procedure;
};

} // namespace b2b::data
