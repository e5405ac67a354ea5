/*
 * Runs the login dialog's widgets and hands the real work to two helpers: the connection step,
 * which runs on each window activation and again before a press when its last run failed, and the
 * login action, which does the database work and answers back on the GUI thread. A press starts a
 * wait with beginWait, and the action's callback lands in loginAnswered or registrationAnswered,
 * which end the wait and show any message. m_stepRunning, m_stepCompleted and the busy state are
 * shared by these paths so that a step never starts while a login is using the connection. Cancel,
 * closing the window and the step's own end all go through endProgram, which cancels both helpers
 * before calling the program's link.
 */
#include "app/login/loginform.h"

#include "app/shell/b2bmain.h"
#include "app/shell/bannerpicture.h"
#include "app/shell/pictureview.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "core/version.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "platform/processorid.h"
#include "widgets/busystate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::login {

namespace {

constexpr QSize kClientSize(503, 517);
constexpr QSize kBannerSize(503, 411);
constexpr int kSlotCount = 5;

const QString kProductName = QStringLiteral("Velora Oto");
// The wait of the connection step: the page, then the connect.
const QString kConnectingText = QStringLiteral("Bağlanıyor…");

// Unset links do nothing, so the dialog works before every subsystem exists.
template <typename Function> Function orNothing(Function function)
{
    // An empty std::function becomes one that takes any arguments and does nothing, so callers
    // never need a null check; a set function is returned unchanged.
    return function ? function : Function([](auto &&...) {});
}

} // namespace

