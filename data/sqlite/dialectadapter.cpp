/*
 * Turns client statement text written in the SQL Server dialect into what the embedded SQLite
 * backend runs. The text is tokenized and split at ';' into statements, except for the ";1" group
 * suffix after an EXEC name. A statement that begins with EXEC or EXECUTE is parsed into a
 * ProcedureCall; any other is rewritten token by token by StatementRewriter and joined back into
 * text. Later, argumentTargets and procedureArguments match a parsed call to the procedure's
 * declared parameters and build its ParameterList, taking ":NAME" values from the statement's
 * parameters.
 */
#include "dialectadapter.h"

#include "data/sql/databaseerror.h"
#include "data/sql/sqltokenizer.h"

#include <QStack>
#include <limits>

namespace b2b::sqlite {

using sql::joinTokens;
using sql::SqlToken;
using sql::tokenizeSql;

namespace {

using Kind = SqlToken::Kind;
using Tokens = QList<SqlToken>;

// GETDATE() becomes SQLite's local time in the text form that the datetime
// columns hold ("yyyy-MM-dd HH:mm:ss.zzz"); '%f' is seconds with milliseconds.
const QLatin1StringView localNowExpression("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");

// Returns -1 when only whitespace and comments remain. Callers chain lookups through this, and
// significantIs turns a -1 into false, so no separate bounds check is needed.
qsizetype nextSignificant(const Tokens &tokens, qsizetype from)
{
    for (qsizetype i = from; i < tokens.size(); ++i) {
        if (tokens[i].isSignificant())
            return i;
    }
    return -1;
}

bool significantIs(const Tokens &tokens, qsizetype index, QChar symbol)
{
    return index >= 0 && tokens[index].isSymbol(symbol);
}

bool isExecKeyword(const SqlToken &token)
{
    return token.isWord(QLatin1StringView("EXEC")) || token.isWord(QLatin1StringView("EXECUTE"));
}

bool isNamePart(const SqlToken &token)
{
    return token.kind == Kind::Word || token.kind == Kind::QuotedIdentifier;
}

// The first significant token after "EXEC" at `exec`, past a "@var =" or
// ":var =" that takes the return status; sets `variable` to its bare name.
qsizetype procedureNameStart(const Tokens &tokens, qsizetype exec, QString *variable = nullptr)
{
    // "@var" or ":var" counts as a return-status variable only when '=' follows. Without it, the
    // token itself is returned as the start of the name. Returns -1 when nothing significant
    // follows EXEC.
    const qsizetype first = nextSignificant(tokens, exec + 1);
    const bool isVariable =
        first >= 0
        && ((tokens[first].kind == Kind::Word && tokens[first].text.startsWith(u'@'))
            || tokens[first].kind == Kind::Parameter);
    const qsizetype assignment = isVariable ? nextSignificant(tokens, first + 1) : -1;
    if (!significantIs(tokens, assignment, u'='))
        return first;
    if (variable)
        *variable = sql::ParameterList::bareName(tokens[first].text).toString();
    return nextSignificant(tokens, assignment + 1);
}

// True when `tokens` so far read "EXEC [@var =] name" (possibly dotted): the ';'
// that follows is then SQL Server's group number suffix ("name;1"), not the
// end of the statement.
bool endsWithExecName(const Tokens &tokens)
{
    // After EXEC, the tokens must alternate name part and '.' and end on a name part. "EXEC dbo.p"
    // is true. "EXEC dbo." ends still expecting a name, and "EXEC p 1" has a number where '.'
    // belongs, so both are false.
    qsizetype i = nextSignificant(tokens, 0);
    if (i < 0 || !isExecKeyword(tokens[i]))
        return false;
    bool expectName = true;
    for (i = procedureNameStart(tokens, i); i >= 0; i = nextSignificant(tokens, i + 1)) {
        if (expectName ? !isNamePart(tokens[i]) : !tokens[i].isSymbol(u'.'))
            return false;
        expectName = !expectName;
    }
    return !expectName;
}

QList<Tokens> splitStatements(const Tokens &tokens)
{
    QList<Tokens> statements;
    Tokens current;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken &token = tokens[i];
        // The ';' is kept only when a number follows with no blank in between, so "EXEC p;1" stays
        // one statement while "EXEC p; 1" splits.
        const bool endsStatement = token.isSymbol(u';')
                                   && !(i + 1 < tokens.size() && tokens[i + 1].kind == Kind::Number
                                        && endsWithExecName(current));
        if (endsStatement) {
            statements.append(current);
            current.clear();
            continue;
        }
        current.append(token);
    }
    statements.append(current);
    // Drops statements made only of blanks and comments, such as the empty one after a trailing
    // ';'. adaptToSqlite relies on this when it indexes the first significant token without a
    // check.
    statements.removeIf([](const Tokens &statement) { return nextSignificant(statement, 0) < 0; });
    return statements;
}

// Drops trailing whitespace (not comments) from `out`; says whether it did.
bool dropTrailingBlank(Tokens &out)
{
    bool dropped = false;
    while (!out.isEmpty() && out.last().kind == Kind::Whitespace) {
        out.removeLast();
        dropped = true;
    }
    return dropped;
}

// Puts " LIMIT n" after the last significant token written so far, so that
// it never lands inside a trailing comment.
void appendLimit(Tokens &out, const QString &limit)
{
    // Walks back over trailing whitespace and comments so "x -- note" becomes "x LIMIT 5 -- note"
    // rather than hiding the LIMIT in the comment. The inserted Word carries its own leading
    // space.
    qsizetype position = out.size();
    while (position > 0 && !out[position - 1].isSignificant())
        --position;
    out.insert(position, SqlToken{Kind::Word, QStringLiteral(" LIMIT ") + limit});
}

// Reads "TOP n", "TOP :N", "TOP (n)" or "TOP (:N)" at `top`; returns the
// limit text and sets `last` to its final token, or returns an empty string.
// "TOP n PERCENT" and "WITH TIES" have no LIMIT counterpart and stay as they
// are, for SQLite to reject.
QString readTop(const Tokens &tokens, qsizetype top, qsizetype &last)
{
    auto isLimitValue = [&](qsizetype i) {
        return i >= 0 && (tokens[i].kind == Kind::Number || tokens[i].kind == Kind::Parameter);
    };
    // For "TOP (10)", value is '(', inner is 10 and close is ')'. So last becomes the ')' and the
    // returned text is the inner "10". On failure `last` is left untouched and the caller copies
    // TOP as written.
    const qsizetype value = nextSignificant(tokens, top + 1);
    qsizetype end = -1;
    if (isLimitValue(value)) {
        end = value;
    } else if (significantIs(tokens, value, u'(')) {
        const qsizetype inner = nextSignificant(tokens, value + 1);
        const qsizetype close = isLimitValue(inner) ? nextSignificant(tokens, inner + 1) : -1;
        if (significantIs(tokens, close, u')'))
            end = close;
    }
    if (end < 0)
        return QString();
    const qsizetype after = nextSignificant(tokens, end + 1);
    if (after >= 0
        && (tokens[after].isWord(QLatin1StringView("PERCENT"))
            || tokens[after].isWord(QLatin1StringView("WITH"))))
        return QString();
    last = end;
    return tokens[end == value ? value : nextSignificant(tokens, value + 1)].text;
}

// Rewrites one statement token by token. Each rule looks at the token at
// the cursor and, when it applies, writes its replacement and moves the
// cursor past what it consumed; a token that no rule takes is copied.
class StatementRewriter {
public:
    // Keeps a reference to the tokens, so the list must outlive the rewriter. In adaptToSqlite
    // both live within one expression.
    explicit StatementRewriter(const Tokens &tokens)
        : m_tokens(tokens)
    {}

