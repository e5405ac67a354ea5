#pragma once

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::orders {

// Registers the orders' screens with the main window: "Siparişlerim".
void registerOrders(const shell::FeatureContext &context);

} // namespace b2b::orders
