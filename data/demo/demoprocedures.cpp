/*
 * Gathers the procedures of every topic into one catalogue that the SQLite session consults by
 * procedure name. Lookups ignore case and return the first match, so a name that appears in two
 * groups resolves to the earlier group in the constructor's order. call runs the procedure body
 * and then fills in the return status, so every ReturnValue parameter ends up holding a value.
 */
#include "demoprocedures.h"

#include "data/sql/databaseerror.h"
#include "demofunctions.h"
#include "demoprocedure.h"

namespace b2b::demo {

namespace {

// Routes calls by name, without regard to case as SQL Server resolves
// procedure names, to the procedures of every topic.
class DemoCatalog final : public sqlite::ProcedureCatalog {
public:
    DemoCatalog()
    {
        // The group order here decides which procedure wins when two share a name.
        for (const auto &group : {searchProcedures(), basketProcedures(), userProcedures(),
                                  orderProcedures(), statementProcedures()}) {
            m_procedures.append(group);
        }
    }

    void registerFunctions(sqlite3 *db) const override { registerDemoFunctions(db); }

    bool hasProcedure(QStringView name) const override { return find(name) != nullptr; }

    QList<sql::ParamSpec> parameters(QStringView name) const override
    {
        return procedure(name).parameters;
    }

    // Unknown names throw in procedure() before anything runs.
    sql::ExecResult call(sqlite::NativeSession &session, QStringView name,
                         sql::ParameterList &params) const override
    {
        sql::ExecResult result = procedure(name).run(session, params);
        // A body that sets no return status reports 0.
        if (!result.returnStatus)
            result.returnStatus = 0;
        // The status is copied into each parameter declared as ReturnValue, whatever its name.
        for (sql::Parameter &parameter : params.items()) {
            if (parameter.spec.direction == sql::ParamDirection::ReturnValue)
                parameter.value = *result.returnStatus;
        }
        return result;
    }

private:
    const DemoProcedure *find(QStringView name) const
    {
        for (const DemoProcedure &candidate : m_procedures) {
            if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
                return &candidate;
        }
        return nullptr;
    }

    const DemoProcedure &procedure(QStringView name) const
    {
        if (const DemoProcedure *found = find(name))
            return *found;
        throw sql::DatabaseError(
            QStringLiteral("Saklı yordam bulunamadı: %1").arg(name.toString()));
    }

    QList<DemoProcedure> m_procedures;
};

} // namespace

std::shared_ptr<const sqlite::ProcedureCatalog> demoCatalog()
{
    // The function-local static builds the catalogue once, and every caller shares that one
    // instance.
    static const std::shared_ptr<const sqlite::ProcedureCatalog> catalog =
        std::make_shared<DemoCatalog>();
    return catalog;
}

} // namespace b2b::demo
