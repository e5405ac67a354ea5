#pragma once

#include <QStringView>

namespace b2b::statements {

// The server messages of the gateway in front of the ERP (gateway/), with
// numbers of its own, so that the client can tell them from the ERP's.

// A request that is not in the catalogue, or not the session's dealer's.
inline constexpr int kRefusedNumber = 50900;
inline constexpr QStringView kRefusedText = u"Bu işlem için yetkiniz yok.";

// A dealer's login refused: the customer code is unknown, or the password
// is not the customer's. The texts are the client's own login messages.
inline constexpr int kUnknownCustomerNumber = 50901;
inline constexpr QStringView kUnknownCustomerText =
    u"Böyle Bir Cari Kodu Sistemimize Kayıtlı Değildir";
inline constexpr int kWrongPasswordNumber = 50902;
inline constexpr QStringView kWrongPasswordText =
    u"Şifrenizi yanlış girdiniz. Lütfen Tekrar Deneyiniz.";

// Too many failed logins of the code or from the computer's address: the
// gateway waits a while before it checks another.
inline constexpr int kLoginPausedNumber = 50903;
inline constexpr QStringView kLoginPausedText =
    u"Çok fazla hatalı giriş denemesi yapıldı. Lütfen biraz sonra tekrar deneyiniz.";

// The dealer has as many sessions open as the gateway allows one dealer.
inline constexpr int kTooManySessionsNumber = 50904;
inline constexpr QStringView kTooManySessionsText =
    u"Bu cari kodla açık oturum sayısı sınıra ulaştı. Lütfen açık programları kapatıp tekrar "
    u"deneyiniz.";

} // namespace b2b::statements
