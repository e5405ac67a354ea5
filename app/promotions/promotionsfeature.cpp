#include "app/promotions/promotionsfeature.h"

#include "app/promotions/adscolumn.h"
#include "app/promotions/fbanner.h"
#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "data/datamodule.h"

namespace b2b::promotions {

namespace {

// Lives as a child of the main window and goes with it.
class PromotionsOwner : public QObject, public Promotions {
public:
    PromotionsOwner(const shell::FeatureContext &context, std::function<void()> openProduct)
        : QObject(&context.mainWindow)
        , m_ads(context.mainWindow.adsColumn(),
                AdSource(context.dm, context.mainWindow.folders().pictureCacheDir()),
                context.mainWindow.frameClock(), std::move(openProduct), this)
        // Owned by the main window, so that it stays in front of it once
        // the login shows the main window after the banner.
        , m_banner(new TFBanner(context.dm.ByteData, &context.mainWindow))
    {
        connect(&context.timers, &timers::MainWindowTimers::adsRebuildDue, &m_ads,
                &AdsColumn::rebuild);
    }

    void showBanner() override { m_banner->showBanner(); }

private:
    AdsColumn m_ads;
    TFBanner *m_banner;
};

} // namespace

Promotions &registerPromotions(const shell::FeatureContext &context,
                               std::function<void()> openAdvertisedProduct)
{
    return *new PromotionsOwner(context, std::move(openAdvertisedProduct));
}

} // namespace b2b::promotions
