/*
 * Tells whether the main window is fully covered, on X11 only. On first watch it adds
 * visibility-change events to the window's event mask and installs an application-wide native
 * filter. The filter then reads visibility notices for that one X window and emits changed when
 * the covered state flips. On other platforms watch returns at once and the window never counts as
 * covered.
 */
#include "app/shell/windowcoverage.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace b2b::shell {

WindowCoverage::WindowCoverage(QWidget &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{}

WindowCoverage::~WindowCoverage()
{
    // The filter is removed only if it was installed and the application still exists.
    if (m_filtering && qApp)
        qApp->removeNativeEventFilter(this);
}

void WindowCoverage::watch()
{
    // Other platforms (the offscreen one among them) may answer for X11
    // without being on an X display.
    if (QGuiApplication::platformName() != u"xcb" || !m_window.windowHandle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // Without an X connection there are no notices to ask for.
    if (!connection)
        return;
    const auto window = xcb_window_t(m_window.winId());
    // The same native window is already watched, so asking again would change nothing.
    if (window == m_watched)
        return;
    // Added to the events Qt asks for, which stay as they are.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes)
        return;
    // Keeps every event Qt already asked for and adds only visibility changes.
    const uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    // The reply is allocated by xcb and freed by the caller.
    std::free(attributes);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
    // Sends the request now rather than waiting for later output.
    xcb_flush(connection);
    m_watched = window;
    // A newly watched native window counts as uncovered until its first notice says otherwise.
    m_covered = false;
    if (!m_filtering) {
        qApp->installNativeEventFilter(this);
        m_filtering = true;
    }
}

bool WindowCoverage::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking off the high bit also lets through events sent by another client.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *notice = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    if (notice->window != m_watched)
        return false;
    // Partly covered counts as not covered.
    const bool covered = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != m_covered) {
        m_covered = covered;
        Q_EMIT changed();
    }
    // Never consumes the event, so Qt still handles it as usual.
    return false;
}

} // namespace b2b::shell
