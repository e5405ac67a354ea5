#include "app/codec/sixbit.h"
#include "app/dialogs/dialogservice.h"
#include "app/locale/turkishformat.h"
#include "app/settings/installationsettings.h"
#include "app/settings/programfolders.h"
#include "app/shell/b2bmain.h"
#include "app/shell/errorreport.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demodatabase.h"
#include "data/sql/databaseerror.h"
#include "platform/capslock.h"

#include <QLibraryInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTranslator>

namespace {

// Qt's own texts (standard dialogs, context menus) in Turkish, where the
// translation is installed.
void installQtTranslation(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_tr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The installation's settings; a faulty file is reported and its faulty
// values replaced by defaults, the program goes on.
void loadSettings()
{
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

// The connection's installation settings: time-outs, the program's name
// and the computer name as the workstation.
b2b::sql::BackendOptions backendOptions()
{
    const auto &timeouts = b2b::settings::installationSettings().timeouts;
    b2b::sql::BackendOptions options;
    options.loginTimeoutSeconds = timeouts.loginSeconds;
    options.queryTimeoutSeconds = timeouts.querySeconds;
    options.applicationName = QCoreApplication::applicationName();
    options.workstation = QSysInfo::machineHostName().left(15).toUpper();
    return options;
}

// Opens the installation's fallback connection; the embedded demo database
// is created and seeded on the first run. A failure is reported and leaves
// the connection closed, so later actions try again.
void openFallbackConnection(b2b::data::TDM &dm)
{
    const b2b::sql::ConnectionProfile profile =
        b2b::settings::installationSettings().fallbackProfile;
    try {
        if (profile.isEmbedded())
            b2b::demo::ensureDemoDatabase(profile.embeddedPath());
        dm.ByteData.setProfile(profile);
        dm.ByteData.open();
    } catch (const b2b::sql::DatabaseError &error) {
        b2b::dialogs::dialogs().message(QStringLiteral("Hata"), error.message(),
                                        b2b::dialogs::MessageIcon::Error);
    }
}

} // namespace

int main(int argc, char *argv[])
{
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

    b2b::data::TDM dm(&b2b::data::createBackend);
    dm.ByteData.setOptions(backendOptions());
    openFallbackConnection(dm);

    QObject::connect(&mainWindow, &b2b::shell::TB2BMain::programEnding, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    mainWindow.showMaximized();
    const int exitCode = QCoreApplication::exec();
    b2b::dialogs::setDialogService(nullptr);
    return exitCode;
}
