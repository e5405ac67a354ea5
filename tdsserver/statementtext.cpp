/*
 * Splits a batch into statements, recognises the few statement kinds the simulator handles itself,
 * rewrites @variables into the data layer's :markers, and reads parameter declarations. All of
 * this works on the tokens of sql::tokenizeSql, so literals, comments and quoted names are not
 * mistaken for separators or variables. A ';' followed directly by a Number token is taken as a
 * procedure's group suffix, not as a separator. classify decides from at most the first three
 * significant tokens. DECLARE lists and sp_executesql's @params go through the same comma splitter
 * and entry reader.
 */
#include "statementtext.h"

#include "bytes.h"
#include "data/sql/sqltokenizer.h"

#include <QSet>
#include <optional>

namespace b2b::tdsserver {

namespace {

using sql::SqlToken;
using Kind = SqlToken::Kind;

const SqlToken *nextSignificant(const QList<SqlToken> &tokens, qsizetype from)
{
    for (qsizetype i = from; i < tokens.size(); ++i) {
        if (tokens[i].isSignificant())
            return &tokens[i];
    }
    return nullptr;
}

// A null token counts as a match, so a bare COMMIT or ROLLBACK at the end of a statement
// qualifies. Any other following word leaves the statement a Query.
bool isTransactionWord(const SqlToken *token)
{
    return !token || token->isWord(QLatin1StringView("TRAN"))
           || token->isWord(QLatin1StringView("TRANSACTION"))
           || token->isWord(QLatin1StringView("WORK"));
}

QString unquoted(const QString &name)
{
    // Strips one pair of brackets or double quotes, so "[Sales]" becomes "Sales". Anything else is
    // returned as written.
    if (name.size() >= 2
        && ((name.front() == u'[' && name.back() == u']')
            || (name.front() == u'"' && name.back() == u'"')))
        return name.mid(1, name.size() - 2);
    return name;
}

bool isExecWord(const SqlToken &token)
{
    return token.isWord(QLatin1StringView("EXEC")) || token.isWord(QLatin1StringView("EXECUTE"));
}

// The entries of a declaration list, split at the commas outside
// parentheses ("decimal(18, 6)" is one type).
QStringList declarationEntries(QStringView declarations)
{
    QStringList entries;
    int depth = 0;
    QString current;
    for (const QChar c : declarations) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            entries.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last entry is always appended, even when empty. An empty list or a trailing comma
    // therefore yields an empty entry, which each caller deals with in its own way.
    entries.append(current);
    return entries;
}

// "@B nvarchar(20) OUTPUT", its name written with '@' or as a ':' marker.
ParameterDeclaration readDeclaration(const QString &entry)
{
    ParameterDeclaration declaration;
    // The entry has been simplified, so single spaces separate its words. For example, ":B
    // nvarchar(20) OUTPUT" gives the name "@B" (its first character replaced by '@'), output set,
    // and the type "nvarchar(20)". With no space, left(-1) keeps the whole entry as the name and
    // the type is empty.
    const qsizetype space = entry.indexOf(u' ');
    declaration.name = u'@' + entry.left(space).mid(1);
    QString type = space < 0 ? QString() : entry.mid(space + 1);
    // The leading space means OUTPUT or OUT counts only as a word of its own after the type.
    for (const QLatin1StringView suffix :
         {QLatin1StringView(" OUTPUT"), QLatin1StringView(" OUT")}) {
        if (type.endsWith(suffix, Qt::CaseInsensitive)) {
            type.chop(suffix.size());
            declaration.output = true;
            break;
        }
    }
    declaration.type = type.trimmed();
    return declaration;
}

// The variables of a DECLARE; nullopt for one that the simulator does not
// run itself (one that gives a value, or does not read as variables).
std::optional<QList<ParameterDeclaration>> variableDeclarations(const QList<SqlToken> &tokens)
{
    QList<ParameterDeclaration> declarations;
    for (const QString &entry : declarationEntries(sql::joinTokens(tokens))) {
        const QString trimmed = entry.simplified();
        // An '=' means an initial value, and an empty entry fails the prefix test; either keeps
        // the whole DECLARE a Query. ':' is accepted because the variables may already have been
        // rewritten by toDataLayerMarkers.
        if (trimmed.contains(u'=') || !(trimmed.startsWith(u'@') || trimmed.startsWith(u':')))
            return std::nullopt;
        declarations.append(readDeclaration(trimmed));
    }
    return declarations;
}

BatchStatement classify(const QList<SqlToken> &tokens)
{
    BatchStatement statement{
        sql::joinTokens(tokens).trimmed(), StatementKind::Query, {}, {}, {}, {}};
    statement.tokens.reserve(tokens.size());
    for (const SqlToken &token : tokens) {
        if (token.kind != Kind::Whitespace)
            statement.tokens.append(token);
    }
    QList<qsizetype> words;
    for (qsizetype i = 0; i < tokens.size() && words.size() < 3; ++i) {
        if (tokens[i].isSignificant())
            words.append(i);
    }
    // words[0] exists because splitBatch classifies only statements with a significant token.
    const SqlToken *first = &tokens[words[0]];
    const SqlToken *second = words.size() > 1 ? &tokens[words[1]] : nullptr;
    const SqlToken *third = words.size() > 2 ? &tokens[words[2]] : nullptr;
    if (isExecWord(*first))
        statement.kind = StatementKind::Exec;
    else if (const auto declarations = first->isWord(QLatin1StringView("DECLARE"))
                                           ? variableDeclarations(tokens.mid(words[0] + 1))
                                           : std::nullopt) {
        statement.kind = StatementKind::Declare;
        statement.declarations = *declarations;
    } else if (first->isWord(QLatin1StringView("SET")) && second && second->kind == Kind::Parameter
               && third && third->isSymbol(u'=')) {
        statement.kind = StatementKind::Assignment;
        statement.argument = second->text.mid(1);
        statement.expression = sql::joinTokens(tokens.mid(words[2] + 1)).trimmed();
    } else if (first->isWord(QLatin1StringView("SET")))
        statement.kind = StatementKind::SessionSetting;
    else if (first->isWord(QLatin1StringView("USE")) && second) {
        statement.kind = StatementKind::UseDatabase;
        statement.argument = unquoted(second->text);
    } else if (first->isWord(QLatin1StringView("BEGIN")) && second
               && (second->isWord(QLatin1StringView("TRAN"))
                   || second->isWord(QLatin1StringView("TRANSACTION"))))
        statement.kind = StatementKind::BeginTransaction;
    else if (first->isWord(QLatin1StringView("COMMIT")) && isTransactionWord(second))
        statement.kind = StatementKind::Commit;
    else if (first->isWord(QLatin1StringView("ROLLBACK")) && isTransactionWord(second))
        statement.kind = StatementKind::Rollback;
    return statement;
}

} // namespace

QList<BatchStatement> splitBatch(QStringView batch)
{
    QList<SqlToken> tokens = sql::tokenizeSql(batch);
    QList<BatchStatement> statements;
    QList<SqlToken> current;
    auto finish = [&] {
        // Drops statements with no significant token, such as the empty text between ";;".
        if (nextSignificant(current, 0))
            statements.append(classify(current));
        current.clear();
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        SqlToken &token = tokens[i];
        // For example, in "EXEC proc;1" the ';' is followed by a Number and stays inside the
        // statement.
        const bool groupSuffix = i + 1 < tokens.size() && tokens[i + 1].kind == Kind::Number;
        if (token.isSymbol(u';') && !groupSuffix) {
            finish();
            continue;
        }
        current.append(std::move(token));
    }
    finish();
    return statements;
}

QString toDataLayerMarkers(QStringView statement, const QStringList &declared,
                           QStringList *undeclared)
{
    // A batch of many calls declares thousands of variables: look them up by hash.
    QSet<QString> declaredNames;
    declaredNames.reserve(declared.size());
    for (const QString &name : declared)
        declaredNames.insert(name.toCaseFolded());
    QList<SqlToken> tokens = sql::tokenizeSql(statement);
    // Within an EXEC (up to the ';' that ends it) "@name =" names the
    // procedure's parameter, except right after EXEC, where it is the
    // variable that takes the return status. Every variable of a DECLARE
    // is declared from there on.
    bool inExec = false;
    bool afterExec = false;
    bool inDeclare = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        SqlToken &token = tokens[i];
        if (!token.isSignificant())
            continue;
        // True when the previous significant token was EXEC, so the @rc of "EXEC @rc = proc" is
        // converted even though '=' follows it.
        const bool statusVariable = afterExec;
        afterExec = isExecWord(token);
        if (afterExec) {
            inExec = true;
        } else if (token.isWord(QLatin1StringView("DECLARE"))) {
            inDeclare = true;
        } else if (token.isSymbol(u';')
                   && !(i + 1 < tokens.size() && tokens[i + 1].kind == Kind::Number)) {
            inExec = false;
            inDeclare = false;
        }
        // Only Word tokens with a single leading '@' are variables, so a name like "@@ROWCOUNT" is
        // left as written.
        if (token.kind != Kind::Word || !token.text.startsWith(u'@')
            || token.text.startsWith(u"@@"))
            continue;
        const SqlToken *after = nextSignificant(tokens, i + 1);
        // In "EXEC p @A = @B", @A is skipped and @B is converted if it is declared.
        if (inExec && !statusVariable && after && after->isSymbol(u'='))
            continue; // the procedure's own parameter name
        const QString name = token.text.mid(1);
        // Every variable named after DECLARE, up to the ending ';', becomes declared for the rest
        // of the statement.
        if (inDeclare)
            declaredNames.insert(name.toCaseFolded());
        // Names are compared case-folded, so @Total and @TOTAL are the same variable.
        if (declaredNames.contains(name.toCaseFolded()))
            token.text = u':' + name;
        else if (undeclared && !undeclared->contains(token.text, Qt::CaseInsensitive))
            undeclared->append(token.text);
    }
    return sql::joinTokens(tokens);
}

QList<ParameterDeclaration> parseParameterDeclarations(QStringView declarations)
{
    QList<ParameterDeclaration> result;
    for (const QString &entry : declarationEntries(declarations)) {
        const QString trimmed = entry.simplified();
        // Empty entries, from an empty @params or a trailing comma, are skipped here, unlike in a
        // DECLARE.
        if (trimmed.isEmpty())
            continue;
        if (!trimmed.startsWith(u'@'))
            throw ProtocolError(
                QStringLiteral("@params entry \"%1\" does not declare a variable").arg(trimmed));
        result.append(readDeclaration(trimmed));
    }
    return result;
}

} // namespace b2b::tdsserver
