#include "account/accountfeature.h"
#include "app/appearance/appearancefeature.h"
#include "app/appearance/themes.h"
#include "app/connection/connectionstep.h"
#include "app/login/loginform.h"
#include "app/login/passwordvault.h"
#include "app/promotions/promotionsfeature.h"
#include "app/registration/terminalkayit.h"
#include "app/shell/b2bapplication.h"
#include "app/shell/b2bmain.h"
#include "app/shell/bannerpicture.h"
#include "app/shell/feature.h"
#include "app/shell/firstpaint.h"
#include "app/shell/reconnectstatus.h"
#include "app/shell/startupmark.h"
#include "app/timers/mainwindowtimers.h"
#include "catalogue/cataloguefeature.h"
#include "catalogue/productwindows.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "core/installpaths.h"
#include "core/locale/turkishformat.h"
#include "core/settings/inifile.h"
#include "core/settings/installationsettings.h"
#include "core/settings/programfolders.h"
#include "core/version.h"
#include "data/backendloader.h"
#include "data/datamodule.h"
#include "orders/ordersfeature.h"
#include "platform/capslock.h"
#include "widgets/accessiblevalues.h"
#include "widgets/widgetdialogservice.h"

#include <QCommandLineParser>
#include <QStandardPaths>
#include <QSysInfo>
#include <cstring>

namespace {

void setProgramIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeloraOto"));
    QCoreApplication::setApplicationName(QStringLiteral("B2B"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(b2b::kProgramVersionText));
}

bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// --help and --version are answered on the terminal and need no display:
// they are looked for before the window system is reached, which every
// other start needs. Qt's own options (-platform, -style …) are left to
// the application object.
[[noreturn]] void answerHelpOrVersion(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setProgramIdentity();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velora Oto B2B: bayilerin kataloğu aradığı, sepet doldurup sipariş "
                       "verdiği, açık siparişlerini, cari hesap ekstresini, kampanyaları ve "
                       "banka hesaplarını gördüğü masaüstü programı.\n"
                       "Ayarlar: %1, ardından kullanıcının ~/.config/VeloraOto/B2B/b2b.ini "
                       "dosyası (sonraki kazanır).")
            .arg(QString::fromUtf8(b2b::kSystemSettingsFile)));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    parser.showHelp();
}

// The installation's settings; a faulty file is reported and its faulty
// values replaced by defaults, the program goes on.
void loadSettings()
{
    using namespace b2b::settings;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const LoadedSettings loaded = loadInstallationSettings(
        settingsFilePaths(QCoreApplication::applicationDirPath()), userData);
    if (!loaded.problems.isEmpty()) {
        b2b::dialogs::dialogs().message(QStringLiteral("Ayarlar"), loaded.problemReport(),
                                        b2b::dialogs::MessageIcon::Warning);
    }
    setInstallationSettings(loaded.settings);
    b2b::codec::setInstallationCodec(b2b::codec::SixBitCodec(loaded.settings.codecAlphabet));
}

