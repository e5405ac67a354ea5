#pragma once

// A backend that breaks on one request of its choice, so that a test can
// stop an order at every step on the embedded database as the simulator's
// --fail-request and --drop-at do on the wire. Requests are the commands
// that would each be one round trip: statements, procedure calls, batches,
// begin and commit (counted from 1 after the session is opened).

#include "data/sql/backend.h"
#include "data/sql/databaseerror.h"

#include <memory>

namespace b2b::testing {

class FaultyBackend final : public sql::Backend {
public:
    enum class Fault {
        Fail,       // refused with an error, nothing done
        Drop,       // the session breaks before the request runs
        LoseAnswer, // the request runs, then the session breaks before the answer
    };

    FaultyBackend(std::unique_ptr<sql::Backend> inner, int faultAt, Fault fault)
        : m_inner(std::move(inner))
        , m_faultAt(faultAt)
        , m_fault(fault)
    {}

    int requests() const { return m_requests; }

private:
    template <typename Run> auto request(Run &&run)
    {
        const bool faulty = ++m_requests == m_faultAt;
        if (faulty && m_fault == Fault::Fail)
            throw sql::DatabaseError(QStringLiteral("Enjekte edilen hata"));
        if (faulty && m_fault == Fault::Drop) {
            m_inner->close();
            throw sql::ConnectionLostError(QStringLiteral("Enjekte edilen bağlantı kopması"));
        }
        auto result = run();
        if (faulty) {
            m_inner->close();
            throw sql::ConnectionLostError(QStringLiteral("Enjekte edilen yanıt kaybı"));
        }
        return result;
    }

public:
    void open() override { m_inner->open(); }
    void close() override { m_inner->close(); }
    void interrupt() noexcept override { m_inner->interrupt(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override
    {
        return request([&] { return m_inner->execute(statement, params); });
    }
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override
    {
        return request([&] { return m_inner->callProcedure(name, params); });
    }
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override
    {
        return request([&] { return m_inner->executeBatch(calls); });
    }
    void beginTransaction() override
    {
        request([&] {
            m_inner->beginTransaction();
            return 0;
        });
    }
    void commitTransaction() override
    {
        request([&] {
            m_inner->commitTransaction();
            return 0;
        });
    }
    void rollbackTransaction() noexcept override { m_inner->rollbackTransaction(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }
    void setCommandTimeout(int seconds) override { m_inner->setCommandTimeout(seconds); }
    QString kind() const override { return m_inner->kind(); }

private:
    std::unique_ptr<sql::Backend> m_inner;
    int m_requests = 0;
    int m_faultAt;
    Fault m_fault;
};

} // namespace b2b::testing
