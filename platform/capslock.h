#pragma once

#include <optional>

namespace b2b::platform {

// The keyboard's Caps Lock. The main window switches it on at start so that
// dealers type product codes in capitals, and off again when it is closed.
class CapsLock {
public:
    virtual ~CapsLock() = default;

    // Whether Caps Lock is locked on; no value when the state cannot be read.
    virtual std::optional<bool> isOn() const = 0;
    // Locks or unlocks Caps Lock; false when that is not possible here.
    virtual bool setOn(bool on) = 0;
};

// The real keyboard: X11 through XKB on the xcb platform; everywhere else
// (offscreen, Wayland, a build without X11) it reads nothing and sets nothing.
class SystemCapsLock final : public CapsLock {
public:
    std::optional<bool> isOn() const override;
    bool setOn(bool on) override;
};

} // namespace b2b::platform
