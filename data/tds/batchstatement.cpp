#include "batchstatement.h"

#include "parametermarkers.h"
#include "parametertypes.h"
#include "procedurestatement.h"
#include "tdsvalues.h"

#include <QSet>

namespace b2b::tds {

namespace {

QString unicodeLiteral(QStringView text)
{
    return QStringLiteral("N'") + text.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool isEmptyText(const sql::Parameter &parameter)
{
    return parameter.value.typeId() == QMetaType::QString && parameter.value.toString().isEmpty();
}

bool isOutput(const sql::Parameter &parameter)
{
    return parameter.spec.direction == sql::ParamDirection::InputOutput;
}

// Input variables are named after the call that first sends the value,
// variables declared in the batch (outputs and return statuses) after the
// call they belong to; the two never meet, even where an output's value
// comes in through an input variable of the same call.
QString inputPrefix(qsizetype call)
{
    return QStringLiteral("c%1_").arg(call);
}

QString localPrefix(qsizetype call)
{
    return QStringLiteral("o%1_").arg(call);
}

QString variableName(QStringView prefix, const sql::Parameter &parameter)
{
    return u'@' % prefix % sql::ParameterList::bareName(parameter.spec.name);
}

// What the server receives for an input: its declared type and the value
// exactly as it goes on the wire. Inputs of equal identity are the same
// value to the server, so one variable serves them all; anything less
// exact (1 and 1.0, 'A' and 'a', NULL and '') stays apart.
QByteArray valueIdentity(const sql::Parameter &parameter)
{
    const sql::TypeInfo type = statementParameterType(parameter);
    const RpcValue wire = toRpcValue(type, parameter.value);
    QByteArray identity = sql::sqlServerTypeName(type).toUtf8();
    identity += '\0' + QByteArray::number(wire.type) + (wire.isNull ? '\0' : '\1') + wire.data;
    return identity;
}

// The identity of every parameter that travels as an outer variable, empty
// for the others: an empty text is a constant, a procedure's return status
// and an output without a value are declared in the batch.
QList<QByteArray> inputIdentities(const sql::Call &call)
{
    QList<QByteArray> identities;
    identities.reserve(call.params.size());
    for (const sql::Parameter &parameter : call.params.items()) {
        bool sent = !isEmptyText(parameter);
        if (call.kind == sql::Call::Kind::Procedure) {
            sent = parameter.spec.direction != sql::ParamDirection::ReturnValue
                   && !isEmptyTextArgument(parameter)
                   && !(isOutput(parameter) && parameter.value.isNull());
        }
        identities.append(sent ? valueIdentity(parameter) : QByteArray());
    }
    return identities;
}

} // namespace

BatchWriter::BatchWriter(qsizetype parameterLimit)
    : m_parameterLimit(parameterLimit)
    , m_lines{QStringLiteral("SET XACT_ABORT ON;")}
{}

bool BatchWriter::append(const sql::Call &call)
{
    const QList<QByteArray> identities = inputIdentities(call);
    QSet<QByteArray> added;
    for (const QByteArray &identity : identities) {
        if (!identity.isEmpty() && !m_variables.contains(identity))
            added.insert(identity);
    }
    if (m_callCount > 0 && parameterCount() + added.size() > m_parameterLimit)
        return false;

    if (call.kind == sql::Call::Kind::Procedure) {
        procedureCall(call, identities);
    } else {
        m_lines.append(statementCall(call, identities) + u';');
        // EXEC keeps @@ROWCOUNT as the call's last statement left it.
        m_lines.append(QStringLiteral("SELECT %1 AS [%2], @@ROWCOUNT AS [%3];")
                           .arg(m_callCount)
                           .arg(kCallEndColumn, kCallRowsColumn));
    }
    ++m_callCount;
    return true;
}

BatchStatement BatchWriter::batch() const
{
    return {m_lines.join(u'\n'), m_parameters};
}

QString BatchWriter::inputVariable(const sql::Parameter &parameter, const QByteArray &identity)
{
    if (const auto bound = m_variables.constFind(identity); bound != m_variables.cend())
        return *bound;
    sql::Parameter variable = parameter;
    variable.spec.name = variableName(inputPrefix(m_callCount), parameter);
    variable.spec.type = statementParameterType(parameter);
    variable.spec.direction = sql::ParamDirection::Input;
    variable.declared = true;
    m_parameters.append(variable);
    m_variables.insert(identity, variable.spec.name);
    return variable.spec.name;
}

// EXEC sp_executesql N'<text>', N'<declarations>', @A=@c0_A, @B=N''
QString BatchWriter::statementCall(const sql::Call &call, const QList<QByteArray> &identities)
{
    QString text =
        QStringLiteral("EXEC sp_executesql ") + unicodeLiteral(toServerParameters(call.text));
    if (call.params.isEmpty())
        return text;
    text += QStringLiteral(", ") + unicodeLiteral(parameterDeclarations(call.params.items()));
    for (qsizetype i = 0; i < call.params.size(); ++i) {
        const sql::Parameter &parameter = call.params.items()[i];
        // db-lib sends an empty value as NULL; the constant keeps it empty.
        const QString value = identities[i].isEmpty() ? emptyTextLiteral(parameter)
                                                      : inputVariable(parameter, identities[i]);
        text += QStringLiteral(", ") % variableName({}, parameter) % u'=' % value;
    }
    return text;
}

// DECLARE @o1_RETURN_VALUE int, @o1_KOD nvarchar(20);
// SET @o1_KOD=@c0_KOD;
// EXEC @o1_RETURN_VALUE = [proc] @A=@c0_A, @B=N'', @KOD=@o1_KOD OUTPUT;
// SELECT 1 AS [B2B_CALL_END], @@ROWCOUNT AS [B2B_CALL_ROWS],
//        @o1_RETURN_VALUE AS [B2B_RETURN_STATUS], @o1_KOD AS [KOD];
void BatchWriter::procedureCall(const sql::Call &call, const QList<QByteArray> &identities)
{
    const QString prefix = localPrefix(m_callCount);
    const QString status = returnStatusVariable(call.params, prefix);
    QStringList declarations{status + QStringLiteral(" int")};
    QStringList presets;
    QStringList arguments;
    QStringList columns{QStringLiteral("%1 AS [%2]").arg(m_callCount).arg(kCallEndColumn),
                        QStringLiteral("@@ROWCOUNT AS [%1]").arg(kCallRowsColumn),
                        status + QStringLiteral(" AS [%1]").arg(kReturnStatusColumn)};
    for (qsizetype i = 0; i < call.params.size(); ++i) {
        const sql::Parameter &parameter = call.params.items()[i];
        if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
            continue;
        const QString argument = variableName({}, parameter) + u'=';
        if (!isOutput(parameter)) {
            arguments.append(argument
                             + (identities[i].isEmpty() ? emptyTextLiteral(parameter)
                                                        : inputVariable(parameter, identities[i])));
            continue;
        }
        const QString output = variableName(prefix, parameter);
        declarations.append(output + u' '
                            + sql::sqlServerTypeName(statementParameterType(parameter)));
        if (isEmptyTextArgument(parameter))
            presets.append(QStringLiteral("SET %1=%2;").arg(output, emptyTextLiteral(parameter)));
        else if (!identities[i].isEmpty())
            presets.append(
                QStringLiteral("SET %1=%2;").arg(output, inputVariable(parameter, identities[i])));
        arguments.append(argument + output + QStringLiteral(" OUTPUT"));
        columns.append(output + QStringLiteral(" AS ")
                       + quotedIdentifier(sql::ParameterList::bareName(parameter.spec.name)));
    }

    m_lines.append(QStringLiteral("DECLARE ") + declarations.join(QStringLiteral(", ")) + u';');
    m_lines.append(presets);
    QString exec =
        QStringLiteral("EXEC ") % status % QStringLiteral(" = ") % quotedIdentifier(call.text);
    if (!arguments.isEmpty())
        exec += u' ' + arguments.join(QStringLiteral(", "));
    m_lines.append(exec + u';');
    // Read right after the EXEC, @@ROWCOUNT is what the procedure's last
    // statement touched.
    m_lines.append(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + u';');
}

void readCallEnd(const sql::ResultSet &marker, sql::Call &call, sql::ExecResult &result)
{
    const QVariantList row = marker.rows.value(0);
    // db-lib does not report the counts of a nested EXEC's statements.
    if (result.resultSets.isEmpty() && result.rowsAffected < 0)
        result.rowsAffected = row.value(1).toLongLong();
    for (qsizetype column = 2; column < marker.columns.size(); ++column) {
        const QString &name = marker.columns[column].name;
        const QVariant value = row.value(column);
        if (name.compare(kReturnStatusColumn, Qt::CaseInsensitive) == 0) {
            if (!value.isValid())
                continue;
            result.returnStatus = value.toInt();
            for (sql::Parameter &parameter : call.params.items()) {
                if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
                    parameter.value = value.toInt();
            }
        } else if (sql::Parameter *parameter = call.params.find(name);
                   parameter && isOutput(*parameter)) {
            parameter->value = value;
        }
    }
}

} // namespace b2b::tds
