/*
 * Builds the installation's settings. defaults() first fills every value, then
 * loadInstallationSettings() reads each file of a list in turn through the local INI reader and
 * SettingsReader, so a later file's keys override an earlier one's. A value that cannot be used
 * keeps what was there and adds a Turkish line to problems, and each file that added one is listed
 * in faultyFiles for problemReport(). The result lives in one function-local static, which
 * installationSettings() reads and setInstallationSettings() replaces.
 */
#include "core/settings/installationsettings.h"

#include "core/codec/sixbit.h"
#include "core/dialogs/quotedline.h"
#include "core/installpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>

namespace b2b::settings {

namespace {

const QString kFileName = QStringLiteral("b2b.ini");
// When this environment variable names a file, settingsFilePaths() returns that file alone.
const QString kOverrideVariable = QStringLiteral("B2B_SETTINGS");

QString defaultUpdaterFile()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Update.exe");
#else
    return QStringLiteral("Update");
#endif
}

// A report names at most this many problems, each quoting at most a line
// of the faulty text: a file of thousands of broken (or very long) lines
// must still give a message box that fits on the screen.
constexpr int kReportedProblems = 10;

// The settings file is read by a small INI reader of our own: the usual INI
// readers treat a backslash as an escape and a comma as a list separator,
// and both are common in a SQL Server address ("server\instance,port").
class IniFile {
public:
    // Reads the file, noting lines that are neither a section, a key nor a comment.
    bool load(const QString &path, QStringList &problems)
    {
        QFile file(path);
        // A failure to open returns false without adding a problem; readSettingsFile() then
        // reports the whole file as unreadable.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QString section;
        int lineNumber = 0;
        QString text = QString::fromUtf8(file.readAll());
        if (text.startsWith(QChar(0xFEFF))) // byte order mark written by Windows editors
            text.remove(0, 1);
        const QStringList lines = text.split(u'\n');
        for (const QString &raw : lines) {
            ++lineNumber;
            const QString line = raw.trimmed();
            // ';' and '#' start a comment only as the first non-blank character, so a '#' inside a
            // value stays part of it.
            if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
                continue;
            // A header sets the section for the keys below it. Keys that come before any header
            // get an empty section and are stored as "/Key".
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = line.mid(1, line.size() - 2).trimmed();
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            // A line with no '=' or with '=' in first place (no key name) is reported with its
            // number, counted from one, and its shortened text.
            if (equals <= 0) {
                problems.append(QStringLiteral("%1. satır anlaşılamadı: \"%2\"")
                                    .arg(lineNumber)
                                    .arg(dialogs::quotedLine(line)));
                continue;
            }
            QString value = line.mid(equals + 1).trimmed();
            // One pair of enclosing double quotes is dropped, so "\"a b\"" becomes a b. A lone '"'
            // stays, because at least two characters are needed.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            // Keys are stored as Section/Key and looked up exactly as written, so case matters. A
            // key repeated within a file keeps its last value.
            m_values.insert(section + u'/' + line.left(equals).trimmed(), value);
        }
        return true;
    }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }

private:
    QHash<QString, QString> m_values;
};

// Takes the file's values key by key, keeping the default (and noting why)
// for every value that cannot be used.
class SettingsReader {
public:
    // The reader holds references, so it must not outlive ini or result.
    SettingsReader(const IniFile &ini, LoadedSettings &result)
        : m_ini(ini)
        , m_result(result)
    {}

    void readText(const QString &key, QString &target)
    {
        // A present key replaces the target even when its value is empty; only an absent key keeps
        // the earlier value.
        if (m_ini.contains(key))
            target = m_ini.value(key);
    }

