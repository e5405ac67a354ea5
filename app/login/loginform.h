#pragma once

#include "app/connection/connectionstep.h"
#include "app/login/loginaction.h"
#include "app/login/loginini.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace b2b::data {
class TDM;
}
namespace b2b::shell {
class TB2BMain;
}
namespace b2b::widgets {
class BusyState;
}

namespace b2b::login {

class PasswordVault;

// The login dialog: the dealer's customer code and password, the remembered
// entries, the way to terminal registration. Every activation runs the
// connection step; a successful login hides the dialog and hands over to the
// main window.
class TLoginForm : public QDialog {
    Q_OBJECT

public:
    // What the dialog reaches outside itself, beyond the data module and the
    // main window. Unset links do nothing.
    struct Links {
        connection::ConnectionStep::Environment
            connection; // its setTitles and endProgram are the dialog's
        std::function<void()> endProgram;
        std::function<void(const QString &name)> applyTheme;
        std::function<void()> showBanner;
        std::function<void()> requestBasketCounterRefresh;
        std::function<void(const RegistrationRequest &request)> openRegistration;
        std::function<QString()> processorId;
        // The connection goes to the B2B gateway (LoginAction::Hooks).
        bool throughGateway = false;
    };

    TLoginForm(data::TDM &dm, shell::TB2BMain &mainWindow, LoginIni ini, PasswordVault &vault,
               Links links, QWidget *parent = nullptr);
    ~TLoginForm() override;

    // The current user slot, 1 to 5: the selected option of the slot choice.
    int currentUserSlot() const;
    QString customerCode() const;

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *passwordBox() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QGroupBox *slotChoice() const { return m_slotChoice; }
    QPushButton *loginButton() const { return m_login; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *registrationButton() const { return m_registration; }

    // The connection step, as each activation runs it. While it waits for
    // the page the dialog stays live, but "Giriş" and the registration are
    // disabled: they need the connection the step is making.
    connection::StepResult runConnectionStep();
    bool connectionStepRunning() const { return m_stepRunning; }
    // Fills the boxes from Login.ini, as each show does.
    void restoreEntries();

    // "Giriş" and the registration entry run their requests on the session
    // thread while the dialog stays live, with the busy state showing; a
    // second press meanwhile does nothing.
    void clickLogin();
    void clickCancel();
    void clickRegistration();
    widgets::BusyState &busyState() const { return *m_busy; }

    void reject() override; // Escape does not close the dialog

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void connectEvents();
    void setTitles(const QString &title);
    void endProgram();
    int slotIndex() const;
    LoginEntries entries() const;
    // True when the connection stands as a completed step left it; runs the
    // step again after a failed one.
    bool ensureConnectionStep();
    // The dialog's own waits: the connection step, the login, the
    // registration entry. A reconnect meanwhile shows its text until it ends.
    void beginWait(const QString &text);
    void endWait();
    void loginAnswered(data::Answer<LoginAction::Result> &answer);
    void registrationAnswered(data::Answer<LoginAction::Registration> &answer);

    data::TDM &m_dm;
    shell::TB2BMain &m_main;
    LoginIni m_ini;
    PasswordVault &m_vault;
    Links m_links;
    std::unique_ptr<connection::ConnectionStep> m_step;
    std::unique_ptr<LoginAction> m_action;
    bool m_stepRunning = false;
    bool m_stepCompleted = false; // the latest run connected and set the titles
    bool m_skipActivationAfterFailure = false;

    QLineEdit *m_code = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QGroupBox *m_slotChoice = nullptr;
    QButtonGroup *m_slots = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_registration = nullptr;
    widgets::BusyState *m_busy = nullptr;
    QString m_waitText; // of the dialog's own wait; empty when none
};

} // namespace b2b::login
