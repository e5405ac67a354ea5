#pragma once

#include "data/sql/backend.h"
#include "data/statements/catalogue.h"
#include "gateway/dealer.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <stdexcept>

namespace b2b::gateway {

// A request the gateway does not run; `reason` is for the log only, the
// client hears the same sentence for every refusal.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &reason)
        : std::runtime_error(reason.toStdString())
        , m_reason(reason)
    {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// One value of a call as the client sent it.
struct ClientValue {
    QString name; // bare: a statement's marker, a procedure's parameter without '@'
    QVariant value;
    std::optional<sql::TypeInfo> type; // as the request declared it, where it did
    bool output = false;               // sent by reference
};

// One statement or procedure call as read from a request: a statement in
// the form the SQL Server backend sends ("@NAME" variables, '' or N'' for
// an empty text), or a procedure by name.
struct ClientCall {
    bool procedure = false;
    QString text;
    QList<ClientValue> values;
};

// A call the rules let through: the catalogue's entry, and the call as the
// client's data layer wrote it (the catalogue's own text with the client's
// values), ready for the ERP.
struct AdmittedCall {
    const statements::Statement *entry = nullptr;
    sql::Call call;
};

// The rules of one session: only what the catalogue holds, and of a
// dealer's entries only what is bound to the session's dealer. A session of
// the installation's client login (no dealer) runs the data layer's session
// statements only, which is all the login dialog needs before "Giriş".
class Rules {
public:
    // Whose row an ID names, asked of the ERP with one of the catalogue's
    // look-ups; nothing when there is no such row.
    using OwnerLookup = std::function<std::optional<qint64>(statements::Id, const QVariant &id)>;
    // The dealer's row read again: its name or a discount group may have
    // changed since the login.
    using DealerReader = std::function<std::optional<Dealer>()>;

    Rules(std::optional<Dealer> dealer, OwnerLookup lookup, DealerReader reread = {});

    const std::optional<Dealer> &dealer() const { return m_dealer; }

    // Throws Refused.
    AdmittedCall admit(const ClientCall &call);

    // An order the session has just written: its lines need no look-up.
    void noteOwnOrder(const QVariant &orderId);

private:
    void checkBound(const statements::Statement &entry, const statements::Bound &bound,
                    const QVariant &value);
    bool isOwn(statements::Binding binding, const QVariant &value, bool noRowPasses);

    // Whether the value is the dealer's own from its row, read again once
    // when it is not (a name or group changed meanwhile).
    bool isDealersRowValue(statements::Binding binding, const QVariant &value);

    std::optional<Dealer> m_dealer;
    OwnerLookup m_lookup;
    DealerReader m_reread;
    // IDs found to be the dealer's, by binding, so that each is asked once.
    QHash<statements::Binding, QSet<qint64>> m_own;
};

} // namespace b2b::gateway
