#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace b2b::testing {

// Collects what a widget is asked to paint, so that a case can tell a
// repaint of the whole widget from one of the strip that changed.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }

    QRegion painted() const { return m_painted; }
    void clear() { m_painted = QRegion(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion m_painted;
};

// Counts a window's repaints: each update request paints what changed in
// the window and sends that to the display once.
class RepaintCounter : public QObject {
public:
    explicit RepaintCounter(QWidget &window) { window.installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace b2b::testing
