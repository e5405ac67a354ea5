/*
 * Registers three screen factories with the main window: the embedded basket and my-orders
 * screens, each built into a host widget, and the modal quick order, returned as a unique_ptr. The
 * lambdas capture the main window, data module, timers and product windows by reference, so those
 * objects must outlive every screen made.
 */
#include "orders/ordersfeature.h"

#include "app/shell/b2bmain.h"
#include "app/shell/basketstate.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "orders/basketform.h"
#include "orders/myordersform.h"
#include "orders/quickorderform.h"

namespace b2b::orders {

void registerOrders(const shell::FeatureContext &context, catalogue::ProductWindows &windows)
{
    shell::TB2BMain &mainWindow = context.mainWindow;
    data::TDM &dm = context.dm;
    timers::MainWindowTimers &timers = context.timers;
    mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::Basket, [&mainWindow, &dm, &timers, &windows](QWidget *host) {
            // The basket screen reaches the shell only through these callbacks: setting the
            // basket's line count, requesting a counter refresh and opening the quick order.
            TBasketForm::Links links;
            links.setBasketLineCount = [&mainWindow](int lines) {
                mainWindow.basket().setLineCount(lines);
            };
            links.requestBasketCounterRefresh = [&timers] { timers.requestBasketCounterRefresh(); };
            links.openQuickOrder = [&mainWindow] {
                mainWindow.openModal(shell::ModalScreen::QuickOrder);
            };
            return new TBasketForm(dm, windows, std::move(links), host);
        });
    // Shared by my orders and quick order: after a basket change there, the timers refresh the
    // basket counter directly, while the basket screen uses the request call instead.
    const auto basketChanged = [&timers] { timers.refreshBasketCounter(); };
    mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::MyOrders,
        [&dm, basketChanged](QWidget *host) { return new TMyOrdersForm(dm, basketChanged, host); });
    // Made once and kept: the lines a quick order could not add are still
    // there, to be corrected, when the dealer opens it again.
    mainWindow.screens().registerScreen(
        shell::ModalScreen::QuickOrder, [&dm, basketChanged](QWidget *parent) {
            return std::make_unique<TQuickOrderForm>(dm, basketChanged, parent);
        });
}

} // namespace b2b::orders
