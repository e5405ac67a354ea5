#pragma once

#include <functional>

namespace b2b::shell {
struct FeatureContext;
}

namespace b2b::appearance {

// Registers the theme dialog and the about box with the main window. The
// theme dialog's "Şifre Değiştir" runs `openPasswordChange`.
void registerAppearance(const shell::FeatureContext &context,
                        std::function<void()> openPasswordChange);

} // namespace b2b::appearance
