/*
 * Reads what a client sends back into the data layer's calls, refusing any request of another
 * shape by throwing Refused through expect. readExecuteSql turns an sp_executesql RPC into its
 * statement, declarations and bound values, ordered by declaration. A call batch is split into
 * statements whose EXEC, nested sp_executesql, DECLARE and SET parts are read against those bound
 * inputs and the batch's own locals; a procedure statement is SET presets followed by one EXEC
 * with a return status. A plain procedure RPC is read directly. Variable names are compared bare
 * and case-folded throughout.
 */
#include "requestreader.h"

#include "data/sql/sqltokenizer.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace b2b::gateway {

namespace {

using sql::SqlToken;
using Tokens = QList<SqlToken>;

// Only whitespace is dropped, so the readers can check fixed positions such as "=" at index 2 of a
// SET.
Tokens significantTokens(QStringView text)
{
    Tokens tokens = sql::tokenizeSql(text);
    tokens.removeIf([](const SqlToken &token) { return token.kind == SqlToken::Kind::Whitespace; });
    return tokens;
}

// Keys for variable lookups: @Customer and @customer fold to the same key.
QString folded(QStringView name)
{
    return sql::ParameterList::bareName(name).toString().toCaseFolded();
}

bool isVariable(const Tokens &tokens, qsizetype at)
{
    // A word starting with "@@" is a system function such as @@ERROR, not a variable.
    return at < tokens.size() && tokens[at].kind == SqlToken::Kind::Word
           && tokens[at].text.startsWith(u'@') && !tokens[at].text.startsWith(u"@@");
}

bool isEmptyTextConstant(const Tokens &tokens, qsizetype at)
{
    // The only literal accepted as a value: '' or N'' with either case of N.
    return at < tokens.size() && tokens[at].kind == SqlToken::Kind::String
           && (tokens[at].text == u"''"
               || tokens[at].text.compare(u"N''", Qt::CaseInsensitive) == 0);
}

// The text a literal N'...' or '...' writes.
QString literalText(const SqlToken &token)
{
    // N'it''s' loses its N, then its quotes, then has doubled quotes undone: it's. A token shorter
    // than two characters or not closed by a quote is refused.
    QString text = token.text;
    if (text.startsWith(u'N') || text.startsWith(u'n'))
        text.remove(0, 1);
    if (text.size() < 2 || !text.endsWith(u'\''))
        throw Refused(u"an unterminated text in the request"_s);
    return text.mid(1, text.size() - 2).replace(u"''"_s, u"'"_s);
}

void expect(bool condition, const char *what)
{
    // Every shape check throws the same kind of refusal, with `what` naming the deviation.
    if (!condition)
        throw Refused(u"not a request of the client's backend: "_s + QLatin1StringView(what));
}

// The variables a request binds or declares, by folded bare name.
struct Variables {
    QHash<QString, ClientValue> inputs; // bound by the request
    QHash<QString, ClientValue> locals; // declared in the text; their presets
};

// "EXEC @status = [name] @A=@x, @B=N'', @C=@y OUTPUT" from `at` (after EXEC).
ClientCall readExec(const Tokens &tokens, qsizetype at, const Variables &variables)
{
    // Demands "@status =" first: index at is the variable, at+1 the "=", at+2 the procedure name.
    expect(isVariable(tokens, at) && at + 2 < tokens.size() && tokens[at + 1].isSymbol(u'='),
           "an EXEC without its return status");
    at += 2;
    ClientCall call;
    call.procedure = true;
    const SqlToken &name = tokens[at++];
    // A bracketed name is unwrapped with "]]" undone: [a]]b] gives a]b. Other quoted identifiers
    // are refused.
    if (name.kind == SqlToken::Kind::QuotedIdentifier && name.text.startsWith(u'['))
        call.text = name.text.mid(1, name.text.size() - 2).replace(u"]]"_s, u"]"_s);
    else if (name.kind == SqlToken::Kind::Word)
        call.text = name.text;
    else
        expect(false, "an EXEC of no procedure name");
    while (at < tokens.size()) {
        // Every argument after the first must begin with a comma.
        if (!call.values.isEmpty()) {
            expect(tokens[at].isSymbol(u','), "arguments not divided by commas");
            ++at;
        }
        expect(isVariable(tokens, at) && at + 2 < tokens.size() && tokens[at + 1].isSymbol(u'='),
               "an argument without its name");
        ClientValue value;
        value.name = sql::ParameterList::bareName(tokens[at].text).toString();
        at += 2;
        // An empty literal is taken as the value itself; no OUTPUT may follow it.
        if (isEmptyTextConstant(tokens, at)) {
            value.value = QString(u""_s);
            ++at;
        } else {
            expect(isVariable(tokens, at), "an argument that is no variable");
            const QString variable = folded(tokens[at].text);
            ++at;
            // Both spellings, OUTPUT and OUT, mark an output argument.
            const bool output = at < tokens.size()
                                && (tokens[at].isWord(QLatin1StringView("OUTPUT"))
                                    || tokens[at].isWord(QLatin1StringView("OUT")));
            if (output)
                ++at;
            const auto local = variables.locals.constFind(variable);
            const auto input = variables.inputs.constFind(variable);
            // A declared local wins over an input of the same name and must be passed as output;
            // its value is its SET preset, or a null QVariant if none was set.
            if (local != variables.locals.cend()) {
                expect(output, "a declared variable passed as an input");
                value.value = local->value;
                value.type = local->type;
            } else {
                expect(input != variables.inputs.cend(), "an argument of an unbound variable");
                value.value = input->value;
                value.type = input->type;
            }
            value.output = output;
        }
        call.values.append(value);
    }
    return call;
}

// "SET @x=@y" or "SET @x=N''": the value an output variable starts with.
void readPreset(const Tokens &tokens, Variables &variables, bool intoInputs)
{
    // Exactly four tokens: SET, the variable, "=", and a bound variable or empty literal.
    expect(tokens.size() == 4 && isVariable(tokens, 1) && tokens[2].isSymbol(u'='),
           "a SET of no variable");
    QVariant value;
    if (isEmptyTextConstant(tokens, 3)) {
        value = QString(u""_s);
    } else {
        expect(isVariable(tokens, 3), "a SET of no variable's value");
        const auto input = variables.inputs.constFind(folded(tokens[3].text));
        expect(input != variables.inputs.cend(), "a SET of an unbound variable");
        value = input->value;
    }
    // The target must already exist there; only its value changes, its type stays.
    QHash<QString, ClientValue> &target = intoInputs ? variables.inputs : variables.locals;
    const auto variable = target.find(folded(tokens[1].text));
    expect(variable != target.end(), "a SET of an undeclared variable");
    variable->value = value;
}

// EXEC sp_executesql N'<text>', N'<declarations>', @A=@c0_A, @B=N''
ClientCall readNestedStatement(const Tokens &tokens, const Variables &variables)
{
    // Positions: 0 EXEC, 1 sp_executesql, 2 the statement literal; with only these three the call
    // has no values.
    expect(tokens.size() >= 3 && tokens[2].kind == SqlToken::Kind::String,
           "an sp_executesql without its statement");
    ClientCall call;
    call.text = literalText(tokens[2]);
    if (tokens.size() == 3)
        return call;
    expect(tokens.size() >= 5 && tokens[3].isSymbol(u',')
               && tokens[4].kind == SqlToken::Kind::String,
           "an sp_executesql without its declarations");
    // Types come from the declarations literal; an unparseable type stays nullopt rather than
    // refusing.
    QHash<QString, std::optional<sql::TypeInfo>> types;
    for (const tdsserver::ParameterDeclaration &declaration :
         tdsserver::parseParameterDeclarations(literalText(tokens[4])))
        types.insert(folded(declaration.name), declaredType(declaration.type));
    qsizetype at = 5;
    while (at < tokens.size()) {
        // Each argument is four tokens: ",", the name, "=", the value; at + 3 must exist.
        expect(tokens[at].isSymbol(u',') && isVariable(tokens, at + 1) && at + 3 < tokens.size()
                   && tokens[at + 2].isSymbol(u'='),
               "an sp_executesql argument without its name");
        ClientValue value;
        value.name = sql::ParameterList::bareName(tokens[at + 1].text).toString();
        const auto type = types.constFind(folded(value.name));
        // An argument the declarations do not name is refused.
        expect(type != types.cend(), "an sp_executesql argument not declared");
        value.type = *type;
        at += 3;
        if (isEmptyTextConstant(tokens, at)) {
            value.value = QString(u""_s);
        } else {
            expect(isVariable(tokens, at), "an sp_executesql argument that is no variable");
            const auto input = variables.inputs.constFind(folded(tokens[at].text));
            expect(input != variables.inputs.cend(), "an argument of an unbound variable");
            value.value = input->value;
        }
        ++at;
        call.values.append(value);
    }
    return call;
}

Variables inputsOf(const ExecuteSql &request)
{
    // Only the bound values; locals start empty.
    Variables variables;
    for (const ClientValue &value : request.values)
        variables.inputs.insert(folded(value.name), value);
    return variables;
}

} // namespace

