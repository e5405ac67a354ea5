// The client's encrypted link to the ERP, over the wire against the
// simulator: what is accepted, what is refused before any login leaves the
// client, and what a broken handshake costs.

#include "data/demo/demodatabase.h"
#include "data/demo/demoprocedure.h"
#include "data/demo/demoseed.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/tds/certificatecheck.h"
#include "data/tds/tdsbackend.h"
#include "tools/erp-sim/server.h"
#include "tools/testpki/testpki.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using Mode = sql::EncryptionOptions::Mode;
using Offer = erpsim::EncryptionOffer;

namespace {

// The simulator's config and the client's profile are both given this one user and password pair,
// so a login succeeds only when the two sides are built from these constants.
const QString kUser = QStringLiteral("b2b");
const QString kPassword = QStringLiteral("Gizli.Şifre1");

} // namespace

// QTest::addColumn and QFETCH can carry only registered metatypes, so the data-driven rows below
// need these declarations.
Q_DECLARE_METATYPE(b2b::sql::EncryptionOptions)
Q_DECLARE_METATYPE(b2b::erpsim::EncryptionOffer)
Q_DECLARE_METATYPE(b2b::erpsim::HandshakeFault)

class tst_ErpSimTls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole run: the seeded SQLite database and the test certificates written
    // here are reused by every server that startServer builds later.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The database and the pki folder live inside m_dir, so they are removed with the
        // temporary directory when the test object is destroyed.
        m_database = m_dir.filePath(u"demo.sqlite"_s);
        demo::SeedOptions seed;
        seed.products = 60;
        seed.picturedProducts = 0;
        seed.referenceDate = QDate(2024, 9, 17);
        demo::createDemoDatabase(m_database, seed);
        // The pki folder must exist before writeTestCertificates writes into it; m_certificates
        // then resolves certificate, key and authority paths by name.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"pki"_s)));
        m_certificates = testpki::writeTestCertificates(m_dir.filePath(u"pki"_s));
    }

    // QTest runs init before each data row, so every row logs to its own file (requests-1.log,
    // requests-2.log, …); without this, readLog would count the entries of earlier rows too.
    void init() { m_logPath = m_dir.filePath(u"requests-%1.log"_s.arg(++m_logNumber)); }
    // Destroys the simulator after each row, so the next startServer builds a server with that
    // row's certificate, offer and fault.
    void cleanup() { m_server.reset(); }

    // The whole work of a dealer over an encrypted, verified link: every
    // request after the PRELOGIN arrives inside TLS.
    void encryptedSessionSearchesAndOrders()
    {
        // The "server" certificate is issued by the test authority, and verified() hands the
        // client that authority's file, so the link is both encrypted and verified.
        startServer(u"server"_s, Offer::Available);
        tds::TdsBackend db(profile(), options(verified()));
        db.open();

        // The parameter list takes a return value and two inputs; set then fills the inputs by
        // name before the call.
        sql::ParameterList search(QList<sql::ParamSpec>{
            demo::returnValue(), demo::input(u"@carigrupid"_s, sql::TypeInfo::integer()),
            demo::input(u"@SFIELD"_s, sql::TypeInfo::byteText(200))});
        search.set(u"@carigrupid", 1);
        search.set(u"@SFIELD", u"FREN"_s);
        QVERIFY(!db.callProcedure(u"stoksearch"_s, search).resultSets.value(0).rows.isEmpty());

        sql::ParameterList dealer;
        dealer.bind(u"CODE", demo::kDemoDealerCode.toString());
        // The dealer's ID is looked up through a named bind, so the order below refers to a
        // customer that really exists in the seeded data.
        const int customerId = db.execute(u"SELECT ID FROM CARI WHERE KOD = :CODE"_s, dealer)
                                   .resultSets.value(0)
                                   .rows.value(0)
                                   .value(0)
                                   .toInt();
        // The insert procedure runs inside a transaction; @RETURNID is an input-output parameter
        // seeded with -1, so a positive value after the commit proves the procedure wrote the new
        // ID back.
        db.beginTransaction();
        sql::ParameterList order(
            QList<sql::ParamSpec>{demo::input(u"@CARIID"_s, sql::TypeInfo::integer()),
                                  demo::input(u"@FISNO"_s, sql::TypeInfo::byteText(15)),
                                  demo::input(u"@FISTAR"_s, sql::TypeInfo::dateTime()),
                                  demo::input(u"@STOKTOPLAM"_s, sql::TypeInfo::decimal(18, 4)),
                                  demo::input(u"@CARIADI"_s, sql::TypeInfo::byteText(60)),
                                  demo::inputOutput(u"@RETURNID"_s, sql::TypeInfo::integer())});
        order.set(u"@CARIID", customerId);
        order.set(u"@FISNO", u"B2B-TLS-1"_s);
        order.set(u"@FISTAR", QDateTime(QDate(2024, 9, 17), QTime(9, 0)));
        order.set(u"@STOKTOPLAM", QVariant::fromValue(sql::Decimal::fromString(u"99.5000")));
        order.set(u"@CARIADI", u"ŞİŞLİ OTO"_s);
        order.set(u"@RETURNID", -1);
        db.callProcedure(u"MB_SIPARIS_INSERT_MT_B2B"_s, order);
        db.commitTransaction();
        const int orderId = order.value(u"@RETURNID").toInt();
        QVERIFY(orderId > 0);

        // The order is read back by its returned ID over the same encrypted session, which shows
        // that the commit took effect.
        sql::ParameterList key;
        key.bind(u"ID", orderId);
        QCOMPARE(db.execute(u"SELECT FISNO FROM SIPARIS WHERE ID = :ID"_s, key)
                     .resultSets.value(0)
                     .rows.value(0)
                     .value(0)
                     .toString(),
                 u"B2B-TLS-1"_s);

        // Exactly one PRELOGIN, answered "on", and exactly one TLS handshake whose description
        // names TLS1.2.
        const QList<QJsonObject> log = readLog();
        QCOMPARE(entries(log, u"prelogin").size(), 1);
        QCOMPARE(entries(log, u"prelogin").first().value(u"answer").toString(), u"on"_s);
        QCOMPARE(entries(log, u"tls").size(), 1);
        QVERIFY(entries(log, u"tls").first().value(u"description").toString().contains(u"TLS1.2"));
        // Every entry other than the PRELOGIN and the handshake must be marked encrypted;
        // requiring at least six of them keeps the loop from passing on a nearly empty log.
        int requestsAfterLogin = 0;
        for (const QJsonObject &entry : log) {
            const QString kind = entry.value(u"kind").toString();
            if (kind == u"prelogin" || kind == u"tls")
                continue;
            QVERIFY2(entry.value(u"encrypted").toBool(), qPrintable(kind));
            ++requestsAfterLogin;
        }
        QVERIFY(requestsAfterLogin >= 6);
    }

    // Settings under which the link stands; `sessionEncrypted` says whether
    // the requests after the login travel encrypted, `loginEncrypted` the LOGIN7.
    void accepted_data()
    {
        // An empty certificate name leaves the simulator without a certificate; `fault` makes the
        // simulator misbehave during the handshake.
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<Offer>("offer");
        QTest::addColumn<sql::EncryptionOptions>("encryption");
        QTest::addColumn<bool>("loginEncrypted");
        QTest::addColumn<bool>("sessionEncrypted");
        QTest::addColumn<erpsim::HandshakeFault>("fault");

        QTest::newRow("authority of the settings") << "server" << Offer::Available << verified()
                                                   << true << true << erpsim::HandshakeFault::None;
        QTest::newRow("server forcing encryption") << "server" << Offer::Forced << verified()
                                                   << true << true << erpsim::HandshakeFault::None;
        // Default options plus trustServerCertificate, with neither a CA file nor a pin, so the
        // self-signed certificate passes only because of that flag.
        sql::EncryptionOptions trusting = mandatory();
        trusting.trustServerCertificate = true;
        QTest::newRow("self-signed, TrustServerCertificate")
            << "selfsigned" << Offer::Available << trusting << true << true
            << erpsim::HandshakeFault::None;
        // Pinning names a certificate file instead of an authority, so even a self-signed
        // certificate is accepted when it is the pinned one.
        QTest::newRow("self-signed, pinned")
            << "selfsigned" << Offer::Available << pinned(u"selfsigned"_s) << true << true
            << erpsim::HandshakeFault::None;
        QTest::newRow("authority's certificate, pinned")
            << "server" << Offer::Available << pinned(u"server"_s) << true << true
            << erpsim::HandshakeFault::None;
        sql::EncryptionOptions named = verified();
        named.hostNameInCertificate = u"erp.elsewhere.test"_s;
        QTest::newRow("HostNameInCertificate") << "wronghost" << Offer::Available << named << true
                                               << true << erpsim::HandshakeFault::None;
        // The client asks for encryption whatever the mode: a server that
        // can encrypt does so for the whole session.
        QTest::newRow("optional, server with a certificate")
            << "server" << Offer::Available << optional() << true << true
            << erpsim::HandshakeFault::None;
        // Optional settings take what the server offers, even the login alone.
        QTest::newRow("optional, server encrypting the login alone")
            << "server" << Offer::Available << optional() << true << false
            << erpsim::HandshakeFault::Downgrade;
        // A server that forces encryption under optional settings still gives a fully encrypted
        // session.
        QTest::newRow("optional, server forcing encryption")
            << "server" << Offer::Forced << optional() << true << true
            << erpsim::HandshakeFault::None;
        // With no certificate and Offer::None, neither the login nor the session is encrypted, and
        // optional settings accept that.
        QTest::newRow("optional, plain server")
            << "" << Offer::None << optional() << false << false << erpsim::HandshakeFault::None;
        QTest::newRow("off, plain server")
            << "" << Offer::None << off() << false << false << erpsim::HandshakeFault::None;
        // Off settings keep both the login and the session in clear text even when the server
        // could encrypt.
        QTest::newRow("off, server with a certificate")
            << "server" << Offer::Available << off() << false << false
            << erpsim::HandshakeFault::None;
    }

    // Opens the link under one row's settings, proves a query round trip, then checks the log
    // against the row's expected encryption.
    void accepted()
    {
        QFETCH(QString, certificate);
        QFETCH(Offer, offer);
        QFETCH(sql::EncryptionOptions, encryption);
        QFETCH(bool, loginEncrypted);
        QFETCH(bool, sessionEncrypted);
        QFETCH(erpsim::HandshakeFault, fault);

        startServer(certificate, offer, fault);
        tds::TdsBackend db(profile(), options(encryption));
        db.open();
        // A count above zero shows that a batch really crossed the link and came back with seeded
        // data.
        QCOMPARE(db.execute(u"SELECT COUNT(*) AS N FROM CARI"_s, {})
                         .resultSets.value(0)
                         .rows.value(0)
                         .value(0)
                         .toInt()
                     > 0,
                 true);
        db.close();

        const QList<QJsonObject> log = readLog();
        // Exactly one LOGIN7 must be logged, and its encrypted flag must match the row.
        const QList<QJsonObject> logins = entries(log, u"login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().value(u"encrypted").toBool(), loginEncrypted);
        // At least one batch is required, so the per-batch check below cannot pass on an empty
        // list.
        const QList<QJsonObject> batches = entries(log, u"batch");
        QVERIFY(!batches.isEmpty());
        for (const QJsonObject &batch : batches)
            QCOMPARE(batch.value(u"encrypted").toBool(), sessionEncrypted);
    }

    // Refused before the login: the message names the cause, and no LOGIN7
    // reached the server.
    void refused_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<Offer>("offer");
        QTest::addColumn<sql::EncryptionOptions>("encryption");
        QTest::addColumn<QString>("message");
        QTest::addColumn<erpsim::HandshakeFault>("fault");

        // Every certificate refusal starts with this shared prefix; each row holds the whole
        // expected message, and refused compares it exactly.
        const QString prefix = tds::tlsmessage::certificatePrefix;
        // A man in the middle answering "off" to the session's own PRELOGIN:
        // db-lib would encrypt the LOGIN7 alone and go on in clear text.
        QTest::newRow("downgraded to the login alone")
            << "server" << Offer::Available << verified() << tds::tlsmessage::loginOnly()
            << erpsim::HandshakeFault::Downgrade;
        // Verified settings against a server that cannot encrypt are refused instead of falling
        // back to clear text.
        QTest::newRow("plain server")
            << "" << Offer::None << verified() << tds::tlsmessage::notSupported
            << erpsim::HandshakeFault::None;
        QTest::newRow("expired") << "expired" << Offer::Available << verified()
                                 << prefix + u"sertifikanın süresi dolmuş."_s
                                 << erpsim::HandshakeFault::None;
        QTest::newRow("wrong host name") << "wronghost" << Offer::Available << verified()
                                         << prefix + u"sertifika \"127.0.0.1\" adına verilmemiş."_s
                                         << erpsim::HandshakeFault::None;
        QTest::newRow("self-signed")
            << "selfsigned" << Offer::Available << verified()
            << prefix + u"sertifika güvenilen bir sertifika makamınca verilmemiş."_s
            << erpsim::HandshakeFault::None;
        // Default options give neither a CA file nor a pin, so the test authority could only be
        // trusted through the system's store, and it is refused the same way as a self-signed
        // certificate.
        QTest::newRow("authority not in the system's store")
            << "server" << Offer::Available << mandatory()
            << prefix + u"sertifika güvenilen bir sertifika makamınca verilmemiş."_s
            << erpsim::HandshakeFault::None;
        // The "other" certificate comes from the same authority, yet the pin compares against one
        // file, so it is refused; the message shows the pinned path with native separators.
        QTest::newRow("pinned, another certificate of the same authority")
            << "other" << Offer::Available << pinned(u"server"_s)
            << prefix
                   + u"sunucunun sertifikası sabitlenen sertifika (%1) değil."_s.arg(
                       QDir::toNativeSeparators(m_certificates.certificate(u"server"_s)))
            << erpsim::HandshakeFault::None;
        sql::EncryptionOptions named = verified();
        named.hostNameInCertificate = u"erp.elsewhere.test"_s;
        QTest::newRow("HostNameInCertificate not in the certificate")
            << "server" << Offer::Available << named
            << prefix + u"sertifika \"erp.elsewhere.test\" adına verilmemiş."_s
            << erpsim::HandshakeFault::None;
        // Optional mode with a CA file still checks any certificate the server shows: an expired
        // one refuses the link rather than letting it go on unverified.
        sql::EncryptionOptions optionalVerified = verified();
        optionalVerified.mode = Mode::Optional;
        QTest::newRow("optional, expired certificate shown")
            << "expired" << Offer::Available << optionalVerified
            << prefix + u"sertifikanın süresi dolmuş."_s << erpsim::HandshakeFault::None;
    }

    // open must throw a DatabaseError with exactly the row's message; QFAIL catches an open that
    // returns normally.
    void refused()
    {
        QFETCH(QString, certificate);
        QFETCH(Offer, offer);
        QFETCH(sql::EncryptionOptions, encryption);
        QFETCH(QString, message);
        QFETCH(erpsim::HandshakeFault, fault);

        startServer(certificate, offer, fault);
        tds::TdsBackend db(profile(), options(encryption));
        try {
            db.open();
            QFAIL("the link must be refused");
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.message(), message);
        }
        // The log must hold a PRELOGIN, showing that the client reached the server, and no LOGIN7,
        // showing that the refusal came before any credentials were sent.
        QVERIFY(!db.isOpen());
        const QList<QJsonObject> log = readLog();
        QVERIFY(!entries(log, u"prelogin").isEmpty());
        QVERIFY(entries(log, u"login").isEmpty());
    }

    // A server that breaks the handshake costs a clear message within the
    // login time-out, never a hang.
    void brokenHandshake_data()
    {
        // brokenHandshake compares with startsWith, so the real message may carry more detail
        // after the text given here.
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<erpsim::HandshakeFault>("fault");
        QTest::addColumn<QString>("message");

        // A stalled handshake is expected to end with the login time-out's message for
        // kLoginSeconds, that is 3 seconds.
        QTest::newRow("stops mid-handshake") << "server" << erpsim::HandshakeFault::Stall
                                             << tds::tlsmessage::timedOut(kLoginSeconds);
        QTest::newRow("garbage") << "server" << erpsim::HandshakeFault::Garbage
                                 << tds::tlsmessage::handshakeFailed({});
        // No fault is injected here: the oversized certificate chain alone is expected to break
        // the handshake.
        QTest::newRow("huge chain")
            << "hugechain" << erpsim::HandshakeFault::None << tds::tlsmessage::handshakeFailed({});
    }

    // The clock starts before open, so the bound below covers the whole attempt, handshake
    // included.
    void brokenHandshake()
    {
        QFETCH(QString, certificate);
        QFETCH(erpsim::HandshakeFault, fault);
        QFETCH(QString, message);

        startServer(certificate, Offer::Available, fault);
        tds::TdsBackend db(profile(), options(verified()));
        QElapsedTimer clock;
        clock.start();
        try {
            db.open();
            QFAIL("the link must be refused");
        } catch (const sql::DatabaseError &error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        // The login time-out bounds the wait (db-lib counts it in whole seconds;
        // a loaded machine may add a little): never a hang.
        QVERIFY2(clock.elapsed() < (kLoginSeconds + 2) * 1000,
                 qPrintable(QString::number(clock.elapsed())));
        // As with the refusals, a broken handshake must leave no LOGIN7 in the log.
        QVERIFY(entries(readLog(), u"login").isEmpty());
    }

    // The server going away in the middle of an encrypted session ends the
    // relay, and db-lib reports the connection lost as over a plain link;
    // the next open makes a new encrypted session.
    void serverDropsMidSession()
    {
        startServer(u"server"_s, Offer::Available);
        tds::TdsBackend db(profile(), options(verified()));
        db.open();
        // PRELOGIN, LOGIN7 and SET TEXTSIZE were requests 1 to 3.
        erpsim::FaultPlan drop;
        // Request 4 is the SELECT 1 below, the first request after open, so the server drops the
        // link in the middle of the encrypted session.
        drop.drops.insert(4);
        m_server->addFaults(drop);
        QElapsedTimer clock;
        clock.start();
        // The drop must surface as ConnectionLostError within ten seconds, and the backend must
        // count itself closed.
        QVERIFY_THROWS_EXCEPTION(sql::ConnectionLostError, db.execute(u"SELECT 1 AS N"_s, {}));
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!db.isOpen());

        // Reopening the same backend object must work; both sessions log to the same file, so the
        // two LOGIN7 entries below must each be encrypted, showing that the second open made its
        // own handshake.
        db.open();
        QCOMPARE(db.execute(u"SELECT 2 AS N"_s, {}).resultSets.value(0).rows.value(0).value(0),
                 QVariant(2));
        const QList<QJsonObject> logins = entries(readLog(), u"login");
        QCOMPARE(logins.size(), 2);
        for (const QJsonObject &login : logins)
            QVERIFY(login.value(u"encrypted").toBool());
    }

