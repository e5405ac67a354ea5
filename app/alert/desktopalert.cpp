/*
 * Shows a small notification window in the bottom-right corner that never takes focus, and keeps
 * one process-wide list of alerts in the order popUp placed them, so each new alert sits above
 * those still visible. popUp positions and records the window and starts a single-shot wait timer.
 * When the timer fires, an animation fades windowOpacity from 1 to 0, and its finished signal
 * closes the widget, which deletes itself. Mouse entry stops both and restores full opacity, and
 * leaving restarts the wait.
 */
#include "app/alert/desktopalert.h"

#include "widgets/designfont.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>

// The alert's picture comes from the program's compiled-in pictures, which
// a static library must register itself.
static void registerPictures()
{
    // Q_INIT_RESOURCE must be invoked outside any namespace, hence this free function above
    // b2b::alert.
    Q_INIT_RESOURCE(pictures);
}

namespace b2b::alert {

namespace {

constexpr QSize kSize(300, 72);
constexpr int kScreenMargin = 8; // from the screen edges and between alerts
constexpr int kPadding = 10;
constexpr int kPictureSize = 48;
constexpr auto kDisplayTime = std::chrono::milliseconds(5000);
constexpr auto kFadeTime = std::chrono::milliseconds(1000);

// QPointer entries become null once their widget is destroyed, so every reader must test them, as
// showing() does.
QList<QPointer<DesktopAlert>> &stack()
{
    static QList<QPointer<DesktopAlert>> alerts;
    return alerts;
}

QFont alertFont(bool bold)
{
    QFont font = widgets::designFont(QStringLiteral("Segoe UI"), 9);
    font.setBold(bold);
    return font;
}

} // namespace

DesktopAlert::DesktopAlert(const QString &header, const QString &message, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus)
    , m_header(header)
    , m_message(message)
{
    registerPictures();
    setObjectName(QStringLiteral("desktopAlert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize);
    m_picture =
        QPixmap(QStringLiteral(":/pictures/feedback.png"))
            .scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    m_wait.setSingleShot(true);
    m_wait.setInterval(kDisplayTime);
    connect(&m_wait, &QTimer::timeout, this, &DesktopAlert::startFading);

    // The animation is parented to the alert and dies with it. Its finished signal closes the
    // window, WA_DeleteOnClose then deletes it, and the destructor drops it from the list.
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(int(kFadeTime.count()));
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::close);
}

DesktopAlert::~DesktopAlert()
{
    stack().removeAll(this);
}

QList<DesktopAlert *> DesktopAlert::showing()
{
    QList<DesktopAlert *> alerts;
    for (const QPointer<DesktopAlert> &alert : std::as_const(stack())) {
        if (alert && alert->isVisible())
            alerts.append(alert.data());
    }
    return alerts;
}

void DesktopAlert::popUp()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kSize);
    int bottom = area.bottom() - kScreenMargin;
    // This takes the lowest top edge among the other visible alerts. With the available area
    // ending at y 1079, the first alert spans 1000 to 1071, and for the second, bottom becomes
    // 1000 − 8 = 992, so it spans 921 to 992.
    for (const DesktopAlert *other : showing()) {
        if (other != this)
            bottom = std::min(bottom, other->geometry().top() - kScreenMargin);
    }
    // QRect right() and bottom() are the last pixel inside, hence the +1 that puts the window's
    // edges exactly kScreenMargin inside the area.
    move(area.right() - kScreenMargin - width() + 1, bottom - height() + 1);
    // Removing first keeps one entry per alert when popUp is called again, and moves it to the end
    // so showing() stays in placement order.
    stack().removeAll(this);
    stack().append(this);
    setWindowOpacity(1.0);
    show();
    m_wait.start();
}

void DesktopAlert::startFading()
{
    m_fade->start();
}

void DesktopAlert::holdUp()
{
    m_wait.stop();
    m_fade->stop();
    setWindowOpacity(1.0);
}

void DesktopAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset lands the one-pixel antialiased border on whole pixels instead of
    // blurring it across two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRect(frame);

    const QRect pictureArea(kPadding, (height() - kPictureSize) / 2, kPictureSize, kPictureSize);
    painter.drawPixmap(pictureArea.topLeft(), m_picture);

    const int textLeft = pictureArea.right() + kPadding;
    const QRect textArea(textLeft, kPadding, width() - textLeft - kPadding,
                         height() - 2 * kPadding);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setFont(alertFont(true));
    const QFontMetrics headerMetrics(painter.font());
    // The header gets at most two lines of the bold font. The rectangle drawText reports as used
    // decides where the message begins, 4 pixels lower.
    const QRect headerArea(textArea.left(), textArea.top(), textArea.width(),
                           headerMetrics.height() * 2);
    QRect used;
    painter.drawText(headerArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_header, &used);
    painter.setFont(alertFont(false));
    painter.drawText(QRect(textArea.left(), used.bottom() + 4, textArea.width(),
                           textArea.bottom() - used.bottom() - 4),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_message);
}

void DesktopAlert::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT clicked();
    close();
}

void DesktopAlert::enterEvent(QEnterEvent *)
{
    holdUp();
}

void DesktopAlert::leaveEvent(QEvent *)
{
    if (isVisible())
        m_wait.start();
}

} // namespace b2b::alert
