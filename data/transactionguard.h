#pragma once

#include "connection.h"

namespace b2b::data {

// Holds a transaction on the connection for the length of a scope: begun by
// the constructor, committed by commit(), rolled back by the destructor
// when the scope ends any other way (an error thrown half-way leaves
// nothing of the transaction behind).
class TransactionGuard {
public:
    explicit TransactionGuard(Connection &connection)
        : m_connection(connection)
    {
        m_connection.beginTransaction();
    }
    ~TransactionGuard()
    {
        if (!m_committed)
            m_connection.rollbackTransaction();
    }

    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // A commit that fails leaves the transaction to the destructor's rollback.
    void commit()
    {
        m_connection.commitTransaction();
        m_committed = true;
    }

private:
    Connection &m_connection;
    bool m_committed = false;
};

} // namespace b2b::data
