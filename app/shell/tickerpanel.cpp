#include "app/shell/tickerpanel.h"

#include <QEvent>
#include <QPainter>

namespace b2b::shell {

namespace {

constexpr int kStepMilliseconds = 20;
constexpr int kSpacing = 5; // space kept before the entry and around it

} // namespace

QVariant SelfContainedDocument::loadResource(int, const QUrl &)
{
    return {};
}

TickerPanel::TickerPanel(QWidget *parent)
    : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"), 18);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    m_document.setDefaultFont(font);
    m_document.setDocumentMargin(kSpacing);
    // Painted whole by itself (its background included), so that a step can
    // shift the pixels already shown and paint only the strip it uncovers.
    setAutoFillBackground(true);
    m_timer.setInterval(kStepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TickerPanel::step);
}

void TickerPanel::setHtml(const QString &html)
{
    m_html = html;
    m_document.setHtml(html);
    m_document.setTextWidth(-1); // one line, as wide as the entry needs
    m_rendered = QPixmap();
    m_offset = width();
    update();
}

void TickerPanel::start()
{
    m_running = true;
    followBeat();
}

void TickerPanel::stop()
{
    m_running = false;
    followBeat();
}

void TickerPanel::stepWith(QTimer &beat)
{
    if (m_beat)
        disconnect(m_beat, nullptr, this, nullptr);
    m_beat = &beat;
    m_timer.setInterval(beat.interval());
    connect(&beat, &QTimer::timeout, this, [this] {
        if (m_running)
            step();
    });
    m_beatRunning = beat.bindableActive().addNotifier([this] { followBeat(); });
    followBeat();
}

void TickerPanel::followBeat()
{
    // Never both: two clocks would mean two paints where one does.
    const bool ownTimer = m_running && !(m_beat && m_beat->isActive());
    if (!ownTimer)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

QSize TickerPanel::sizeHint() const
{
    return {400, 52};
}

void TickerPanel::step()
{
    if (m_html.isEmpty())
        return;
    --m_offset;
    if (m_offset + m_document.size().width() < 0)
        m_offset = width();
    // The entry runs on out of sight, but nobody paints what cannot be seen.
    // In sight, the pixels shown move along and only the uncovered column
    // at the right edge is painted.
    if (isVisible() && !window()->isMinimized())
        scroll(-1, 0);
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
