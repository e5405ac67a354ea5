// b2b-gateway: the TDS endpoint between the dealers' clients and the ERP's
// SQL Server. It holds the ERP login, lets a dealer's session run only the
// client's own statements on the dealer's own data, and forwards them
// through the client's SQL Server backend.

#include "core/version.h"
#include "data/tds/tdsbackend.h"
#include "gateway/gatewayserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace b2b;

namespace {

// std::_Exit ends the process at once, without destructors, atexit handlers or stdio flushing,
// which keeps the handler to what a signal handler may do; the status is 0.
void stopOnSignal(int)
{
    // Every log line is flushed as it is written; the ERP rolls back what
    // the closed sessions left open.
    std::_Exit(0);
}

// A password from a file of its own: the first line, without its line end.
std::optional<QString> readPasswordFile(const QString &path)
{
    // An absent option gives an empty path, refused here as unreadable. An empty but readable file
    // gives an empty password, not nullopt.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readLine());
    // Drops both kinds of line end, so "secret\r\n" from a CRLF file gives "secret".
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before the parser processes its arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"b2b-gateway"_s);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The B2B gateway: a TDS 7.4 endpoint for the clients in front of the ERP."_s);
    // The last four options carry defaults, used when they are not given: mandatory, required,
    // 1800 and 20.
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(u"listen"_s, u"TCP port; 0 picks a free one."_s, u"PORT"_s);
    const QCommandLineOption erp(u"erp"_s, u"The ERP's SQL Server: host,port."_s, u"HOST,PORT"_s);
    const QCommandLineOption erpDatabase(u"erp-database"_s, u"The ERP database."_s, u"DB"_s);
    const QCommandLineOption erpUser(u"erp-user"_s, u"The ERP login."_s, u"USER"_s);
    const QCommandLineOption erpPasswordFile(
        u"erp-password-file"_s, u"A file holding the ERP login's password."_s, u"FILE"_s);
    const QCommandLineOption erpEncrypt(
        u"erp-encrypt"_s,
        u"mandatory (default): the link to the ERP encrypted and its certificate verified; "
        "optional; off (a local test server)."_s,
        u"MODE"_s, u"mandatory"_s);
    const QCommandLineOption erpCa(u"erp-ca"_s,
                                   u"PEM bundle of the authorities the ERP's certificate is "
                                   "checked against (default: the system's)."_s,
                                   u"FILE"_s);
    const QCommandLineOption clientUser(
        u"client-user"_s, u"The installation's client login (before a dealer logs in)."_s,
        u"USER"_s);
    const QCommandLineOption clientPasswordFile(u"client-password-file"_s,
                                                u"A file holding its password."_s, u"FILE"_s);
    const QCommandLineOption certificate(
        u"certificate"_s, u"PEM file of the gateway's certificate and its chain."_s, u"PEM"_s);
    const QCommandLineOption key(u"key"_s, u"PEM file of the certificate's private key."_s,
                                 u"PEM"_s);
    const QCommandLineOption encrypt(u"encrypt"_s,
                                     u"required (default): every client session encrypted; off: "
                                     "none (local tests only)."_s,
                                     u"MODE"_s, u"required"_s);
    const QCommandLineOption log(u"log"_s, u"Log, one JSON object a line."_s, u"FILE"_s);
    const QCommandLineOption idle(u"idle-seconds"_s,
                                  u"A session silent this long is closed (default 1800)."_s, u"N"_s,
                                  u"1800"_s);
    const QCommandLineOption sessions(u"sessions-per-dealer"_s,
                                      u"Sessions one dealer may have open (default 20)."_s, u"N"_s,
                                      u"20"_s);
    parser.addOptions({listen, erp, erpDatabase, erpUser, erpPasswordFile, erpEncrypt, erpCa,
                       clientUser, clientPasswordFile, certificate, key, encrypt, log, idle,
                       sessions});
    // process prints help or version and exits for those options, and exits with an error on
    // unknown ones.
    parser.process(app);

    // Usage errors end with status 2, apart from status 1 for a failed listen.
    auto usageError = [](const QString &message) {
        std::fprintf(stderr, "b2b-gateway: %s\n", qPrintable(message));
        return 2;
    };