    QString rewrite()
    {
        // Rules are tried in order and the first that applies wins. Only tokens that are copied
        // reach trackParentheses, so parentheses consumed by the NOLOCK or GETDATE rules never
        // change the depth.
        for (m_at = 0; m_at < m_tokens.size(); ++m_at) {
            if (dropNolockHint() || moveTopToLimit() || dropUnicodePrefix() || dropDboSchema()
                || renameFunction() || replaceGetDate())
                continue;
            trackParentheses();
            m_out.append(m_tokens[m_at]);
        }
        // LIMITs still pending at the end (a top-level SELECT) are written innermost first.
        // "SELECT TOP 5 a FROM t" becomes "SELECT a FROM t LIMIT 5".
        while (!m_pending.isEmpty())
            appendLimit(m_out, m_pending.pop().limit);
        return joinTokens(m_out);
    }

private:
    const SqlToken &token() const { return m_tokens[m_at]; }
    qsizetype next() const { return nextSignificant(m_tokens, m_at + 1); }

    // "WITH (NOLOCK)" and "(NOLOCK)": SQLite has no table hints.
    bool dropNolockHint()
    {
        if (!token().isSymbol(u'('))
            return false;
        const qsizetype hint = next();
        const qsizetype close = hint >= 0 && m_tokens[hint].isWord(QLatin1StringView("NOLOCK"))
                                    ? nextSignificant(m_tokens, hint + 1)
                                    : -1;
        if (!significantIs(m_tokens, close, u')'))
            return false;
        // Removes the blanks before the hint and a preceding WITH. If the token after ')' is not
        // whitespace, one space is added so the neighbours do not fuse: "t WITH(NOLOCK)," gives "t
        // ,".
        dropTrailingBlank(m_out);
        if (!m_out.isEmpty() && m_out.last().isWord(QLatin1StringView("WITH"))) {
            m_out.removeLast();
            dropTrailingBlank(m_out);
        }
        m_at = close;
        if (!m_out.isEmpty() && m_at + 1 < m_tokens.size()
            && m_tokens[m_at + 1].kind != Kind::Whitespace)
            m_out.append(SqlToken{Kind::Whitespace, QStringLiteral(" ")});
        return true;
    }

