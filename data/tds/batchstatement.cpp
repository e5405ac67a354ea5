#include "batchstatement.h"

#include "parametermarkers.h"
#include "parametertypes.h"
#include "procedurestatement.h"

namespace b2b::tds {

namespace {

QString variablePrefix(qsizetype call)
{
    return QStringLiteral("c%1_").arg(call);
}

QString unicodeLiteral(QStringView text)
{
    return QStringLiteral("N'") + text.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool isEmptyText(const sql::Parameter &parameter)
{
    return parameter.value.typeId() == QMetaType::QString && parameter.value.toString().isEmpty();
}

// EXEC sp_executesql N'<text>', N'<declarations>', @A=@c0_A, @B=N''
QString statementCall(const sql::Call &call, qsizetype index, BatchStatement &batch)
{
    QString text =
        QStringLiteral("EXEC sp_executesql ") + unicodeLiteral(toServerParameters(call.text));
    if (call.params.isEmpty())
        return text;
    text += QStringLiteral(", ") + unicodeLiteral(parameterDeclarations(call.params.items()));
    for (const sql::Parameter &parameter : call.params.items()) {
        const QString name = u'@' + sql::ParameterList::bareName(parameter.spec.name);
        if (isEmptyText(parameter)) {
            // db-lib sends an empty value as NULL; the constant keeps it empty.
            text += QStringLiteral(", ") % name % u'=' % emptyTextLiteral(parameter);
            continue;
        }
        sql::Parameter variable = parameter;
        variable.spec.name = u'@' + variablePrefix(index) + name.mid(1);
        variable.spec.type = statementParameterType(parameter);
        variable.declared = true;
        variable.spec.direction = sql::ParamDirection::Input;
        text += QStringLiteral(", ") % name % u'=' % variable.spec.name;
        batch.parameters.append(variable);
    }
    return text;
}

} // namespace

BatchStatement batchStatement(const QList<sql::Call> &calls)
{
    BatchStatement batch;
    QStringList lines{QStringLiteral("SET XACT_ABORT ON;")};
    for (qsizetype index = 0; index < calls.size(); ++index) {
        const sql::Call &call = calls[index];
        if (call.kind == sql::Call::Kind::Procedure) {
            const ProcedureStatement procedure =
                procedureStatement(call.text, call.params, variablePrefix(index));
            lines.append(procedure.statement + u';');
            batch.parameters.append(procedure.parameters);
        } else {
            lines.append(statementCall(call, index, batch) + u';');
        }
        // EXEC keeps @@ROWCOUNT as the call's last statement left it.
        lines.append(QStringLiteral("SELECT %1 AS [%2], @@ROWCOUNT AS [%3];")
                         .arg(index)
                         .arg(kCallEndColumn, kCallRowsColumn));
    }
    batch.statement = lines.join(u'\n');
    return batch;
}

std::optional<CallVariable> callVariable(QStringView variable)
{
    const QStringView bare = sql::ParameterList::bareName(variable);
    if (!bare.startsWith(u'c'))
        return std::nullopt;
    const qsizetype separator = bare.indexOf(u'_');
    if (separator < 2)
        return std::nullopt;
    bool ok = false;
    const int call = bare.mid(1, separator - 1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return CallVariable{call, u'@' + bare.mid(separator + 1).toString()};
}

} // namespace b2b::tds
