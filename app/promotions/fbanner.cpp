/*
 * Shows the banner picture in a frameless window that parts of the picture make see-through.
 * showBanner reads the image and keeps it with a colour-key mask at the picture's own size. From
 * then on, every resize applies bannerSize again, stretches the label and the mask over the window
 * and puts the close button back in the top right corner.
 */
#include "app/promotions/fbanner.h"

#include "core/dialogs/errorreport.h"
#include "data/sql/databaseerror.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace b2b::promotions {

namespace {

// The window's size until a banner is shown; showBanner replaces it with the bannerSize result.
constexpr QSize kDesignSize(3000, 2000);
constexpr QSize kCloseButtonSize(75, 57);

QIcon closePicture()
{
    // Drawn at the button's own size, so setIconSize shows it without scaling.
    QPixmap pixmap(kCloseButtonSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc6, 0x28, 0x28));
    const QPointF centre(kCloseButtonSize.width() / 2.0, kCloseButtonSize.height() / 2.0);
    painter.drawEllipse(centre, 22, 22);
    painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-9, -9), centre + QPointF(9, 9));
    painter.drawLine(centre + QPointF(9, -9), centre + QPointF(-9, 9));
    return QIcon(pixmap);
}

} // namespace

TFBanner::TFBanner(data::Connection &connection, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_banner(connection)
    , m_picture(new QLabel(this))
    , m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("FBanner"));
    setWindowTitle(QStringLiteral("Banner"));
    resize(kDesignSize);
    m_picture->setScaledContents(true);
    m_picture->setFocusPolicy(Qt::NoFocus);
    m_close->setFlat(true);
    m_close->setFixedSize(kCloseButtonSize);
    m_close->setIcon(closePicture());
    m_close->setIconSize(kCloseButtonSize);
    m_close->setAccessibleName(QStringLiteral("Kapat"));
    m_close->setToolTip(QStringLiteral("Kapat"));
    m_close->setFocusPolicy(Qt::NoFocus);
    // Hiding keeps the window, its image and its mask for the next showBanner.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

void TFBanner::showBanner()
{
    try {
        m_image = m_banner.read();
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
        return;
    }
    if (m_image.isNull())
        return;
    // Areas in the window's background colour are see-through.
    const QColor key = palette().color(QPalette::Button);
    QPixmap picture = QPixmap::fromImage(m_image);
    m_picture->setPixmap(picture);
    m_keyMask = picture.createMaskFromColor(key, Qt::MaskInColor);
    // Size before mask, so the mask is scaled to the size the window ends with.
    applySizeRule();
    applyMask();
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TFBanner::applySizeRule()
{
    if (m_image.isNull())
        return;
    const QScreen *screen = this->screen();
    // Without a screen, the picture's size counts as the screen, and a side equal to it takes the
    // reduced formula: 300x200 gives 300x89.
    const QSize screenSize = screen ? screen->size() : m_image.size();
    const QSize wanted = bannerSize(m_image.size(), screenSize);
    // Comparing first lets the call from resizeEvent stop once the window has the wanted size; any
    // other size is pulled back to it.
    if (size() != wanted)
        resize(wanted);
}

void TFBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizeRule();
    m_picture->setGeometry(rect());
    applyMask();
    placeCloseButton();
}

void TFBanner::applyMask()
{
    // The picture is stretched to the window, and so is its see-through part.
    if (!m_keyMask.isNull())
        setMask(QBitmap::fromPixmap(m_keyMask.scaled(size(), Qt::IgnoreAspectRatio)));
}

void TFBanner::placeCloseButton()
{
    // Raised because the label, created first, covers the whole window.
    m_close->move(width() - m_close->width(), 0);
    m_close->raise();
}

} // namespace b2b::promotions
