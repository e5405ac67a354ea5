#pragma once

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::catalogue {
class ProductWindows;
}

namespace b2b::orders {

// Registers the orders' screens with the main window: "Sepetim" (whose
// "Stok Analizi" opens the catalogue's product history) and "Siparişlerim".
void registerOrders(const shell::FeatureContext &context, catalogue::ProductWindows &windows);

} // namespace b2b::orders
