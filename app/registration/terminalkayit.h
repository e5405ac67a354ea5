#pragma once

#include "app/registration/terminalregistration.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace b2b::data {
class TDM;
}
namespace b2b::widgets {
class BusyState;
}

namespace b2b::registration {

// The terminal registration dialog ("Kullanıcı Kaydı"): registers a new user
// of the customer on this PC, or moves an approved user to this PC. The
// login dialog sets the customer code and the current user slot, possibly
// disables the new-user option, and opens it with exec(). Its reads and the
// registration run on the session thread while the dialog stays live and
// busy: "Tamam" and "İptal" wait for the answer, and a second "Tamam" does
// nothing.
class TTerminalKayit : public QDialog {
    Q_OBJECT
public:
    explicit TTerminalKayit(data::TDM &dm, QWidget *parent = nullptr);

    void setCustomerCode(const QString &code);
    void setCurrentUserSlot(int slot); // 1 to 5
    // Disables "Yeni Kullanıcı Kaydı" for the rest of the run and selects
    // "Terminal Değişikliği".
    void disableNewRegistration();

    TerminalRegistration &registration() { return m_registration; }
    widgets::BusyState &busyState() const { return *m_busy; }

    void reject() override; // not while a request runs

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirm();
    void confirmAnswered(data::Answer<TerminalRegistration::Confirmed> &answer);

    TerminalRegistration m_registration;
    QRadioButton *m_changeOption = nullptr;
    QRadioButton *m_newUserOption = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    widgets::BusyState *m_busy = nullptr;
};

} // namespace b2b::registration
