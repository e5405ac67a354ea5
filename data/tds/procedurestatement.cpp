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

bool isEmptyTextArgument(const sql::Parameter &parameter)
{
    return parameter.spec.direction != sql::ParamDirection::ReturnValue
           && parameter.value.typeId() == QMetaType::QString && parameter.value.toString().isEmpty()
           && isTextType(statementParameterType(parameter).type);
}

// Single-byte text keeps the code page of the procedure's varchar parameter.
QString emptyTextLiteral(const sql::Parameter &parameter)
{
    return statementParameterType(parameter).type == sql::FieldType::ByteText
               ? QStringLiteral("''")
               : QStringLiteral("N''");
}

QString variableName(QStringView name)
{
    return u'@' + sql::ParameterList::bareName(name);
}

QString quotedProcedureName(QStringView procedure)
{
    return u'[' + procedure.toString().replace(u']', QStringLiteral("]]")) + u']';
}

} // namespace

bool hasEmptyTextArgument(const sql::ParameterList &params)
{
    return std::any_of(params.items().cbegin(), params.items().cend(), isEmptyTextArgument);
}

ProcedureStatement procedureStatement(QStringView procedure, const sql::ParameterList &params)
{
    ProcedureStatement call;
    call.returnStatusName = defaultReturnStatusName;
    for (const sql::Parameter &parameter : params.items()) {
        if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
            call.returnStatusName = variableName(parameter.spec.name);
    }
    call.parameters.append(
        sql::Parameter{sql::ParamSpec{call.returnStatusName, sql::TypeInfo::integer(),
                                      sql::ParamDirection::ReturnValue},
                       QVariant(), true});

    QStringList presets;
    QStringList arguments;
    for (const sql::Parameter &parameter : params.items()) {
        if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
            continue;
        const QString name = variableName(parameter.spec.name);
        const bool output = parameter.spec.direction == sql::ParamDirection::InputOutput;
        if (!isEmptyTextArgument(parameter)) {
            call.parameters.append(parameter);
            arguments.append(name % u'=' % name % (output ? QStringLiteral(" OUTPUT") : QString()));
        } else if (output) {
            sql::Parameter sent = parameter;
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
                   % quotedProcedureName(procedure);
    if (!arguments.isEmpty())
        exec += u' ' + arguments.join(QStringLiteral(", "));
    presets.append(exec);
    call.statement = presets.join(u'\n');
    return call;
}

} // namespace b2b::tds
