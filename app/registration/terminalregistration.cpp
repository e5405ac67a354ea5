#include "app/registration/terminalregistration.h"

#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"
#include "platform/volumeserial.h"

#include <QGuiApplication>

namespace b2b::registration {

namespace {

constexpr int kSlotCount = 5;
// The width of the name and password parameters of AKS_B2BUSER_INSUPD: a
// longer value would be cut by the database and never match again.
constexpr int kColumnWidth = 50;
// Six-bit text takes 4 symbols for every 3 characters: 37 characters make 50.
constexpr int kLongestPassword = kColumnWidth * 6 / 8;

void inform(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

bool confirmed(const QString &question)
{
    return dialogs::dialogs().ask(QStringLiteral("Onay"), question, dialogs::MessageIcon::Question);
}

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

void TerminalRegistration::loadCandidateSlots()
{
    m_candidates.clear();
    data::Query &users = m_dm.General;
    users.close();
    users.setSql(statements::text(statements::Id::UsersOfCustomerCode));
    users.setParam(u"PAR", m_customerCode);
    users.open();
    users.first();

    QList<int> taken;
    for (int row = 0; row < users.recordCount(); ++row)
        taken.append(users.value(row, u"SIRANO").toInt());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!taken.contains(slot))
            m_candidates.append(slot);
    }
}

int TerminalRegistration::newUserSlot() const
{
    return m_candidates.isEmpty() ? 1 : m_candidates.constFirst();
}

bool TerminalRegistration::confirm(RegistrationKind kind, const QString &name,
                                   const QString &password)
{
    data::Query &customer = m_dm.Cari;
    customer.close();
    customer.setSql(statements::text(statements::Id::CustomerByCodeForRegistration));
    customer.setParam(u"CODE", m_customerCode);
    customer.open();

    return kind == RegistrationKind::TerminalChange ? changeTerminal(name, password)
                                                    : registerNewUser(name, password);
}

bool TerminalRegistration::changeTerminal(const QString &name, const QString &password)
{
    data::Query &user = m_dm.UserLogin;
    user.close();
    user.setSql(statements::text(statements::Id::ApprovedUserInSlot));
    user.setParam(u"PAR", m_dm.Cari.fieldByName(u"ID"));
    user.setParam(u"SR", m_currentSlot);
    user.open();
    user.first();

    // Without an approved row both read as empty, so only empty boxes pass.
    const QString storedName = user.fieldByName(u"ADISOYADI").toString();
    const QString storedPassword = codec::SixBitDecode(user.fieldByName(u"PASSWORD").toString());
    if (name != storedName || password != storedPassword) {
        inform(QStringLiteral("Girilen bigiler sistemde bulunamadı"));
        return false;
    }
    if (!confirmed(QStringLiteral("Terminal değişikliği için Ad-Soyad bilgisini ve Şifre "
                                  "bilgisini doğru girdiğinizden emin misiniz?"))) {
        return false;
    }
    const auto terminal = readTerminal();
    if (!terminal)
        return false;
    callUserReg(1, m_currentSlot, *terminal, name, codec::SixBitEncode(password));
    inform(QStringLiteral("Terminal Değişikliği Gerçekleşti"));
    return true;
}

bool TerminalRegistration::registerNewUser(const QString &name, const QString &password)
{
    const auto terminal = readTerminal();
    if (!terminal)
        return false;

    data::Query &registered = m_dm.General;
    registered.close();
    registered.setSql(statements::text(statements::Id::TerminalRegistered));
    registered.setParam(u"CAR", m_dm.Cari.fieldByName(u"ID"));
    registered.setParam(u"MC", terminal->processorId);
    registered.setParam(u"HDDS", terminal->volumeSerial);
    registered.open();
    if (!registered.isEmpty()) {
        inform(QStringLiteral(
            "Bu terminal zaten kayıtlıdır. Lütfen başka bir bilgisayardan deneyiniz."));
        return false;
    }

    // Refused before the question, so that nothing the person confirms is
    // then stored cut short or not at all.
    if (name.size() > kColumnWidth) {
        inform(QStringLiteral("Adınız Soyadınız en fazla %1 karakter olabilir.").arg(kColumnWidth));
        return false;
    }
    if (password.size() > kLongestPassword) {
        inform(QStringLiteral("Şifreniz en fazla %1 karakter olabilir.").arg(kLongestPassword));
        return false;
    }
    const QString encodedPassword = codec::SixBitEncode(password);

    if (!confirmed(QStringLiteral("Ad-Soyad bilgileriniz ve şifreniz kaydedilecektir. "
                                  "Bilgilerin doğruluğunu onaylıyor musunuz?"))) {
        return false;
    }
    callUserReg(0, newUserSlot(), *terminal, name, encodedPassword);
    inform(QStringLiteral("Terminal kaydı tamamlandı. Lütfen onay işlemi için Velora Otomotiv "
                          "ile irtibata geçiniz."));
    return true;
}

std::optional<TerminalRegistration::Terminal> TerminalRegistration::readTerminal() const
{
    // A terminal recorded under a made-up identity could never be told apart
    // from another PC, so an unreadable one is refused.
    const QString processorId = m_processorId();
    if (processorId.isEmpty()) {
        inform(QStringLiteral("Bu bilgisayarın işlemci kimliği okunamadı. Terminal kaydı "
                              "yapılamıyor."));
        return std::nullopt;
    }
    const std::optional<quint32> serial = m_volumeSerial();
    if (!serial) {
        inform(QStringLiteral("Bu bilgisayarın disk seri numarası okunamadı. Terminal kaydı "
                              "yapılamıyor."));
        return std::nullopt;
    }
    return Terminal{processorId, platform::formatVolumeSerial(*serial)};
}

void TerminalRegistration::callUserReg(int mode, int slot, const Terminal &terminal,
                                       const QString &name, const QString &encodedPassword)
{
    data::StoredProc &proc = m_dm.UserReg;
    proc.close();
    proc.params().clearValues();
    proc.setParam(u"@INSUPD", mode);
    proc.setParam(u"@CARIID", m_dm.Cari.fieldByName(u"ID"));
    proc.setParam(u"@SIRANO", slot);
    proc.setParam(u"@MAC", terminal.processorId);
    proc.setParam(u"@HDDSERIAL", terminal.volumeSerial);
    proc.setParam(u"@PASSWORD", encodedPassword);
    proc.setParam(u"@DURUM", 0);
    proc.setParam(u"@ADISOYADI", name);
    proc.execProc();
}

} // namespace b2b::registration
