#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace b2b::shell {

// Whether a top-level window is fully covered by other windows. Qt does not
// say so on X11, where a covered window still counts as exposed; there the
// window also asks the X server for its visibility notices. Elsewhere a
// covered window counts as seen unless the platform reports it unexposed.
class WindowCoverage : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WindowCoverage(QWidget &window, QObject *parent = nullptr);
    ~WindowCoverage() override;

    bool isFullyCovered() const { return m_covered; }

    // Asks for the notices of the window's native window; called on every
    // show, since the native window may have been made anew.
    void watch();

Q_SIGNALS:
    void changed();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &m_window;
    quint32 m_watched = 0; // the X window whose notices come
    bool m_filtering = false;
    bool m_covered = false;
};

} // namespace b2b::shell
