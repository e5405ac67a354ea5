#pragma once

#include <functional>

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::promotions {

// The supplier's promotions in the main window: the ads column, which the
// main window's timers rebuild and scroll, and the banner after login.
class Promotions {
public:
    virtual ~Promotions() = default;
    // The banner window, read afresh; the login calls it when a banner exists.
    virtual void showBanner() = 0;
};

// `openAdvertisedProduct` shows the product of a clicked ad, loaded into
// DM.reklamurun, in the detail viewer. The returned object belongs to the
// main window.
Promotions &registerPromotions(const shell::FeatureContext &context,
                               std::function<void()> openAdvertisedProduct);

} // namespace b2b::promotions
