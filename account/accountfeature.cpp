#include "account/accountfeature.h"

#include "account/bankahesap.h"
#include "account/extreform.h"
#include "account/onerisikayet.h"
#include "account/sifredegistir.h"
#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "data/datamodule.h"

namespace b2b::account {

namespace {

// Lives as a child of the main window, like the program's other windows made
// once at start, and goes with it at the end of the run.
class AccountWindowsOwner : public QObject, public AccountWindows {
public:
    AccountWindowsOwner(data::TDM &dm, PasswordChange::StoredHook stored, QWidget *mainWindow)
        : QObject(mainWindow)
        , m_passwordChange(dm, std::move(stored), mainWindow)
    {}

    void showPasswordChange() override { m_passwordChange.exec(); }

private:
    TSifreDegistir m_passwordChange;
};

} // namespace

AccountWindows &registerAccount(const shell::FeatureContext &context)
{
    shell::TB2BMain &mainWindow = context.mainWindow;
    data::TDM &dm = context.dm;

    auto *owner = new AccountWindowsOwner(dm, context.passwordStored, &mainWindow);
    mainWindow.screens().registerScreen(shell::EmbeddedScreen::Statement,
                                        [&dm](QWidget *host) { return new TExtreForm(dm, host); });
    mainWindow.screens().registerScreen(shell::ModalScreen::BankAccounts, [&dm](QWidget *parent) {
        return std::make_unique<TBankaHesap>(dm.ByteData, parent);
    });
    mainWindow.screens().registerScreen(shell::ModalScreen::Feedback, [&dm](QWidget *parent) {
        return std::make_unique<TOneriSikayet>(dm, parent);
    });
    // The alert about a new answer leads straight to the list with it.
    QObject::connect(&context.timers, &timers::MainWindowTimers::replyAlertClicked, &mainWindow,
                     [&mainWindow] { mainWindow.openModal(shell::ModalScreen::Feedback); });
    return *owner;
}

} // namespace b2b::account
