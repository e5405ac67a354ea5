#pragma once

#include "account/bankaccounts.h"
#include "data/worker.h"

#include <QDialog>

class QMenu;

namespace b2b::data {
class Connection;
}

namespace b2b::widgets {
class BusyState;
class DataGrid;
} // namespace b2b::widgets

namespace b2b::account {

// "Banka Hesap": the supplier's bank accounts, read afresh at every
// showing as a request on the session thread, with "Sorgulanıyor…" and
// "İptal" while it waits. A right click on a row offers to copy its account number or
// branch code, so the dealer need not retype them into the bank's form.
class TBankaHesap : public QDialog {
    Q_OBJECT

public:
    explicit TBankaHesap(data::Connection &connection, QWidget *parent = nullptr);

    widgets::DataGrid *grid() const { return m_grid; }
    BankAccounts &accounts() { return m_accounts; }

    // The menu a right click on a data cell opens; owned by `parent`.
    QMenu *createCopyMenu(QWidget *parent);
    // The accounts' read waits on the session thread at every showing;
    // "İptal" leaves the grid empty.
    bool isReading() const;
    void cancelRead();
    widgets::BusyState *busyState() const { return m_busy; }
    void copyAccountNumber();
    void copyBranchCode();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void openMenuAt(const QPoint &position);

    BankAccounts m_accounts;
    widgets::DataGrid *m_grid;
    widgets::BusyState *m_busy = nullptr;
    data::Worker::Ticket m_read = 0;
};

} // namespace b2b::account