    // The LIMIT of a "SELECT TOP" goes at the end of its own SELECT: at the
    // parenthesis that closes its subquery, or at the end of the statement.
    void trackParentheses()
    {
        // m_depth counts the open parentheses copied so far. The LIMIT goes in before the closing
        // ')' is copied, so "(SELECT TOP 3 a FROM t)" gives "(SELECT a FROM t LIMIT 3)". Inner
        // parentheses close at a greater depth and leave it pending.
        if (token().isSymbol(u'(')) {
            ++m_depth;
        } else if (token().isSymbol(u')')) {
            if (!m_pending.isEmpty() && m_pending.top().depth == m_depth)
                appendLimit(m_out, m_pending.pop().limit);
            --m_depth;
        }
    }

    // SELECT [DISTINCT | ALL] TOP n -> SELECT [DISTINCT | ALL] ... LIMIT n
    bool moveTopToLimit()
    {
        if (!token().isWord(QLatin1StringView("SELECT")))
            return false;
        qsizetype top = next();
        if (top >= 0
            && (m_tokens[top].isWord(QLatin1StringView("DISTINCT"))
                || m_tokens[top].isWord(QLatin1StringView("ALL"))))
            top = nextSignificant(m_tokens, top + 1);
        qsizetype last = -1;
        const QString limit = top >= 0 && m_tokens[top].isWord(QLatin1StringView("TOP"))
                                  ? readTop(m_tokens, top, last)
                                  : QString();
        if (limit.isEmpty())
            return false;
        // Copies SELECT, any DISTINCT or ALL, and the blanks up to TOP, then moves the cursor to
        // the end of the TOP clause. "SELECT TOP 5 a" leaves "SELECT " with the cursor on 5. The
        // blank after 5 is skipped so no double space appears, giving "SELECT a".
        m_out.append(m_tokens.mid(m_at, top - m_at));
        m_at = last;
        if (!m_out.isEmpty() && m_out.last().kind == Kind::Whitespace && m_at + 1 < m_tokens.size()
            && m_tokens[m_at + 1].kind == Kind::Whitespace)
            ++m_at;
        m_pending.push({m_depth, limit});
        return true;
    }

