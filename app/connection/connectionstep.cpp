/*
 * Opens the database connection at start-up and decides whether the client may continue. run
 * fetches a configuration page and decodes its first lines into a version and a profile, which a
 * settings file one folder above the working directory may replace. It opens that profile on the
 * connection's worker while a local event loop keeps the interface responsive. On failure the
 * installation's fallback profile is opened instead, unless a page is configured and the fallback
 * is embedded, which raises an error. Finally the titles are set, and a newer page version starts
 * the updater and ends the program.
 */
#include "app/connection/connectionstep.h"

#include "app/connection/embeddeddatabase.h"
#include "app/connection/pagefetchplugin.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "core/errors/messageerror.h"
#include "core/locale/turkishformat.h"
#include "core/settings/inifile.h"
#include "core/settings/installationsettings.h"
#include "core/settings/programfolders.h"
#include "data/connection.h"
#include "data/request.h"
#include "data/sql/databaseerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace b2b::connection {

namespace {

const QString kTitlePrefix = QStringLiteral("Velora Oto B2B v");
// Nobody may take the demo database for the ERP.
const QString kDemoMark = QStringLiteral(" - DEMO");
const QString kUpdaterMissing = QStringLiteral("Güncelleştirme programı mevcut değil. Lütfen "
                                               "Velora Oto yetkilisi ile iletişime geçiniz.");

// Page lines: 0 label, 1 server, 2 database, 3 password, 4 user, 5 version,
// 6 updater argument.
constexpr int kVersionLine = 5;
constexpr int kUpdaterArgumentLine = 6;

// CR, LF and a CRLF pair each count as one break. Empty lines between breaks are kept, and a
// trailing break adds no empty last line, so "a\r\nb\n" gives ["a", "b"].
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

// Why the page's way to the database failed, in Turkish for the dealer.
class PageFailure : public MessageError {
public:
    using MessageError::MessageError;
};

// The dealer left the program while the page was being fetched or the
// connect was under way.
class StepCancelled : public std::exception {};

// Message errors pass through unchanged, database errors get a prefix, and anything else falls
// back to what(), read as UTF-8.
QString failureReason(const std::exception &failure)
{
    if (const auto *message = dynamic_cast<const MessageError *>(&failure))
        return message->message();
    if (const auto *database = dynamic_cast<const sql::DatabaseError *>(&failure))
        return QStringLiteral("Veritabanına bağlanılamadı: ") + database->message();
    return QString::fromUtf8(failure.what());
}

} // namespace

QStringList pageLines(const QString &body)
{
    QString joined;
    for (const QString &line : splitAtLineBreaks(body))
        joined += line + QStringLiteral("\r\n");
    // Removing <br> deletes only the tag and never splits a line: "x<br>\ny" gives ["x", "y"], and
    // "x<br>y" gives ["xy"].
    joined.remove(QStringLiteral("<br>"), Qt::CaseSensitive);
    return splitAtLineBreaks(joined);
}

