#pragma once

#include "catalogue/openingmode.h"

#include <QString>
#include <optional>

namespace b2b::data {
class Dataset;
}

namespace b2b::catalogue {

// The product windows a catalogue screen opens on its current row: the
// detail viewer with its basket add, the picture window and the product
// history. The screens speak to this interface only, so that they can be
// driven in tests without the windows and the windows can be shared by
// every screen that offers them.
class ProductWindows {
public:
    virtual ~ProductWindows() = default;

    // A fresh detail viewer on the current row of `source` (a viewer still
    // shown is destroyed first), shown modally.
    virtual void openProductViewer(OpeningMode mode, data::Dataset &source) = 0;
    // A fresh detail viewer in the mode "REKLAM" on DM.reklamurun, which the
    // caller has opened on the advertised product; `adPictureId` becomes the
    // current ad picture ID, whose picture the viewer shows.
    virtual void openAdvertisedProduct(int adPictureId) = 0;
    // What opening the picture window has for the screen to tell: the
    // database's error that ended it, or why the picture cannot be shown.
    struct PictureNotice {
        QString text;
        bool error = false; // told as the general error; else as a warning
    };
    // The large picture of the current row's product; nothing at all when
    // the product has no picture.
    virtual std::optional<PictureNotice> openPictureWindow(const data::Dataset &row) = 0;
    // The dealer's own past movements of the current row's product.
    virtual void openProductHistory(OpeningMode mode, const data::Dataset &source) = 0;
};

// A catalogue screen's telling of the picture window's notice.
void tellPictureNotice(const ProductWindows::PictureNotice &notice);

} // namespace b2b::catalogue
