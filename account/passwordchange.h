#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QString>
#include <functional>

namespace b2b::data {
class Connection;
class TDM;
} // namespace b2b::data

namespace b2b::account {

// The dealer's change of its login password, the ERP's OZELALAN1 of the
// customer open in DM.Cari. The change shows nothing itself: the screen
// asks its question and tells its outcome's message; the store runs as a
// request on the session thread (docs/architecture.md, "Threads"). The
// password itself is never shown or written anywhere else.
class PasswordChange {
public:
    enum class Outcome {
        TooShort,     // fewer than four characters; nothing was asked
        NotConfirmed, // the dealer answered No
        WrongCurrent, // the current password did not match, exactly
        Mismatch,     // the two new passwords differ
        Changed,      // stored, DM.Cari read again
        Failed,       // the database refused; the message is its text
    };

    struct Result {
        Outcome outcome = Outcome::NotConfirmed;
        // What the dealer is told: an error's text for Failed; empty: nothing.
        QString message{};
    };

    // Told the customer code and the new password once it is stored, so
    // that a password the login remembers for this customer follows it.
    using StoredHook = std::function<void(const QString &code, const QString &password)>;
    // Asks the dealer (title, question); false: No.
    using Ask = std::function<bool(const QString &title, const QString &question)>;
    using Done = std::function<void(const Result &result)>;

    explicit PasswordChange(data::TDM &dm, StoredHook stored = {})
        : m_dm(dm)
        , m_stored(std::move(stored))
    {}

    // The checks in their order, the question between them, and the store:
    // `done` comes on the GUI thread, at once when nothing is stored, and
    // only while `context` exists.
    void confirm(const QString &current, const QString &newPassword, const QString &repeated,
                 QObject *context, const Ask &ask, Done done);

private:
    // The store as a request: the update, then the customer's row read again.
    struct Store {
        QString code;
        QString password;
        QVariant customerId;
        int timeoutSeconds = 0; // DM.UserLogin's, which wrote it before
        data::Fetch customer;
    };
    struct Stored {
        std::optional<data::Fetched> customer; // none when the read again failed
        QString readError;
    };
    static Stored runStore(const Store &store, data::Connection &session);
    Result stored(const Store &store, Stored &answer);

    data::TDM &m_dm;
    StoredHook m_stored;
};

} // namespace b2b::account
