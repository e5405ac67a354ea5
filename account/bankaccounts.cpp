/*
 * Holds one query over the bank-account view. prepareReload closes it and returns the read, show
 * loads the fetched rows, and the two getters read the current row.
 */
#include "account/bankaccounts.h"

#include "data/statements/catalogue.h"

namespace b2b::account {

BankAccounts::BankAccounts(data::Connection &connection)
    : m_connection(connection)
    , m_accounts(connection, QStringLiteral("BankaHesap"))
{
    // The SQL is set once here, and every later reload reuses it.
    m_accounts.setSql(statements::text(statements::Id::BankAccounts));
}

data::Fetch BankAccounts::prepareReload()
{
    m_accounts.close();
    return m_accounts.fetchRequest();
}

void BankAccounts::show(data::Fetched rows)
{
    m_accounts.applyFetch(std::move(rows));
}

QString BankAccounts::accountNumber() const
{
    return m_accounts.fieldByName(u"HESAP_NO").toString();
}

QString BankAccounts::branchCode() const
{
    return m_accounts.fieldByName(u"SUBE_KODU").toString();
}

} // namespace b2b::account
