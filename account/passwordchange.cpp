#include "account/passwordchange.h"

#include "data/datamodule.h"
#include "data/request.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"

namespace b2b::account {

namespace {

constexpr int kMinimumLength = 4;

} // namespace

void PasswordChange::confirm(const QString &current, const QString &newPassword,
                             const QString &repeated, QObject *context, const Ask &ask, Done done)
{
    // The length comes first so that a dealer is not asked to confirm a
    // password that would be refused anyway.
    if (newPassword.size() < kMinimumLength) {
        done({Outcome::TooShort,
              QStringLiteral("Lütfen en az 4 karakter içeren bir şifre belirleyiniz")});
        return;
    }
    if (!ask(QStringLiteral("Onayınız Gerekli"),
             QStringLiteral("Şifre Değiştirme Talebi İşleme Alınıyor. Onaylıyor Musunuz?"))) {
        done({Outcome::NotConfirmed});
        return;
    }
    // Exactly as the login compares.
    if (!statements::passwordMatches(current, m_dm.Cari.fieldByName(statements::kPasswordColumn))) {
        done({Outcome::WrongCurrent,
              QStringLiteral("Mevcut şifrenizi yanlış girdiniz. Lütfen tekrar deneyiniz.")});
        return;
    }
    if (newPassword != repeated) {
        done({Outcome::Mismatch,
              QStringLiteral("Yeni şifreleriniz birbiriyle uyuşmuyor. Lütfen tekrar yazınız.")});
        return;
    }
    Store store{m_dm.Cari.fieldByName(u"KOD").toString(), newPassword, m_dm.Cari.fieldByName(u"ID"),
                m_dm.UserLogin.commandTimeout(), m_dm.Cari.fetchRequest()};
    data::request(
        m_dm.ByteData, context,
        [store](data::Connection &session) { return runStore(store, session); },
        [this, store, done = std::move(done)](data::Answer<Stored> &answer) {
            Result result{Outcome::Failed};
            try {
                if (!answer.isCancelled())
                    result = stored(store, answer.value());
            } catch (const sql::DatabaseError &error) {
                result.message = error.message();
            }
            done(result);
        });
}

PasswordChange::Stored PasswordChange::runStore(const Store &store, data::Connection &session)
{
    sql::ParameterList params;
    params.bind(u"PASS", store.password);
    params.bind(u"ID", store.customerId);
    session.execute(statements::text(statements::Id::PasswordChange), params, store.timeoutSeconds);
    // The customer's row is read again so that the rest of the run compares
    // against the password now stored.
    try {
        return {store.customer.run(session), {}};
    } catch (const sql::DatabaseError &error) {
        return {std::nullopt, error.message()};
    }
}

PasswordChange::Result PasswordChange::stored(const Store &store, Stored &answer)
{
    // The password is stored from here on, even if the read again failed,
    // so whoever remembers it hears now.
    if (m_stored)
        m_stored(store.code, store.password);
    if (!answer.customer)
        return {Outcome::Failed, answer.readError};
    m_dm.Cari.applyFetch(std::move(*answer.customer));
    return {Outcome::Changed, QStringLiteral("Şifreniz Başarıyla Değiştirildi.")};
}

} // namespace b2b::account
