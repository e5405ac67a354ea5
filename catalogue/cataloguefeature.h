#pragma once

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::catalogue {

class ProductWindows;

// Registers the catalogue's screens (product search, campaign products) with
// the main window and creates the product windows they share for the run.
// The returned windows belong to the main window; other features open the
// product history or the detail viewer through them.
ProductWindows &registerCatalogue(const shell::FeatureContext &context);

} // namespace b2b::catalogue
