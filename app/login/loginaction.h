#pragma once

#include "data/dataset.h"
#include "data/request.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::login {

class LoginIni;
class PasswordVault;

// What the dealer typed and chose in the login dialog.
struct LoginEntries {
    QString code;
    QString password;
    bool remember = false;
    int slotIndex = 0; // option index of the slot choice, 0 to 4; -1 when none is selected
};

// What the registration dialog is opened with.
struct RegistrationRequest {
    QString code;
    int slot = 1;               // the current user slot, 1 to 5
    bool allSlotsTaken = false; // no new user may be registered: only a terminal change
};

// The login and the registration entry of the login dialog, apart from its
// widgets: checks the customer code and password against the ERP, records
// the terminal, opens the customer, basket and balance for the run, fills
// the main window's status bar and remembers the entries.
//
// Each runs as requests on the session thread (docs/architecture.md,
// "Threads") and shows nothing itself: the login reads the customer (after
// opening the dealer's session through the gateway), the GUI thread checks
// the password, and a second request records the terminal and reads the
// banners, basket and balance; the hand-over to the main window follows on
// the GUI thread. The outcome, with the text to tell the dealer, goes to
// the caller's `done`, as does a database error, for the general error report.
class LoginAction {
public:
    // What the login asks of the windows around it.
    struct Hooks {
        // The terminal's identifier; empty when the machine has none.
        std::function<QString()> processorId;
        std::function<void()> hideLogin;
        std::function<void()> showBanner;
        // Shows the main window and opens the product search in it.
        std::function<void()> showMainWindow;
        std::function<void(int panel, const QString &text)> setStatusPanel;
        std::function<void()> requestBasketCounterRefresh;
        // The connection goes to the B2B gateway: the login and the
        // registration open the session with the customer code and the
        // typed password, which the gateway checks.
        bool throughGateway = false;
    };

    enum class Outcome { Ignored, UnknownCustomer, WrongPassword, LoggedIn };

    // What a login ended in: `message` is told to the dealer (empty: nothing
    // to tell), and after WrongPassword the password box takes the focus.
    struct Result {
        Outcome outcome = Outcome::Ignored;
        QString message{};
    };
    // What the registration entry ended in: a refusal to tell (then after
    // a wrong password the password box takes the focus), or the
    // registration dialog to open with `request`.
    struct Registration {
        QString refusal{};
        bool wrongPassword = false;
        std::optional<RegistrationRequest> request{};
    };
    using LoginDone = std::function<void(data::Answer<Result> &)>;
    using RegistrationDone = std::function<void(data::Answer<Registration> &)>;

    LoginAction(data::TDM &dm, const LoginIni &ini, PasswordVault &vault, Hooks hooks);
    ~LoginAction();

    // "Giriş": `done` runs on the GUI thread once the login is over, unless
    // `context` has gone; at once when there is nothing to ask the database.
    // Database errors and a Login.ini that cannot be written come as the
    // answer's error.
    void login(const LoginEntries &entries, QObject *context, LoginDone done);

    // "Yeni Kullanıcı / Bilgi Değişikliği". Through the gateway the typed
    // password opens the customer's session first. The caller opens the
    // registration dialog with the answer's request.
    void openRegistration(const QString &code, const QString &password, int slotIndex,
                          QObject *context, RegistrationDone done);

    // The program is ending: the request running for the login or the
    // registration entry is cancelled, and its `done` sees a cancelled answer.
    void cancel();

    // The status bar's balance panel: "Güncel Borcunuz : " + the balance
    // rounded to cents in its shortest form + " TL", then " BORÇ" for a debt
    // or " ALACAK" for a credit.
    static QString balanceText(double total);

private:
    struct Run;
    void handOver(const std::shared_ptr<Run> &run);
    void finish(const LoginEntries &entries, data::Fetched banners, data::Fetched basket,
                data::Fetched balance);
    void fillStatusBar();
    // Posts `job` for the login or the registration entry, as the one that may be cancelled.
    template <typename Job, typename OnAnswer>
    void post(QObject *context, Job job, OnAnswer onAnswer);

    data::TDM &m_dm;
    const LoginIni &m_ini;
    PasswordVault &m_vault;
    Hooks m_hooks;
    data::Worker::Ticket m_running = 0;
};

} // namespace b2b::login
