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

    data::Query &dataset() { return m_accounts; }

    // Reads the view afresh: an account added in the ERP shows at the next
    // showing without restarting. Throws DatabaseError; the dataset is then
    // closed and shows no rows.
    void reload();

    // The current row's account number and branch code as text; a missing
    // value copies as an empty text.
    QString accountNumber() const;
    QString branchCode() const;

private:
    data::Query m_accounts;
};

} // namespace b2b::account
