#pragma once

#include "core/version.h"
#include "data/sql/connectionprofile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace b2b::data {
class Connection;
}
namespace b2b::settings {
struct InstallationSettings;
class ProgramFolders;
} // namespace b2b::settings

namespace b2b::connection {

// The remote page's text split into lines the way the supplier's page has
// always been read: at CR LF, CR or LF, every "<br>" (exactly so, case
// matters) removed, lines not trimmed.
QStringList pageLines(const QString &body);

// The published version from its decoded text: '.' becomes ',' and the text
// is read in the program's number format (the default locale, Turkish),
// so "2.74" gives 2.74. No value when it is not a finite number.
std::optional<double> readVersion(const QString &text);

// The connection profile of a `norvik.ini` file's contents (section SQL,
// keys Server, Data, Username, Pass; a missing key is empty).
sql::ConnectionProfile settingsFileProfile(const QByteArray &contents);

// The caption of the application, the login dialog and the main window;
// with `demo` it says that the embedded demo database is in use.
QString versionTitle(double version, bool demo = false);

// Where the connection came from in one run of the step.
enum class ProfileSource { Page, SettingsFile, Fallback };

// What one run of the connection step did.
struct StepResult {
    ProfileSource source = ProfileSource::Fallback;
    double version = kProgramVersion;
    bool demo = false;         // the connection is to the embedded demo database
    bool programEnded = false; // the updater path, or cancel(): nothing more is to happen
};

// The connection step, run each time the login dialog becomes active: reads
// the remote configuration page, chooses the connection profile (the local
// settings file, else the page, else the installation's fallback profile),
// connects, sets the captions and starts the updater when the page publishes
// a newer version.
//
// Anything that goes wrong before the connection stands leads to the
// fallback profile, unless that is the embedded demo database while a page
// is configured: a real installation must never end up on the demo without
// a word, so the failure is thrown instead (as sql::DatabaseError with a
// Turkish message naming the cause). A failure of the fallback's connect is
// thrown as well.
class ConnectionStep {
public:
    struct Environment {
        QUrl pageUrl; // empty: no page is configured
        sql::ConnectionProfile fallbackProfile;
        // The embedded database the program may create when it is missing:
        // the default demo location. Any other embedded file must exist.
        QString demoDatabasePath;
        QString settingsFilePath; // `norvik.ini`, one folder above the working folder
        QString updaterPath;      // the updater program, absolute
        QString programFileName;  // this program's file name, without folder

        std::function<std::optional<QByteArray>(const QUrl &)> fetchPage;
        // Ends a running fetchPage at once; unset when fetches cannot be ended.
        std::function<void()> abortFetch;
        // Starts a program without a shell; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
        // Ends this program once the current event handler returns.
        std::function<void()> endProgram;
        // Sets the application's, the login dialog's and the main window's captions.
        std::function<void(const QString &title)> setTitles;
    };

    // The environment of the installation: its page address, fallback profile,
    // demo location, page time-out and updater; the real network, process
    // start and files. `endProgram` and `setTitles` are left to the caller.
    static Environment installationEnvironment(const settings::InstallationSettings &settings,
                                               const settings::ProgramFolders &folders);

    ConnectionStep(data::Connection &connection, Environment environment);

    // Throws sql::DatabaseError as described above.
    StepResult run();

    // The program is ending: a page fetch under way ends at once, as does a
    // connect (at its next command or pause; a login already on the wire
    // ends with its own time-out), and the run it belongs to returns with
    // `programEnded` without setting anything.
    void cancel();

private:
    // Steps 1 to 5: the page, the profile and the connect; throws on any failure.
    StepResult connectFromPage(QStringList &lines);
    void connectWithFallback();
    void open(const sql::ConnectionProfile &profile);
    // Returns true when the program is ending.
    bool checkVersion(double version, const QStringList &lines);

    data::Connection &m_connection;
    Environment m_env;
    bool m_cancelled = false;
    quint64 m_connecting = 0; // the connect's request while it runs (a data::Worker::Ticket)
};

} // namespace b2b::connection
