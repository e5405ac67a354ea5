#pragma once

#include "data/dataset.h"

#include <QImage>
#include <QSize>

namespace b2b::data {
class Connection;
}

namespace b2b::promotions {

// The banner window's size for a picture on a screen: the picture's own
// size where it fits, else a reduced size that does not keep the
// proportions (the picture is stretched to the window). Rounded half to even.
QSize bannerSize(QSize picture, QSize screen);

// The supplier's banner: the picture of the first row of IHC_BANNER.
class Banner {
public:
    explicit Banner(data::Connection &connection);

    // Reads it afresh; a null image when there is none or it is no picture.
    // Throws DatabaseError.
    QImage read();

private:
    data::Query m_query;
};

} // namespace b2b::promotions
