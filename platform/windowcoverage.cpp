/*
 * Tracks whether one X11 window is fully obscured. watch() adds visibility events to the window's
 * event mask and installs this object as a native filter; nativeEventFilter() then sets m_covered
 * from that window's notices. Without XCB both do nothing, and isFullyCovered() stays false.
 */
#include "platform/windowcoverage.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef B2B_HAVE_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace b2b::platform {

WindowCoverage::WindowCoverage(QObject *parent)
    : QObject(parent)
{}

WindowCoverage::~WindowCoverage()
{
    // The application may already be gone at destruction, and the filter was installed only if
    // watch() got that far.
    if (m_filtering && qApp)
        qApp->removeNativeEventFilter(this);
}

#ifdef B2B_HAVE_XCB

void WindowCoverage::watch(QWindow *window)
{
    // Other platforms (the offscreen one among them) may answer for X11
    // without being on an X display.
    if (QGuiApplication::platformName() != u"xcb" || !window)
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto native = xcb_window_t(window->winId());
    // The same native window is not set up twice; a newly made one is.
    if (native == m_watched)
        return;
    // Added to the events Qt asks for, which stay as they are.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, native), nullptr);
    if (!attributes)
        return;
    const uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    // xcb allocates the reply with malloc, so it is released with free.
    std::free(attributes);
    xcb_change_window_attributes(connection, native, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
    m_watched = native;
    // A new window counts as uncovered until its first notice arrives.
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
    // The top bit marks events sent by another client, so it is masked off before comparing the
    // type.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *notice = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    if (notice->window != m_watched)
        return false;
    const bool covered = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != m_covered) {
        m_covered = covered;
        Q_EMIT changed();
    }
    // Returning false lets Qt handle every event as usual.
    return false;
}

#else

void WindowCoverage::watch(QWindow *) {}

bool WindowCoverage::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

#endif

} // namespace b2b::platform