std::optional<sql::TypeInfo> declaredType(QStringView declaration)
{
    // The type name, then an optional "(max)", "(n)" or "(p, s)".
    static const QRegularExpression pattern(
        u"^\\s*([a-z]+)\\s*(?:\\(\\s*(max|\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(declaration.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1).toLower();
    const QString size = match.captured(2).toLower();
    // A size and no scale: "nvarchar(50)" is sized, "decimal(18,4)" is not.
    const bool sized = !size.isEmpty() && match.captured(3).isEmpty();
    // "max" gives length 0: "nvarchar(max)" becomes long text, "nvarchar(50)" text of 50.
    const int length = size == u"max" ? 0 : size.toInt();
    if (size.isEmpty()) {
        if (name == u"int")
            return sql::TypeInfo::integer();
        if (name == u"smallint")
            return sql::TypeInfo::smallInt();
        if (name == u"bigint")
            return sql::TypeInfo{sql::FieldType::BigInt};
        if (name == u"bit")
            return sql::TypeInfo::boolean();
        if (name == u"float")
            return sql::TypeInfo::floating();
        if (name == u"datetime")
            return sql::TypeInfo::dateTime();
        return std::nullopt;
    }
    // decimal needs both precision and scale: "decimal(18,4)" is read, "decimal(18)" gives
    // nullopt.
    if (name == u"decimal" && !match.captured(3).isEmpty() && size != u"max")
        return sql::TypeInfo::decimal(size.toInt(), match.captured(3).toInt());
    if (!sized)
        return std::nullopt;
    if (name == u"nvarchar")
        return length == 0 ? sql::TypeInfo::longText() : sql::TypeInfo::text(length);
    if (name == u"varchar")
        return sql::TypeInfo::byteText(length);
    // varbinary only as max; "varbinary(16)" gives nullopt.
    if (name == u"varbinary" && length == 0)
        return sql::TypeInfo::blob();
    return std::nullopt;
}

bool isExecuteSql(const tdsserver::RpcCall &call)
{
    // Matched by the system procedure's number or by name in any case.
    return call.procedureId == tdsserver::procid::executeSql
           || call.procedureName.compare(u"sp_executesql", Qt::CaseInsensitive) == 0;
}

ExecuteSql readExecuteSql(const tdsserver::RpcCall &call)
{
    const QList<tdsserver::RpcParameter> &parameters = call.parameters;
    // The statement must be a string, unnamed or named @stmt.
    expect(!parameters.isEmpty() && parameters[0].value.typeId() == QMetaType::QString
               && (parameters[0].name.isEmpty()
                   || parameters[0].name.compare(u"@stmt", Qt::CaseInsensitive) == 0),
           "an sp_executesql without its statement");
    ExecuteSql request;
    request.statement = parameters[0].value.toString();
    qsizetype first = 1;
    if (parameters.size() > 1) {
        expect(parameters[1].value.typeId() == QMetaType::QString
                   && (parameters[1].name.isEmpty()
                       || parameters[1].name.compare(u"@params", Qt::CaseInsensitive) == 0),
               "an sp_executesql without its declarations");
        request.declarations = parameters[1].value.toString();
        // A malformed declaration surfaces as a refusal with the parser's message.
        try {
            request.declared = tdsserver::parseParameterDeclarations(request.declarations);
        } catch (const tdsserver::ProtocolError &error) {
            throw Refused(error.message());
        }
        first = 2;
    }
    // Each value needs a name and none may repeat after folding.
    QHash<QString, const tdsserver::RpcParameter *> bound;
    for (qsizetype i = first; i < parameters.size(); ++i) {
        expect(!parameters[i].name.isEmpty(), "a value without its variable's name");
        expect(!bound.contains(folded(parameters[i].name)), "a variable bound twice");
        bound.insert(folded(parameters[i].name), &parameters[i]);
    }
    // Counts must match, and each declaration must find its value below, so declarations and
    // values pair one to one.
    expect(bound.size() == request.declared.size(), "values that no declaration binds");
    for (const tdsserver::ParameterDeclaration &declaration : std::as_const(request.declared)) {
        const tdsserver::RpcParameter *parameter = bound.value(folded(declaration.name));
        expect(parameter, "a declared variable without its value");
        // A value is output only if declared OUTPUT and sent by reference.
        request.values.append({sql::ParameterList::bareName(declaration.name).toString(),
                               parameter->value, declaredType(declaration.type),
                               declaration.output && parameter->byReference});
    }
    return request;
}

bool isCallBatch(const ExecuteSql &request)
{
    // Exact, case-sensitive prefix test.
    return request.statement.startsWith(u"SET XACT_ABORT ON;");
}

QList<ClientCall> readCallBatch(const ExecuteSql &request)
{
    Variables variables = inputsOf(request);
    const QList<tdsserver::BatchStatement> statements = tdsserver::splitBatch(request.statement);
    QList<ClientCall> calls;
    // Starts at 1: the first split statement is skipped.
    for (qsizetype i = 1; i < statements.size(); ++i) {
        const Tokens &tokens = statements[i].tokens;
        expect(!tokens.isEmpty(), "an empty statement");
        if (tokens[0].isWord(QLatin1StringView("EXEC")) && tokens.size() > 1
            && tokens[1].isWord(QLatin1StringView("sp_executesql"))) {
            calls.append(readNestedStatement(tokens, variables));
        } else if (tokens[0].isWord(QLatin1StringView("EXEC"))) {
            calls.append(readExec(tokens, 1, variables));
            // Locals are cleared after each EXEC, so a DECLARE serves only the next call.
            variables.locals.clear();
        } else if (tokens[0].isWord(QLatin1StringView("DECLARE"))) {
            for (const tdsserver::ParameterDeclaration &declaration : statements[i].declarations) {
                // DECLAREd locals start without a value and marked output; a following SET may
                // preset them.
                variables.locals.insert(folded(declaration.name),
                                        {sql::ParameterList::bareName(declaration.name).toString(),
                                         QVariant(), declaredType(declaration.type), true});
            }
        } else if (tokens[0].isWord(QLatin1StringView("SET"))) {
            readPreset(tokens, variables, false);
        } else {
            // The end marker of a call: written again, and compared, by the
            // client's own writer.
            expect(tokens[0].isWord(QLatin1StringView("SELECT")), "a statement of no call");
        }
    }
    return calls;
}

bool isProcedureStatement(const ExecuteSql &request)
{
    const QList<tdsserver::BatchStatement> statements = tdsserver::splitBatch(request.statement);
    if (statements.isEmpty())
        return false;
    // Only the last statement decides: it must be EXEC followed by a variable, the return status.
    const Tokens last = significantTokens(statements.constLast().text);
    return last.size() > 1 && last[0].isWord(QLatin1StringView("EXEC")) && isVariable(last, 1);
}

ClientCall readProcedureStatement(const ExecuteSql &request)
{
    Variables variables = inputsOf(request);
    const QList<tdsserver::BatchStatement> statements = tdsserver::splitBatch(request.statement);
    // Every statement before the last is a SET presetting one of the request's own inputs.
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        readPreset(significantTokens(statements[i].text), variables, true);
    // The variables are sp_executesql's own; its outputs come back as it
    // binds them, so none is a local of the statement.
    for (ClientValue &value : variables.inputs) {
        if (value.output)
            variables.locals.insert(folded(value.name), value);
    }
    ClientCall call = readExec(significantTokens(statements.constLast().text), 1, variables);
    return call;
}

ClientCall readProcedureRpc(const tdsserver::RpcCall &call)
{
    // Only calls by name are read; 0 means no procedure number was given.
    expect(call.procedureId == 0, "a system procedure by number");
    ClientCall read;
    read.procedure = true;
    read.text = call.procedureName;
    for (const tdsserver::RpcParameter &parameter : call.parameters) {
        expect(parameter.name.startsWith(u'@'), "an argument without its name");
        // The name is kept without its leading "@"; the type is left unknown, and output follows
        // by-reference passing.
        read.values.append(
            {parameter.name.mid(1), parameter.value, std::nullopt, parameter.byReference});
    }
    return read;
}

} // namespace b2b::gateway
