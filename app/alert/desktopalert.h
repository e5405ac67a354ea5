#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <chrono>

class QPropertyAnimation;

namespace b2b::alert {

// A small notification window near the bottom-right corner of the screen:
// a picture, a bold header line and a message line. It never takes the
// focus from the window the dealer is working in, stacks upwards above the
// alerts already showing, fades out after a few seconds (not while the
// mouse rests on it) and closes itself. A click reports clicked() and closes it.
class DesktopAlert : public QWidget {
    Q_OBJECT
public:
    DesktopAlert(const QString &header, const QString &message, QWidget *parent = nullptr);
    ~DesktopAlert() override;

    QString header() const { return m_header; }
    QString message() const { return m_message; }

    // How long it stays fully visible before it starts to fade.
    void setDisplayTime(std::chrono::milliseconds time) { m_wait.setInterval(time); }

    // Places it above the alerts showing and shows it without activating it.
    void popUp();

    // The alerts showing now, oldest first.
    static QList<DesktopAlert *> showing();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startFading();
    void holdUp();

    QString m_header;
    QString m_message;
    QPixmap m_picture;
    QTimer m_wait;
    QPropertyAnimation *m_fade = nullptr;
};

} // namespace b2b::alert
