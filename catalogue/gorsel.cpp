/*
 * A resizable dialog that shows one product picture under a bold hint, fitted to its box, with a
 * double click toggling stretch. It starts at a fixed default size and is centred on the parent's
 * screen, or on the primary screen without a parent. setPicture sets the fit mode again for each
 * new picture.
 */
#include "catalogue/gorsel.h"

#include "widgets/designfont.h"
#include "widgets/picturebox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::catalogue {

namespace {

// The starting size in pixels, before the user resizes the dialog.
constexpr QSize kDefaultSize(1008, 702);

} // namespace

TGorsel::TGorsel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Gorsel"));
    setWindowTitle(QStringLiteral("Ürüne Ait Görsel"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    // Must come before the centring below, which uses rect() at this size.
    resize(kDefaultSize);
    setSizeGripEnabled(true);

    auto *hint =
        new QLabel(QStringLiteral("Görseli Büyütmek İçin Üzerinde Çift Tıklayınız."), this);
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    hint->setAlignment(Qt::AlignCenter);

    m_picture = new widgets::PictureBox(this);
    m_picture->setDoubleClickTogglesStretch(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_picture, 1);

    // Centred on the screen rather than over the window that opens it.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void TGorsel::setPicture(const QImage &picture)
{
    // A double click may have changed the mode, so setting it back makes each new picture start
    // fitted.
    m_picture->setMode(widgets::PictureBox::Mode::Fit);
    m_picture->setImage(picture);
}

} // namespace b2b::catalogue
