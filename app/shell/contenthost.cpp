/*
 * Draws the client panel as a sunken one-pixel frame and reports each new size through resized.
 */
#include "app/shell/contenthost.h"

#include <QResizeEvent>

namespace b2b::shell {

ContentHost::ContentHost(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void ContentHost::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Q_EMIT resized(event->size());
}

} // namespace b2b::shell
