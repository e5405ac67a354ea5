#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace b2b::data {
class TDM;
}

namespace b2b::catalogue {

// Closes DM.FirsatUrunleri, gives it the campaign query and opens it: at
// most 500 distinct products that have a campaign price, with that price in
// lira, VAT included.
// Throws DatabaseError.
void openCampaignProducts(data::TDM &dm);

struct RowColors {
    QColor background;
    QColor foreground;
};

// The colours of a campaign row by its stock state: "VAR" and "YOK" have
// their own, any other state keeps the grid's colours (no value).
std::optional<RowColors> campaignRowColors(const QString &stockState);

} // namespace b2b::catalogue
