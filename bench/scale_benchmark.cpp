// b2b-bench-scale: many dealers at once through the B2B gateway. The ERP
// simulator serves a demo ERP of as many dealers as sessions; in front of it
// run b2b-gateway processes, and each dealer's session (the client's own
// data module and actions, one thread each) logs in, searches the
// catalogue, adds the first product found to its basket and sends the
// order. Run once straight to one gateway and once through HAProxy to two.
// Reports, per run: errors, throughput, the gateways' memory per open
// session (resident size with every session logged in, less the size
// before) and the slowest answer of each step.
//
// The same sessions straight to the simulator first, as the floor.
//
//   b2b-bench-scale [--sessions N] [--tls] [--only erp|single|pair]

#include "catalogue/basketwriter.h"
#include "catalogue/productsearch.h"
#include "core/dialogs/dialogservice.h"
#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demoprocedures.h"
#include "data/sqlite/sqlitebackend.h"
#include "dealerdatabase.h"
#include "orders/ordersubmission.h"
#include "tools/erp-sim/server.h"
#include "tools/testpki/testpki.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace b2b;

namespace {

using Clock = std::chrono::steady_clock;

// Two hundred products are seeded for the catalogue; the search step below picks one of twenty
// words from this count, so changing it changes which products each dealer finds.
constexpr int kProducts = 200;
// The ERP login: the simulator accepts it, the gateways are given it (the password by file), and
// the floor run's sessions use it directly.
const QString kErpUser = u"b2b_gateway"_s;
const QString kErpPassword = u"erp"_s;
// The gateways are started with this client user and the password from client.password, while each
// dealer session logs in with its own dealer code and an empty password.
const QString kClientUser = u"b2b"_s;
const QString kClientPassword = u"kurulum"_s;

// The steps index SessionResult::milliseconds, RunReport::slowest and kStepNames; StepCount is the
// size of all three.
enum Step { Login, Search, Add, Order, StepCount };
constexpr const char *kStepNames[StepCount] = {"login", "search", "add", "order"};

struct SessionResult {
    // A step that is never reached keeps 0 ms, so a failed session still adds its earlier steps to
    // the slowest times.
    double milliseconds[StepCount] = {};
    QString error; // empty: the order is in the ERP
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The resident size of a process in KiB, from /proc; 0 when it cannot be read.
qint64 residentKib(qint64 pid, const char *field = "VmRSS:")
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For a line such as "VmRSS:   12345 kB", the text after the field is trimmed to "12345 kB",
    // and its first word, 12345, is returned; a missing field leaves 0.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

quint16 freePort()
{
    // Listening on localhost lets the system choose an unused port; the listener closes when probe
    // goes out of scope on return, so the port is left for HAProxy to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("no free port");
    return probe.serverPort();
}

// A child program that prints "PORT n" on its first line (the gateway).
class Child {
public:
    Child(const QString &program, const QStringList &arguments)
    {
        // Only stderr is forwarded to this process, so stdout stays readable for readPort.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted())
            throw std::runtime_error("cannot start " + program.toStdString());
    }
    ~Child()
    {
        // The child is asked to stop, killed if it has not finished within 5 s, and then waited
        // for, so no process outlives the Child.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    quint16 readPort()
    {
        // Each wait allows 10 s for more output; a child that prints nothing ends the run with an
        // exception instead of hanging.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                throw std::runtime_error("no port from " + m_process.program().toStdString());
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            throw std::runtime_error("unexpected first line: " + line.toStdString());
        // "PORT 40123" gives 40123; text after "PORT " that is not a number gives 0.
        return quint16(line.mid(5).toUInt());
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

struct Setup {
    QTemporaryDir dir;
    bool tls = false;
    // Declared after dir, so dir already exists when the initialiser list writes the certificates
    // into dir.path().
    testpki::TestCertificates certificates;
    std::unique_ptr<erpsim::Server> erp;

    explicit Setup(bool encrypted)
        : tls(encrypted)
        , certificates(testpki::writeTestCertificates(dir.path(), false))
    {}

    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(dir.filePath(name));
        // A short write counts as a failure just like a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }

    std::unique_ptr<Child> startGateway(int number) const
    {
        // "--listen 0" lets the gateway pick its own port, which it reports on its first line; erp
        // must already be listening, since its port is read here, and number only names the
        // gateway's log file.
        auto gateway =
            std::make_unique<Child>(QStringLiteral(B2B_GATEWAY_PROGRAM),
                                    QStringList{u"--listen"_s,
                                                u"0"_s,
                                                u"--erp"_s,
                                                u"127.0.0.1,%1"_s.arg(erp->port()),
                                                u"--erp-database"_s,
                                                u"ERP"_s,
                                                u"--erp-user"_s,
                                                kErpUser,
                                                u"--erp-password-file"_s,
                                                dir.filePath(u"erp.password"_s),
                                                u"--erp-encrypt"_s,
                                                u"off"_s,
                                                u"--client-user"_s,
                                                kClientUser,
                                                u"--client-password-file"_s,
                                                dir.filePath(u"client.password"_s),
                                                u"--certificate"_s,
                                                certificates.certificate(u"server"_s),
                                                u"--key"_s,
                                                certificates.key(u"server"_s),
                                                u"--encrypt"_s,
                                                tls ? u"required"_s : u"off"_s,
                                                u"--log"_s,
                                                dir.filePath(u"gateway%1.log"_s.arg(number))});
        return gateway;
    }

    sql::BackendOptions clientOptions() const
    {
        // With TLS the clients check the server against the test CA; without it, encryption is
        // switched off outright.
        sql::BackendOptions options;
        if (tls)
            options.encryption.caFile = certificates.caFile();
        else
            options.encryption.mode = sql::EncryptionOptions::Mode::Off;
        return options;
    }
};

// Where the sessions go: a gateway, logged in as the dealer, or the ERP
// itself with the ERP's login.
struct Target {
    quint16 port;
    bool gateway;

    // Through a gateway the dealer logs in with its own code and no password; straight to the ERP
    // every session uses the ERP login.
    sql::ConnectionProfile profile(int dealer) const
    {
        const QString server = u"127.0.0.1,%1"_s.arg(port);
        if (gateway)
            return {server, u"ERP"_s, bench::dealerCode(dealer), QString()};
        return {server, u"ERP"_s, kErpUser, kErpPassword};
    }
};

// One dealer: log in, search, add, order, each step timed; waits at
// `loggedIn` until every session is in, and at `go` until told to start.
SessionResult runDealer(const Setup &setup, const Target &target, int dealer, std::latch &loggedIn,
                        std::latch &go)
{
    SessionResult result;
    bool arrived = false;
    // step records the step in progress, so an error message names the step that failed.
    int step = Login;
    try {
        // Each session has its own data module on its own thread, and the module is destroyed when
        // the try block ends.
        data::TDM dm(&data::createBackend);
        dm.ByteData.setOptions(setup.clientOptions());
        dm.ByteData.setProfile(target.profile(dealer));

        // The login time covers opening the connection and reading the dealer's CARI row.
        auto start = Clock::now();
        dm.ByteData.open();
        dm.Cari.setSql(u"Select * from CARI where KOD=:CODE"_s);
        dm.Cari.setParam(u"CODE", bench::dealerCode(dealer));
        dm.Cari.open();
        result.milliseconds[Login] = millisecondsSince(start);
        // arrived is set before counting down so that the code after the catch counts down only
        // for sessions that never got here; counting a latch below zero is undefined behaviour.
        arrived = true;
        loggedIn.count_down();
        go.wait();

        step = Search;
        start = Clock::now();
        catalogue::ProductSearch search(dm);
        // Dealer 45 searches "ÜRÜN 6" (1 + 45 % 20), so dealers spread over twenty search words.
        data::StoredProc &found =
            search.wordSearch(u"ÜRÜN %1"_s.arg(1 + dealer % (kProducts / 10)));
        result.milliseconds[Search] = millisecondsSince(start);
        // An empty result counts as a failure of the search step.
        if (found.isEmpty())
            throw std::runtime_error("the search found nothing");

        step = Add;
        start = Clock::now();
        catalogue::BasketWriter writer(dm);
        // The first product found is added with the quantity "2".
        const catalogue::AddStart add =
            writer.prepareAdd(catalogue::OpeningMode::Search, found, u"2"_s);
        if (!add.add)
            throw std::runtime_error("add refused: " + add.refusal.toStdString());
        const catalogue::AddStep added = catalogue::BasketWriter::runAdd(*add.add, dm.ByteData);
        result.milliseconds[Add] = millisecondsSince(start);
        if (added.outcome != catalogue::AddOutcome::Added)
            throw std::runtime_error("the product was not added: " + added.refusal.toStdString());

        step = Order;
        start = Clock::now();
        // The order is sent with bench::kCargo and an empty second field.
        const orders::SubmissionResult order =
            orders::OrderSubmission(dm).submit({bench::kCargo, QString()});
        result.milliseconds[Order] = millisecondsSince(start);
        if (order.outcome != orders::SubmissionOutcome::Completed)
            throw std::runtime_error("the order was not completed");
        dm.ByteData.close();
    } catch (const sql::DatabaseError &error) {
        // Database errors carry their own message; any other exception uses what().
        result.error = QString::fromUtf8(kStepNames[step]) + u": "_s + error.message();
    } catch (const std::exception &error) {
        result.error =
            QString::fromUtf8(kStepNames[step]) + u": "_s + QString::fromUtf8(error.what());
    }
    // A session that failed before logging in still counts down and waits for go, so
    // loggedIn.wait() returns and every thread is joined.
    if (!arrived) {
        loggedIn.count_down();
        go.wait();
    }
    return result;
}

struct RunReport {
    int sessions = 0;
    int failed = 0;
    std::map<QString, int> errors;
    double wallSeconds = 0; // from "go" to the last order
    double slowest[StepCount] = {};
    // Zero when no gateway pids are given (the floor run), so print leaves the memory line out.
    double kibPerSession = 0;
};

// Sessions of the dealers firstDealer, firstDealer + 1, …
RunReport runSessions(const Setup &setup, const Target &target, int firstDealer, int sessions,
                      const std::vector<qint64> &gatewayPids = {})
{
    // Resident size of the gateways before any session connects.
    qint64 idleKib = 0;
    for (const qint64 pid : gatewayPids)
        idleKib += residentKib(pid);

    std::latch loggedIn(sessions);
    std::latch go(1);
    // Sized in advance so each thread writes only its own slot, with no lock needed.
    std::vector<SessionResult> results(static_cast<size_t>(sessions));
    std::vector<std::thread> threads;
    threads.reserve(size_t(sessions));
    for (int i = 0; i < sessions; ++i) {
        threads.emplace_back([&, i] {
            results[size_t(i)] = runDealer(setup, target, firstDealer + i, loggedIn, go);
        });
    }
    // Returns once every session is logged in or has failed; the gateways are measured at this
    // point, with every session still open.
    loggedIn.wait();
    qint64 busyKib = 0;
    for (const qint64 pid : gatewayPids)
        busyKib += residentKib(pid);
    // The clock starts after the memory reading and before go is released, so wallSeconds covers
    // search, add and order only.
    const auto start = Clock::now();
    go.count_down();
    for (std::thread &thread : threads)
        thread.join();

    RunReport report;
    report.sessions = sessions;
    report.wallSeconds = millisecondsSince(start) / 1000.0;
    // Idle 20,000 KiB and busy 70,000 KiB across 500 sessions gives 100 KiB per session.
    report.kibPerSession = double(busyKib - idleKib) / sessions;
    for (const SessionResult &result : results) {
        // Identical messages are counted together, so print shows each distinct error once with
        // its count.
        if (!result.error.isEmpty()) {
            ++report.failed;
            ++report.errors[result.error];
        }
        for (int step = 0; step < StepCount; ++step)
            report.slowest[step] = std::max(report.slowest[step], result.milliseconds[step]);
    }
    return report;
}

void print(const char *title, const RunReport &report)
{
    std::printf("%s\n", title);
    std::printf("  sessions %d, failed %d\n", report.sessions, report.failed);
    for (const auto &[message, count] : report.errors)
        std::printf("    %d × %s\n", count, qPrintable(message));
    // Each session is counted as 8 requests: 500 sessions in 2.5 s gives 200 orders/s and 1,600
    // requests/s.
    std::printf("  search+add+order of every session: %.2f s, %.1f orders/s, %.1f requests/s\n",
                report.wallSeconds, report.sessions / report.wallSeconds,
                report.sessions * 8 / report.wallSeconds);
    if (report.kibPerSession > 0)
        std::printf("  gateway memory per open session: %.0f KiB\n", report.kibPerSession);
    std::printf("  slowest answer (ms):");
    for (int step = 0; step < StepCount; ++step)
        std::printf(" %s %.0f", kStepNames[step], report.slowest[step]);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication needs a platform plugin, and offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sessionsOption(u"sessions"_s, u"Dealer sessions at once."_s, u"N"_s,
                                            u"500"_s);
    const QCommandLineOption tlsOption(u"tls"_s, u"Encrypt the clients' links."_s);
    const QCommandLineOption onlyOption(u"only"_s, u"single or pair."_s, u"RUN"_s);
    parser.addOptions({sessionsOption, tlsOption, onlyOption});
    parser.addHelpOption();
    parser.process(app);
    // A value that is not a number reads as 0 and is raised to 1 session.
    const int sessions = std::max(1, parser.value(sessionsOption).toInt());
    // Empty runs all three runs; any value other than erp, single or pair runs none of them.
    const QString only = parser.value(onlyOption);

    try {
        Setup setup(parser.isSet(tlsOption));
        const QString database = setup.dir.filePath(u"erp.sqlite"_s);
        // The database is opened inside its own block, so it is closed again before the simulator
        // opens the same file.
        sqlite::SqliteBackend::createEmpty(database);
        {
            sqlite::SqliteBackend db(database, demo::demoCatalog());
            db.open();
            // A dealer of its own for every session of every run.
            bench::seedDealers(db, 3 * sessions, kProducts);
        }
        // Both password files end in a newline.
        setup.writeFile(u"erp.password"_s, kErpPassword.toUtf8() + '\n');
        setup.writeFile(u"client.password"_s, kClientPassword.toUtf8() + '\n');

        erpsim::ServerConfig erpConfig;
        erpConfig.databasePath = database;
        erpConfig.user = kErpUser;
        erpConfig.password = kErpPassword;
        if (setup.tls) {
            // For the floor's encrypted sessions; the gateways' own link to
            // it stays plain (--erp-encrypt off).
            erpConfig.tls.certificatePath = setup.certificates.certificate(u"server"_s);
            erpConfig.tls.keyPath = setup.certificates.key(u"server"_s);
            erpConfig.tls.offer = erpsim::EncryptionOffer::Available;
        }
        // listen comes before start, and both come before any gateway, since startGateway reads
        // erp->port().
        setup.erp = std::make_unique<erpsim::Server>(erpConfig);
        setup.erp->listen();
        setup.erp->start();

        // The dealers' actions say nothing here; a message would be a fault.
        dialogs::ScriptedDialogService dialogs;
        // For as long as scope lives, the scripted dialog service stands in for any dialog the
        // client code opens.
        dialogs::ScopedDialogService scope(dialogs);
        std::printf("%d dealer sessions at once (log in, search, add, order), %s links\n", sessions,
                    setup.tls ? "encrypted" : "plain");

        // Each run has its own dealers out of the 3 × sessions seeded: with 500 sessions, single
        // uses 1–500, pair 501–1000 and the ERP run 1001–1500.
        if (only.isEmpty() || only == u"erp")
            print("straight to the ERP simulator",
                  runSessions(setup, {setup.erp->port(), false}, 2 * sessions + 1, sessions));
        if (only.isEmpty() || only == u"single") {
            // The gateway is stopped when this block ends, before the pair run starts its own two.
            const std::unique_ptr<Child> gateway = setup.startGateway(1);
            const quint16 port = gateway->readPort();
            print("straight to one gateway",
                  runSessions(setup, {port, true}, 1, sessions, {gateway->pid()}));
        }
        if (only.isEmpty() || only == u"pair") {
            const std::unique_ptr<Child> first = setup.startGateway(2);
            const std::unique_ptr<Child> second = setup.startGateway(3);
            const quint16 front = freePort();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"B2B_FRONT_PORT"_s, QString::number(front));
            // The gateways' ports and the chosen front port are passed in HAProxy's environment,
            // next to its configuration file.
            environment.insert(u"B2B_GATEWAY1_PORT"_s, QString::number(first->readPort()));
            environment.insert(u"B2B_GATEWAY2_PORT"_s, QString::number(second->readPort()));
            QProcess haproxy;
            haproxy.setProcessEnvironment(environment);
            // HAProxy's stdout and stderr both go to this process's output.
            haproxy.setProcessChannelMode(QProcess::ForwardedChannels);
            haproxy.start(
                u"haproxy"_s,
                {u"-db"_s, u"-f"_s,
                 QStringLiteral(B2B_SOURCE_DIR "/packaging/gateway/haproxy-b2b-gateway.cfg")});
            if (!haproxy.waitForStarted())
                throw std::runtime_error("cannot start haproxy (apt-get install haproxy)");
            // Until HAProxy listens.
            QTcpSocket probe;
            // At most 100 attempts of up to 100 ms to connect plus 50 ms pause, about 15 s in all;
            // if none connects, the run still goes ahead.
            for (int attempt = 0; attempt < 100; ++attempt) {
                probe.connectToHost(QHostAddress::LocalHost, front);
                if (probe.waitForConnected(100))
                    break;
                probe.abort();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            probe.abort();
            print("through HAProxy to two gateways",
                  runSessions(setup, {front, true}, sessions + 1, sessions,
                              {first->pid(), second->pid()}));
            // HAProxy stops first; the gateways stop when first and second go out of scope at the
            // end of the block.
            haproxy.terminate();
            haproxy.waitForFinished();
        }
        setup.erp->stop();
    } catch (const std::exception &error) {
        // Any failure in setup or in a run ends the program with exit code 1.
        std::fprintf(stderr, "b2b-bench-scale: %s\n", error.what());
        return 1;
    }
    return 0;
}
