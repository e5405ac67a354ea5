#pragma once

#include "catalogue/openingmode.h"
#include "data/dataset.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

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

// The reads of one picture as the GUI thread takes them, for the session
// thread (docs/architecture.md, "Threads").
struct PictureRead {
    // A product picture: the preview procedure's call and the check that
    // the product has a picture; none for an advertisement picture.
    std::optional<data::Fetch> preview;
    std::optional<data::Fetch> check;
    data::Fetch picture; // the picture row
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
    PictureRead viewerRead(OpeningMode mode, const data::Dataset &source, int adPictureId) const;

    // "Ürün Görseli" on a search or campaign row: the picture window is
    // shown only for State::Shown; NoPicture and Empty show nothing at all.
    // Read at once, waiting for the answer.
    ProductPicture pictureWindowPicture(const data::Dataset &row) const;

    // The reads, on the session thread.
    static ProductPicture runRead(const PictureRead &read, data::Connection &session);

private:
    PictureRead productRead(const data::Dataset &row) const;

    data::TDM &m_dm;
    int m_userSlot;
};

} // namespace b2b::catalogue
