/*
 * Builds the terminal registration dialog and drives TerminalRegistration from it. Each opening by
 * the program clears the boxes and reads the customer's free user slots. "Tamam" passes the chosen
 * kind, name and password to confirm, whose answer arrives in confirmAnswered. The busy state
 * begins before each request and ends first in its answer, and confirm and reject both do nothing
 * while it is busy, so one request runs at a time.
 */
#include "app/registration/terminalkayit.h"

#include "core/dialogs/dialogservice.h"
#include "core/settings/programfolders.h"
#include "platform/processorid.h"
#include "platform/volumeserial.h"
#include "widgets/busyrequest.h"
#include "widgets/designfont.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace b2b::registration {

namespace {

constexpr QSize kClientSize(512, 215);
constexpr int kNameLength = 50;
// The same 37 that TerminalRegistration computes as its longest password and refuses beyond.
constexpr int kPasswordLength = 37; // 50 symbols once six-bit encoded

// The disk that identifies the terminal is the one the program keeps its
// own files on.
std::optional<quint32> programVolumeSerial()
{
    // A serial that cannot be read gives an empty optional, which readTerminal turns into a
    // refusal.
    return platform::volumeSerialOf(settings::ProgramFolders::forApplication().filesDir());
}

} // namespace

// m_registration gets the processor ID and disk serial as functions, so they are read at each
// registration, not when the dialog is built.
TTerminalKayit::TTerminalKayit(data::TDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_registration(dm, &platform::processorId, &programVolumeSerial)
{
    setObjectName(QStringLiteral("TerminalKayit"));
    setWindowTitle(QStringLiteral("Kullanıcı Kaydı"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    auto *notice = new QGroupBox(QStringLiteral("Kullanıcının Dikkatine"), this);
    auto *line1 = new QLabel(QStringLiteral("Eğer daha önce sistemi kullanan bir kullanıcıysanız "
                                            "ve bilgisayar değişikliği veya  sistem bakımı "
                                            "yaptıysanız ;"),
                             notice);
    QFont bold = line1->font();
    bold.setBold(true);
    line1->setFont(bold);
    line1->setWordWrap(true);
    m_changeOption = new QRadioButton(QStringLiteral("Terminal Değişikliği"), notice);
    auto *line2 = new QLabel(
        QStringLiteral("Eğer daha önce bu bilgisayardan sisteme kayıt yaptırmadıysanız ;"), notice);
    m_newUserOption = new QRadioButton(QStringLiteral("Yeni Kullanıcı Kaydı"), notice);
    // New user is the default until disableNewRegistration selects the other option.
    m_newUserOption->setChecked(true);
    auto *line3 =
        new QLabel(QStringLiteral("Seçeneklerden durumunuza uygun olanı işaretleyiniz."), notice);

    auto *noticeLayout = new QVBoxLayout(notice);
    noticeLayout->setContentsMargins(8, 4, 8, 4);
    noticeLayout->setSpacing(1);
    noticeLayout->addWidget(line1);
    noticeLayout->addWidget(m_changeOption);
    noticeLayout->addWidget(line2);
    noticeLayout->addWidget(m_newUserOption);
    noticeLayout->addWidget(line3);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameBox"));
    m_name->setMaxLength(kNameLength);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordBox"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordLength);
    auto *ok = new QPushButton(QStringLiteral("Tamam"), this);
    auto *cancel = new QPushButton(QStringLiteral("İptal"), this);
    ok->setDefault(true);
    // Tamam does not close the dialog itself; only a registered answer in confirmAnswered accepts
    // it.
    connect(ok, &QPushButton::clicked, this, &TTerminalKayit::confirm);
    // Goes through the reject override, so it is ignored while a request runs.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *entries = new QGridLayout;
    entries->setVerticalSpacing(4);
    entries->addWidget(new QLabel(QStringLiteral("Adınız Soyadınız :"), this), 0, 0);
    entries->addWidget(m_name, 0, 1);
    entries->addWidget(new QLabel(QStringLiteral("Şifre Belirleyin :"), this), 1, 0);
    entries->addWidget(m_password, 1, 1);
    entries->setColumnMinimumWidth(2, 24);
    entries->addWidget(ok, 1, 3);
    entries->addWidget(cancel, 1, 4);
    entries->setColumnStretch(1, 1);

    m_busy = new widgets::BusyState(this);
    m_busy->setControls({ok, cancel});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(notice);
    layout->addLayout(entries);
    layout->addWidget(m_busy->statusLine());
}

void TTerminalKayit::setCustomerCode(const QString &code)
{
    m_registration.setCustomerCode(code);
}

void TTerminalKayit::setCurrentUserSlot(int slot)
{
    m_registration.setCurrentUserSlot(slot);
}

void TTerminalKayit::disableNewRegistration()
{
    m_newUserOption->setEnabled(false);
    // Nothing here enables the option again, so the choice stays made across later openings.
    m_changeOption->setChecked(true);
}

// Escape and closing the window also reach reject, so they too wait for a running request's
// answer.
void TTerminalKayit::reject()
{
    // The answer of a registration under way is the person's to see.
    if (!m_busy->isBusy())
        QDialog::reject();
}

void TTerminalKayit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as a restore from minimized, keep what the person
    // has typed.
    if (event->spontaneous())
        return;
    // Every opening starts with empty boxes and the slots free right now;
    // the options keep their state between openings.
    m_name->clear();
    m_password->clear();
    m_name->setFocus();
    m_busy->begin(widgets::BusyState::queryingText());
    // The free slots read here are what newUserSlot later hands to a new user's registration; the
    // busy state ends whatever the answer is.
    m_registration.loadCandidateSlots(this, [this](data::Answer<data::NoValue> &answer) {
        m_busy->end();
        if (!answer.isCancelled())
            answer.value(); // a failed read goes to the general error report
    });
}

void TTerminalKayit::confirm()
{
    if (m_busy->isBusy())
        return;
    const RegistrationKind kind =
        m_changeOption->isChecked() ? RegistrationKind::TerminalChange : RegistrationKind::NewUser;
    m_busy->begin(widgets::BusyState::sendingText());
    // ask is how changeTerminal and registerNewUser put their yes or no question to the person,
    // between the read request and the write request.
    m_registration.confirm(
        kind, m_name->text(), m_password->text(), this,
        widgets::askBetweenRequests(*m_busy, widgets::BusyState::sendingText()),
        [this](data::Answer<TerminalRegistration::Confirmed> &answer) { confirmAnswered(answer); });
}

void TTerminalKayit::confirmAnswered(data::Answer<TerminalRegistration::Confirmed> &answer)
{
    // Ended before any message box, so the dialog is idle again while it shows.
    m_busy->end();
    if (answer.isCancelled())
        return;
    // A database error, or a password the codec cannot take, goes to the
    // general error report.
    const TerminalRegistration::Confirmed &confirmed = answer.value();
    // A declined question comes back with an empty message and registered false, so nothing is
    // shown and the dialog stays open.
    if (!confirmed.message.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), confirmed.message);
    // A refusal leaves the dialog open with the boxes as typed, ready for another try.
    if (confirmed.registered)
        accept();
}

} // namespace b2b::registration
