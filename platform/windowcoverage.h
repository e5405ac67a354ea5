#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

namespace b2b::platform {

// Whether a top-level window is fully covered by other windows. Qt does not
// say so on X11, where a covered window still counts as exposed; there the
// window also asks the X server for its visibility notices. Elsewhere (and
// in a build without the X11 development files) a covered window counts as
// seen unless the platform reports it unexposed.
class WindowCoverage : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WindowCoverage(QObject *parent = nullptr);
    ~WindowCoverage() override;

    bool isFullyCovered() const { return m_covered; }

    // Asks for the notices of `window`'s native window; called on every
    // show, since the native window may have been made anew.
    void watch(QWindow *window);

Q_SIGNALS:
    void changed();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    quint32 m_watched = 0; // the X window whose notices come
    bool m_filtering = false;
    bool m_covered = false;
};

} // namespace b2b::platform
