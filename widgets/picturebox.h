#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QAction;
class QSlider;

namespace b2b::widgets {

class PictureArea;

// The picture control of the catalogue's windows: one read-only picture,
// a zoom slider below it and a context menu to copy or save the picture.
// Zoom is relative to the size the mode gives the picture; a picture zoomed
// beyond the area is scrolled.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    enum class Mode {
        Fit,     // in proportion, scaled down to the area when larger, never enlarged
        Stretch, // fills the whole area, proportions not kept
    };

    static constexpr int kMinimumZoom = 10; // per cent of the size the mode gives
    static constexpr int kMaximumZoom = 400;

    explicit PictureBox(QWidget *parent = nullptr);

    // A new picture is shown at 100 % in the current mode.
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // A double click switches Fit to Stretch and any other mode back to Fit.
    void setDoubleClickTogglesStretch(bool toggles) { m_doubleClickToggles = toggles; }

    // Drawn centred while there is no picture.
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return m_placeholder; }

    // Whether the menu lists "Kes"; it is never available, the picture
    // being read-only, but some windows list it all the same.
    void setCutOffered(bool offered);

    QSlider *zoomSlider() const { return m_zoom; }
    // The actions the context menu lists, in its order.
    QList<QAction *> contextMenuActions() const;

    // Where the picture is drawn, in the coordinates of the scrolled area
    // (empty without a picture).
    QRect pictureRect() const;
    // The visible part of the area the picture is drawn in.
    QSize areaSize() const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class PictureArea;

    void toggleStretch();
    void copyToClipboard();
    void saveAs();
    void showZoomTip();
    void updateActions();

    QImage m_image;
    Mode m_mode = Mode::Fit;
    bool m_doubleClickToggles = false;
    QString m_placeholder;

    PictureArea *m_area = nullptr;
    QSlider *m_zoom = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_save = nullptr;
};

} // namespace b2b::widgets
