#include "app/shell/tickerpanel.h"

#include <QPainter>

namespace b2b::shell {

namespace {

constexpr int kStepPixels = 2;
constexpr int kStepMilliseconds = 30;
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
    m_timer.setInterval(kStepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TickerPanel::step);
}

void TickerPanel::setHtml(const QString &html)
{
    m_html = html;
    m_document.setHtml(html);
    m_document.setTextWidth(-1); // one line, as wide as the entry needs
    m_offset = width();
    update();
}

void TickerPanel::start()
{
    m_timer.start();
}

void TickerPanel::stop()
{
    m_timer.stop();
}

QSize TickerPanel::sizeHint() const
{
    return {400, 52};
}

void TickerPanel::step()
{
    m_offset -= kStepPixels;
    if (m_offset + m_document.idealWidth() + 2 * kSpacing < 0)
        m_offset = width();
    update();
}

void TickerPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal top = (height() - m_document.size().height()) / 2;
    painter.translate(m_offset, top);
    m_document.drawContents(&painter);
}

void TickerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_offset > width())
        m_offset = width();
}

} // namespace b2b::shell
