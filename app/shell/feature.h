#pragma once

#include "data/connection.h"

#include <functional>

namespace b2b::data {
class TDM;
}

namespace b2b::timers {
class MainWindowTimers;
}

namespace b2b::shell {

class TB2BMain;

// What a feature needs to put its screens and windows into the running
// program. The entry point builds one after the main window, the data module
// and the timers exist, and hands it to each feature's registration function
// (registerCatalogue, registerOrders, ...), which registers its screens with
// the main window's screen factory. Everything here outlives the features.
struct FeatureContext {
    TB2BMain &mainWindow;
    data::TDM &dm;
    timers::MainWindowTimers &timers;
    // The user slot chosen at login (1 to 5).
    std::function<int()> userSlot;
    // Builds a backend for a connection of a screen's own, such as the ad
    // strip's background job.
    data::Connection::BackendFactory backendFactory;
    // Told a customer's new login password once it is stored, so that a
    // password the login remembers for that customer does not go stale.
    std::function<void(const QString &code, const QString &password)> passwordStored;
};

} // namespace b2b::shell
