#pragma once

#include "data/sql/parameter.h"
#include "data/sql/resultset.h"

struct sqlite3;

namespace b2b::sqlite {

// What procedure code may do on the embedded database: run statements in
// SQLite's own dialect (no client-dialect rewriting) with ":NAME"
// parameters, and read the key of the last inserted row.
class NativeSession {
public:
    virtual ~NativeSession() = default;
    virtual sql::ExecResult exec(const QString &sqliteStatement,
                                 const sql::ParameterList &params = {}) = 0;
    virtual qint64 lastInsertId() const = 0;
    virtual sqlite3 *handle() const = 0;
};

// The stored procedures and scalar functions of an embedded database. The
// SQLite backend knows no procedure itself: the demo ERP hands it its
// catalogue, and calls by name are routed here.
class ProcedureCatalog {
public:
    virtual ~ProcedureCatalog() = default;

    // Registers the scalar functions (e.g. GET_ISKONTOLU_FIYAT) on a freshly
    // opened database handle.
    virtual void registerFunctions(sqlite3 *db) const = 0;

    virtual bool hasProcedure(QStringView name) const = 0;

    // The procedure's declared parameters in order (names with '@'), so that
    // a positional "EXEC name :A, :B" can be matched to them.
    virtual QList<sql::ParamSpec> parameters(QStringView name) const = 0;

    // Runs the procedure. `params` arrive as the caller declared them (names
    // with '@', any order the caller keeps); the procedure reads inputs by
    // name, writes InputOutput values back, and returns its result sets and
    // return status. Throws sql::DatabaseError with a readable message.
    virtual sql::ExecResult call(NativeSession &session, QStringView name,
                                 sql::ParameterList &params) const = 0;
};

} // namespace b2b::sqlite
