#pragma once

#include <QAbstractButton>

namespace b2b::shell {

// A large flat button of the main window's button bar: a picture above a
// bold caption that wraps onto a second line when it is long.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(const QIcon &icon, const QString &caption, int width, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont captionFont(const QRect &area) const;

    bool m_hovered = false;
};

} // namespace b2b::shell
