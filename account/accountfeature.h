#pragma once

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::account {

// The account's windows other parts of the program open: the settings
// window offers the password change.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    virtual void showPasswordChange() = 0;
};

// Registers the account's screens with the main window: the statement
// ("Cari Hesap Ekstresi", also Ctrl+F11) and the modal bank accounts and
// suggestions and complaints; creates the password change dialog for the
// run. The returned windows belong to the main window.
AccountWindows &registerAccount(const shell::FeatureContext &context);

} // namespace b2b::account
