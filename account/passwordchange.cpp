#include "account/passwordchange.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"

#include <QGuiApplication>

namespace b2b::account {

namespace {

constexpr int kMinimumLength = 4;

void inform(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

} // namespace

PasswordChange::Outcome PasswordChange::confirm(const QString &current, const QString &newPassword,
                                                const QString &repeated)
{
    // The length comes first so that a dealer is not asked to confirm a
    // password that would be refused anyway.
    if (newPassword.size() < kMinimumLength) {
        inform(QStringLiteral("Lütfen en az 4 karakter içeren bir şifre belirleyiniz"));
        return Outcome::TooShort;
    }
    if (!dialogs::dialogs().ask(
            QStringLiteral("Onayınız Gerekli"),
            QStringLiteral("Şifre Değiştirme Talebi İşleme Alınıyor. Onaylıyor Musunuz?"),
            dialogs::MessageIcon::Question)) {
        return Outcome::NotConfirmed;
    }
    // Exactly as the login compares.
    if (!statements::passwordMatches(current, m_dm.Cari.fieldByName(statements::kPasswordColumn))) {
        inform(QStringLiteral("Mevcut şifrenizi yanlış girdiniz. Lütfen tekrar deneyiniz."));
        return Outcome::WrongCurrent;
    }
    if (newPassword != repeated) {
        inform(QStringLiteral("Yeni şifreleriniz birbiriyle uyuşmuyor. Lütfen tekrar yazınız."));
        return Outcome::Mismatch;
    }
    try {
        store(newPassword);
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
        return Outcome::Failed;
    }
    inform(QStringLiteral("Şifreniz Başarıyla Değiştirildi."));
    return Outcome::Changed;
}

void PasswordChange::store(const QString &newPassword)
{
    const QString code = m_dm.Cari.fieldByName(u"KOD").toString();
    data::Query &update = m_dm.UserLogin;
    update.close();
    update.setSql(statements::text(statements::Id::PasswordChange));
    update.setParam(u"PASS", newPassword);
    update.setParam(u"ID", m_dm.Cari.fieldByName(u"ID"));
    update.execSql();
    // The password is stored from here on, even if the reopen below fails,
    // so whoever remembers it hears now.
    if (m_stored)
        m_stored(code, newPassword);
    // The customer's row is read again so that the rest of the run compares
    // against the password now stored.
    m_dm.Cari.close();
    m_dm.Cari.open();
}

} // namespace b2b::account
