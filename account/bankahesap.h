#pragma once

#include "account/bankaccounts.h"

#include <QDialog>

class QMenu;

namespace b2b::data {
class Connection;
}

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::account {

// "Banka Hesap": the supplier's bank accounts, read afresh at every
// showing. A right click on a row offers to copy its account number or
// branch code, so the dealer need not retype them into the bank's form.
class TBankaHesap : public QDialog {
    Q_OBJECT

public:
    explicit TBankaHesap(data::Connection &connection, QWidget *parent = nullptr);

    widgets::DataGrid *grid() const { return m_grid; }
    BankAccounts &accounts() { return m_accounts; }

    // The menu a right click on a data cell opens; owned by `parent`.
    QMenu *createCopyMenu(QWidget *parent);
    void copyAccountNumber();
    void copyBranchCode();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void openMenuAt(const QPoint &position);

    BankAccounts m_accounts;
    widgets::DataGrid *m_grid;
};

} // namespace b2b::account
