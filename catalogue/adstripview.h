#pragma once

#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace b2b::catalogue {

class AdStrip;

// The picture view of the ad strip: the current ad picture kept in
// proportion, stretched to the view and centred on the desktop colour, with
// a "previous" and a "next" button on its edges. A click on the picture asks
// for the advertised product.
class AdStripView : public QWidget {
    Q_OBJECT

public:
    explicit AdStripView(AdStrip &strip, QWidget *parent = nullptr);

    // The picture shown now; null when there is no ad.
    QPixmap picture() const { return m_picture; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

Q_SIGNALS:
    void pictureClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showCurrent();
    void placeButtons();

    AdStrip &m_strip;
    QPixmap m_picture;
    int m_pictureId = -1; // the ad whose picture m_picture holds
    QToolButton *m_previous;
    QToolButton *m_next;
};

} // namespace b2b::catalogue