    void readUrl(const QString &key, QUrl &target)
    {
        if (!m_ini.contains(key))
            return;
        const QString text = m_ini.value(key);
        const QUrl url(text, QUrl::StrictMode);
        // An empty value clears the address. Any other value must parse in strict mode and carry
        // both a scheme and a host, so a bare host name or a relative path is reported and the
        // earlier address is kept.
        if (text.isEmpty()) {
            target = QUrl();
        } else if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
            target = url;
        } else {
            problem(QStringLiteral("[%1] %2: \"%3\" geçerli bir adres değil.")
                        .arg(section(key), name(key), dialogs::quotedLine(text)));
        }
    }

    void readSeconds(const QString &key, int &target)
    {
        if (!m_ini.contains(key))
            return;
        const QString text = m_ini.value(key);
        bool ok = false;
        // A unit such as "30s" or an empty value makes the conversion fail; the target then keeps
        // its value, and the message names that value.
        const qlonglong seconds = text.toLongLong(&ok);
        if (!ok) {
            problem(QStringLiteral("[%1] %2: \"%3\" geçerli bir süre değil (saniye olarak bir tam "
                                   "sayı olmalı); %4 saniye kullanılıyor.")
                        .arg(section(key), name(key), dialogs::quotedLine(text))
                        .arg(target));
            return;
        }
        // A number outside the range is clamped, not rejected, and then reported: anything above
        // kLongestTimeout becomes kLongestTimeout. Comparing the clamped int with the 64-bit
        // seconds shows whether clamping took place.
        target = int(
            std::clamp<qlonglong>(seconds, Timeouts::kShortestTimeout, Timeouts::kLongestTimeout));
        if (target != seconds) {
            problem(QStringLiteral("[%1] %2: %3 saniye izin verilen aralığın (%4-%5 saniye) "
                                   "dışında; %6 saniye kullanılıyor.")
                        .arg(section(key), name(key), text)
                        .arg(Timeouts::kShortestTimeout)
                        .arg(Timeouts::kLongestTimeout)
                        .arg(target));
        }
    }

    void readAlphabet(const QString &key, QString &target)
    {
        if (!m_ini.contains(key))
            return;
        const QString text = m_ini.value(key);
        // alphabetProblem() gives an empty text for a usable alphabet, otherwise a sentence that
        // the message quotes as it is.
        if (const QString fault = codec::SixBitCodec::alphabetProblem(text); fault.isEmpty()) {
            target = text;
        } else {
            problem(QStringLiteral("[%1] %2: %3 Varsayılan alfabe kullanılıyor.")
                        .arg(section(key), name(key), fault));
        }
    }

    void readEncryptMode(const QString &key, sql::EncryptionOptions::Mode &target)
    {
        if (!m_ini.contains(key))
            return;
        // The match ignores case and surrounding blanks; any other word keeps the previous mode.
        const QString text = m_ini.value(key).trimmed();
        using Mode = sql::EncryptionOptions::Mode;
        if (text.compare(u"mandatory", Qt::CaseInsensitive) == 0)
            target = Mode::Mandatory;
        else if (text.compare(u"optional", Qt::CaseInsensitive) == 0)
            target = Mode::Optional;
        else if (text.compare(u"off", Qt::CaseInsensitive) == 0)
            target = Mode::Off;
        else
            problem(QStringLiteral("[%1] %2: \"%3\" geçerli değil (mandatory, optional ya da off "
                                   "olmalı); mandatory kullanılıyor.")
                        .arg(section(key), name(key), dialogs::quotedLine(text)));
    }

    void readFlag(const QString &key, bool &target)
    {
        if (!m_ini.contains(key))
            return;
        // true, yes and 1 or false, no and 0 are accepted in any case. Anything else keeps the
        // flag, and the message names its current value.
        const QString text = m_ini.value(key).trimmed().toLower();
        if (text == u"true" || text == u"yes" || text == u"1")
            target = true;
        else if (text == u"false" || text == u"no" || text == u"0")
            target = false;
        else
            problem(QStringLiteral("[%1] %2: \"%3\" geçerli değil (true ya da false olmalı); %4 "
                                   "kullanılıyor.")
                        .arg(section(key), name(key), dialogs::quotedLine(text),
                             target ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // Public so that readSettingsFile() can add checks that involve more than one key, such as the
    // empty updater file.
    void problem(const QString &text) { m_result.problems.append(text); }

private:
    // The key splits at its first '/': section() takes the part before it, name() all the rest.
    static QString section(const QString &key) { return key.section(u'/', 0, 0); }
    static QString name(const QString &key) { return key.section(u'/', 1); }

    const IniFile &m_ini;
    LoadedSettings &m_result;
};

InstallationSettings &current()
{
    // Set up on first use with the defaults for the writable application-data folder; values
    // loaded from files arrive only through setInstallationSettings().
    static InstallationSettings settings = InstallationSettings::defaults(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return settings;
}

} // namespace

InstallationSettings InstallationSettings::defaults(const QString &userDataDir)
{
    InstallationSettings settings;
    // The fallback server is this path behind embeddedScheme(), so files that set no
    // Fallback/Server keep pointing at the demo database.
    settings.demoDatabasePath = QDir(userDataDir).filePath(QStringLiteral("demo-erp.sqlite"));
    settings.fallbackProfile.server =
        sql::ConnectionProfile::embeddedScheme() + settings.demoDatabasePath;
    settings.codecAlphabet = codec::SixBitCodec::defaultAlphabet();
    settings.updaterFile = defaultUpdaterFile();
    // The demo supplier's, so that an installation without them still shows
    // a complete box.
    settings.aboutLines = {
        QStringLiteral("VELORA OTO YEDEK PARÇA SAN. VE TİC. A.Ş."),
        QStringLiteral("Merkez Şube"),
        QStringLiteral("Ostim OSB Mah. 1234. Cad. No: 5"),
        QStringLiteral("06374 Yenimahalle / ANKARA"),
        QStringLiteral("Tel : 0 (312) 555 01 00"),
        QStringLiteral("Faks : 0 (312) 555 01 01"),
        QStringLiteral("Ostim V.D. 123 456 7890"),
    };
    return settings;
}

QString LoadedSettings::problemReport() const
{
    if (problems.isEmpty())
        return {};
    QStringList files;
    for (const QString &file : faultyFiles)
        files.append(QDir::toNativeSeparators(file));
    QString report = QStringLiteral("Ayar dosyasında (%1) sorunlar var. Bu ayarlar için "
                                    "varsayılan değerler kullanılıyor:")
                         .arg(files.join(QStringLiteral(", ")));
    // Only the first kReportedProblems lines are listed and the rest are counted: with 13
    // problems, ten are listed, followed by "… ve 3 sorun daha."
    for (const QString &line : problems.mid(0, kReportedProblems))
        report += QStringLiteral("\n- ") + line;
    if (problems.size() > kReportedProblems)
        report += QStringLiteral("\n… ve %1 sorun daha.").arg(problems.size() - kReportedProblems);
    return report;
}

QStringList settingsFilePaths(const QString &programDir)
{
    // An unset variable and an empty one both give an empty text here, so an empty B2B_SETTINGS is
    // ignored.
    const QString override = qEnvironmentVariable(qPrintable(kOverrideVariable));
    if (!override.isEmpty())
        return {override};
    // Later files override earlier ones, so the order is the system file, then the one beside the
    // program, then the user's configuration file.
    return {QString::fromUtf8(kSystemSettingsFile), QDir(programDir).filePath(kFileName),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                .filePath(kFileName)};
}

namespace {

// Reads the values `filePath` sets over those of `result`; a missing file
// sets nothing.
void readSettingsFile(const QString &filePath, LoadedSettings &result)
{
    const QFileInfo file(filePath);
    if (!file.exists())
        return;
    // The count before this file lets the check at the end list the file once if it added any
    // problem, parse problems from load() included.
    const qsizetype problemsBefore = result.problems.size();
    IniFile ini;
    // A directory of that name, or a file that cannot be opened, adds one problem and ends reading
    // this file; values taken from earlier files stay.
    if (!file.isFile() || !ini.load(filePath, result.problems)) {
        result.problems.append(QStringLiteral("Dosya okunamıyor."));
        result.faultyFiles.append(filePath);
        return;
    }

    SettingsReader reader(ini, result);
    InstallationSettings &s = result.settings;
    reader.readUrl(QStringLiteral("Page/Url"), s.pageUrl);
    reader.readText(QStringLiteral("Fallback/Server"), s.fallbackProfile.server);
    reader.readText(QStringLiteral("Fallback/Database"), s.fallbackProfile.database);
    reader.readText(QStringLiteral("Fallback/User"), s.fallbackProfile.user);
    reader.readText(QStringLiteral("Fallback/Password"), s.fallbackProfile.password);
    reader.readFlag(QStringLiteral("Connection/Gateway"), s.gateway);
    reader.readEncryptMode(QStringLiteral("Encryption/Encrypt"), s.encryption.mode);
    reader.readFlag(QStringLiteral("Encryption/TrustServerCertificate"),
                    s.encryption.trustServerCertificate);
    reader.readText(QStringLiteral("Encryption/CAFile"), s.encryption.caFile);
    reader.readText(QStringLiteral("Encryption/ServerCertificate"), s.encryption.serverCertificate);
    reader.readText(QStringLiteral("Encryption/HostNameInCertificate"),
                    s.encryption.hostNameInCertificate);
    reader.readAlphabet(QStringLiteral("Codec/Alphabet"), s.codecAlphabet);
    reader.readSeconds(QStringLiteral("Timeouts/PageSeconds"), s.timeouts.pageSeconds);
    reader.readSeconds(QStringLiteral("Timeouts/LoginSeconds"), s.timeouts.loginSeconds);
    reader.readSeconds(QStringLiteral("Timeouts/QuerySeconds"), s.timeouts.querySeconds);
    reader.readText(QStringLiteral("Updater/File"), s.updaterFile);
    // Only as many About/LineN keys are read as defaults() has lines, seven. Line8 and beyond are
    // ignored, and an empty value blanks a line rather than removing it.
    for (qsizetype line = 0; line < s.aboutLines.size(); ++line)
        reader.readText(QStringLiteral("About/Line%1").arg(line + 1), s.aboutLines[line]);
    // This runs after every read of this file, so an empty or all-blank value it set is replaced
    // by the platform default and reported.
    if (s.updaterFile.trimmed().isEmpty()) {
        reader.problem(QStringLiteral("[Updater] File: boş olamaz; \"%1\" kullanılıyor.")
                           .arg(defaultUpdaterFile()));
        s.updaterFile = defaultUpdaterFile();
    }
    if (result.problems.size() > problemsBefore)
        result.faultyFiles.append(filePath);
}

} // namespace

LoadedSettings loadInstallationSettings(const QStringList &filePaths, const QString &userDataDir)
{
    LoadedSettings result;
    // Defaults come first, so every key that no file sets, or that fails its check, still has a
    // usable value.
    result.settings = InstallationSettings::defaults(userDataDir);
    for (const QString &filePath : filePaths)
        readSettingsFile(filePath, result);
    return result;
}

LoadedSettings loadInstallationSettings(const QString &filePath, const QString &userDataDir)
{
    return loadInstallationSettings(QStringList{filePath}, userDataDir);
}

const InstallationSettings &installationSettings()
{
    return current();
}

void setInstallationSettings(const InstallationSettings &settings)
{
    // Assigns to the shared static itself, so references obtained earlier from
    // installationSettings() see the new values.
    current() = settings;
}

} // namespace b2b::settings
