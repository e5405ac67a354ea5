#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace b2b::erpsim {

// What a statement of a batch asks for, told by its first word.
enum class StatementKind {
    Query,            // anything the embedded database runs
    Exec,             // EXEC / EXECUTE of a procedure
    SessionSetting,   // SET ...: the session options of a server
    Assignment,       // SET :NAME = expression (a variable after toDataLayerMarkers)
    UseDatabase,      // USE name
    BeginTransaction, // BEGIN TRAN[SACTION]
    Commit,           // COMMIT [TRAN[SACTION] | WORK]
    Rollback,         // ROLLBACK [TRAN[SACTION] | WORK]
};

struct BatchStatement {
    QString text;
    StatementKind kind = StatementKind::Query;
    QString argument;   // the database name of USE, the bare variable name of an assignment
    QString expression; // what an assignment assigns, as written
};

// Splits a batch at the ';' between statements (not inside literals,
// comments or quoted names, and not the ";1" group suffix of a procedure
// name) and tells each statement's kind. Empty statements are dropped.
QList<BatchStatement> splitBatch(QStringView batch);

// Turns the "@NAME" variables of a statement that are among `declared`
// (without '@', any case) into the ":NAME" markers of the data layer.
// "@@" system functions and the "@name =" of named EXEC arguments stay as
// written ("EXEC @status = name" assigns a variable, which is converted);
// every other variable is returned in `undeclared`.
QString toDataLayerMarkers(QStringView statement, const QStringList &declared,
                           QStringList *undeclared);

// One declaration of sp_executesql's @params: "@A int, @B nvarchar(20) OUTPUT".
struct ParameterDeclaration {
    QString name; // with '@'
    QString type; // as written, e.g. "nvarchar(20)"
    bool output = false;
};

// Reads @params; an entry that does not start with '@' makes it unreadable
// and throws ProtocolError.
QList<ParameterDeclaration> parseParameterDeclarations(QStringView declarations);

} // namespace b2b::erpsim
