#pragma once

#include "data/request.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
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
//
// The reads and the registration run as requests on the session thread
// (docs/architecture.md, "Threads"): "Tamam" reads the customer with the
// approved user of the slot (a terminal change) or the rows of this terminal
// (a new user), asks the question on the GUI thread, and a second request
// calls UserReg after a Yes. Nothing is shown here: the outcome's message is
// the dialog's to tell.
class TerminalRegistration {
public:
    // This PC's identity. The processor identifier is empty and the volume
    // serial missing when the machine cannot tell; nothing is registered then.
    using ProcessorIdSource = std::function<QString()>;
    using VolumeSerialSource = std::function<std::optional<quint32>()>;

    // What "Tamam" ended in.
    struct Confirmed {
        bool registered = false; // the registration was made and the dialog closes
        QString message{};       // told to the person; empty: nothing to tell
    };
    // Asks the person the question; false: no.
    using Ask = std::function<bool(const QString &question)>;
    using ConfirmDone = std::function<void(data::Answer<Confirmed> &)>;
    using LoadDone = std::function<void(data::Answer<data::NoValue> &)>;

    TerminalRegistration(data::TDM &dm, ProcessorIdSource processorId,
                         VolumeSerialSource volumeSerial);

    void setTerminalSources(ProcessorIdSource processorId, VolumeSerialSource volumeSerial);

    // The customer code typed in the login dialog and its current user slot (1 to 5).
    void setCustomerCode(const QString &code) { m_customerCode = code; }
    void setCurrentUserSlot(int slot) { m_currentSlot = slot; }

    // Run when the dialog is shown: reads the slots 1 to 5 that the customer
    // has no user row for, lowest first; `done` follows on the GUI thread
    // (with a DatabaseError as the answer's error) unless `context` has gone.
    void loadCandidateSlots(QObject *context, LoadDone done);
    QList<int> candidateSlots() const { return m_candidates; }
    // The slot a new registration takes: the lowest free one, 1 when none is free.
    int newUserSlot() const;

    // "Tamam": `ask` between the read and the write, `done` at the end, both
    // on the GUI thread and only while `context` exists. A DatabaseError, or
    // a CodecError for a password the codec cannot take, is the answer's error.
    void confirm(RegistrationKind kind, const QString &name, const QString &password,
                 QObject *context, Ask ask, ConfirmDone done);

private:
    struct Terminal {
        QString processorId;
        QString volumeSerial;
    };
    // This PC's identity, or the refusal to tell when it cannot be read.
    struct TerminalRead {
        std::optional<Terminal> terminal;
        QString refusal;
    };
    struct Run;
    struct ReadStep;

    std::optional<Confirmed> changeTerminal(const std::shared_ptr<Run> &run);
    std::optional<Confirmed> registerNewUser(const std::shared_ptr<Run> &run, ReadStep &step);
    TerminalRead readTerminal() const;
    void callUserReg(const std::shared_ptr<Run> &run, int mode, int slot, const Terminal &terminal,
                     const QString &encodedPassword, const QString &message);

    data::TDM &m_dm;
    ProcessorIdSource m_processorId;
    VolumeSerialSource m_volumeSerial;
    QString m_customerCode;
    int m_currentSlot = 1;
    QList<int> m_candidates;
};

} // namespace b2b::registration
