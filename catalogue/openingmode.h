#pragma once

#include <QString>
#include <optional>

namespace b2b::data {
class Dataset;
class TDM;
} // namespace b2b::data

namespace b2b::catalogue {

// Whose current row a shared window works on; the opener sets it before
// showing the window.
enum class OpeningMode { Search, Firsat, Reklam, Sepet };

// "SEARCH", "FIRSAT", "REKLAM", "SEPET".
QString openingModeText(OpeningMode mode);
std::optional<OpeningMode> openingModeFromText(QStringView text);

// The dataset whose current row is the product of an opening:
// the search screen's active result set, the campaign products, the
// advertised product row or the basket lines. Throws DatabaseError in the
// mode "SEARCH" when no search has been run yet.
data::Dataset &sourceDataset(data::TDM &dm, OpeningMode mode, data::Dataset *activeSearchResult);

// The product key of the source row: a basket line names its product in
// STOKID (its own ID is the line's), every product row in ID.
QString productIdField(OpeningMode mode);

} // namespace b2b::catalogue
