#pragma once

#include <QPixmap>
#include <QTextDocument>
#include <QWidget>

namespace b2b::shell {

class FrameClock;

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
// runs from right to left, one pixel per step of the window's frame clock,
// starting again from the right edge once it has left the panel.
class TickerPanel : public QWidget {
    Q_OBJECT
public:
    TickerPanel(FrameClock &clock, QWidget *parent = nullptr);

    void setHtml(const QString &html);
    QString html() const { return m_html; }
    // Where the entry's left edge is, from the panel's left edge.
    int entryLeft() const { return m_offset; }

    bool isRunning() const { return m_running; }
    void start();
    void stop();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void advance(int steps);
    void askForFrames();

    FrameClock &m_clock;
    QString m_html;
    SelfContainedDocument m_document;
    QPixmap m_rendered; // the entry drawn once; empty until the next paint
    bool m_running = false;
    int m_offset = 0; // left edge of the entry, from the panel's left edge
};

} // namespace b2b::shell