TLoginForm::TLoginForm(data::TDM &dm, shell::TB2BMain &mainWindow, LoginIni ini,
                       PasswordVault &vault, Links links, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_dm(dm)
    , m_main(mainWindow)
    , m_ini(std::move(ini))
    , m_vault(vault)
    , m_links(std::move(links))
{
    // Filled in here because endProgram and restoreEntries call these two links without checking
    // them.
    m_links.endProgram = orNothing(m_links.endProgram);
    m_links.applyTheme = orNothing(m_links.applyTheme);

    buildLayout();
    connectEvents();

    // The step gets a copy of the caller's environment with these two members replaced, so its
    // title and end-of-program requests always reach this dialog, whatever the links held.
    connection::ConnectionStep::Environment env = m_links.connection;
    env.setTitles = [this](const QString &title) { setTitles(title); };
    env.endProgram = [this] { endProgram(); };
    m_step = std::make_unique<connection::ConnectionStep>(m_dm.ByteData, std::move(env));

    LoginAction::Hooks hooks;
    // Falls back to the platform's processor id when the links give none.
    hooks.processorId = m_links.processorId ? m_links.processorId
                                            : std::function<QString()>(&platform::processorId);
    hooks.hideLogin = [this] { hide(); };
    hooks.showBanner = orNothing(m_links.showBanner);
    // These hooks capture this and the main window; m_action is owned by the dialog and destroyed
    // with it, so they never outlive what they point to.
    hooks.showMainWindow = [this] {
        m_main.showMaximized();
        m_main.clickSearchButton();
    };
    hooks.setStatusPanel = [this](int panel, const QString &text) {
        m_main.setStatusPanel(panel, text);
    };
    hooks.requestBasketCounterRefresh = orNothing(m_links.requestBasketCounterRefresh);
    hooks.throughGateway = m_links.throughGateway;
    // m_ini is the dialog's own copy, moved in above, and the action is handed a reference to it,
    // so both work on the same object.
    m_action = std::make_unique<LoginAction>(m_dm, m_ini, m_vault, std::move(hooks));
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::buildLayout()
{
    setFixedSize(kClientSize);

    auto *banner = new shell::PictureView(this);
    banner->setPicture(shell::bannerPicture());
    banner->setFixedSize(kBannerSize);

    QFont codeFont = font();
    codeFont.setBold(true);
    codeFont.setPointSize(12);
    auto *codeLabel = new QLabel(QStringLiteral("Cari Kodunuz :"), this);
    codeLabel->setFont(codeFont);
    m_code = new QLineEdit(this);
    m_code->setFont(codeFont);
    codeLabel->setBuddy(m_code);

    auto *passwordLabel = new QLabel(QStringLiteral("Şifreniz :"), this);
    passwordLabel->setFont(codeFont);
    m_password = new QLineEdit(this);
    m_password->setFont(codeFont);
    m_password->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(m_password);

    m_remember = new QCheckBox(QStringLiteral("Şifremi Hatırla"), this);
    QFont rememberFont = font();
    rememberFont.setBold(true);
    rememberFont.setItalic(true);
    // One point below the dialog font, but never under 6: a 9-point font gives 8, and a 6-point
    // one stays 6.
    rememberFont.setPointSize(qMax(6, rememberFont.pointSize() - 1));
    m_remember->setFont(rememberFont);

    m_slotChoice = new QGroupBox(this);
    m_slots = new QButtonGroup(this);
    auto *slotColumns = new QHBoxLayout(m_slotChoice);
    for (int index = 0; index < kSlotCount; ++index) {
        auto *option =
            new QRadioButton(QStringLiteral("%1. Kullanıcı").arg(index + 1), m_slotChoice);
        // The button ids are the option indexes 0 to 4, so checkedId() yields the slot index and
        // button(index) finds the option for a stored index.
        m_slots->addButton(option, index);
        slotColumns->addWidget(option);
    }
    // Option 0 starts checked so that slotIndex() gives 0 rather than -1 when nothing is
    // remembered; the group itself starts hidden.
    m_slots->button(0)->setChecked(true);
    m_slotChoice->hide();

    m_login = new QPushButton(QStringLiteral("Giriş"), this);
    m_cancel = new QPushButton(QStringLiteral("İptal"), this);
    m_registration = new QPushButton(QStringLiteral("Yeni Kullanıcı / Bilgi Değişikliği"), this);
    // Enter belongs to the boxes (next box, then "Giriş"), never to a default button.
    for (QPushButton *button : {m_login, m_cancel, m_registration}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *entries = new QGridLayout;
    entries->setContentsMargins(12, 6, 12, 8);
    entries->setHorizontalSpacing(8);
    entries->setVerticalSpacing(4);
    entries->addWidget(codeLabel, 0, 0);
    entries->addWidget(m_code, 0, 1);
    entries->addWidget(m_login, 0, 2);
    entries->addWidget(m_cancel, 0, 3);
    entries->addWidget(passwordLabel, 1, 0);
    entries->addWidget(m_password, 1, 1);
    entries->addWidget(m_registration, 1, 2, 1, 2);
    entries->addWidget(m_remember, 2, 1);
    entries->addWidget(m_slotChoice, 3, 0, 1, 4);
    entries->setColumnStretch(1, 1);

    m_busy = new widgets::BusyState(this);
    // Only these two buttons are disabled during a wait; Cancel stays live, so the program can
    // still be ended mid-wait.
    m_busy->setControls({m_login, m_registration});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(entries);
    layout->addStretch();
    layout->addWidget(m_busy->statusLine());
}

void TLoginForm::beginWait(const QString &text)
{
    // Kept so that a reconnect ending during this wait can put the dialog's own text back instead
    // of clearing the status line.
    m_waitText = text;
    m_busy->begin(text);
}

void TLoginForm::endWait()
{
    m_waitText.clear();
    m_busy->end();
}

void TLoginForm::connectEvents()
{
    // Said on the session thread, heard here queued: the connect or the
    // login lost its session, and the dialog says why it waits longer.
    // Once the main window is up, its status bar says it.
    connect(&m_dm.ByteData, &data::Connection::reconnecting, this, [this] {
        // Shown only while the dialog is visible; after the hand-over, the main window reports the
        // reconnect.
        if (isVisible())
            m_busy->begin(widgets::BusyState::reconnectingText());
    });
    connect(&m_dm.ByteData, &data::Connection::reconnectEnded, this, [this] {
        // Falls back to the dialog's own wait when one is still running; otherwise the busy state
        // ends.
        if (m_waitText.isEmpty())
            m_busy->end();
        else
            m_busy->begin(m_waitText);
    });
    connect(m_code, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    // Enter in the password box reaches clickLogin even while busy, which is why clickLogin checks
    // the busy state itself.
    connect(m_password, &QLineEdit::returnPressed, this, &TLoginForm::clickLogin);
    connect(m_remember, &QCheckBox::clicked, this,
            [this](bool checked) { m_ini.writeRemember(checked); });
    connect(m_login, &QPushButton::clicked, this, &TLoginForm::clickLogin);
    connect(m_cancel, &QPushButton::clicked, this, &TLoginForm::clickCancel);
    connect(m_registration, &QPushButton::clicked, this, &TLoginForm::clickRegistration);
}

int TLoginForm::slotIndex() const
{
    // Stays in 0 to 4 in practice, because option 0 is checked at build time and an exclusive
    // group keeps one option checked.
    return m_slots->checkedId();
}

int TLoginForm::currentUserSlot() const
{
    // Slot index 0 to 4 becomes user slot 1 to 5.
    return slotIndex() + 1;
}

QString TLoginForm::customerCode() const
{
    return m_code->text();
}

LoginEntries TLoginForm::entries() const
{
    return {m_code->text(), m_password->text(), m_remember->isChecked(), slotIndex()};
}

void TLoginForm::setTitles(const QString &title)
{
    // The application display name is also the title that loginAnswered and registrationAnswered
    // give their message boxes.
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    m_main.setWindowTitle(title);
}

void TLoginForm::endProgram()
{
    // Hides first, then cancels the step and any running login or registration request, whose
    // callback then sees a cancelled answer and returns without a message; the program's own link
    // runs last.
    hide();
    m_step->cancel();
    m_action->cancel();
    m_links.endProgram();
}

connection::StepResult TLoginForm::runConnectionStep()
{
    m_stepRunning = true;
    m_stepCompleted = false;
    beginWait(kConnectingText);
    // The guard clears m_stepRunning and ends the wait both on return and when run() throws, so a
    // failed step never leaves the dialog busy.
    struct Reset {
        TLoginForm &form;
        ~Reset()
        {
            form.m_stepRunning = false;
            form.endWait();
        }
    } reset{*this};
    const connection::StepResult result = m_step->run();
    // A run that ended the program leaves m_stepCompleted false, so a later press runs the step
    // again.
    if (!result.programEnded) {
        m_stepCompleted = true;
        m_main.setDemoMarkShown(result.demo);
    }
    return result;
}

bool TLoginForm::ensureConnectionStep()
{
    // A step already running, for example waiting for the page when Enter is pressed in the
    // password box, counts as not ready, and the press does nothing.
    if (m_stepRunning)
        return false;
    // A failed step left the captions unset and maybe no connection; a
    // login that reconnected by itself would run with neither. So the step
    // runs again first, and the dealer meets its failure once more.
    if (!m_stepCompleted)
        return !runConnectionStep().programEnded;
    return true;
}

void TLoginForm::restoreEntries()
{
    // The main window's title gets an extra ".0": a version formatted as 2.5 gives " v2.5" here
    // and " v2.5.0" there.
    const QString version = locale::formatShortest(kProgramVersion);
    setWindowTitle(kProductName + QStringLiteral(" v") + version);
    m_main.setWindowTitle(kProductName + QStringLiteral(" v") + version + QStringLiteral(".0"));

    const std::optional<StoredEntries> stored = m_ini.read(m_vault);
    // Without a stored file every box keeps its default, including slot option 0, and the dealer
    // starts at the code box.
    if (!stored) {
        m_code->setFocus();
        return;
    }
    m_code->setText(stored->code);
    // read() keeps the index in 0 to 4, so button() always finds an option here.
    m_slots->button(stored->slotIndex)->setChecked(true);
    m_links.applyTheme(stored->theme);
    m_remember->setChecked(stored->remember);
    // Without remember the password box is emptied, so a password typed before an earlier hide
    // does not survive a new show.
    m_password->setText(stored->remember ? stored->password : QString());
    m_password->setFocus();
}

void TLoginForm::clickLogin()
{
    // The button is disabled while busy; Enter in the password box is not.
    if (m_busy->isBusy() || !ensureConnectionStep())
        return;
    beginWait(widgets::BusyState::queryingText());
    m_action->login(entries(), this,
                    [this](data::Answer<LoginAction::Result> &answer) { loginAnswered(answer); });
}

void TLoginForm::loginAnswered(data::Answer<LoginAction::Result> &answer)
{
    endWait();
    // A cancelled answer comes only after endProgram, so there is nothing left to tell the dealer.
    if (answer.isCancelled())
        return;
    // A database error or a Login.ini that cannot be written goes to the
    // general error report.
    const LoginAction::Result &result = answer.value();
    if (!result.message.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), result.message);
    if (result.outcome == LoginAction::Outcome::WrongPassword)
        m_password->setFocus();
}

void TLoginForm::clickCancel()
{
    // The program ends only when the dealer confirms.
    if (dialogs::dialogs().ask(QStringLiteral("Çıkış"),
                               QStringLiteral("Çıkmak İstediğinizden Emin misiniz?"),
                               dialogs::MessageIcon::Question))
        endProgram();
}

void TLoginForm::clickRegistration()
{
    if (m_busy->isBusy() || !ensureConnectionStep())
        return;
    beginWait(widgets::BusyState::queryingText());
    m_action->openRegistration(
        m_code->text(), m_password->text(), slotIndex(), this,
        [this](data::Answer<LoginAction::Registration> &answer) { registrationAnswered(answer); });
}

void TLoginForm::registrationAnswered(data::Answer<LoginAction::Registration> &answer)
{
    endWait();
    if (answer.isCancelled())
        return;
    const LoginAction::Registration &entry = answer.value();
    if (!entry.refusal.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), entry.refusal);
    if (entry.wrongPassword)
        m_password->setFocus();
    // A refusal without a request only shows its message; the registration dialog opens only when
    // a request came back and the link is set.
    if (entry.request && m_links.openRegistration)
        m_links.openRegistration(*entry.request);
}

// The only ways out are a confirmed Cancel and closing the window, and both go through endProgram.
void TLoginForm::reject() {}

bool TLoginForm::event(QEvent *event)
{
    // The base class handles the event first, and its result is what this method returns in every
    // case.
    const bool handled = QDialog::event(event);
    // Every activation asks the page again: after a message box, after the
    // registration dialog, when the user comes back to the window.
    // Not while a login runs either: the step would set the connection the
    // login is using.
    if (event->type() == QEvent::WindowActivate && !m_stepRunning && !m_busy->isBusy()
        && isVisible()) {
        // Closing the report of a failed connect activates the dialog again;
        // running the step right then would show the same report for ever
        // and the dealer could never reach "İptal". That one activation is
        // skipped; the next one (or the next database action) tries again.
        if (m_skipActivationAfterFailure) {
            m_skipActivationAfterFailure = false;
            return handled;
        }
        // If the step throws, the skip flag is set before the exception passes on unchanged; the
        // activation that follows when its report is closed then sees the flag.
        try {
            runConnectionStep();
        } catch (...) {
            m_skipActivationAfterFailure = true;
            throw;
        }
    }
    return handled;
}

void TLoginForm::showEvent(QShowEvent *event)
{
    // Only a show the program itself asks for, not one that comes from the window system,
    // recentres the dialog and refills the boxes from the file.
    if (!event->spontaneous()) {
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        restoreEntries();
    }
    QDialog::showEvent(event);
}

void TLoginForm::closeEvent(QCloseEvent *event)
{
    // Closing the window always ends the program; there is no way to close only the dialog.
    event->accept();
    endProgram();
}

} // namespace b2b::login
