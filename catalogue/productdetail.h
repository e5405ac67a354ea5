#pragma once

#include "catalogue/openingmode.h"
#include "data/dataset.h"

#include <QImage>
#include <QList>
#include <QString>

namespace b2b::catalogue {

// One value label of the detail viewer: its group caption and the field of
// the source row it shows (empty: the label shows nothing).
struct DetailBinding {
    QString caption;
    QString field;
};

// The viewer's labels in the given mode. A campaign product has no dealer
// discount and its net price is its lira price.
QList<DetailBinding> detailBindings(OpeningMode mode);

// The text of the picture area when the product has no picture.
inline constexpr char16_t kNoPictureText[] = u"Bu Ürünün Resmi Bulunmamaktadır";

struct ProductPicture {
    enum class State {
        Shown,      // `image` holds the picture
        NoPicture,  // the product has none: kNoPictureText
        Empty,      // the picture row holds no bytes: an empty area, no text
        Unreadable, // bytes that are no picture: `message()`
    };
    State state = State::Empty;
    QImage image;

    // What the picture area says instead of a picture; empty when nothing.
    QString message() const;
};

// Product pictures reach the client through the database: the preview
// procedure puts the picture into the dealer user's scratch row, which is
// then read. Advertisement pictures are read straight from REKLAM_MEDIA.
// Database errors are thrown as DatabaseError.
class PictureLoader {
public:
    // `userSlot` is the slot chosen at login (1 to 5).
    PictureLoader(data::TDM &dm, int userSlot);

    // The picture of the detail viewer: in "SEARCH" and "FIRSAT" the
    // previewed product picture of the source row, in "REKLAM" the
    // advertisement picture `adPictureId` (the ad row last clicked).
    ProductPicture viewerPicture(OpeningMode mode, const data::Dataset &source, int adPictureId);

    // "Ürün Görseli" on a search or campaign row: the picture window is
    // shown only for State::Shown; NoPicture and Empty show nothing at all.
    ProductPicture pictureWindowPicture(const data::Dataset &row);

private:
    ProductPicture previewedPicture(const data::Dataset &row);
    void runPreview(const QVariant &productId, const QVariant &pictureFile);
    bool hasPicture(const QVariant &productId);
    ProductPicture readPicture();

    data::TDM &m_dm;
    int m_userSlot;
    // The viewer's own picture dataset (the shared General runs the preview
    // and the check).
    data::Query m_picture;
};

} // namespace b2b::catalogue
