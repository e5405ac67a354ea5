#include "app/connection/connectionstep.h"

#include "app/codec/sixbit.h"
#include "app/connection/pagefetcher.h"
#include "app/dialogs/dialogservice.h"
#include "app/locale/turkishformat.h"
#include "app/settings/inifile.h"
#include "app/settings/installationsettings.h"
#include "app/settings/programfolders.h"
#include "data/connection.h"
#include "data/demo/demodatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <cmath>
#include <stdexcept>

namespace b2b::connection {

namespace {

const QString kTitlePrefix = QStringLiteral("Velora Oto B2B v");
const QString kUpdaterMissing = QStringLiteral("Güncelleştirme programı mevcut değil. Lütfen "
                                               "Velora Oto yetkilisi ile iletişime geçiniz.");

// Page lines: 0 label, 1 server, 2 database, 3 password, 4 user, 5 version,
// 6 updater argument.
constexpr int kVersionLine = 5;
constexpr int kUpdaterArgumentLine = 6;

QStringList splitAtLineBreaks(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

class PageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

QStringList pageLines(const QString &body)
{
    QString joined;
    for (const QString &line : splitAtLineBreaks(body))
        joined += line + QStringLiteral("\r\n");
    joined.remove(QStringLiteral("<br>"), Qt::CaseSensitive);
    return splitAtLineBreaks(joined);
}

std::optional<double> readVersion(const QString &text)
{
    QString number = text;
    number.replace(u'.', u',');
    bool ok = false;
    const double version = QLocale().toDouble(number, &ok);
    if (!ok || !std::isfinite(version))
        return std::nullopt;
    return version;
}

sql::ConnectionProfile settingsFileProfile(const QByteArray &contents)
{
    const settings::IniFile ini = settings::IniFile::fromBytes(contents);
    const QString section = QStringLiteral("SQL");
    sql::ConnectionProfile profile;
    profile.server = ini.text(section, QStringLiteral("Server"));
    profile.database = ini.text(section, QStringLiteral("Data"));
    profile.user = ini.text(section, QStringLiteral("Username"));
    profile.password = ini.text(section, QStringLiteral("Pass"));
    return profile;
}

QString versionTitle(double version)
{
    return kTitlePrefix + locale::formatShortest(version);
}

ConnectionStep::Environment
ConnectionStep::installationEnvironment(const settings::InstallationSettings &settings,
                                        const settings::ProgramFolders &folders)
{
    Environment env;
    env.pageUrl = settings.pageUrl;
    env.fallbackProfile = settings.fallbackProfile;
    env.settingsFilePath = QDir::current().filePath(QStringLiteral("../norvik.ini"));
    env.updaterPath = QDir(folders.programDir()).absoluteFilePath(settings.updaterFile);
    env.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    FetchLimits limits;
    limits.transferTimeout = std::chrono::seconds(settings.timeouts.pageSeconds);
    limits.deadline = 2 * limits.transferTimeout;
    env.fetchPage = [limits](const QUrl &url) { return connection::fetchPage(url, limits); };
    env.startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    };
    return env;
}

ConnectionStep::ConnectionStep(data::Connection &connection, Environment environment)
    : m_connection(connection)
    , m_env(std::move(environment))
{}

StepResult ConnectionStep::run()
{
    QStringList lines;
    StepResult result;
    try {
        result = connectFromPage(lines);
    } catch (const std::exception &) {
        // The page, the settings file or their server failed: the
        // installation's own profile takes over, without the page's version.
        lines.clear();
        result = StepResult{};
        connectWithFallback();
    }
    m_env.setTitles(versionTitle(result.version));
    result.programEnded = checkVersion(result.version, lines);
    return result;
}

StepResult ConnectionStep::connectFromPage(QStringList &lines)
{
    const std::optional<QByteArray> body = m_env.fetchPage(m_env.pageUrl);
    if (!body)
        throw PageFailure("page not fetched");
    lines = pageLines(QString::fromLatin1(*body));
    if (lines.size() <= kVersionLine)
        throw PageFailure("page too short");
    QStringList decoded;
    for (int i = 0; i <= kVersionLine; ++i)
        decoded.append(codec::SixBitDecode(lines.at(i)));
    const std::optional<double> version = readVersion(decoded.at(kVersionLine));
    if (!version)
        throw PageFailure("version not a number");

    StepResult result;
    result.version = *version;
    sql::ConnectionProfile profile;
    if (QFileInfo::exists(m_env.settingsFilePath)) {
        QFile file(m_env.settingsFilePath);
        if (!file.open(QIODevice::ReadOnly))
            throw PageFailure("settings file unreadable");
        profile = settingsFileProfile(file.readAll());
        result.source = ProfileSource::SettingsFile;
    } else {
        profile = {decoded.at(1), decoded.at(2), decoded.at(4), decoded.at(3)};
        result.source = ProfileSource::Page;
    }
    open(profile);
    return result;
}

void ConnectionStep::connectWithFallback()
{
    const sql::ConnectionProfile &profile = m_env.fallbackProfile;
    // The demo database of an installation without a server is made on
    // first use.
    if (profile.isEmbedded())
        demo::ensureDemoDatabase(profile.embeddedPath());
    open(profile);
}

void ConnectionStep::open(const sql::ConnectionProfile &profile)
{
    m_connection.setProfile(profile);
    m_connection.open();
}

bool ConnectionStep::checkVersion(double version, const QStringList &lines)
{
    if (!(version > kProgramVersion))
        return false;
    if (!QFileInfo(m_env.updaterPath).isFile()) {
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), kUpdaterMissing);
    } else if (lines.size() > kUpdaterArgumentLine) {
        const QString parameters = QStringLiteral("Velora Oto ") + m_env.programFileName + u' '
                                   + codec::SixBitDecode(lines.at(kUpdaterArgumentLine));
        m_env.startProgram(m_env.updaterPath, QProcess::splitCommand(parameters));
    }
    // An outdated client must not go on, whether or not the updater started.
    m_env.endProgram();
    return true;
}

} // namespace b2b::connection
