/*
 * A button painted by hand for the main window's bar: an icon centred at the top, a bold
 * word-wrapped caption below it, and a rounded frame while pressed or hovered. Its width is the
 * bar's width, or more when one word of the caption is wider, so that no word is broken. The width
 * is worked out again when the caption or the font changes. While painting, the caption's font
 * shrinks until the wrapped text fits below the icon.
 */
#include "app/shell/barbutton.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace b2b::shell {

namespace {

constexpr int kIconSize = 32;
constexpr int kMargin = 3;
constexpr int kCaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kSmallestPointSize = 6;

} // namespace

BarButton::BarButton(const QIcon &icon, const QString &caption, int width, QWidget *parent)
    : QAbstractButton(parent)
    , m_barWidth(width)
{
    setIcon(icon);
    setIconSize({kIconSize, kIconSize});
    setText(caption);
    // NoFocus keeps a click from taking the keyboard focus away from the screen below.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    fitWidth();
}

void BarButton::setCaption(const QString &caption)
{
    setText(caption);
    fitWidth();
}

// Only single words are measured, since the caption wraps between them. With width 78 and margin
// 3, a 90-pixel word gives 96.
void BarButton::fitWidth()
{
    int width = m_barWidth;
    const QFontMetrics metrics = fontMetrics();
    for (const QString &word : text().split(u' ', Qt::SkipEmptyParts))
        width = std::max(width, metrics.horizontalAdvance(word) + 2 * kMargin);
    setFixedWidth(width);
}

void BarButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitWidth();
}

QSize BarButton::sizeHint() const
{
    // The height matches the bar's fixed 72 pixels; the width is the one fitWidth fixed.
    return {width(), 72};
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Pressed fills with Midlight, hovered and enabled fills with Light, and otherwise no frame is
    // drawn.
    if (isDown()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Midlight));
        painter.drawRoundedRect(frame, 3, 3);
    } else if (m_hovered && isEnabled()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Light));
        painter.drawRoundedRect(frame, 3, 3);
    }

    // The icon drops by one pixel while the button is pressed.
    const QRect iconRect((width() - kIconSize) / 2, kMargin + (isDown() ? 1 : 0), kIconSize,
                         kIconSize);
    icon().paint(&painter, iconRect, Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);

    // At height 72 the icon's bottom is 3 + 32 - 1 = 34, so the text area starts at 36 and is 72 -
    // 34 - 2 - 3 = 33 pixels high.
    const QRect textRect(kMargin, iconRect.bottom() + 2, width() - 2 * kMargin,
                         height() - iconRect.bottom() - 2 - kMargin);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(captionFont(textRect));
    painter.drawText(textRect, kCaptionFlags, text());
}

QFont BarButton::captionFont(const QRect &area) const
{
    // Fonts wider than the one the bar was laid out for would push a long
    // caption onto a third line below the button's edge.
    QFont caption = font();
    // Shrinks one point at a time, but never below 6 points, and at 6 points the text is drawn
    // even if it overflows. A font sized in pixels has pointSize() -1, so the loop never runs.
    while (caption.pointSize() > kSmallestPointSize
           && QFontMetrics(caption).boundingRect(area, kCaptionFlags, text()).height()
                  > area.height()) {
        caption.setPointSize(caption.pointSize() - 1);
    }
    return caption;
}

void BarButton::enterEvent(QEnterEvent *event)
{
    // m_hovered chooses the Light frame in paintEvent; update repaints it.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BarButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace b2b::shell
