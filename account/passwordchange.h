#pragma once

#include <QString>
#include <functional>

namespace b2b::data {
class TDM;
}

namespace b2b::account {

// The dealer's change of its login password, the ERP's OZELALAN1 of the
// customer open in DM.Cari. Questions and messages go through the dialog
// service; the password itself is never shown or written anywhere else.
class PasswordChange {
public:
    enum class Outcome {
        TooShort,     // fewer than four characters; nothing was asked
        NotConfirmed, // the dealer answered No
        WrongCurrent, // the current password did not match, exactly
        Mismatch,     // the two new passwords differ
        Changed,      // stored, DM.Cari reopened, success shown
        Failed,       // the database refused; its text was shown
    };

    // Told the customer code and the new password once it is stored, so
    // that a password the login remembers for this customer follows it.
    using StoredHook = std::function<void(const QString &code, const QString &password)>;

    explicit PasswordChange(data::TDM &dm, StoredHook stored = {})
        : m_dm(dm)
        , m_stored(std::move(stored))
    {}

    Outcome confirm(const QString &current, const QString &newPassword, const QString &repeated);

private:
    void store(const QString &newPassword);

    data::TDM &m_dm;
    StoredHook m_stored;
};

} // namespace b2b::account
