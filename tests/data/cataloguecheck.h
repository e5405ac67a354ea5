#pragma once

// A backend that passes every call on to the real one and notes each
// statement or procedure call that is not in the statement catalogue, so
// that the end-to-end tests show that the client sends nothing else. A
// statement must match an entry the client may send, with a value bound for
// each of its markers; a procedure must be an entry, called with parameters
// it declares.

#include "data/fielddef.h"
#include "data/sql/backend.h"
#include "data/statements/lookup.h"
#include "tests/data/hold.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <thread>

namespace b2b::testing {

class CatalogueCheck : public sql::Backend {
public:
    explicit CatalogueCheck(std::unique_ptr<sql::Backend> backend)
        : m_backend(std::move(backend))
    {}

    // What was sent outside the catalogue since the last call, by any
    // session (the ad strip reads on a thread of its own).
    static QStringList takeStrays()
    {
        const std::lock_guard lock(mutex());
        return std::exchange(strays(), {});
    }

    // Set by a test that holds the statements and procedure calls of every
    // checked session at the door, as a slow network would; null otherwise.
    static test::Hold *&hold()
    {
        static test::Hold *held = nullptr;
        return held;
    }

    // Why the call is not one of the catalogue's; empty when it is.
    static QString strayReason(const sql::Call &call)
    {
        if (call.kind == sql::Call::Kind::Procedure) {
            const statements::Statement *entry = statements::findProcedure(call.text);
            if (!entry)
                return QStringLiteral("procedure not in the catalogue: ") + call.text;
            const sql::ParameterList declared(data::parseParamList(entry->parameters));
            for (const sql::Parameter &parameter : call.params.items()) {
                if (!declared.find(parameter.spec.name))
                    return QStringLiteral("%1 takes no %2").arg(call.text, parameter.spec.name);
            }
            return {};
        }
        const std::optional<statements::Found> found =
            statements::findStatement(call.text, statements::Form::Client);
        if (!found || found->statement->scope == statements::Scope::Gateway)
            return QStringLiteral("statement not in the catalogue: ") + call.text;
        for (const QString &marker : found->match.markers) {
            if (!call.params.find(marker))
                return QStringLiteral("%1: no value for :%2").arg(found->statement->name, marker);
        }
        return {};
    }

    void open() override { m_backend->open(); }
    void close() override { m_backend->close(); }
    void interrupt() noexcept override
    {
        if (hold())
            hold()->interrupt();
        m_backend->interrupt();
    }
    bool isOpen() const override { return m_backend->isOpen(); }

    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override
    {
        check(sql::Call::statement(statement, params));
        return m_backend->execute(statement, params);
    }
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override
    {
        check(sql::Call::procedure(name, params));
        return m_backend->callProcedure(name, params);
    }
    sql::ExecResult executeInto(const QString &statement, const sql::ParameterList &params,
                                sql::RowSink &rows) override
    {
        check(sql::Call::statement(statement, params));
        return m_backend->executeInto(statement, params, rows);
    }
    sql::ExecResult callProcedureInto(const QString &name, sql::ParameterList &params,
                                      sql::RowSink &rows) override
    {
        check(sql::Call::procedure(name, params));
        return m_backend->callProcedureInto(name, params, rows);
    }
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override
    {
        for (const sql::Call &call : std::as_const(calls))
            check(call);
        return m_backend->executeBatch(calls);
    }
    void beginTransaction() override { m_backend->beginTransaction(); }
    void commitTransaction() override { m_backend->commitTransaction(); }
    void rollbackTransaction() noexcept override { m_backend->rollbackTransaction(); }
    bool inTransaction() const override { return m_backend->inTransaction(); }
    void setCommandTimeout(int seconds) override { m_backend->setCommandTimeout(seconds); }
    QString kind() const override { return m_backend->kind(); }

private:
    static std::mutex &mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static QStringList &strays()
    {
        static QStringList noted;
        return noted;
    }
    static void check(const sql::Call &call)
    {
        if (hold())
            hold()->pass();
        const QString reason = strayReason(call);
        if (reason.isEmpty())
            return;
        const std::lock_guard lock(mutex());
        strays().append(reason);
    }

    std::unique_ptr<sql::Backend> m_backend;
};

// Holds the statements of every checked session for the length of a scope,
// as a slow network would, until the test lets them through (hold.h).
struct HeldSessions {
    test::Hold hold;

    HeldSessions()
    {
        hold.engage();
        CatalogueCheck::hold() = &hold;
    }
    ~HeldSessions()
    {
        CatalogueCheck::hold() = nullptr;
        hold.release();
        // The session thread leaves the door before it goes away.
        while (hold.waiting() > 0)
            std::this_thread::yield();
    }
    HeldSessions(const HeldSessions &) = delete;
    HeldSessions &operator=(const HeldSessions &) = delete;
};

} // namespace b2b::testing
