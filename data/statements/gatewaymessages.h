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

} // namespace b2b::statements