    // N'...' marks Unicode text on SQL Server; SQLite text is Unicode
    // already and reads the prefix as a name.
    bool dropUnicodePrefix()
    {
        // A String token that does not start with a quote is the N'...' form. Dropping its first
        // character turns "N'abc'" into "'abc'".
        if (token().kind != Kind::String || token().text.startsWith(u'\''))
            return false;
        m_out.append(SqlToken{Kind::String, token().text.mid(1)});
        return true;
    }

    // dbo.NAME / [dbo].NAME -> NAME
    bool dropDboSchema()
    {
        // Matches only when the '.' follows with no blank in between. It returns with the cursor
        // on the '.', and the loop's increment skips that too, so neither token is written.
        const bool dbo = token().isWord(QLatin1StringView("dbo"))
                         || token().text.compare(u"[dbo]", Qt::CaseInsensitive) == 0;
        if (!dbo || m_at + 1 >= m_tokens.size() || !m_tokens[m_at + 1].isSymbol(u'.'))
            return false;
        ++m_at;
        return true;
    }

    // ISNULL( / LEN( -> IFNULL( / LENGTH(
    bool renameFunction()
    {
        // Needs a '(' after the name so a column called LEN is left alone. Only the name is
        // replaced; its parentheses and arguments go through the loop.
        if (!significantIs(m_tokens, next(), u'('))
            return false;
        if (token().isWord(QLatin1StringView("ISNULL"))) {
            m_out.append(SqlToken{Kind::Word, QStringLiteral("IFNULL")});
            return true;
        }
        if (token().isWord(QLatin1StringView("LEN"))) {
            m_out.append(SqlToken{Kind::Word, QStringLiteral("LENGTH")});
            return true;
        }
        return false;
    }

    // GETDATE() -> the local time as the datetime columns store it
    bool replaceGetDate()
    {
        if (!token().isWord(QLatin1StringView("GETDATE")) || !significantIs(m_tokens, next(), u'('))
            return false;
        // Only empty parentheses, blanks allowed, are replaced: "GETDATE(1)" is copied unchanged.
        // The whole span up to ')' is consumed.
        const qsizetype close = nextSignificant(m_tokens, next() + 1);
        if (!significantIs(m_tokens, close, u')'))
            return false;
        m_out.append(SqlToken{Kind::Word, localNowExpression});
        m_at = close;
        return true;
    }

