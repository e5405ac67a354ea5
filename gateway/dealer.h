#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace b2b::sql {
class Backend;
}

namespace b2b::gateway {

// The customer a session is bound to, as its CARI row says at the login.
struct Dealer {
    qint64 id = 0;
    QString code;      // CARI.KOD as stored
    QString loginCode; // the code as typed at the login (KOD compares without regard to case)
    QVariant name;     // CARI.ADI
    QVariant group1;   // CARI.OZELGRUP1: the discount group of the catalogue's basket
    QVariant group5;   // CARI.OZELGRUP5: the discount group of the basket screen and the order
};

// What the login of a customer code and a password came to.
struct LoginCheck {
    enum class Outcome { UnknownCustomer, WrongPassword, LoggedIn };
    Outcome outcome = Outcome::UnknownCustomer;
    std::optional<Dealer> dealer;
};

// Reads the customer's row with the client's own login statement and
// compares the password exactly as the client's login does. Throws
// DatabaseError when the ERP cannot be asked.
LoginCheck checkLogin(sql::Backend &erp, const QString &code, const QString &password);

// The customer's row as it is now (its name or a group may change while a
// session runs); nothing when there is no such customer any more.
std::optional<Dealer> readDealer(sql::Backend &erp, const QString &code);

} // namespace b2b::gateway
