#pragma once

#include <QPixmap>
#include <QWidget>

namespace b2b::shell {

// A picture stretched to the widget's size while keeping its proportions,
// centred, over a transparent background; never takes the focus.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

} // namespace b2b::shell
