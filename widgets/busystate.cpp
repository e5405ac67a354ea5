/*
 * Runs one screen's wait with three parts: a hidden status line with a label and "İptal", a
 * single-shot timer that shows that line, and the controls disabled meanwhile. begin() disables
 * the controls and starts the timer, show() runs on its timeout, and end() undoes both.
 */
#include "widgets/busystate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace b2b::widgets {

BusyState::BusyState(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
    m_line = new QWidget(screen);
    auto *layout = new QHBoxLayout(m_line);
    layout->setContentsMargins(4, 2, 4, 2);
    m_label = new QLabel(m_line);
    m_cancel = new QPushButton(QStringLiteral("İptal"), m_line);
    m_cancel->setAccessibleName(QStringLiteral("İptal"));
    // The cursor of the waiting screen would say the button takes no clicks.
    m_cancel->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_cancel);
    m_line->hide();

    m_delay.setSingleShot(true);
    m_delay.setInterval(kShowAfter);
    connect(&m_delay, &QTimer::timeout, this, &BusyState::show);
    // std::exchange empties m_onCancel before the call, so a second click, even one during the
    // handler, finds nothing to run.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The handler usually ends the wait; it must not run twice.
        if (const std::function<void()> cancel = std::exchange(m_onCancel, {}))
            cancel();
    });
}

void BusyState::begin(const QString &text, std::function<void()> cancel)
{
    m_label->setText(text);
    m_label->setAccessibleName(text);
    m_onCancel = std::move(cancel);
    m_cancel->setVisible(bool(m_onCancel));
    // A begin while busy keeps the controls and the timer as they are, so the delay does not
    // restart.
    if (m_busy)
        return;
    m_busy = true;
    for (QWidget *control : std::as_const(m_controls)) {
        // Only controls enabled now are recorded, so end() leaves one that the screen disabled
        // still disabled.
        if (control->isEnabled()) {
            control->setEnabled(false);
            m_disabled.append(control);
        }
    }
    m_delay.start();
}

void BusyState::show()
{
    m_screen->setCursor(Qt::WaitCursor);
    m_cursorSet = true;
    m_line->show();
}

void BusyState::end()
{
    if (!m_busy)
        return;
    m_busy = false;
    m_onCancel = {};
    m_delay.stop();
    for (const QPointer<QWidget> &control : std::as_const(m_disabled)) {
        if (control)
            control->setEnabled(true);
    }
    m_disabled.clear();
    // The cursor is unset only if show() set it, that is when the wait outlasted kShowAfter.
    if (m_cursorSet)
        m_screen->unsetCursor();
    m_cursorSet = false;
    m_line->hide();
}

} // namespace b2b::widgets
