/*
 * The message dialog is laid out with fixed geometry: the message group on the left, the answer
 * group at x 423, and a button strip along the bottom. prepareWrite() and prepareRead() set the
 * mode, whether the boxes can be edited, and the width. At the 410-pixel write width the answer
 * group lies beyond the right edge, and at the 830-pixel read width it is in sight. In write mode
 * "Onayla" accepts only after Feedback::problemOf() finds nothing wrong; in read mode it closes
 * the dialog the same way "Vazgeç" does.
 */
#include "account/soyaz.h"

#include "account/feedback.h"
#include "core/dialogs/dialogservice.h"
#include "widgets/designfont.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::account {

namespace {

// With kHeight 373 and kBottomHeight 41, the button strip starts at y 332, just below the groups,
// which end at 6 + 320 = 326.
constexpr int kHeight = 373;
constexpr int kWriteWidth = 410;
constexpr int kReadWidth = 830;
constexpr int kGroupWidth = 393;
constexpr int kGroupTop = 6;
constexpr int kGroupHeight = 320;
constexpr int kAnswerLeft = 423;
constexpr int kBottomHeight = 41;
constexpr int kBoxLeft = 16;
constexpr int kBoxWidth = 361;
constexpr int kTextHeight = 230;

// The memos never wrap and always show both scroll bars, so long lines are scrolled sideways
// rather than reflowed.
QPlainTextEdit *newMemo(QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace

// CustomizeWindowHint with only the title hint leaves no close button; Escape and "Vazgeç" both
// reject.
TSO_Yaz::TSO_Yaz(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_messageGroup(new QGroupBox(QStringLiteral("İletiniz"), this))
    , m_answerGroup(new QGroupBox(QStringLiteral("Yetkilinin Cevabı"), this))
    , m_subject(new QLineEdit(m_messageGroup))
    , m_text(newMemo(m_messageGroup))
    , m_answer(newMemo(m_answerGroup))
    , m_bottom(new QWidget(this))
    , m_confirm(new QPushButton(QStringLiteral("Onayla")))
    , m_cancel(new QPushButton(QStringLiteral("Vazgeç")))
{
    setObjectName(QStringLiteral("SO_Yaz"));
    setWindowTitle(QStringLiteral("Şikayet - Öneri"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));

    // Fixed places: the dialog's width alone decides whether the answer
    // group is in sight.
    m_messageGroup->setGeometry(8, kGroupTop, kGroupWidth, kGroupHeight);
    auto *subjectLabel = new QLabel(QStringLiteral("Konu"), m_messageGroup);
    subjectLabel->setGeometry(kBoxLeft, 22, kBoxWidth, 16);
    m_subject->setGeometry(kBoxLeft, 38, kBoxWidth, 22);
    m_subject->setAccessibleName(subjectLabel->text());
    subjectLabel->setBuddy(m_subject);
    auto *textLabel = new QLabel(QStringLiteral("Detaylar"), m_messageGroup);
    textLabel->setGeometry(kBoxLeft, 66, kBoxWidth, 16);
    m_text->setGeometry(kBoxLeft, 82, kBoxWidth, kTextHeight);
    m_text->setAccessibleName(textLabel->text());
    textLabel->setBuddy(m_text);

    m_answerGroup->setGeometry(kAnswerLeft, kGroupTop, kGroupWidth, kGroupHeight);
    auto *answerLayout = new QVBoxLayout(m_answerGroup);
    answerLayout->addWidget(m_answer);
    m_answer->setReadOnly(true);
    m_answer->setAccessibleName(m_answerGroup->title());

    // The strip is created at the full read width, and setWidth() then fits it to whichever width
    // is shown.
    m_bottom->setGeometry(0, kHeight - kBottomHeight, kReadWidth, kBottomHeight);
    auto *buttons = new QHBoxLayout(m_bottom);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    // The buttons are created without a parent and are moved into the strip here. Auto-default is
    // off, so Enter in the subject box does not press "Onayla".
    for (QPushButton *button : {m_confirm, m_cancel}) {
        button->setParent(m_bottom);
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(m_confirm, &QPushButton::clicked, this, &TSO_Yaz::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog starts in write mode at the narrow width.
    prepareWrite();
}

void TSO_Yaz::setWidth(int width)
{
    // The size is fixed, so the dealer cannot widen the write view to uncover the answer group.
    // The dialog is centred again after each change of width.
    setFixedSize(width, kHeight);
    // The buttons stay at the right edge of whichever width is shown.
    m_bottom->setFixedWidth(width);
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSO_Yaz::prepareWrite()
{
    m_mode = Mode::Write;
    // Write mode undoes what prepareRead() set. The answer box is left as it is, hidden outside
    // the width.
    m_subject->setEnabled(true);
    m_text->setReadOnly(false);
    m_subject->clear();
    m_text->clear();
    setWidth(kWriteWidth);
    m_subject->setFocus();
}

void TSO_Yaz::prepareRead(const QString &subject, const QString &text, const QString &answer)
{
    m_mode = Mode::Read;
    // The subject box is disabled, while the text box is only read-only, so the text can still be
    // selected and scrolled.
    m_subject->setEnabled(false);
    m_text->setReadOnly(true);
    m_subject->setText(subject);
    m_text->setPlainText(text);
    m_answer->setPlainText(answer);
    setWidth(kReadWidth);
}

QString TSO_Yaz::subject() const
{
    return m_subject->text();
}

QString TSO_Yaz::text() const
{
    return m_text->toPlainText();
}

void TSO_Yaz::confirm()
{
    // Reading changes nothing: "Onayla" just closes.
    if (m_mode == Mode::Read) {
        reject();
        return;
    }
    // When there is a problem, its message is shown and the dialog stays open with what was typed.
    if (const auto problem = Feedback::problemOf(subject(), text())) {
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), *problem);
        return;
    }
    accept();
}

} // namespace b2b::account
