/*
 * Builds the fixed-size about dialog: a fixed-size picture view above a bold, non-selectable list
 * of the given lines, and a right-aligned button that accepts the dialog. The dialog is centred on
 * its screen's available area when constructed, while the picture is set only when it is shown.
 */
#include "app/appearance/aboutbox.h"

#include "app/shell/bannerpicture.h"
#include "app/shell/pictureview.h"
#include "widgets/designfont.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::appearance {

namespace {

constexpr QSize kClientSize(519, 498);
constexpr QSize kPictureSize(495, 337);

} // namespace

TAboutBox::TAboutBox(const QStringList &lines, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_picture(new shell::PictureView(this))
    , m_lines(new QListWidget(this))
    , m_close(new QPushButton(QStringLiteral("Kapat"), this))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    m_picture->setFixedSize(kPictureSize);
    QFont bold = font();
    bold.setBold(true);
    m_lines->setFont(bold);
    m_lines->addItems(lines);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setFocusPolicy(Qt::NoFocus);
    m_lines->setAccessibleName(windowTitle());
    m_close->setAccessibleName(m_close->text());
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_lines, 1);
    layout->addLayout(bottom);

    // The fixed size is already set, so rect().center() is the final centre. Without a screen, the
    // dialog keeps the position the window system gives it.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The login dialog's banner.
    m_picture->setPicture(shell::bannerPicture());
    QDialog::showEvent(event);
}

} // namespace b2b::appearance
