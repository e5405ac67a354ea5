#pragma once

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::account {

// Registers the account's screens with the main window: "Cari Hesap Ekstresi"
// (also Ctrl+F11).
void registerAccount(const shell::FeatureContext &context);

} // namespace b2b::account
