#pragma once

#include <QString>
#include <functional>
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
class LoginAction {
public:
    // What the login asks of the windows around it.
    struct Hooks {
        // The terminal's identifier; empty when the machine has none.
        std::function<QString()> processorId;
        std::function<void()> focusPassword;
        std::function<void()> hideLogin;
        std::function<void()> showBanner;
        // Shows the main window and opens the product search in it.
        std::function<void()> showMainWindow;
        std::function<void(int panel, const QString &text)> setStatusPanel;
        std::function<void()> requestBasketCounterRefresh;
        std::function<void(const RegistrationRequest &request)> openRegistration;
        // The connection goes to the B2B gateway: the login and the
        // registration open the session with the customer code and the
        // typed password, which the gateway checks.
        bool throughGateway = false;
    };

    enum class Outcome { Ignored, UnknownCustomer, WrongPassword, LoggedIn };

    LoginAction(data::TDM &dm, const LoginIni &ini, PasswordVault &vault, Hooks hooks);

    // "Giriş". Database errors and a Login.ini that cannot be written are
    // thrown to the general error report.
    Outcome login(const LoginEntries &entries);

    // "Yeni Kullanıcı / Bilgi Değişikliği". Through the gateway the typed
    // password opens the customer's session first.
    void openRegistration(const QString &code, const QString &password, int slotIndex);

    // The status bar's balance panel: "Güncel Borcunuz : " + the balance
    // rounded to cents in its shortest form + " TL", then " BORÇ" for a debt
    // or " ALACAK" for a credit.
    static QString balanceText(double total);

private:
    // Through the gateway: the session of the customer's code and password.
    // The gateway's number when it refuses them (statements/gatewaymessages.h),
    // the installation's connection then kept.
    std::optional<int> openDealerSession(const QString &code, const QString &password);
    bool openCustomer(const QString &code);
    void recordTerminal(const QString &processorId);
    int bannerCount();
    void loadBasketAndBalance();
    void fillStatusBar();

    data::TDM &m_dm;
    const LoginIni &m_ini;
    PasswordVault &m_vault;
    Hooks m_hooks;
};

} // namespace b2b::login
