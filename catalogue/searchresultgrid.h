#pragma once

#include <QFont>

namespace b2b::widgets {
class DataGrid;
}

namespace b2b::catalogue {

// The column of the result grid whose button opens the row's product.
inline constexpr int kSearchBasketButtonColumn = 15;

// Bold Tahoma (or the system font) at a pixel size: the search screen's
// content font.
QFont boldTahoma(int pixels);

// The result grid of the product search as the screen shows it: its
// columns with their state pictures and button, the row count in the
// footer, the empty text, incremental search, rows fitting their text and
// the content font. Shared by the screen and the grid benchmark, so the
// benchmark measures what the dealer sees.
void configureSearchResultGrid(widgets::DataGrid &grid);

} // namespace b2b::catalogue
