#pragma once

#include <QList>
#include <QString>

namespace b2b::sql {

// One lexical piece of a statement. The rewriting of client statements works
// on these so that it can never touch the inside of a string literal, a
// comment or a quoted name.
struct SqlToken {
    enum class Kind {
        Whitespace,
        Comment,          // "-- ..." up to the line end, or "/* ... */"
        String,           // '...' or N'...', quotes doubled inside
        QuotedIdentifier, // [name] or "name"
        Word,             // keywords and plain names, also @variables and #temp names
        Parameter,        // :NAME
        Number,
        Symbol, // any other single character
    };

    Kind kind;
    QString text;

    bool isSignificant() const { return kind != Kind::Whitespace && kind != Kind::Comment; }
    bool isWord(QLatin1StringView word) const
    {
        return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QChar symbol) const
    {
        return kind == Kind::Symbol && text.size() == 1 && text.front() == symbol;
    }
};

} // namespace b2b::sql

// A batch of many calls reads into thousands of tokens: moved in memory as they grow.
Q_DECLARE_TYPEINFO(b2b::sql::SqlToken, Q_RELOCATABLE_TYPE);

namespace b2b::sql {

// Splits a statement into tokens; joining their texts gives the input back
// unchanged. An unterminated literal or comment runs to the end of the text
// (the database reports the error).
QList<SqlToken> tokenizeSql(QStringView text);

QString joinTokens(const QList<SqlToken> &tokens);

} // namespace b2b::sql
