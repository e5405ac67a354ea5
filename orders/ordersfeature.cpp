#include "orders/ordersfeature.h"

#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "orders/myordersform.h"

namespace b2b::orders {

void registerOrders(const shell::FeatureContext &context)
{
    data::TDM &dm = context.dm;
    context.mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::MyOrders,
        [&dm](QWidget *host) { return new TMyOrdersForm(dm, host); });
}

} // namespace b2b::orders
