#pragma once

#include <QTextDocument>
#include <QTimer>
#include <QWidget>

namespace b2b::shell {

// The news line at the top of the main window: one HTML-styled entry that
// runs from right to left, starting again from the right edge once it has
// left the panel.
class TickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TickerPanel(QWidget *parent = nullptr);

    void setHtml(const QString &html);
    QString html() const { return m_html; }

    bool isRunning() const { return m_timer.isActive(); }
    void start();
    void stop();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step();

    QString m_html;
    QTextDocument m_document;
    QTimer m_timer;
    qreal m_offset = 0; // left edge of the entry, from the panel's left edge
};

} // namespace b2b::shell
