/*
 * Paints the picture scaled to fit inside the widget, keeping its proportions, centred, with
 * nothing filled behind it.
 */
#include "app/shell/pictureview.h"

#include <QPainter>

namespace b2b::shell {

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureView::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = m_picture.size();
    size.scale(this->size(), Qt::KeepAspectRatio);
    // A 200×100 picture in a 300×300 widget scales to 300×150 and is drawn at (0, 75).
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, m_picture);
}

} // namespace b2b::shell