// The connection's installation settings: time-outs, the program's name,
// the computer name as the workstation, and the link's encryption (for the
// page's connection as for the fallback's).
b2b::sql::BackendOptions backendOptions()
{
    const auto &timeouts = b2b::settings::installationSettings().timeouts;
    b2b::sql::BackendOptions options;
    options.encryption = b2b::settings::installationSettings().encryption;
    options.loginTimeoutSeconds = timeouts.loginSeconds;
    options.queryTimeoutSeconds = timeouts.querySeconds;
    options.applicationName = QCoreApplication::applicationName();
    options.workstation = QSysInfo::machineHostName().left(15).toUpper();
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForHelpOrVersion(argc, argv))
        answerHelpOrVersion(argc, argv);
    b2b::shell::B2BApplication app(argc, argv);
    // The login dialog's banner decodes while the windows are made. Not
    // before the application object: Qt's plugin paths are set up there.
    b2b::shell::startDecodingBanner();
    setProgramIdentity();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velora Oto B2B"));

    b2b::locale::useTurkishNumberFormat();
    b2b::widgets::WidgetDialogService dialogService;
    b2b::dialogs::setDialogService(&dialogService);
    b2b::widgets::installAccessibleValues();
    loadSettings();
    b2b::appearance::Themes::apply(b2b::appearance::kDesignTheme);

    // The windows and the data module, in the order their creation handlers
    // expect: the main window first, before the data module exists.
    b2b::platform::SystemCapsLock capsLock;
    b2b::shell::TB2BMain mainWindow(b2b::settings::ProgramFolders::forApplication(), capsLock);

    b2b::data::TDM dm(&b2b::data::loadBackend);
    dm.ByteData.setOptions(backendOptions());
    b2b::timers::MainWindowTimers timers(dm, mainWindow);
    const b2b::shell::ReconnectStatus reconnectStatus(dm.ByteData, mainWindow);

    // Ending is queued so that it also holds when asked for before the event
    // loop runs, and lets the handler that asked for it finish first.
    const auto endProgram = [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    QObject::connect(&mainWindow, &b2b::shell::TB2BMain::programEnding, &app, endProgram);

    const std::unique_ptr<b2b::login::KeyStore> keyStore = b2b::login::userKeyStore();
    b2b::login::PasswordVault vault(*keyStore);
    std::unique_ptr<b2b::registration::TTerminalKayit> registrationDialog;
    b2b::promotions::Promotions *promotions = nullptr;

    b2b::login::TLoginForm::Links links;
    links.connection = b2b::connection::ConnectionStep::installationEnvironment(
        b2b::settings::installationSettings(), mainWindow.folders());
    links.endProgram = endProgram;
    links.applyTheme = &b2b::appearance::Themes::apply;
    links.showBanner = [&promotions] { promotions->showBanner(); };
    links.requestBasketCounterRefresh = [&timers] { timers.requestBasketCounterRefresh(); };
    links.throughGateway = b2b::settings::installationSettings().gateway;
    links.openRegistration = [&registrationDialog,
                              &dm](const b2b::login::RegistrationRequest &request) {
        // Made on the first use, not before the login shows; then reused.
        if (!registrationDialog)
            registrationDialog = std::make_unique<b2b::registration::TTerminalKayit>(dm);
        registrationDialog->setCustomerCode(request.code);
        registrationDialog->setCurrentUserSlot(request.slot);
        if (request.allSlotsTaken)
            registrationDialog->disableNewRegistration();
        registrationDialog->exec();
    };
    b2b::login::TLoginForm login(dm, mainWindow,
                                 b2b::login::LoginIni(mainWindow.folders().loginIniPath()), vault,
                                 std::move(links));
    const b2b::shell::FeatureContext features{
        .mainWindow = mainWindow,
        .dm = dm,
        .timers = timers,
        .userSlot = [&login] { return login.currentUserSlot(); },
        .backendFactory = &b2b::data::loadBackend,
        .passwordStored =
            [&mainWindow, &vault, &dm](const QString &code, const QString &password) {
                // Through the gateway the session is the customer's own
                // login: the next one logs in with the new password.
                if (b2b::settings::installationSettings().gateway) {
                    b2b::sql::ConnectionProfile profile = dm.ByteData.profile();
                    profile.password = password;
                    dm.ByteData.setProfile(profile);
                }
                try {
                    b2b::login::LoginIni(mainWindow.folders().loginIniPath())
                        .replaceRememberedPassword(code, password, vault);
                } catch (const b2b::settings::IniFileError &error) {
                    b2b::dialogs::reportError(error.message());
                }
            },
    };
    b2b::catalogue::ProductWindows &productWindows = b2b::catalogue::registerCatalogue(features);
    b2b::orders::registerOrders(features, productWindows);
    promotions = &b2b::promotions::registerPromotions(features, [&productWindows, &dm] {
        productWindows.openProductViewer(b2b::catalogue::OpeningMode::Reklam, dm.reklamurun);
    });
    b2b::account::AccountWindows &accountWindows = b2b::account::registerAccount(features);
    b2b::appearance::registerAppearance(features,
                                        [&accountWindows] { accountWindows.showPasswordChange(); });

    // The main window stays hidden until the login shows it; the login
    // dialog is modal, and its activation connects to the database. The
    // main window's pictures and fonts wait until the login is on screen.
    mainWindow.hide();
    login.setWindowModality(Qt::ApplicationModal);
    b2b::shell::markStartupWhenShown(login);
    b2b::shell::afterFirstPaint(login, [&mainWindow] { mainWindow.completeAppearance(); });
    login.show();
    const int exitCode = QCoreApplication::exec();
    b2b::dialogs::setDialogService(nullptr);
    return exitCode;
}
