/*
 * Maps each opening mode to its text and back, and picks for a mode the dataset whose current row
 * holds the product and the field that names that product. openingModeFromText works by comparing
 * against openingModeText, so a new mode must be added both to that switch and to the list there.
 */
#include "catalogue/openingmode.h"

#include "data/datamodule.h"
#include "data/sql/databaseerror.h"

namespace b2b::catalogue {

QString openingModeText(OpeningMode mode)
{
    switch (mode) {
    case OpeningMode::Search:
        return QStringLiteral("SEARCH");
    case OpeningMode::Firsat:
        return QStringLiteral("FIRSAT");
    case OpeningMode::Reklam:
        return QStringLiteral("REKLAM");
    case OpeningMode::Sepet:
        return QStringLiteral("SEPET");
    }
    return {};
}

std::optional<OpeningMode> openingModeFromText(QStringView text)
{
    // The text must match exactly, case included; any other text gives nullopt.
    for (OpeningMode mode :
         {OpeningMode::Search, OpeningMode::Firsat, OpeningMode::Reklam, OpeningMode::Sepet}) {
        if (text == openingModeText(mode))
            return mode;
    }
    return std::nullopt;
}

data::Dataset &sourceDataset(data::TDM &dm, OpeningMode mode, data::Dataset *activeSearchResult)
{
    switch (mode) {
    case OpeningMode::Search:
        // With no search run yet, the caller gets an exception instead of a reference to a
        // dataset.
        if (!activeSearchResult)
            throw sql::DatabaseError(QStringLiteral("Henüz bir arama yapılmadı."));
        return *activeSearchResult;
    case OpeningMode::Firsat:
        return dm.FirsatUrunleri;
    case OpeningMode::Reklam:
        return dm.reklamurun;
    case OpeningMode::Sepet:
        break;
    }
    return dm.BasketGet;
}

QString productIdField(OpeningMode mode)
{
    return mode == OpeningMode::Sepet ? QStringLiteral("STOKID") : QStringLiteral("ID");
}

} // namespace b2b::catalogue