    // The depth at which a SELECT's TOP was read and its limit text. A stack lets nested
    // subqueries close innermost first.
    struct PendingLimit {
        int depth;
        QString limit;
    };
    const Tokens &m_tokens;
    qsizetype m_at = 0;
    Tokens m_out;
    QStack<PendingLimit> m_pending;
    int m_depth = 0;
};

QString unquotedName(const QString &part)
{
    // Strips the brackets or double quotes and undoubles the escaped closing character, so
    // "[a]]b]" gives "a]b". A plain word is returned as it is.
    if (part.size() >= 2 && part.front() == u'[' && part.back() == u']')
        return part.mid(1, part.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
    if (part.size() >= 2 && part.front() == u'"' && part.back() == u'"')
        return part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part;
}

QVariant numberLiteral(const QString &text, bool negative)
{
    const QString signedText = negative ? u'-' + text : text;
    // A '.' or an exponent gives a double. An integer in int range gives int ("-5" with negative
    // gives -5), a larger one gives qlonglong ("3000000000"), and one beyond qlonglong falls back
    // to double.
    if (text.contains(u'.') || text.contains(u'e', Qt::CaseInsensitive))
        return signedText.toDouble();
    bool ok = false;
    const qlonglong value = signedText.toLongLong(&ok);
    if (!ok)
        return signedText.toDouble();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

QString stringLiteral(const QString &text)
{
    // Skips any prefix before the first quote and a closing quote when present, since an
    // unterminated literal runs to the end. It then undoubles quotes: "N'it''s'" gives "it's".
    const qsizetype open = text.indexOf(u'\'');
    QString body = text.mid(open + 1);
    if (body.endsWith(u'\''))
        body.chop(1);
    return body.replace(QStringLiteral("''"), QStringLiteral("'"));
}

[[noreturn]] void unreadableExec(const Tokens &tokens)
{
    // The whole statement, with whitespace collapsed, goes into the message.
    throw sql::DatabaseError(
        QStringLiteral("EXEC ifadesi okunamadı: %1").arg(joinTokens(tokens).simplified()));
}

ProcedureArgument readArgument(const Tokens &arg, const Tokens &statement)
{
    ProcedureArgument argument;
    qsizetype i = 0;
    // `arg` holds the significant tokens of one argument. "@Qty = :QTY OUTPUT" gives the parameter
    // "@Qty", the statement parameter "QTY" and output. An empty argument, as in "p 1,,2", matches
    // no value form and throws.
    if (arg.size() >= 2 && arg[0].kind == Kind::Word && arg[0].text.startsWith(u'@')
        && arg[1].isSymbol(u'=')) {
        argument.parameter = arg[0].text;
        i = 2;
    }
    qsizetype end = arg.size();
    if (end > i
        && (arg[end - 1].isWord(QLatin1StringView("OUTPUT"))
            || arg[end - 1].isWord(QLatin1StringView("OUT")))) {
        argument.output = true;
        --end;
    }
    const Tokens value = arg.mid(i, end - i);
    if (value.size() == 1 && value[0].kind == Kind::Parameter)
        argument.statementParameter = value[0].text.mid(1);
    else if (value.size() == 1 && value[0].kind == Kind::Number)
        argument.literal = numberLiteral(value[0].text, false);
    else if (value.size() == 2 && (value[0].isSymbol(u'-') || value[0].isSymbol(u'+'))
             && value[1].kind == Kind::Number)
        argument.literal = numberLiteral(value[1].text, value[0].isSymbol(u'-'));
    else if (value.size() == 1 && value[0].kind == Kind::String)
        argument.literal = stringLiteral(value[0].text);
    else if (!(value.size() == 1 && value[0].isWord(QLatin1StringView("NULL"))))
        unreadableExec(statement);
    // Only a variable can receive a value.
    if (argument.output && argument.statementParameter.isEmpty())
        unreadableExec(statement);
    return argument;
}

ProcedureCall readProcedureCall(const Tokens &tokens)
{
    // Works on significant tokens only, so comments between arguments are ignored. Index 0 is the
    // EXEC keyword, which adaptToSqlite has already checked.
    Tokens significant;
    for (const SqlToken &token : tokens) {
        if (token.isSignificant())
            significant.append(token);
    }
    QString returnStatusVariable;
    qsizetype i = procedureNameStart(significant, 0, &returnStatusVariable);
    if (i < 0)
        unreadableExec(tokens);
    QString name;
    // Reads dotted name parts and keeps only the last one unquoted, so "[dbo].[p]" gives "p". A
    // first token that is not a name, as in "EXEC 5", leaves the name empty and throws.
    while (i < significant.size() && isNamePart(significant[i])) {
        name = unquotedName(significant[i].text);
        ++i;
        if (i + 1 < significant.size() && significant[i].isSymbol(u'.')
            && isNamePart(significant[i + 1]))
            ++i;
        else
            break;
    }
    if (name.isEmpty())
        unreadableExec(tokens);
    if (i + 1 < significant.size() && significant[i].isSymbol(u';')
        && significant[i + 1].kind == Kind::Number)
        i += 2;

    ProcedureCall call{name, {}, returnStatusVariable};
    Tokens arg;
    for (; i < significant.size(); ++i) {
        if (significant[i].isSymbol(u',')) {
            call.arguments.append(readArgument(arg, tokens));
            arg.clear();
        } else {
            arg.append(significant[i]);
        }
    }
    // "EXEC p" gets no arguments, but a trailing comma ("EXEC p 1,") adds an empty argument, which
    // throws.
    if (!arg.isEmpty() || !call.arguments.isEmpty())
        call.arguments.append(readArgument(arg, tokens));
    return call;
}

} // namespace

QList<AdaptedStatement> adaptToSqlite(QStringView sqlServerText)
{
    QList<AdaptedStatement> adapted;
    for (const Tokens &statement : splitStatements(tokenizeSql(sqlServerText))) {
        // Safe to index because splitStatements removed every statement with no significant token.
        // An EXEC statement gets empty SQL text.
        if (isExecKeyword(statement[nextSignificant(statement, 0)]))
            adapted.append(AdaptedStatement{QString(), readProcedureCall(statement)});
        else
            adapted.append(AdaptedStatement{StatementRewriter(statement).rewrite(), std::nullopt});
    }
    return adapted;
}

QString plainProcedureName(QStringView name)
{
    QStringView plain = name.trimmed();
    // Cuts a group suffix after the last ';', then keeps what follows the last '.' and unquotes
    // it: "[dbo].[p];2" gives "p".
    const qsizetype group = plain.lastIndexOf(u';');
    if (group >= 0)
        plain = plain.left(group).trimmed();
    const qsizetype dot = plain.lastIndexOf(u'.');
    return unquotedName(plain.mid(dot + 1).toString());
}

QList<QString> argumentTargets(const ProcedureCall &call, const QList<sql::ParamSpec> &declared)
{
    QList<QString> positional;
    // Named arguments use no position. With declared @RETURN_VALUE, @A and @B, the call "1, @B =
    // 2" targets "@A" and then "@B".
    for (const sql::ParamSpec &spec : declared) {
        if (spec.direction != sql::ParamDirection::ReturnValue)
            positional.append(spec.name);
    }
    QList<QString> targets;
    qsizetype nextPosition = 0;
    for (const ProcedureArgument &argument : call.arguments) {
        if (!argument.parameter.isEmpty()) {
            targets.append(argument.parameter);
            continue;
        }
        if (nextPosition >= positional.size())
            throw sql::DatabaseError(
                QStringLiteral("Saklı yordama fazla parametre verildi: %1").arg(call.name));
        targets.append(positional[nextPosition++]);
    }
    return targets;
}

sql::ParameterList procedureArguments(const ProcedureCall &call,
                                      const QList<sql::ParamSpec> &declared,
                                      const sql::ParameterList &statementParams)
{
    // Starts from the declared specs and sets each argument on its target. Literals that are
    // invalid set NULL, and ":NAME" arguments take the value given for that bare name or throw.
    sql::ParameterList params(declared);
    const QList<QString> targets = argumentTargets(call, declared);
    for (qsizetype i = 0; i < call.arguments.size(); ++i) {
        const ProcedureArgument &argument = call.arguments[i];
        QVariant value = argument.literal;
        if (!argument.statementParameter.isEmpty()) {
            const sql::Parameter *given = statementParams.find(argument.statementParameter);
            if (!given)
                throw sql::DatabaseError(QStringLiteral("Parametre değeri verilmedi: %1")
                                             .arg(argument.statementParameter));
            value = given->value;
        }
        params.set(targets[i], value);
        // Runs after the value is set. OUTPUT is allowed only for a target declared InputOutput.
        if (argument.output
            && params.find(targets[i])->spec.direction != sql::ParamDirection::InputOutput)
            throw sql::DatabaseError(
                QStringLiteral("%1 saklı yordamının %2 parametresi çıkış parametresi değil; "
                               "OUTPUT ile verilemez.")
                    .arg(call.name, targets[i]));
    }
    return params;
}

} // namespace b2b::sqlite
