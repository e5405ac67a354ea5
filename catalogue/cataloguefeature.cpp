/*
 * Wires the catalogue into the main window. It creates one CatalogueWindows for the run, owned
 * through a QObject child of the main window, and registers factories that build the search and
 * campaign screens when they are needed, each with the shared windows and the data module. The
 * lambdas capture the main window, data module, timers and windows by reference, so these must
 * outlive every screen built from them.
 */
#include "catalogue/cataloguefeature.h"

#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "app/timers/mainwindowtimers.h"
#include "catalogue/cataloguewindows.h"
#include "catalogue/firsatform.h"
#include "catalogue/searchform.h"

namespace b2b::catalogue {

namespace {

// Owns the shared product windows and lives as a child of the main window,
// so that they go with it at the end of the run.
class CatalogueWindowsOwner : public QObject {
public:
    // Parenting the owner to the main window makes Qt delete it, and the windows it holds,
    // together with the main window.
    CatalogueWindowsOwner(data::TDM &dm, CatalogueWindows::Links links, QWidget *mainWindow)
        : QObject(mainWindow)
        , windows(dm, std::move(links), mainWindow)
    {}

    CatalogueWindows windows;
};

} // namespace

ProductWindows &registerCatalogue(const shell::FeatureContext &context)
{
    shell::TB2BMain &mainWindow = context.mainWindow;
    data::TDM &dm = context.dm;
    timers::MainWindowTimers &timers = context.timers;

    CatalogueWindows::Links windowLinks;
    windowLinks.userSlot = context.userSlot;
    // Captured by reference: the context's timers object must outlive the windows that call this.
    windowLinks.refreshBasketCounter = [&timers] { timers.refreshBasketCounter(); };
    // Qt owns this object through its parent, so the reference taken below stays valid as long as
    // the main window lives.
    auto *owner = new CatalogueWindowsOwner(dm, std::move(windowLinks), &mainWindow);
    CatalogueWindows &windows = owner->windows;

    mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::Search,
        [&mainWindow, &dm, &timers, &windows, factory = context.backendFactory](QWidget *host) {
            TSearchForm::Links links;
            links.basket = &mainWindow.basket();
            links.requestBasketCounterRefresh = [&timers] { timers.requestBasketCounterRefresh(); };
            links.adBackendFactory = factory;
            links.openQuickOrder = [&mainWindow] {
                mainWindow.openModal(shell::ModalScreen::QuickOrder);
            };
            return new TSearchForm(dm, windows, std::move(links), host);
        });
    mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::Campaign,
        [&dm, &windows](QWidget *host) { return new TFirsatForm(dm, windows, host); });
    return windows;
}

} // namespace b2b::catalogue
