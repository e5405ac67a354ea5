#pragma once

#include "app/promotions/banner.h"

#include <QBitmap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace b2b::promotions {

// The supplier's banner after login: a borderless window whose areas in
// the window's own background colour are see-through, with a close button
// in its top right corner.
class TFBanner : public QWidget {
    Q_OBJECT

public:
    explicit TFBanner(data::Connection &connection, QWidget *parent = nullptr);

    // Reads the banner and shows the window (not modal). A database error is
    // reported and nothing is shown.
    void showBanner();

    QLabel *picture() const { return m_picture; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizeRule();
    void placeCloseButton();
    void applyMask();

    Banner m_banner;
    QImage m_image;
    QBitmap m_keyMask;
    QLabel *m_picture;
    QPushButton *m_close;
};

} // namespace b2b::promotions
