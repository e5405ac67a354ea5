#pragma once

#include "data/dataset.h"

#include <QString>

namespace b2b::data {
class Connection;
}

namespace b2b::account {

// The supplier's bank accounts, read from the ERP's view of bank cards, and
// the two values the dealer copies from a row to pay by transfer.
class BankAccounts {
public:
    explicit BankAccounts(data::Connection &connection);

    data::Connection &connection() { return m_connection; }

    data::Query &dataset() { return m_accounts; }

    // The view read afresh, so that an account added in the ERP shows at
    // the next showing without restarting, as a request
    // (docs/architecture.md, "Threads"): the rows shown go at once and the
    // read is taken here; show() loads its answer. Until then, and after a
    // read that failed, the dataset is closed and shows no rows.
    data::Fetch prepareReload();
    void show(data::Fetched rows);

    // The current row's account number and branch code as text; a missing
    // value copies as an empty text.
    QString accountNumber() const;
    QString branchCode() const;

private:
    data::Connection &m_connection;
    data::Query m_accounts;
};

} // namespace b2b::account
