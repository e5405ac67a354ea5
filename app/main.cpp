#include "app/codec/sixbit.h"
#include "app/dialogs/dialogservice.h"
#include "app/locale/turkishformat.h"
#include "app/settings/installationsettings.h"
#include "app/settings/programfolders.h"
#include "app/shell/b2bmain.h"
#include "app/shell/errorreport.h"
#include "platform/capslock.h"

#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {

// Qt's own texts (standard dialogs, context menus) in Turkish, where the
// translation is installed.
void installQtTranslation(QCoreApplication &app) {
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_tr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The installation's settings; a faulty file is reported and its faulty
// values replaced by defaults, the program goes on.
void loadSettings() {
    using namespace b2b::settings;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const LoadedSettings loaded = loadInstallationSettings(
        settingsFilePath(QCoreApplication::applicationDirPath()), userData);
    if (!loaded.problems.isEmpty()) {
        b2b::dialogs::dialogs().message(QStringLiteral("Ayarlar"), loaded.problemReport(),
                                        b2b::dialogs::MessageIcon::Warning);
    }
    setInstallationSettings(loaded.settings);
    b2b::codec::setInstallationCodec(b2b::codec::SixBitCodec(loaded.settings.codecAlphabet));
}

} // namespace

int main(int argc, char *argv[]) {
    b2b::shell::B2BApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VeloraOto"));
    QCoreApplication::setApplicationName(QStringLiteral("B2B"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.73"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velora Oto B2B"));

    b2b::locale::useTurkishNumberFormat();
    installQtTranslation(app);
    b2b::dialogs::WidgetDialogService dialogService;
    b2b::dialogs::setDialogService(&dialogService);
    loadSettings();

    b2b::platform::SystemCapsLock capsLock;
    b2b::shell::TB2BMain mainWindow(b2b::settings::ProgramFolders::forApplication(), capsLock);

    // ---- Data module ---------------------------------------------------------
    // The data module (b2b::data::TDM) is created here, right after the main
    // window and before every other window.
    // ---------------------------------------------------------------------------

    QObject::connect(&mainWindow, &b2b::shell::TB2BMain::programEnding, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    mainWindow.showMaximized();
    const int exitCode = QCoreApplication::exec();
    b2b::dialogs::setDialogService(nullptr);
    return exitCode;
}
