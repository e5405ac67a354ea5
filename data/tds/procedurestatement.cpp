/*
 * Rewrites a procedure call with an empty text argument as an EXEC statement for sp_executesql,
 * choosing for each parameter whether it stays bound or becomes an inline literal.
 * procedureStatement() uses isEmptyTextArgument() to pick each parameter's route and
 * returnStatusVariable() for the variable that takes the status. It writes the text with
 * quotedIdentifier() and emptyTextLiteral().
 */
#include "procedurestatement.h"

#include "parametertypes.h"

#include <algorithm>

namespace b2b::tds {

namespace {

const QString defaultReturnStatusName = QStringLiteral("@RETURN_VALUE");

bool isTextType(sql::FieldType type)
{
    return type == sql::FieldType::Text || type == sql::FieldType::ByteText
           || type == sql::FieldType::LongText;
}

QString variableName(QStringView prefix, QStringView name)
{
    return QString(u'@' % prefix % sql::ParameterList::bareName(name));
}

} // namespace

bool isEmptyTextArgument(const sql::Parameter &parameter)
{
    // The value must itself be a QString, so a null QVariant or a byte array never counts as an
    // empty text. The type tested is the one statementParameterType() gives, which is the declared
    // type where there is one.
    return parameter.spec.direction != sql::ParamDirection::ReturnValue
           && parameter.value.typeId() == QMetaType::QString && parameter.value.toString().isEmpty()
           && isTextType(statementParameterType(parameter).type);
}

bool hasEmptyTextArgument(const sql::ParameterList &params)
{
    return std::any_of(
        params.items().cbegin(), params.items().cend(),
        [](const sql::Parameter &parameter) { return isEmptyTextArgument(parameter); });
}

QString returnStatusVariable(const sql::ParameterList &params, QStringView variablePrefix)
{
    for (const sql::Parameter &parameter : params.items()) {
        if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
            return variableName(variablePrefix, parameter.spec.name);
    }
    return variableName(variablePrefix, defaultReturnStatusName);
}

QString quotedIdentifier(QStringView name)
{
    // Doubling each closing bracket keeps it inside the identifier: "a]b" becomes "[a]]b]".
    return u'[' + name.toString().replace(u']', QStringLiteral("]]")) + u']';
}

QString emptyTextLiteral(const sql::Parameter &parameter)
{
    return statementParameterType(parameter).type == sql::FieldType::ByteText
               ? QStringLiteral("''")
               : QStringLiteral("N''");
}

ProcedureStatement procedureStatement(QStringView procedure, const sql::ParameterList &params)
{
    ProcedureStatement call;
    call.returnStatusName = returnStatusVariable(params);
    // The status variable is bound first, as an int with direction ReturnValue and no value, so
    // the EXEC can assign the procedure's status to it.
    call.parameters.append(
        sql::Parameter{sql::ParamSpec{call.returnStatusName, sql::TypeInfo::integer(),
                                      sql::ParamDirection::ReturnValue},
                       QVariant(), true});

    QStringList presets;
    QStringList arguments;
    for (const sql::Parameter &parameter : params.items()) {
        // A declared return value is already covered by the status variable, so it is not passed
        // as an argument.
        if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
            continue;
        // sp_executesql's variables are named as the procedure's parameters.
        const QString name = variableName({}, parameter.spec.name);
        const bool output = parameter.spec.direction == sql::ParamDirection::InputOutput;
        sql::Parameter sent = parameter;
        sent.spec.name = name;
        // Take @CID=5, input @CODE='' and input/output @NOTE='' of a Unicode type. @CID is bound
        // and passed as @CID=@CID. @CODE is not bound and is passed as @CODE=N''. @NOTE is bound
        // as NULL, preceded by SET @NOTE=N''; and passed as @NOTE=@NOTE OUTPUT.
        if (!isEmptyTextArgument(parameter)) {
            call.parameters.append(sent);
            arguments.append(name % u'=' % name % (output ? QStringLiteral(" OUTPUT") : QString()));
        } else if (output) {
            sent.value = QVariant();
            call.parameters.append(sent);
            presets.append(QStringLiteral("SET ") % name % u'=' % emptyTextLiteral(parameter)
                           % u';');
            arguments.append(name % u'=' % name % QStringLiteral(" OUTPUT"));
        } else {
            arguments.append(name % u'=' % emptyTextLiteral(parameter));
        }
    }

    QString exec = QStringLiteral("EXEC ") % call.returnStatusName % QStringLiteral(" = ")
                   % quotedIdentifier(procedure);
    if (!arguments.isEmpty())
        exec += u' ' + arguments.join(QStringLiteral(", "));
    presets.append(exec);
    // The presets come before the EXEC, one per line. With no arguments the EXEC ends at the
    // bracketed procedure name.
    call.statement = presets.join(u'\n');
    return call;
}

} // namespace b2b::tds
