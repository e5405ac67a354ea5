// b2b-erp-sim: a stand-in for the ERP's database server that speaks TDS on
// 127.0.0.1, so that the client's SQL Server path can run against the demo
// ERP database in tests and benchmarks.

#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace b2b::erpsim;

namespace {

// Every log line is flushed as it is written, so ending at once loses nothing.
void stopOnSignal(int)
{
    // std::_Exit ends the process at once, without destructors or atexit handlers, and may be
    // called from a signal handler.
    std::_Exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("b2b-erp-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated ERP database server (TDS 7.4) over a demo ERP database file."));
    parser.addHelpOption();
    // Port and latency default to "0", so their toInt calls succeed when the options are not
    // given.
    const QCommandLineOption port(u"port"_s, u"TCP port on 127.0.0.1; 0 picks a free one."_s,
                                  u"N"_s, u"0"_s);
    const QCommandLineOption database(u"db"_s, u"The demo ERP database file."_s, u"PATH"_s);
    const QCommandLineOption user(u"user"_s, u"The only login accepted (default: any)."_s, u"U"_s);
    const QCommandLineOption password(u"password"_s, u"Its password."_s, u"P"_s);
    const QCommandLineOption latency(u"latency-ms"_s, u"Wait before every answer."_s, u"L"_s,
                                     u"0"_s);
    const QCommandLineOption log(u"log"_s, u"Request log, one JSON object a line."_s, u"FILE"_s);
    const QCommandLineOption fail(
        u"fail-request"_s, u"Answer request N with server error MSGNO and TEXT (repeatable)."_s,
        u"N:MSGNO:TEXT"_s);
    const QCommandLineOption drop(u"drop-at"_s,
                                  u"Close the connection at request N (repeatable)."_s, u"N"_s);
    const QCommandLineOption loseAnswer(
        u"lose-answer-at"_s,
        u"Run request N, then close the connection without its answer (repeatable)."_s, u"N"_s);
    const QCommandLineOption certificate(
        u"certificate"_s, u"PEM file of the server's certificate (and its chain): offers TLS."_s,
        u"PEM"_s);
    const QCommandLineOption key(u"key"_s, u"PEM file of the certificate's private key."_s,
                                 u"PEM"_s);
    const QCommandLineOption encrypt(
        u"encrypt"_s,
        u"off: no encryption; on: encrypt what the client asks for (default with a "
        "certificate); required: every session encrypted (Force Encryption)."_s,
        u"MODE"_s);
    const QCommandLineOption handshakeFault(
        u"handshake-fault"_s,
        u"stall: never answer the TLS handshake; garbage: answer it with bytes that are not TLS; "
        "downgrade: answer a client asking for encryption \"off\" and encrypt its login alone."_s,
        u"FAULT"_s);
    parser.addOptions({port, database, user, password, latency, log, fail, drop, loseAnswer,
                       certificate, key, encrypt, handshakeFault});
    parser.process(app);

    // Every bad option is reported with the program's prefix and exits with 2. A failure to listen
    // exits with 1.
    auto usageError = [&](const QString &message) {
        std::fprintf(stderr, "b2b-erp-sim: %s\n", qPrintable(message));
        return 2;
    };

    ServerConfig config;
    bool ok = false;
    const int portNumber = parser.value(port).toInt(&ok);
    if (!ok || portNumber < 0 || portNumber > 65535)
        return usageError(u"--port must be a number from 0 to 65535"_s);
    config.port = quint16(portNumber);
    config.databasePath = parser.value(database);
    // The emptiness check comes first because --db has no default. A path naming a folder is
    // refused too.
    if (config.databasePath.isEmpty() || !QFileInfo(config.databasePath).isFile())
        return usageError(u"--db must name an existing database file"_s);
    config.user = parser.value(user);
    config.password = parser.value(password);
    // ok is reused from the port check, and each toInt call overwrites it.
    config.latencyMs = parser.value(latency).toInt(&ok);
    if (!ok || config.latencyMs < 0)
        return usageError(u"--latency-ms must be a number of milliseconds"_s);
    config.logPath = parser.value(log);
    for (const QString &option : parser.values(fail)) {
        const auto failure = FaultPlan::parseFailure(option);
        if (!failure)
            return usageError(u"--fail-request takes N:MSGNO:TEXT, not "_s + option);
        config.faults.failures.insert(failure->first, failure->second);
    }
    for (const QString &option : parser.values(drop)) {
        const int request = option.toInt(&ok);
        // Request numbers start at 1, so 0, negative numbers and text are refused.
        if (!ok || request < 1)
            return usageError(u"--drop-at takes a request number, not "_s + option);
        config.faults.drops.insert(request);
    }
    for (const QString &option : parser.values(loseAnswer)) {
        const int request = option.toInt(&ok);
        if (!ok || request < 1)
            return usageError(u"--lose-answer-at takes a request number, not "_s + option);
        config.faults.lostAnswers.insert(request);
    }

    config.tls.certificatePath = parser.value(certificate);
    config.tls.keyPath = parser.value(key);
    const bool hasCertificate = !config.tls.certificatePath.isEmpty();
    // The certificate and the key must be given together or not at all; a certificate alone is
    // refused.
    if (hasCertificate != !config.tls.keyPath.isEmpty())
        return usageError(u"--certificate and --key go together"_s);
    // Without --encrypt, the mode is on when a certificate is given and off otherwise.
    const QString mode = parser.isSet(encrypt) ? parser.value(encrypt)
                         : hasCertificate      ? u"on"_s
                                               : u"off"_s;
    if (mode == u"off")
        config.tls.offer = EncryptionOffer::None;
    else if (mode == u"on")
        config.tls.offer = EncryptionOffer::Available;
    else if (mode == u"required")
        config.tls.offer = EncryptionOffer::Forced;
    else
        return usageError(u"--encrypt takes off, on or required, not "_s + mode);
    // on and required need the certificate. off with a certificate is accepted and offers no
    // encryption.
    if (config.tls.offer != EncryptionOffer::None && !hasCertificate)
        return usageError(u"--encrypt "_s + mode + u" needs --certificate and --key"_s);
    // An empty fault name, the value when the option is not set, means no fault. Any other unknown
    // name is a usage error.
    const QString faultName = parser.value(handshakeFault);
    if (faultName == u"stall")
        config.tls.fault = HandshakeFault::Stall;
    else if (faultName == u"garbage")
        config.tls.fault = HandshakeFault::Garbage;
    else if (faultName == u"downgrade")
        config.tls.fault = HandshakeFault::Downgrade;
    else if (!faultName.isEmpty())
        return usageError(u"--handshake-fault takes stall, garbage or downgrade, not "_s
                          + faultName);

    // listen is called before the signal handlers are set and before the port line is printed, so
    // a failure is reported and exits with 1 without printing a port.
    Server server(config);
    try {
        server.listen();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "b2b-erp-sim: %s\n", error.what());
        return 1;
    }
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    // Tests read the port from this first line.
    std::printf("PORT %u\n", unsigned(server.port()));
    // Flushed at once because stdout on a pipe is buffered, and the reading test would otherwise
    // wait for the line.
    std::fflush(stdout);
    // run blocks while serving. SIGTERM or SIGINT ends the process from inside it through
    // stopOnSignal.
    server.run();
    return 0;
}
