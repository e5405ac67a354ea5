#pragma once

#include <QDialog>
#include <QImage>

namespace b2b::widgets {
class PictureBox;
}

namespace b2b::catalogue {

// "Ürüne Ait Görsel": a product's picture large. One window serves the
// whole run; the opener hands it each picture and shows it. A double click
// on the picture switches between fitting it and stretching it.
class TGorsel : public QDialog {
    Q_OBJECT

public:
    explicit TGorsel(QWidget *parent = nullptr);

    // Every picture starts fitted into the window.
    void setPicture(const QImage &picture);

    widgets::PictureBox *pictureBox() const { return m_picture; }

private:
    widgets::PictureBox *m_picture = nullptr;
};

} // namespace b2b::catalogue
