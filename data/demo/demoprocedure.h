#pragma once

#include "data/sql/parameter.h"
#include "data/sql/resultset.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace b2b::sqlite {
class NativeSession;
}

namespace b2b::demo {

// One stored procedure of the demo ERP: its declared parameters (names with
// '@', in declaration order) and its body.
struct DemoProcedure {
    QString name;
    QList<sql::ParamSpec> parameters;
    std::function<sql::ExecResult(sqlite::NativeSession &, sql::ParameterList &)> run;
};

// The procedure groups, one per topic.
QList<DemoProcedure> searchProcedures();
QList<DemoProcedure> basketProcedures();
QList<DemoProcedure> userProcedures();
QList<DemoProcedure> orderProcedures();
QList<DemoProcedure> statementProcedures();

// Declaration helpers for the parameter lists.
sql::ParamSpec input(const QString &name, const sql::TypeInfo &type);
sql::ParamSpec inputOutput(const QString &name, const sql::TypeInfo &type);
sql::ParamSpec returnValue();

// Reads the arguments of a call. Callers may leave any parameter NULL or
// leave it out; these readers turn NULL into "not given" and refuse values
// that cannot mean what the parameter means.
class Arguments {
public:
    explicit Arguments(const sql::ParameterList &params)
        : m_params(params)
    {}

    std::optional<qint64> integer(QStringView name) const;
    // A key the procedure cannot work without; `what` names it in the message.
    qint64 requiredInteger(QStringView name, const QString &what) const;

    std::optional<double> number(QStringView name) const;
    double numberOr(QStringView name, double fallback) const
    {
        return number(name).value_or(fallback);
    }

    // NULL reads as an empty text.
    QString text(QStringView name) const;
    bool isNull(QStringView name) const;

    // The value as the demo database stores datetimes ("yyyy-MM-dd HH:mm:ss.zzz"), or NULL.
    QVariant storedDateTime(QStringView name) const;

private:
    QVariant raw(QStringView name) const;
    const sql::ParameterList &m_params;
};

// A number from any of the value kinds the data layer hands out (int,
// double, Decimal, bool, numeric text); nullopt for NULL or anything else.
std::optional<double> toNumber(const QVariant &value);

// Writes an output parameter when the caller declared it.
void setOutput(sql::ParameterList &params, QStringView name, const QVariant &value);

} // namespace b2b::demo