    gateway::GatewayConfig config;
    bool ok = false;
    const int port = parser.value(listen).toInt(&ok);
    // --listen has no default and must be given; toInt fails on anything not a whole number, so
    // "80x" is refused too.
    if (!parser.isSet(listen) || !ok || port < 0 || port > 65535)
        return usageError(u"--listen must be a port from 0 to 65535"_s);
    config.port = quint16(port);
    config.erp.server = parser.value(erp);
    config.erp.database = parser.value(erpDatabase);
    config.erp.user = parser.value(erpUser);
    // These three are checked only for being present.
    if (config.erp.server.isEmpty() || config.erp.database.isEmpty() || config.erp.user.isEmpty())
        return usageError(u"--erp, --erp-database and --erp-user are needed"_s);
    // A missing or unreadable password file stops the start before any connection is made.
    const std::optional<QString> erpPassword = readPasswordFile(parser.value(erpPasswordFile));
    if (!erpPassword)
        return usageError(u"--erp-password-file must name a readable file"_s);
    config.erp.password = *erpPassword;
    const QString erpMode = parser.value(erpEncrypt);
    using Mode = sql::EncryptionOptions::Mode;
    // Matched exactly and case-sensitively: "Mandatory" is refused.
    if (erpMode == u"mandatory")
        config.erpOptions.encryption.mode = Mode::Mandatory;
    else if (erpMode == u"optional")
        config.erpOptions.encryption.mode = Mode::Optional;
    else if (erpMode == u"off")
        config.erpOptions.encryption.mode = Mode::Off;
    else
        return usageError(u"--erp-encrypt takes mandatory, optional or off, not "_s + erpMode);
    // Empty when --erp-ca is absent.
    config.erpOptions.encryption.caFile = parser.value(erpCa);
    config.erpOptions.applicationName = u"b2b-gateway"_s;

    config.clientUser = parser.value(clientUser);
    const std::optional<QString> clientPassword =
        readPasswordFile(parser.value(clientPasswordFile));
    // The client login needs both its user and a readable password file.
    if (config.clientUser.isEmpty() || !clientPassword)
        return usageError(u"--client-user and a readable --client-password-file are needed"_s);
    config.clientPassword = *clientPassword;
    const QString mode = parser.value(encrypt);
    if (mode != u"required" && mode != u"off")
        return usageError(u"--encrypt takes required or off, not "_s + mode);
    // Any value that passed the check above and is not "required" is "off".
    config.encrypt = mode == u"required";
    config.certificatePath = parser.value(certificate);
    config.keyPath = parser.value(key);
    // Certificate and key are demanded only with encryption required; with off they are still
    // stored when given.
    if (config.encrypt && (config.certificatePath.isEmpty() || config.keyPath.isEmpty()))
        return usageError(u"--certificate and --key are needed unless --encrypt off"_s);
    config.logPath = parser.value(log);
    const int idleSeconds = parser.value(idle).toInt(&ok);
    // A value of 0 or below, or not a number, is refused.
    if (!ok || idleSeconds < 1)
        return usageError(u"--idle-seconds must be a number of seconds"_s);
    config.idleTimeout = std::chrono::seconds(idleSeconds);
    // At least 1: DealerSessions would otherwise refuse every dealer.
    config.sessionsPerDealer = parser.value(sessions).toInt(&ok);
    if (!ok || config.sessionsPerDealer < 1)
        return usageError(u"--sessions-per-dealer must be a number from 1"_s);

    // Captured by value into the factory, so it keeps its own copies independent of `config`.
    const sql::ConnectionProfile profile = config.erp;
    const sql::BackendOptions options = config.erpOptions;
    // Each call of the factory builds a new, separate backend for one session's ERP link.
    gateway::GatewayServer server(
        config, [profile, options] { return std::make_unique<tds::TdsBackend>(profile, options); });
    try {
        // listen may throw, for instance when the port is taken; the message goes to stderr and
        // the process ends with status 1.
        server.listen();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "b2b-gateway: %s\n", error.what());
        return 1;
    }
    // Handlers are set once listening succeeded and before the port is announced.
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    // Scripts and tests read the port from this first line.
    std::printf("PORT %u\n", unsigned(server.port()));
    // stdout to a pipe is fully buffered; flushing makes the PORT line readable at once.
    std::fflush(stdout);
    // Blocks serving sessions; main returns 0 only when it comes back.
    server.run();
    return 0;
}
