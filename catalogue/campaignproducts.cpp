/*
 * Loads the campaign product list into DM.FirsatUrunleri and picks a row's colours from its stock
 * state.
 */
#include "catalogue/campaignproducts.h"

#include "data/datamodule.h"
#include "data/statements/catalogue.h"

namespace b2b::catalogue {

void openCampaignProducts(data::TDM &dm)
{
    data::Query &campaign = dm.FirsatUrunleri;
    campaign.close();
    campaign.setSql(statements::text(statements::Id::CampaignProducts));
    campaign.open();
}

std::optional<RowColors> campaignRowColors(const QString &stockState)
{
    // The comparison is exact, so "var" or " VAR" gets no colours; "VAR" and "YOK" each have their
    // own fixed background, both with black text.
    if (stockState == u"VAR")
        return RowColors{QColor(255, 250, 205), Qt::black};
    if (stockState == u"YOK")
        return RowColors{QColor(233, 150, 122), Qt::black};
    return std::nullopt;
}

} // namespace b2b::catalogue
