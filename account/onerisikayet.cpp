#include "account/onerisikayet.h"

#include "account/soyaz.h"
#include "core/dialogs/errorreport.h"
#include "data/sql/databaseerror.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace b2b::account {

namespace {

constexpr QSize kClientSize(944, 376);
constexpr int kTopPanelHeight = 35;
constexpr QSize kButtonSize(110, 29);
constexpr int kMargin = 3;

QIcon picture(const QString &name)
{
    return QIcon(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
}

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

void reportFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
}

} // namespace

TOneriSikayet::TOneriSikayet(data::TDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_feedback(dm)
    , m_dialog(new TSO_Yaz(this))
    , m_grid(new widgets::DataGrid(this))
{
    connect(&m_feedback, &Feedback::refreshFailed, this, &dialogs::reportError);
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

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TOneriSikayet::~TOneriSikayet() = default;

QPushButton *TOneriSikayet::addButton(QLayout *layout, const QString &caption,
                                      const QString &pictureName)
{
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

void TOneriSikayet::showEvent(QShowEvent *event)
{
    reportFailure([this] { m_feedback.listShown(); });
    QDialog::showEvent(event);
}

void TOneriSikayet::hideEvent(QHideEvent *event)
{
    m_feedback.listClosed();
    QDialog::hideEvent(event);
}

void TOneriSikayet::refresh()
{
    reportFailure([this] { m_feedback.reload(); });
}

void TOneriSikayet::writeNew()
{
    m_dialog->prepareWrite();
    m_feedback.pauseRefresh();
    if (m_dialog->exec() == QDialog::Accepted) {
        reportFailure([this] {
            m_feedback.send(m_dialog->subject(), m_dialog->text(), QDateTime::currentDateTime());
        });
    }
    m_feedback.resumeRefresh();
}

void TOneriSikayet::showAnswer()
{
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
