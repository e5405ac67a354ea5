#pragma once

#include <QPixmap>
#include <QPointer>
#include <QPropertyNotifier>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

namespace b2b::shell {

// A text document that never fetches anything the text names: the ticker's
// HTML comes from the database, and a picture or style sheet in it must not
// make the program read files or reach out to the network. Such references
// show as nothing.
class SelfContainedDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// The news line at the top of the main window: one HTML-styled entry that
// runs from right to left, one pixel per step, starting again from the
// right edge once it has left the panel.
class TickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TickerPanel(QWidget *parent = nullptr);

    void setHtml(const QString &html);
    QString html() const { return m_html; }
    // Where the entry's left edge is, from the panel's left edge.
    int entryLeft() const { return m_offset; }

    bool isRunning() const { return m_running; }
    void start();
    void stop();

    // Steps on the ticks of `beat` while that runs, and on a timer of its
    // own at the beat's interval while it does not. Moving on the beat of
    // the window's other movement lets one paint serve both.
    void stepWith(QTimer &beat);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void step();
    void followBeat();

    QString m_html;
    SelfContainedDocument m_document;
    QPixmap m_rendered; // the entry drawn once; empty until the next paint
    bool m_running = false;
    QTimer m_timer;
    QPointer<QTimer> m_beat;
    QPropertyNotifier m_beatRunning;
    int m_offset = 0; // left edge of the entry, from the panel's left edge
};

} // namespace b2b::shell
