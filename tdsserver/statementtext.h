#pragma once

#include "data/sql/sqltokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace b2b::tdsserver {

// What a statement of a batch asks for, told by its first word.
enum class StatementKind {
    Query,            // anything the embedded database runs
    Exec,             // EXEC / EXECUTE of a procedure
    SessionSetting,   // SET ...: the session options of a server
    Assignment,       // SET :NAME = expression (a variable after toDataLayerMarkers)
    Declare,          // DECLARE :NAME type, ... (variables of the batch, NULL at first)
    UseDatabase,      // USE name
    BeginTransaction, // BEGIN TRAN[SACTION]
    Commit,           // COMMIT [TRAN[SACTION] | WORK]
    Rollback,         // ROLLBACK [TRAN[SACTION] | WORK]
};

// One declaration of sp_executesql's @params ("@B nvarchar(20) OUTPUT") or
// of a DECLARE.
struct ParameterDeclaration {
    QString name; // with '@'
    QString type; // as written, e.g. "nvarchar(20)"
    bool output = false;
};

struct BatchStatement {
    QString text;
    StatementKind kind = StatementKind::Query;
    QString argument;   // the database name of USE, the bare variable name of an assignment
    QString expression; // what an assignment assigns, as written
    QList<ParameterDeclaration> declarations; // the variables a DECLARE declares
    // The statement's tokens, its white space left out: read once with the batch.
    QList<sql::SqlToken> tokens;
};

// Splits a batch at the ';' between statements (not inside literals,
// comments or quoted names, and not the ";1" group suffix of a procedure
// name) and tells each statement's kind. Empty statements are dropped. A
// DECLARE that gives a value (which the client never sends) is left a Query,
// for the embedded database to refuse.
QList<BatchStatement> splitBatch(QStringView batch);

// Turns the "@NAME" variables of a statement that are among `declared`
// (without '@', any case), or that a DECLARE before them declares, into the
// ":NAME" markers of the data layer.
// "@@" system functions and the "@name =" of named EXEC arguments stay as
// written ("EXEC @status = name" assigns a variable, which is converted);
// every other variable is returned in `undeclared`.
QString toDataLayerMarkers(QStringView statement, const QStringList &declared,
                           QStringList *undeclared);

// Reads sp_executesql's @params ("@A int, @B nvarchar(20) OUTPUT"); an
// entry that does not start with '@' makes it unreadable and throws
// ProtocolError.
QList<ParameterDeclaration> parseParameterDeclarations(QStringView declarations);

} // namespace b2b::tdsserver
