#include "account/accountfeature.h"

#include "account/extreform.h"
#include "app/shell/b2bmain.h"
#include "app/shell/feature.h"

namespace b2b::account {

void registerAccount(const shell::FeatureContext &context)
{
    data::TDM &dm = context.dm;
    context.mainWindow.screens().registerScreen(
        shell::EmbeddedScreen::Statement,
        [&dm](QWidget *host) { return new TExtreForm(dm, host); });
}

} // namespace b2b::account
