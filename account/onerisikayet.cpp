/*
 * The "Öneri ve Şikayet" window shows a grid over Feedback's message dataset, with three buttons
 * above it and the busy state's status line below. Every read or send goes through request(),
 * which runs it on the session thread with the busy state holding the buttons. When the answer
 * comes back, the rows go to Feedback::showRows() only if the list is still open. Showing the
 * window starts the first read through listShown(), and hiding it calls listClosed(), so an answer
 * that arrives late is dropped. Feedback's ticks call refresh() only when no request is running,
 * and both message-dialog paths pause the refresh around the modal exec().
 */
#include "account/onerisikayet.h"

#include "account/soyaz.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "widgets/busyrequest.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace b2b::account {

namespace {

// Design sizes in pixels: the window is fixed at kClientSize, the button strip is kTopPanelHeight
// tall, each button is at least kButtonSize, and kMargin is used both around and between the
// widgets.
constexpr QSize kClientSize(944, 376);
constexpr int kTopPanelHeight = 35;
constexpr QSize kButtonSize(110, 29);
constexpr int kMargin = 3;

// Icons are PNGs in the resource tree, so the name "refresh" becomes ":/pictures/refresh.png".
QIcon picture(const QString &name)
{
    return QIcon(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
}

// The footer is made visible in the constructor, so the date column's Count summary appears there.
// ISNEW is drawn as a picture chosen by its value's text: "false" gives the unanswered icon and
// "true" the answered one.
QList<widgets::GridColumn> messageColumns()
{
    using widgets::ColumnKind;
    using widgets::GridColumn;
    return {
        {.field = QStringLiteral("TARIHSAAT"),
         .caption = QStringLiteral("Tarih"),
         .summary = widgets::SummaryKind::Count},
        {.field = QStringLiteral("BASLIK"),
         .caption = QStringLiteral("Konu Başlığı"),
         .width = 250},
        {.field = QStringLiteral("KONU"), .caption = QStringLiteral("Konu İçeriği"), .width = 250},
        {.field = QStringLiteral("CEVAP"),
         .caption = QStringLiteral("Yetkilinin Cevabı"),
         .width = 250},
        {.field = QStringLiteral("ISNEW"),
         .caption = QStringLiteral("Durum"),
         .width = 52,
         .kind = ColumnKind::Picture,
         .pictures = {{QStringLiteral("false"), picture(QStringLiteral("message-unanswered"))},
                      {QStringLiteral("true"), picture(QStringLiteral("message-answered"))}}},
    };
}

} // namespace

// CustomizeWindowHint drops the default title-bar controls, so only the title and the close button
// remain.
TOneriSikayet::TOneriSikayet(data::TDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_dm(dm)
    , m_busy(new widgets::BusyState(this))
    , m_feedback(dm)
    , m_dialog(new TSO_Yaz(this))
    , m_grid(new widgets::DataGrid(this))
{
    // A tick that comes while a read or send is still in flight is skipped, not queued.
    connect(&m_feedback, &Feedback::refreshDue, this, [this] {
        if (!m_busy->isBusy())
            refresh();
    });
    setObjectName(QStringLiteral("OneriSikayet"));
    setWindowTitle(QStringLiteral("Öneri ve Şikayet"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    auto *top = new QWidget(this);
    top->setFixedHeight(kTopPanelHeight);
    auto *buttons = new QHBoxLayout(top);
    buttons->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    buttons->setSpacing(kMargin);
    m_newButton = addButton(buttons, QStringLiteral("Yeni İleti"), QStringLiteral("message-new"));
    m_answerButton =
        addButton(buttons, QStringLiteral("Cevap Görüntüle"), QStringLiteral("message-read"));
    m_refreshButton = addButton(buttons, QStringLiteral("Yenile"), QStringLiteral("refresh"));
    buttons->addStretch(1);
    connect(m_newButton, &QPushButton::clicked, this, &TOneriSikayet::writeNew);
    connect(m_answerButton, &QPushButton::clicked, this, &TOneriSikayet::showAnswer);
    connect(m_refreshButton, &QPushButton::clicked, this, &TOneriSikayet::refresh);

    // The three buttons become the busy state's controls, which it governs while a request runs.
    m_busy->setControls({m_newButton, m_answerButton, m_refreshButton});

    // The grid shows Feedback's own dataset, so the rows applied by showRows() appear in it
    // directly.
    m_grid->setDataset(&m_feedback.dataset());
    m_grid->setColumns(messageColumns());
    m_grid->setFooterVisible(true);
    m_grid->setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    auto *gridLayout = new QVBoxLayout;
    gridLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    gridLayout->addWidget(m_grid);
    layout->addLayout(gridLayout, 1);
    layout->addWidget(m_busy->statusLine());

    // Centres the window on the screen it belongs to; when there is no screen, the window stays
    // where Qt put it.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TOneriSikayet::~TOneriSikayet() = default;

QPushButton *TOneriSikayet::addButton(QLayout *layout, const QString &caption,
                                      const QString &pictureName)
{
    // Auto-default is off, so pressing Enter in the window does not press whichever of these
    // buttons has focus.
    auto *button = new QPushButton(picture(pictureName), caption, this);
    // The designed width, unless the font in use (a stand-in for the design
    // font) needs more for the caption to show whole.
    button->setFixedSize(std::max(kButtonSize.width(), button->sizeHint().width()),
                         kButtonSize.height());
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

template <typename Job> void TOneriSikayet::request(const QString &waitText, Job job)
{
    // The answer handler runs on the GUI thread. It drops the rows when hideEvent() has closed the
    // list in the meantime. Otherwise both value() and showRows() run inside reportingFailure, so
    // an error from either is handled there and does not reach the caller.
    widgets::requestWhileBusy(*m_busy, {waitText}, m_dm.ByteData, this, std::move(job),
                              [this](data::Answer<data::Fetched> &answer) {
                                  if (!m_feedback.isListOpen())
                                      return;
                                  dialogs::reportingFailure(
                                      [&] { m_feedback.showRows(std::move(answer.value())); });
                              });
}

void TOneriSikayet::showEvent(QShowEvent *event)
{
    // listShown() is called here on the GUI thread, and the Fetch it returns is captured into the
    // job, so the session thread runs only what the job holds. The read is queued before the base
    // class handles the show.
    request(
        widgets::BusyState::queryingText(),
        [read = m_feedback.listShown()](data::Connection &session) { return read.run(session); });
    QDialog::showEvent(event);
}

void TOneriSikayet::hideEvent(QHideEvent *event)
{
    // The list is marked closed first, so request()'s handler ignores any rows still on their way.
    m_feedback.listClosed();
    QDialog::hideEvent(event);
}

void TOneriSikayet::refresh()
{
    // This is the same path as the first read, but through reload(). It serves both the "Yenile"
    // button and the ticks.
    request(widgets::BusyState::queryingText(),
            [read = m_feedback.reload()](data::Connection &session) { return read.run(session); });
}

void TOneriSikayet::writeNew()
{
    // prepareWrite() empties the boxes and narrows the dialog before each showing. The refresh is
    // paused so the list cannot change while the modal dialog is open.
    m_dialog->prepareWrite();
    m_feedback.pauseRefresh();
    if (m_dialog->exec() == QDialog::Accepted) {
        // send() is taken here on the GUI thread, with the dialog's texts and the moment of
        // confirming, and runSend() then inserts the message and reads the list on the session
        // thread.
        request(widgets::BusyState::sendingText(),
                [send = m_feedback.send(m_dialog->subject(), m_dialog->text(),
                                        QDateTime::currentDateTime())](data::Connection &session) {
                    return Feedback::runSend(send, session);
                });
    }
    // The refresh resumes whether the dealer confirmed or cancelled, and when confirmed it resumes
    // just after the send has been queued.
    m_feedback.resumeRefresh();
}

void TOneriSikayet::showAnswer()
{
    // The dialog shows the grid's current row. With no rows, nothing opens.
    const data::Query &messages = m_feedback.dataset();
    if (messages.isEmpty())
        return;
    m_dialog->prepareRead(messages.fieldByName(u"BASLIK").toString(),
                          messages.fieldByName(u"KONU").toString(),
                          messages.fieldByName(u"CEVAP").toString());
    m_feedback.pauseRefresh();
    m_dialog->exec();
    m_feedback.resumeRefresh();
}

} // namespace b2b::account
