#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::registration {

// What the person registers: a new user in a free slot on this PC, or an
// approved user of an existing slot moving to this PC.
enum class RegistrationKind { TerminalChange, NewUser };

// The work of the terminal registration dialog, without the widgets: which
// slot a new user gets, the check of an approved user before a terminal
// change, and the registration itself through the data module's UserReg.
// Questions and messages go through the dialog service.
class TerminalRegistration {
public:
    // This PC's identity. The processor identifier is empty and the volume
    // serial missing when the machine cannot tell; nothing is registered then.
    using ProcessorIdSource = std::function<QString()>;
    using VolumeSerialSource = std::function<std::optional<quint32>()>;

    TerminalRegistration(data::TDM &dm, ProcessorIdSource processorId,
                         VolumeSerialSource volumeSerial);

    void setTerminalSources(ProcessorIdSource processorId, VolumeSerialSource volumeSerial);

    // The customer code typed in the login dialog and its current user slot (1 to 5).
    void setCustomerCode(const QString &code) { m_customerCode = code; }
    void setCurrentUserSlot(int slot) { m_currentSlot = slot; }

    // Run when the dialog is shown: the slots 1 to 5 that the customer has no
    // user row for, lowest first. Throws DatabaseError.
    void loadCandidateSlots();
    QList<int> candidateSlots() const { return m_candidates; }
    // The slot a new registration takes: the lowest free one, 1 when none is free.
    int newUserSlot() const;

    // "Tamam". True when the registration was made and the dialog closes;
    // false when it stays open (a refusal, a "No", an unreadable identity).
    // Throws DatabaseError, and CodecError for a password the codec cannot take.
    bool confirm(RegistrationKind kind, const QString &name, const QString &password);

private:
    struct Terminal {
        QString processorId;
        QString volumeSerial;
    };

    bool changeTerminal(const QString &name, const QString &password);
    bool registerNewUser(const QString &name, const QString &password);
    std::optional<Terminal> readTerminal() const;
    void callUserReg(int mode, int slot, const Terminal &terminal, const QString &name,
                     const QString &encodedPassword);

    data::TDM &m_dm;
    ProcessorIdSource m_processorId;
    VolumeSerialSource m_volumeSerial;
    QString m_customerCode;
    int m_currentSlot = 1;
    QList<int> m_candidates;
};

} // namespace b2b::registration
