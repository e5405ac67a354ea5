#include "orders/ordersfeature.h"

#include "app/shell/b2bmain.h"
#include "app/shell/basketstate.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "orders/basketform.h"
#include "orders/myordersform.h"

namespace b2b::orders {

void registerOrders(const shell::FeatureContext &context, catalogue::ProductWindows &windows)
{
    shell::TB2BMain &mainWindow = context.mainWindow;
    data::TDM &dm = context.dm;
    timers::MainWindowTimers &timers = context.timers;
    mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::Basket, [&mainWindow, &dm, &timers, &windows](QWidget *host) {
            TBasketForm::Links links;
            links.setBasketLineCount = [&mainWindow](int lines) {
                mainWindow.basket().setLineCount(lines);
            };
            links.requestBasketCounterRefresh = [&timers] { timers.requestBasketCounterRefresh(); };
            return new TBasketForm(dm, windows, std::move(links), host);
        });
    mainWindow.screens().registerScreen(shell::EmbeddedScreen::MyOrders, [&dm](QWidget *host) {
        return new TMyOrdersForm(dm, host);
    });
}

} // namespace b2b::orders
