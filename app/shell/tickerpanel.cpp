#include "app/shell/tickerpanel.h"

#include "app/shell/frameclock.h"

#include <QEvent>
#include <QPainter>

namespace b2b::shell {

namespace {

constexpr int kSpacing = 5; // space kept before the entry and around it

} // namespace

QVariant SelfContainedDocument::loadResource(int, const QUrl &)
{
    return {};
}

TickerPanel::TickerPanel(FrameClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    QFont font(QStringLiteral("Arial"), 18);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    m_document.setDefaultFont(font);
    m_document.setDocumentMargin(kSpacing);
    // Painted whole by itself (its background included), so that a step can
    // shift the pixels already shown and paint only the strip it uncovers.
    setAutoFillBackground(true);
    connect(&m_clock, &FrameClock::advanced, this, &TickerPanel::advance);
}

void TickerPanel::setHtml(const QString &html)
{
    m_html = html;
    m_document.setHtml(html);
    m_document.setTextWidth(-1); // one line, as wide as the entry needs
    m_rendered = QPixmap();
    m_offset = width();
    update();
    askForFrames();
}

void TickerPanel::start()
{
    m_running = true;
    askForFrames();
}

void TickerPanel::stop()
{
    m_running = false;
    askForFrames();
}

void TickerPanel::askForFrames()
{
    m_clock.setMoving(this, m_running && !m_html.isEmpty());
}

QSize TickerPanel::sizeHint() const
{
    return {400, 52};
}

void TickerPanel::advance(int steps)
{
    if (!m_running || m_html.isEmpty())
        return;
    for (int step = 0; step < steps; ++step) {
        --m_offset;
        if (m_offset + m_document.size().width() < 0)
            m_offset = width();
    }
    // The pixels shown move along and only the uncovered columns at the
    // right edge are painted: where the entry started again from the right
    // edge, it had left the panel empty.
    if (isVisible())
        scroll(-steps, 0);
}

void TickerPanel::paintEvent(QPaintEvent *)
{
    // Laid out and drawn once per text; each step only moves the picture.
    if (m_rendered.isNull()) {
        const qreal ratio = devicePixelRatioF();
        m_rendered = QPixmap((m_document.size() * ratio).toSize().expandedTo({1, 1}));
        m_rendered.setDevicePixelRatio(ratio);
        m_rendered.fill(Qt::transparent);
        QPainter picture(&m_rendered);
        m_document.drawContents(&picture);
    }
    QPainter painter(this);
    const qreal top = (height() - m_document.size().height()) / 2;
    painter.drawPixmap(QPointF(m_offset, top), m_rendered);
}

void TickerPanel::changeEvent(QEvent *event)
{
    // A new theme draws the text in its own colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange) {
        m_rendered = QPixmap();
    }
    QWidget::changeEvent(event);
}

void TickerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_offset > width())
        m_offset = width();
}

} // namespace b2b::shell
