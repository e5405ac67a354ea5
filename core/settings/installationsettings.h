#pragma once

#include "data/sql/connectionprofile.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace b2b::settings {

// Time-outs of the installation, in seconds, each within kShortestTimeout
// to kLongestTimeout: no wait may be endless, and none so long that the
// program seems to hang.
struct Timeouts {
    static constexpr int kShortestTimeout = 1;
    static constexpr int kLongestTimeout = 120;

    int pageSeconds = 10;  // fetch of the remote configuration page
    int loginSeconds = 15; // opening a database connection
    int querySeconds = 30; // one statement or procedure call
};

// What one installation configures beyond the program itself: the remote
// configuration page, the connection used when the page fails, the six-bit
// alphabet, time-outs and the updater's file name. Kept in one INI file,
// described in docs/settings.md.
struct InstallationSettings {
    QUrl pageUrl; // empty: there is no remote page, the fallback profile is used
    sql::ConnectionProfile fallbackProfile;
    // How the link to a SQL Server (the page's or the fallback's) is
    // encrypted and verified; the embedded demo database needs none of it.
    sql::EncryptionOptions encryption;
    // The connection's server is a B2B gateway (docs/gateway.md): the
    // installation's login opens the session, the dealer's code and password
    // take it over at "Giriş".
    bool gateway = false;
    // The embedded demo database's default location, the only database file
    // the program creates by itself.
    QString demoDatabasePath;
    QString codecAlphabet;
    Timeouts timeouts;
    QString updaterFile; // relative to the program folder unless absolute
    // The about box's seven lines on the supplier: branch, postal address,
    // telephone, tax office and number.
    QStringList aboutLines;

    // The values that apply when the file says nothing. `userDataDir` holds
    // the embedded demo database of the default fallback profile.
    static InstallationSettings defaults(const QString &userDataDir);
};

// The settings read from the settings files together with what was wrong
// in them. Every faulty value has been replaced by its default (or by what
// an earlier file said).
struct LoadedSettings {
    InstallationSettings settings;
    QStringList faultyFiles; // the files with problems, in the order read
    QStringList problems;    // one Turkish line per fault; empty when all was well

    // A Turkish message naming the faulty files and listing the first
    // problems and how many more there are, short enough for a message box.
    QString problemReport() const;
};

// The settings files, in the order they are read, a value in a later one
// winning: $B2B_SETTINGS alone when set (tests, trying out a
// configuration); else the system-wide file (/etc/b2b/b2b.ini), `b2b.ini`
// in the program folder (portable installations) and `b2b.ini` in the
// user's configuration folder of the application. None need exist.
QStringList settingsFilePaths(const QString &programDir);

// Reads the files in order over the defaults; missing files are skipped.
LoadedSettings loadInstallationSettings(const QStringList &filePaths, const QString &userDataDir);
// The same for one file.
LoadedSettings loadInstallationSettings(const QString &filePath, const QString &userDataDir);

// The settings of this run, set once at start.
const InstallationSettings &installationSettings();
void setInstallationSettings(const InstallationSettings &settings);

} // namespace b2b::settings
