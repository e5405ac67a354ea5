#include "platform/capslock.h"

#include <QGuiApplication>

#ifdef B2B_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace b2b::platform {

#ifdef B2B_HAVE_X11
namespace {

// Only the xcb platform talks to an X server; with any other platform
// (offscreen tests in particular) the user's real keyboard must stay untouched.
bool onX11()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

// A short-lived connection of our own keeps this independent of Qt's
// private X11 handles; the calls are rare (start and close of the window).
class XConnection {
public:
    XConnection()
        : m_display(onX11() ? XOpenDisplay(nullptr) : nullptr)
    {}
    ~XConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    ::Display *get() const { return m_display; }

private:
    ::Display *m_display;
};

} // namespace

std::optional<bool> SystemCapsLock::isOn() const
{
    XConnection display;
    if (!display.get())
        return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
}

bool SystemCapsLock::setOn(bool on)
{
    XConnection display;
    if (!display.get())
        return false;
    if (!XkbLockModifiers(display.get(), XkbUseCoreKbd, LockMask, on ? LockMask : 0))
        return false;
    XSync(display.get(), False);
    return true;
}

#else

std::optional<bool> SystemCapsLock::isOn() const
{
    return std::nullopt;
}

bool SystemCapsLock::setOn(bool)
{
    return false;
}

#endif

} // namespace b2b::platform
