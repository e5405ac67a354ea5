#pragma once

#include <QAbstractButton>

namespace b2b::shell {

// A large flat button of the main window's button bar: a picture above a
// bold caption that wraps onto a second line when it is long. The button has
// the bar's width unless a word of its caption is wider: then it widens to
// show the word whole ("Sepetim(500)" has no blank to wrap at).
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(const QIcon &icon, const QString &caption, int width, QWidget *parent = nullptr);

    // A new caption, with the width following it.
    void setCaption(const QString &caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont captionFont(const QRect &area) const;
    void fitWidth();

    int m_barWidth;
    bool m_hovered = false;
};

} // namespace b2b::shell
