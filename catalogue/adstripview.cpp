/*
 * Paints the strip's current ad picture scaled to fit and centred on a fixed background colour,
 * with two arrow buttons 88 pixels down on the left and right edges. The view follows the strip's
 * currentChanged signal, decodes a picture only when the current ad ID differs from the one
 * already shown, and turns a left-button release inside the widget into pictureClicked. The
 * buttons call the strip's showPrevious and showNext directly.
 */
#include "catalogue/adstripview.h"

#include "catalogue/adstrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace b2b::catalogue {

namespace {

// The classic desktop background: the strip's ads are drawn on it so that
// pictures of any proportion sit in a calm frame.
const QColor kDesktopColour(58, 110, 165);
constexpr QSize kButtonSize(42, 41);
constexpr int kButtonTop = 88;

QToolButton *stepButton(Qt::ArrowType arrow, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize);
    button->setToolTip(tip);
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

AdStripView::AdStripView(AdStrip &strip, QWidget *parent)
    : QWidget(parent)
    , m_strip(strip)
    , m_previous(stepButton(Qt::LeftArrow, QStringLiteral("Önceki"), this))
    , m_next(stepButton(Qt::RightArrow, QStringLiteral("Sonraki"), this))
{
    setCursor(Qt::PointingHandCursor);
    // Room for both 42-pixel buttons with a 20-pixel gap and down to the buttons' bottom edge: at
    // least 104 by 129 pixels.
    setMinimumSize(2 * kButtonSize.width() + 20, kButtonTop + kButtonSize.height());
    connect(m_previous, &QToolButton::clicked, &m_strip, &AdStrip::showPrevious);
    connect(m_next, &QToolButton::clicked, &m_strip, &AdStrip::showNext);
    connect(&m_strip, &AdStrip::currentChanged, this, &AdStripView::showCurrent);
    showCurrent();
}

void AdStripView::showCurrent()
{
    const AdRow *ad = m_strip.cursor().current();
    const int id = ad ? ad->id : -1;
    // Comparing IDs avoids decoding the same picture again while the cursor stays on one ad; with
    // no current row the ID is -1, which also matches the starting state, so nothing is repainted.
    if (id == m_pictureId)
        return;
    m_pictureId = id;
    // A broken picture leaves the frame empty rather than stopping the strip.
    m_picture = QPixmap();
    if (ad)
        m_picture.loadFromData(ad->picture);
    update();
}

void AdStripView::placeButtons()
{
    m_previous->move(0, kButtonTop);
    m_next->move(width() - kButtonSize.width(), kButtonTop);
}

void AdStripView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void AdStripView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kDesktopColour);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = m_picture.size();
    size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, m_picture);
}

void AdStripView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT pictureClicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace b2b::catalogue
