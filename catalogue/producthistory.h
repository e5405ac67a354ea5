#pragma once

#include "catalogue/openingmode.h"

#include <QString>

namespace b2b::data {
class Dataset;
class TDM;
} // namespace b2b::data

namespace b2b::catalogue {

// The product history window's data: the dealer's own invoiced movements
// of one product in DM.StokAnaliz.
class ProductHistory {
public:
    explicit ProductHistory(data::TDM &dm)
        : m_dm(dm)
    {}

    // Opens the history for the product of the current row of `source`
    // (the dataset of the opening mode: a basket line names its product in
    // STOKID). Returns the group caption: the product name of the first
    // movement, empty when the dealer never bought the product.
    // Throws DatabaseError.
    QString open(OpeningMode mode, const data::Dataset &source);

private:
    data::TDM &m_dm;
};

} // namespace b2b::catalogue
