/*
 * Reads and writes the login dialog's remembered entries in one INI file at m_path: the customer
 * code, the slot index, the remember flag, the password kept through the PasswordVault, and the
 * theme. Each write loads the file, sets only its own keys and saves it again. A read returns
 * nothing when the file is absent and otherwise fills missing or bad values with defaults.
 * Passwords pass through the vault in both directions, and a failure there turns into an empty
 * password rather than an error.
 */
#include "app/login/loginini.h"

#include "app/login/passwordvault.h"
#include "core/settings/inifile.h"

#include <QFileInfo>

namespace b2b::login {

namespace {

const QString kCodeSection = QStringLiteral("CariKod");
const QString kCodeKey = QStringLiteral("Kod");
const QString kSlotSection = QStringLiteral("Sırano");
const QString kSlotKey = QStringLiteral("Sıra");
const QString kUserSection = QStringLiteral("UserInfo");
const QString kRememberKey = QStringLiteral("RememberPass");
const QString kPasswordKey = QStringLiteral("MyPass");
const QString kStyleSection = QStringLiteral("Style");
const QString kThemeKey = QStringLiteral("Theme");

// Applied when the file names no theme.
const QString kDefaultTheme = QStringLiteral("MacSkin");

constexpr int kSlotCount = 5;

int slotIndexOf(const QString &text)
{
    bool ok = false;
    const int index = text.toInt(&ok);
    // Anything that is not a whole number from 0 to 4 gives 0: "3" gives 3, while "7", "-1", empty
    // text or "x" give 0.
    return ok && index >= 0 && index < kSlotCount ? index : 0;
}

} // namespace

LoginIni::LoginIni(QString path)
    : m_path(std::move(path))
{}

bool LoginIni::exists() const
{
    return QFileInfo::exists(m_path);
}

std::optional<StoredEntries> LoginIni::read(PasswordVault &vault) const
{
    if (!exists())
        return std::nullopt;
    const settings::IniFile ini = settings::IniFile::load(m_path);
    StoredEntries entries;
    entries.code = ini.text(kCodeSection, kCodeKey);
    entries.slotIndex = slotIndexOf(ini.text(kSlotSection, kSlotKey));
    entries.theme = ini.text(kStyleSection, kThemeKey);
    if (entries.theme.isEmpty())
        entries.theme = kDefaultTheme;
    // Only the exact text "1" counts as remembered; "0", empty text or any other value does not.
    entries.remember = ini.text(kUserSection, kRememberKey) == u"1";
    if (entries.remember)
        entries.password = vault.reveal(ini.text(kUserSection, kPasswordKey)).value_or(QString());
    return entries;
}

void LoginIni::writeRemember(bool remember) const
{
    settings::IniFile ini = settings::IniFile::load(m_path);
    // Only the flag changes here; a stored password stays in the file until writeLogin or
    // replaceRememberedPassword rewrites it.
    ini.setValue(kUserSection, kRememberKey, remember ? QStringLiteral("1") : QStringLiteral("0"));
    ini.save(m_path);
}

void LoginIni::writeLogin(const QString &code, int slotIndex, bool remember,
                          const QString &password, PasswordVault &vault) const
{
    settings::IniFile ini = settings::IniFile::load(m_path);
    ini.setValue(kCodeSection, kCodeKey, code);
    ini.setValue(kSlotSection, kSlotKey, QString::number(slotIndex));
    ini.setValue(kUserSection, kRememberKey, remember ? QStringLiteral("1") : QStringLiteral("0"));
    // With remember off, the stored password is cleared; a failed protect also writes an empty
    // value.
    ini.setValue(kUserSection, kPasswordKey,
                 remember ? vault.protect(password).value_or(QString()) : QString());
    ini.save(m_path);
}

void LoginIni::replaceRememberedPassword(const QString &code, const QString &password,
                                         PasswordVault &vault) const
{
    // With no file there is nothing to replace, and none is created.
    if (!exists())
        return;
    settings::IniFile ini = settings::IniFile::load(m_path);
    // The password is replaced only when the file holds this same code, remember is "1" and a
    // password is already stored; a file for another code, or with remember off, is left
    // untouched.
    if (ini.text(kCodeSection, kCodeKey) != code || ini.text(kUserSection, kRememberKey) != u"1"
        || ini.text(kUserSection, kPasswordKey).isEmpty()) {
        return;
    }
    // Without a key the old password is dropped rather than kept stale.
    ini.setValue(kUserSection, kPasswordKey, vault.protect(password).value_or(QString()));
    ini.save(m_path);
}

} // namespace b2b::login