private:
    // One value serves as the login time-out given to the client, the expected time-out message
    // and the wait bound in brokenHandshake.
    static constexpr int kLoginSeconds = 3;

    // Default-built options; the rows use them as the strict setting that has neither a CA file
    // nor a pin.
    static sql::EncryptionOptions mandatory() { return {}; }
    // Default options plus the test authority's CA file, so certificates that this authority
    // issued can verify.
    sql::EncryptionOptions verified() const
    {
        sql::EncryptionOptions options;
        options.caFile = m_certificates.caFile();
        return options;
    }
    // Pins one named test certificate and gives no CA file, so only that exact certificate is
    // accepted.
    sql::EncryptionOptions pinned(const QString &name) const
    {
        sql::EncryptionOptions options;
        options.serverCertificate = m_certificates.certificate(name);
        return options;
    }
    // Verified options in Optional mode; a certificate the server shows is still checked against
    // the test authority.
    sql::EncryptionOptions optional() const
    {
        sql::EncryptionOptions options = verified();
        options.mode = Mode::Optional;
        return options;
    }
    static sql::EncryptionOptions off()
    {
        sql::EncryptionOptions options;
        options.mode = Mode::Off;
        return options;
    }

    // The client waits 3 seconds at most for the login and 20 seconds for a query.
    static sql::BackendOptions options(const sql::EncryptionOptions &encryption)
    {
        sql::BackendOptions options;
        options.loginTimeoutSeconds = kLoginSeconds;
        options.queryTimeoutSeconds = 20;
        options.encryption = encryption;
        return options;
    }

    sql::ConnectionProfile profile() const
    {
        return {u"127.0.0.1,%1"_s.arg(m_server->port()), u"B2B"_s, kUser, kPassword};
    }

    // Replaces any running simulator; the server must listen before start, and listening fixes the
    // port that profile reads.
    void startServer(const QString &certificate, Offer offer,
                     erpsim::HandshakeFault fault = erpsim::HandshakeFault::None)
    {
        erpsim::ServerConfig config;
        config.databasePath = m_database;
        config.user = kUser;
        config.password = kPassword;
        config.logPath = m_logPath;
        // With an empty name no certificate or key path is set, so the server has nothing to
        // encrypt with, whatever the offer.
        if (!certificate.isEmpty()) {
            config.tls.certificatePath = m_certificates.certificate(certificate);
            config.tls.keyPath = m_certificates.key(certificate);
        }
        config.tls.offer = offer;
        config.tls.fault = fault;
        m_server = std::make_unique<erpsim::Server>(config);
        m_server->listen();
        m_server->start();
    }

    // Reads one JSON object per line and skips blank lines; a missing file gives an empty list,
    // and a line that is not valid JSON gives an empty object.
    QList<QJsonObject> readLog() const
    {
        QFile file(m_logPath);
        QList<QJsonObject> log;
        if (!file.open(QIODevice::ReadOnly))
            return log;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                log.append(QJsonDocument::fromJson(line).object());
        }
        return log;
    }

    // Keeps only the entries whose "kind" matches, in log order, so first() is the earliest such
    // entry.
    static QList<QJsonObject> entries(const QList<QJsonObject> &log, QStringView kind)
    {
        QList<QJsonObject> matching;
        for (const QJsonObject &entry : log) {
            if (entry.value(u"kind").toString() == kind)
                matching.append(entry);
        }
        return matching;
    }

    // Members are destroyed in reverse order, so m_server goes before the certificates and before
    // m_dir removes the files the server uses.
    QTemporaryDir m_dir;
    QString m_database;
    QString m_logPath;
    // Only ever increases, so each row's log name stays unique within the run.
    int m_logNumber = 0;
    testpki::TestCertificates m_certificates;
    std::unique_ptr<erpsim::Server> m_server;
};

QTEST_MAIN(tst_ErpSimTls)
#include "tst_erpsimtls.moc"
