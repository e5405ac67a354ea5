#include "app/appearance/appearancefeature.h"

#include "app/appearance/aboutbox.h"
#include "app/appearance/themeform.h"
#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"
#include "core/settings/installationsettings.h"

namespace b2b::appearance {

// Registers two modal screens as factories that build a new dialog for the given parent each time
// the main window opens them.
void registerAppearance(const shell::FeatureContext &context,
                        std::function<void()> openPasswordChange)
{
    shell::TB2BMain &mainWindow = context.mainWindow;
    mainWindow.screens().registerScreen(
        shell::ModalScreen::Theme,
        [&mainWindow, open = std::move(openPasswordChange)](QWidget *parent) {
            return std::make_unique<TThemeForm>(ThemeSetting(mainWindow.folders().loginIniPath()),
                                                open, parent);
        });
    mainWindow.screens().registerScreen(shell::ModalScreen::About, [](QWidget *parent) {
        // The about lines are read from the installation settings at each opening.
        return std::make_unique<TAboutBox>(settings::installationSettings().aboutLines, parent);
    });
}

} // namespace b2b::appearance
