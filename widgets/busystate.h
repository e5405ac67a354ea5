#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace b2b::widgets {

// The waiting state of one screen while its request runs on the session
// thread. begin() disables at once the controls that would start a second
// action on the same data, so a double click starts one action. Only a wait
// that lasts gets shown: after kShowAfter the screen (and only it: the
// ticker and the ads keep their own cursor) gets the wait cursor and the
// status line shows the text and, for a request that may be cancelled,
// "İptal". end() puts everything back.
class BusyState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShowAfter{300};

    // The texts of the waits.
    static QString queryingText() { return QStringLiteral("Sorgulanıyor…"); }
    static QString sendingText() { return QStringLiteral("Gönderiliyor…"); }
    static QString reconnectingText() { return QStringLiteral("Bağlantı yeniden kuruluyor…"); }

    // `screen` gets the cursor and owns the status line, which the screen
    // places in its layout (hidden until a wait lasts).
    explicit BusyState(QWidget *screen);

    // Disabled while busy (those already disabled stay so afterwards).
    void setControls(const QList<QWidget *> &controls) { m_controls = controls; }

    QWidget *statusLine() const { return m_line; }
    QLabel *statusLabel() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }

    // `cancel` runs when the dealer presses "İptal"; without one no
    // "İptal" is offered. A begin while busy only changes the text.
    void begin(const QString &text, std::function<void()> cancel = {});
    void end();
    bool isBusy() const { return m_busy; }

private:
    void show();

    QWidget *m_screen;
    QWidget *m_line = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer m_delay;
    QList<QWidget *> m_controls;
    QList<QPointer<QWidget>> m_disabled; // the controls begin() disabled
    std::function<void()> m_onCancel;
    bool m_busy = false;
    bool m_cursorSet = false;
};

} // namespace b2b::widgets
