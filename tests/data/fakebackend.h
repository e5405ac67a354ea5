/*
 * A test double for sql::Backend. Each FakeBackend built by fakeFactory refers to one Shared block
 * that the test owns, so a backend made again after a reconnect writes into the same record. Plain
 * statements, procedure calls, batch items, begin and commit all go through record(). record()
 * first waits at the shared hold, then may simulate a dropped connection, then logs the call and
 * asks `answer` for the result. Failing opens are counted down in Shared, and rollbacks are only
 * counted.
 */
#pragma once

#include "data/sql/backend.h"
#include "data/sql/databaseerror.h"
#include "hold.h"

#include <functional>

namespace b2b::test {

// A backend whose answers the test writes: every statement and procedure
// call is recorded, and `answer` decides what comes back. Commands run on
// the connection's session thread; the test reads what was recorded once
// the answer it waits for has arrived.
class FakeBackend : public sql::Backend {
public:
    // Must outlive every backend made from it. The three lists grow together, one entry per logged
    // call, so index i in each describes the same call.
    struct Shared {
        QStringList statements;
        QList<sql::ParameterList> parameters;
        QList<int> commandTimeouts; // the time-out in force at each call
        int opens = 0;
        int failingOpens = 0; // the next n opens fail
        // Used up by the next record(): that call closes the backend and throws
        // ConnectionLostError, and nothing is logged for it.
        bool loseConnectionOnNextCall = false;
        int transactionsBegun = 0;
        int commits = 0;
        int rollbacks = 0;
        // When unset, every logged call returns a default ExecResult.
        std::function<sql::ExecResult(const QString &, const sql::ParameterList &)> answer;
        Hold hold;
    };

    // Keeps only a reference, so the test's Shared has to stay alive as long as this backend.
    explicit FakeBackend(Shared &shared)
        : m_shared(shared)
    {}

    void open() override
    {
        // Failed attempts count too: with failingOpens = 2, the first successful open leaves opens
        // = 3.
        ++m_shared.opens;
        if (m_shared.failingOpens > 0) {
            --m_shared.failingOpens;
            throw sql::DatabaseError(QStringLiteral("sunucu yanıt vermiyor"));
        }
        m_open = true;
    }
    void close() override
    {
        m_open = false;
        m_inTransaction = false;
    }
    bool isOpen() const override { return m_open; }
    QString kind() const override { return QStringLiteral("fake"); }
    // Only ends a command waiting at the hold. A call already past pass() runs on to its end.
    void interrupt() noexcept override { m_shared.hold.interrupt(); }
    void setCommandTimeout(int seconds) override { m_commandTimeout = seconds; }

    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override
    {
        return record(statement, params);
    }
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override
    {
        // The "EXEC " prefix lets a test tell procedure calls from plain statements in
        // `statements`.
        return record(QStringLiteral("EXEC ") + name, params);
    }
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override
    {
        QList<sql::ExecResult> results;
        for (sql::Call &call : calls) {
            // Calls run in order. A throw from one stops the loop, so later calls are neither
            // logged nor run.
            results.append(call.kind == sql::Call::Kind::Procedure
                               ? callProcedure(call.text, call.params)
                               : execute(call.text, call.params));
        }
        return results;
    }
    void beginTransaction() override
    {
        record(QStringLiteral("BEGIN TRANSACTION"), {});
        ++m_shared.transactionsBegun;
        m_inTransaction = true;
    }
    void commitTransaction() override
    {
        record(QStringLiteral("COMMIT TRANSACTION"), {});
        ++m_shared.commits;
        m_inTransaction = false;
    }
    // Bypasses record(), so it can neither wait at the hold nor throw, which noexcept needs. It
    // also adds no entry to `statements`.
    void rollbackTransaction() noexcept override
    {
        ++m_shared.rollbacks;
        m_inTransaction = false;
    }
    bool inTransaction() const override { return m_inTransaction; }

private:
    // pass() comes before everything else, so a held call logs nothing until it is let through. An
    // interrupt there throws before anything is logged.
    sql::ExecResult record(const QString &statement, const sql::ParameterList &params)
    {
        m_shared.hold.pass();
        if (m_shared.loseConnectionOnNextCall) {
            m_shared.loseConnectionOnNextCall = false;
            // Closing first makes isOpen() false afterwards, so the connection sees the backend as
            // a real dropped one would leave it.
            close();
            throw sql::ConnectionLostError(QStringLiteral("bağlantı koptu"));
        }
        m_shared.statements.append(statement);
        m_shared.parameters.append(params);
        m_shared.commandTimeouts.append(m_commandTimeout);
        // The time-out logged is whatever setCommandTimeout() last set on this backend, or 0 if it
        // was never called.
        return m_shared.answer ? m_shared.answer(statement, params) : sql::ExecResult{};
    }

    Shared &m_shared;
    bool m_open = false;
    bool m_inTransaction = false;
    int m_commandTimeout = 0;
};

// The profile and options are ignored. Every backend the factory makes shares the one `shared` it
// captured by reference.
inline data::Connection::BackendFactory fakeFactory(FakeBackend::Shared &shared)
{
    return [&shared](const sql::ConnectionProfile &, const sql::BackendOptions &) {
        return std::make_unique<FakeBackend>(shared);
    };
}

} // namespace b2b::test
