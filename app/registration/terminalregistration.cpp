/*
 * Registers a new user of a customer on this PC, or moves an approved user to it, in two database
 * requests on the session thread. confirm prepares the customer read and, when needed, a second
 * read bound to the customer ID the first returns; both run in one request. Back on the GUI
 * thread, the fetches land in the data module's queries, and the checks and the person's answer
 * decide the outcome. callUserReg then writes through UserReg in a second request whose answer
 * reaches the caller's done. A new user gets the first slot that loadCandidateSlots last found
 * free.
 */
#include "app/registration/terminalregistration.h"

#include "core/codec/sixbit.h"
#include "data/actionanswer.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"
#include "platform/volumeserial.h"

namespace b2b::registration {

namespace {

// Slots are numbered 1 to 5, as SIRANO in the customer's user rows.
constexpr int kSlotCount = 5;
// The width of the name and password parameters of AKS_B2BUSER_INSUPD: a
// longer value would be cut by the database and never match again.
constexpr int kColumnWidth = 50;
// Six-bit text takes 4 symbols for every 3 characters: 37 characters make 50.
constexpr int kLongestPassword = kColumnWidth * 6 / 8;

const QString kNotFound = QStringLiteral("Girilen bigiler sistemde bulunamadı");

} // namespace

TerminalRegistration::TerminalRegistration(data::TDM &dm, ProcessorIdSource processorId,
                                           VolumeSerialSource volumeSerial)
    : m_dm(dm)
    , m_processorId(std::move(processorId))
    , m_volumeSerial(std::move(volumeSerial))
{}

void TerminalRegistration::setTerminalSources(ProcessorIdSource processorId,
                                              VolumeSerialSource volumeSerial)
{
    m_processorId = std::move(processorId);
    m_volumeSerial = std::move(volumeSerial);
}

// One "Tamam" on its way through its requests.
struct TerminalRegistration::Run {
    RegistrationKind kind;
    QString name;
    QString password;
    // Becomes null once the object the answers belong to is destroyed.
    QPointer<QObject> context;
    Ask ask;
    ConfirmDone done;
};

// What the read of "Tamam" gave: the customer, and the approved user of the
// slot (a terminal change) or this terminal's rows (a new user of a readable
// terminal).
struct TerminalRegistration::ReadStep {
    data::Fetched customer;
    std::optional<data::Fetched> rows;
    TerminalRead terminal; // read on the GUI thread before, for a new user
};

void TerminalRegistration::loadCandidateSlots(QObject *context, LoadDone done)
{
    data::Query &users = m_dm.General;
    users.close();
    // General is shared with the terminal check in confirm, so it is closed and given its
    // statement again on every call.
    users.setSql(statements::text(statements::Id::UsersOfCustomerCode));
    users.setParam(u"PAR", m_customerCode);
    data::request(
        m_dm.ByteData, context,
        [read = users.fetchRequest()](data::Connection &session) { return read.run(session); },
        [this, done = std::move(done)](data::Answer<data::Fetched> &answer) {
            data::passAnswer(answer, done, [this](data::Fetched &fetched) {
                data::Query &users = m_dm.General;
                // The fetched rows go into General here on the GUI thread; only the read ran on
                // the session thread.
                users.applyFetch(std::move(fetched));
                users.first();
                QList<int> taken;
                for (int row = 0; row < users.recordCount(); ++row)
                    taken.append(users.value(row, u"SIRANO").toInt());
                m_candidates.clear();
                // Slots taken {1, 3} leave candidates {2, 4, 5}, and newUserSlot returns 2.
                for (int slot = 1; slot <= kSlotCount; ++slot) {
                    if (!taken.contains(slot))
                        m_candidates.append(slot);
                }
                return std::optional<data::NoValue>(data::NoValue{});
            });
        });
}

int TerminalRegistration::newUserSlot() const
{
    // With all five slots taken, or before any load, the list is empty and slot 1 is used.
    return m_candidates.isEmpty() ? 1 : m_candidates.constFirst();
}

void TerminalRegistration::confirm(RegistrationKind kind, const QString &name,
                                   const QString &password, QObject *context, Ask ask,
                                   ConfirmDone done)
{
    // Shared, so that the read answer and the later write answer reach the same done and question.
    auto run =
        std::make_shared<Run>(Run{kind, name, password, context, std::move(ask), std::move(done)});
    data::Query &customer = m_dm.Cari;
    customer.setSql(statements::text(statements::Id::CustomerByCodeForRegistration));
    customer.setParam(u"CODE", m_customerCode);
    // The rows read with the customer: their statement is set here, the
    // customer's ID bound on the session thread.
    std::optional<data::Fetch> rowsRead;
    TerminalRead terminal;
    if (kind == RegistrationKind::TerminalChange) {
        data::Query &user = m_dm.UserLogin;
        user.close();
        user.setSql(statements::text(statements::Id::ApprovedUserInSlot));
        user.setParam(u"SR", m_currentSlot);
        rowsRead = user.fetchRequest();
    } else {
        // The terminal is read before any request; if it cannot be read, no rows are read and its
        // refusal comes after the customer read.
        terminal = readTerminal();
        if (terminal.terminal) {
            data::Query &registered = m_dm.General;
            registered.close();
            registered.setSql(statements::text(statements::Id::TerminalRegistered));
            registered.setParam(u"MC", terminal.terminal->processorId);
            registered.setParam(u"HDDS", terminal.terminal->volumeSerial);
            rowsRead = registered.fetchRequest();
        }
    }
    // The customer's ID goes into PAR for the approved-user statement and into CAR for the
    // terminal statement.
    const QString idParam =
        kind == RegistrationKind::TerminalChange ? QStringLiteral("PAR") : QStringLiteral("CAR");
    data::request(
        m_dm.ByteData, context,
        [customerRead = customer.fetchRequest(), rowsRead, idParam,
         terminal](data::Connection &session) mutable {
            ReadStep step{customerRead.run(session), std::nullopt, std::move(terminal)};
            if (rowsRead) {
                // The ID is known only after the customer read, so the second read is bound
                // between the two runs.
                rowsRead->call.params.bind(idParam, step.customer.firstRowValue(u"ID"));
                step.rows = rowsRead->run(session);
            }
            return step;
        },
        [this, run](data::Answer<ReadStep> &answer) {
            data::passAnswer(answer, run->done, [&](ReadStep &step) -> std::optional<Confirmed> {
                // The balance, a detail of Cari, would read itself again on
                // the GUI thread; the login reads it anew.
                m_dm.CariAylik.close();
                // Cari must hold the customer before either branch, since callUserReg takes
                // @CARIID from it.
                m_dm.Cari.applyFetch(std::move(step.customer));
                if (run->kind == RegistrationKind::NewUser)
                    return registerNewUser(run, step);
                // A terminal change always has rows, because confirm sets rowsRead for every
                // change.
                m_dm.UserLogin.applyFetch(std::move(*step.rows));
                return changeTerminal(run);
            });
        });
}

std::optional<TerminalRegistration::Confirmed>
TerminalRegistration::changeTerminal(const std::shared_ptr<Run> &run)
{
    data::Query &user = m_dm.UserLogin;
    user.first();
    // Without an approved row both read as empty, so only empty boxes pass.
    const QString storedName = user.fieldByName(u"ADISOYADI").toString();
    const QString storedPassword = codec::SixBitDecode(user.fieldByName(u"PASSWORD").toString());
    // Compared exactly: the name as typed, and the password against the decoded stored one.
    if (run->name != storedName || run->password != storedPassword)
        return Confirmed{false, kNotFound};
    // A no gives an empty Confirmed: not registered and nothing to show.
    if (!run->ask(QStringLiteral("Terminal değişikliği için Ad-Soyad bilgisini ve Şifre "
                                 "bilgisini doğru girdiğinizden emin misiniz?")))
        return Confirmed{};
    // Read again after the question, so the written identity is this PC's at that moment.
    const TerminalRead read = readTerminal();
    if (!read.terminal)
        return Confirmed{false, read.refusal};
    // Mode 1 with the current slot; a new user is written with mode 0 and a free slot.
    callUserReg(run, 1, m_currentSlot, *read.terminal, codec::SixBitEncode(run->password),
                QStringLiteral("Terminal Değişikliği Gerçekleşti"));
    // No value here, because the answer of callUserReg delivers the result to run->done.
    return std::nullopt;
}

std::optional<TerminalRegistration::Confirmed>
TerminalRegistration::registerNewUser(const std::shared_ptr<Run> &run, ReadStep &step)
{
    if (!step.terminal.terminal)
        return Confirmed{false, step.terminal.refusal};
    data::Query &registered = m_dm.General;
    // Rows exist here, since confirm reads them whenever the terminal was readable; any row means
    // this processor ID and disk serial are already registered.
    registered.applyFetch(std::move(*step.rows));
    if (!registered.isEmpty()) {
        return Confirmed{false, QStringLiteral("Bu terminal zaten kayıtlıdır. Lütfen başka bir "
                                               "bilgisayardan deneyiniz.")};
    }

    // Refused before the question, so that nothing the person confirms is
    // then stored cut short or not at all.
    if (run->name.size() > kColumnWidth) {
        return Confirmed{
            false,
            QStringLiteral("Adınız Soyadınız en fazla %1 karakter olabilir.").arg(kColumnWidth)};
    }
    // 50*6/8 = 37 with the remainder dropped; a 38-character password would need 51 six-bit
    // symbols, one more than the column holds.
    if (run->password.size() > kLongestPassword) {
        return Confirmed{
            false, QStringLiteral("Şifreniz en fazla %1 karakter olabilir.").arg(kLongestPassword)};
    }
    const QString encodedPassword = codec::SixBitEncode(run->password);

    if (!run->ask(QStringLiteral("Ad-Soyad bilgileriniz ve şifreniz kaydedilecektir. "
                                 "Bilgilerin doğruluğunu onaylıyor musunuz?")))
        return Confirmed{};
    // The first free slot from the last loadCandidateSlots.
    callUserReg(run, 0, newUserSlot(), *step.terminal.terminal, encodedPassword,
                QStringLiteral("Terminal kaydı tamamlandı. Lütfen onay işlemi için Velora "
                               "Otomotiv ile irtibata geçiniz."));
    return std::nullopt;
}

TerminalRegistration::TerminalRead TerminalRegistration::readTerminal() const
{
    // A terminal recorded under a made-up identity could never be told apart
    // from another PC, so an unreadable one is refused.
    const QString processorId = m_processorId();
    if (processorId.isEmpty()) {
        return {std::nullopt, QStringLiteral("Bu bilgisayarın işlemci kimliği okunamadı. Terminal "
                                             "kaydı yapılamıyor.")};
    }
    const std::optional<quint32> serial = m_volumeSerial();
    if (!serial) {
        return {std::nullopt, QStringLiteral("Bu bilgisayarın disk seri numarası okunamadı. "
                                             "Terminal kaydı yapılamıyor.")};
    }
    // The TerminalRegistered check and the UserReg write both take the formatted serial from here,
    // so they compare like with like.
    return {Terminal{processorId, platform::formatVolumeSerial(*serial)}, {}};
}

void TerminalRegistration::callUserReg(const std::shared_ptr<Run> &run, int mode, int slot,
                                       const Terminal &terminal, const QString &encodedPassword,
                                       const QString &message)
{
    // UserReg is reused between calls; clearing the values keeps none from an earlier
    // registration.
    data::StoredProc &proc = m_dm.UserReg;
    proc.close();
    proc.params().clearValues();
    proc.setParam(u"@INSUPD", mode);
    // The customer row applied in confirm's read answer.
    proc.setParam(u"@CARIID", m_dm.Cari.fieldByName(u"ID"));
    proc.setParam(u"@SIRANO", slot);
    proc.setParam(u"@MAC", terminal.processorId);
    proc.setParam(u"@HDDSERIAL", terminal.volumeSerial);
    proc.setParam(u"@PASSWORD", encodedPassword);
    proc.setParam(u"@DURUM", 0);
    proc.setParam(u"@ADISOYADI", run->name);
    // The write returns nothing to read back, so its answer carries no value.
    data::request(
        m_dm.ByteData, run->context,
        [write = proc.fetchRequest()](data::Connection &session) { write.run(session); },
        [run, message](data::Answer<data::NoValue> &answer) {
            data::passAnswer(answer, run->done, [&](data::NoValue &) {
                // Only a write that got this far reports registered, with the message the branch
                // chose.
                return std::optional<Confirmed>(Confirmed{true, message});
            });
        });
}

} // namespace b2b::registration
