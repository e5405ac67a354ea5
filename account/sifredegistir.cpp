/*
 * The password-change window has three masked boxes, and Enter in each box moves focus on to the
 * next one. "Onayla" hands the three texts to PasswordChange::confirm(), with the question asked
 * through the dialog service, and stays disabled until PasswordChange hands its Result to
 * finished(). finished() tells the dealer the outcome's message, empties the boxes, and closes the
 * window only when the password was changed. Cancel and Escape also empty the boxes before
 * closing.
 */
#include "account/sifredegistir.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "widgets/designfont.h"
#include "widgets/enterkey.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::account {

namespace {

constexpr QSize kClientSize(238, 119);

} // namespace

// Without WindowCloseButtonHint the title bar has no close button, so the window is left through
// "İptal", Escape or a successful change.
TSifreDegistir::TSifreDegistir(data::TDM &dm, PasswordChange::StoredHook stored, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_change(dm, std::move(stored))
{
    setObjectName(QStringLiteral("SifreDegistir"));
    setWindowTitle(QStringLiteral("Şifre Değiştir"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    // Rows are appended top to bottom, each one placed at the layout's next row.
    auto *rows = new QGridLayout;
    rows->setVerticalSpacing(4);
    m_current = addPasswordRow(rows, QStringLiteral("Mevcut Şifreniz :"));
    m_new = addPasswordRow(rows, QStringLiteral("Yeni Şifre :"));
    m_repeat = addPasswordRow(rows, QStringLiteral("Yeni Şifre (Tekrar) :"));

    m_confirm = new QPushButton(QStringLiteral("Onayla"), this);
    m_cancel = new QPushButton(QStringLiteral("İptal"), this);
    for (QPushButton *button : {m_confirm, m_cancel})
        button->setAccessibleName(button->text());
    connect(m_confirm, &QPushButton::clicked, this, &TSifreDegistir::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &TSifreDegistir::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(rows);
    layout->addLayout(buttons);

    // Tab follows the same path as Enter, through the three boxes and on to the two buttons.
    setTabOrder(m_current, m_new);
    setTabOrder(m_new, m_repeat);
    setTabOrder(m_repeat, m_confirm);
    setTabOrder(m_confirm, m_cancel);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QLineEdit *TSifreDegistir::addPasswordRow(QGridLayout *layout, const QString &label)
{
    const int row = layout->rowCount();
    auto *caption = new QLabel(label, this);
    auto *box = new QLineEdit(this);
    box->setEchoMode(QLineEdit::Password);
    box->setAccessibleName(label);
    caption->setBuddy(box);
    // Enter moves on instead of pressing a button: the dealer types the
    // three boxes in a row and confirms deliberately.
    box->installEventFilter(this);
    layout->addWidget(caption, row, 0);
    layout->addWidget(box, row, 1);
    return box;
}

bool TSifreDegistir::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three boxes are watched. Enter is consumed for each of them, so it never reaches a
    // button, and on the last box it only moves focus to "Onayla" without clicking it. Every other
    // event, or any other watched object, goes on to QDialog.
    if (widgets::isEnterKey(event)) {
        if (watched == m_current) {
            m_new->setFocus();
            return true;
        }
        if (watched == m_new) {
            m_repeat->setFocus();
            return true;
        }
        if (watched == m_repeat) {
            m_confirm->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSifreDegistir::confirm()
{
    // The store waits on the session thread; a second click meanwhile
    // starts nothing.
    if (!m_confirm->isEnabled())
        return;
    m_confirm->setEnabled(false);
    // The question uses the question icon. Answering No ends with NotConfirmed and stores nothing.
    m_change.confirm(
        m_current->text(), m_new->text(), m_repeat->text(), this,
        [](const QString &title, const QString &question) {
            return dialogs::dialogs().ask(title, question, dialogs::MessageIcon::Question);
        },
        [this](const PasswordChange::Result &result) { finished(result); });
}

void TSifreDegistir::finished(const PasswordChange::Result &result)
{
    // The button is enabled again first, so that every outcome, even one that keeps the window
    // open, allows another attempt.
    m_confirm->setEnabled(true);
    // Failed goes to the error report. Any other outcome with a message is shown in a plain
    // message box, and NotConfirmed carries no message, so nothing is shown for it.
    if (result.outcome == PasswordChange::Outcome::Failed)
        dialogs::reportError(result.message);
    else if (!result.message.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), result.message);
    emptyBoxes();
    // Only a stored password closes the window, with Accepted. All other outcomes leave it open
    // with the boxes empty.
    if (result.outcome == PasswordChange::Outcome::Changed)
        accept();
}

void TSifreDegistir::reject()
{
    // The boxes are emptied before closing, so a later showing starts blank.
    emptyBoxes();
    QDialog::reject();
}

void TSifreDegistir::emptyBoxes()
{
    // Focus goes back to the first box, ready for the next attempt.
    for (QLineEdit *box : {m_current, m_new, m_repeat})
        box->clear();
    m_current->setFocus();
}

} // namespace b2b::account
