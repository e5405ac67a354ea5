#pragma once

#include <QString>
#include <optional>

namespace b2b::login {

class PasswordVault;

// What the login dialog restores from `Login.ini` when it is shown.
struct StoredEntries {
    QString code;
    int slotIndex = 0; // option index of the slot choice, 0 to 4
    QString theme;     // the theme to apply
    bool remember = false;
    QString password; // the remembered password; empty when there is none
};

// `Login.ini` in the program's files folder: the last customer code, the
// user slot, the remembered password and the theme. Windows-1254 text, as
// earlier installations wrote it.
class LoginIni {
public:
    explicit LoginIni(QString path);

    QString path() const { return m_path; }
    bool exists() const;

    // The stored entries; no value when the file does not exist. A missing or
    // unreadable slot index selects the first slot; an empty theme gives the
    // program's default theme name. Throws settings::IniFileError when the
    // file cannot be read.
    std::optional<StoredEntries> read(PasswordVault &vault) const;

    // The remember box alone (creates the file when missing).
    void writeRemember(bool remember) const;

    // After a successful login. With `remember`, the password is kept in its
    // protected form (or not at all when no key can be had); without it the
    // remembered password is cleared. Throws settings::IniFileError.
    void writeLogin(const QString &code, int slotIndex, bool remember, const QString &password,
                    PasswordVault &vault) const;

    // After a password change: when the file remembers a password for
    // `code`, the new one takes its place (in its protected form), so that the
    // next start does not fill in a password that no longer works. Nothing
    // changes otherwise. Throws settings::IniFileError.
    void replaceRememberedPassword(const QString &code, const QString &password,
                                   PasswordVault &vault) const;

private:
    QString m_path;
};

} // namespace b2b::login