std::optional<double> readVersion(const QString &text)
{
    QString number = text;
    // Dots become commas before parsing with the default locale, so that locale has to read the
    // comma as the decimal separator. Non-finite results count as unreadable.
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

QString versionTitle(double version, bool demo)
{
    return kTitlePrefix + locale::formatShortest(version) + (demo ? kDemoMark : QString());
}

ConnectionStep::Environment
ConnectionStep::installationEnvironment(const settings::InstallationSettings &settings,
                                        const settings::ProgramFolders &folders)
{
    Environment env;
    env.pageUrl = settings.pageUrl;
    env.fallbackProfile = settings.fallbackProfile;
    env.demoDatabasePath = settings.demoDatabasePath;
    // The path is resolved against the working directory at the time of this call, not against the
    // program folder.
    env.settingsFilePath = QDir::current().filePath(QStringLiteral("../norvik.ini"));
    env.updaterPath = QDir(folders.programDir()).absoluteFilePath(settings.updaterFile);
    env.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    FetchLimits limits;
    limits.deadline = std::chrono::seconds(settings.timeouts.pageSeconds);
    const auto fetcher = std::make_shared<PluginPageFetcher>(limits);
    // Both lambdas share one fetcher, so abortFetch reaches the very instance whose fetch is
    // waiting.
    env.fetchPage = [fetcher](const QUrl &url) { return fetcher->fetch(url); };
    env.abortFetch = [fetcher] { fetcher->abort(); };
    env.startProgram = [](const QString &program, const QStringList &arguments) {
        // The program starts detached, with its own folder as the working directory, so it
        // outlives this process.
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
    // Cleared so that a cancel from an earlier run does not end this one.
    m_cancelled = false;
    QStringList lines;
    StepResult result;
    try {
        result = connectFromPage(lines);
    } catch (const StepCancelled &) {
        result.programEnded = true;
        return result;
    } catch (const std::exception &failure) {
        // With a page configured this is a real installation: the demo
        // database would look like the ERP and know none of its dealers.
        if (!m_env.pageUrl.isEmpty() && m_env.fallbackProfile.isEmbedded()) {
            throw sql::DatabaseError(
                QStringLiteral("Velora Oto sunucusuna bağlanılamadı. %1\nLütfen internet "
                               "bağlantınızı kontrol edip tekrar deneyiniz; sorun sürerse "
                               "Velora Oto yetkilisi ile iletişime geçiniz.")
                    .arg(failureReason(failure)));
        }
        // The page, the settings file or their server failed: the
        // installation's own profile takes over, without the page's version.
        lines.clear();
        // Resetting the result also drops the page's version and source, so the title and the
        // version check use StepResult's defaults.
        result = StepResult{};
        try {
            connectWithFallback();
        } catch (const StepCancelled &) {
            result.programEnded = true;
            return result;
        }
    }
    // The demo flag is judged by the profile actually open, whichever path opened it.
    result.demo = m_connection.profile().isEmbedded();
    m_env.setTitles(versionTitle(result.version, result.demo));
    // The version check runs only after the titles are set, and its answer becomes programEnded.
    result.programEnded = checkVersion(result.version, lines);
    return result;
}

void ConnectionStep::cancel()
{
    m_cancelled = true;
    if (m_env.abortFetch)
        m_env.abortFetch();
    // m_connecting is non-zero only while open() waits for its request, so this reaches a connect
    // in flight.
    if (m_connecting != 0)
        m_connection.worker().cancel(m_connecting);
}

StepResult ConnectionStep::connectFromPage(QStringList &lines)
{
    const std::optional<QByteArray> body = m_env.fetchPage(m_env.pageUrl);
    // Cancellation is checked before the body, so an aborted fetch that returns nothing ends as a
    // cancellation rather than a page failure.
    if (m_cancelled)
        throw StepCancelled();
    const QString address = m_env.pageUrl.toDisplayString();
    if (!body)
        throw PageFailure(QStringLiteral("Yapılandırma sayfası (%1) alınamadı.").arg(address));
    // The body is taken as Latin-1, one character per byte, before the lines are decoded.
    lines = pageLines(QString::fromLatin1(*body));
    QStringList decoded;
    for (int i = 0; i <= kVersionLine && i < lines.size(); ++i)
        decoded.append(codec::SixBitDecode(lines.at(i)));
    const std::optional<double> version =
        decoded.size() > kVersionLine ? readVersion(decoded.at(kVersionLine)) : std::nullopt;
    if (!version) {
        throw PageFailure(
            QStringLiteral("Yapılandırma sayfası (%1) beklenen biçimde değil.").arg(address));
    }

    StepResult result;
    result.version = *version;
    sql::ConnectionProfile profile;
    // An existing settings file overrides the page's connection data, but the page's version still
    // applies.
    if (QFileInfo::exists(m_env.settingsFilePath)) {
        QFile file(m_env.settingsFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            throw PageFailure(QStringLiteral("%1 dosyası okunamıyor.")
                                  .arg(QDir::toNativeSeparators(m_env.settingsFilePath)));
        }
        profile = settingsFileProfile(file.readAll());
        result.source = ProfileSource::SettingsFile;
    } else {
        // At least six lines were decoded, so indexes 1 to 4 exist here.
        profile = {decoded.at(1), decoded.at(2), decoded.at(4), decoded.at(3)};
        result.source = ProfileSource::Page;
    }
    open(profile);
    return result;
}

void ConnectionStep::connectWithFallback()
{
    open(m_env.fallbackProfile);
}

void ConnectionStep::open(const sql::ConnectionProfile &profile)
{
    if (profile.isEmbedded())
        prepareEmbeddedDatabase(profile.embeddedPath(), m_env.demoDatabasePath);
    // The connect (a server's login may take its whole time-out) runs on the
    // session thread while the caller's events go on, as during the page
    // fetch: the dialog paints, and leaving the program ends the wait.
    QEventLoop loop;
    // The answer callback writes these locals by reference, and open() does not return until that
    // answer has come or the request has been cancelled.
    std::exception_ptr failure;
    bool answered = false;
    bool cancelled = false;
    m_connecting = data::request(
        m_connection, &loop,
        [profile](data::Connection &connection) {
            // This runs on the connection's worker with a copy of the profile, which therefore
            // outlives the open() call.
            connection.setProfile(profile);
            connection.open();
            if (!profile.isEmbedded())
                return;
            try {
                verifyErpDatabase(connection, profile.embeddedPath());
            } catch (const sql::DatabaseError &) {
                // No later action may run on a file that is not the ERP's.
                connection.setProfile({});
                throw;
            }
        },
        [&](data::Answer<data::NoValue> &answer) {
            answered = true;
            cancelled = answer.isCancelled();
            if (!cancelled && answer.failed()) {
                try {
                    // value() rethrows the worker's failure, which is kept as an exception_ptr so
                    // it can be rethrown on this thread after the loop ends.
                    answer.value();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            loop.quit();
        });
    // The answer may already have arrived inside request(), and then the loop is not started at
    // all.
    if (!answered)
        loop.exec();
    // The loop also ends when the application quits.
    if (!answered)
        m_connection.worker().cancel(m_connecting);
    // Cleared before any throw, so a later cancel() does not target a finished request.
    m_connecting = 0;
    // Any one of three things counts as cancellation: cancel() was called, the loop ended without
    // an answer, or the worker reported the request cancelled.
    if (m_cancelled || !answered || cancelled)
        throw StepCancelled();
    if (failure)
        std::rethrow_exception(failure);
}

bool ConnectionStep::checkVersion(double version, const QStringList &lines)
{
    // Only a strictly greater version goes on to the updater; an equal or older one returns false
    // at once.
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
