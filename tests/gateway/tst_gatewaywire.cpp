// The gateway over the wire: client -> gateway -> ERP simulator. A TDS
// client of its own (the client's SQL Server backend, used here as a raw
// client that sends whatever it is given) logs in with the installation's
// client login or with a dealer's code and password, and the gateway runs
// what the catalogue allows the dealer and refuses the rest with its own
// server error, which leaves the session serving.

#include "data/sql/databaseerror.h"
#include "data/statements/gatewaymessages.h"
#include "data/statements/lookup.h"
#include "data/tds/batchstatement.h"
#include "data/tds/parametertypes.h"
#include "data/tds/tdsbackend.h"
#include "tests/gateway/gatewayrow.h"
#include "tools/testpki/testpki.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A request a raw client sends over its session.
using Request = std::function<void(b2b::sql::Backend &)>;
Q_DECLARE_METATYPE(Request)

namespace b2b {

using statements::Id;

namespace {

const QString kDealerCode = u"120.01"_s;
const QString kDealerPassword = u"şifre"_s;
constexpr int kOtherOrderId = 7001;
constexpr int kOwnOrderId = 7002;
constexpr int kMissingProduct = 999999;

// A plain TCP connection to the gateway on this computer; -1 when refused.
int connectedSocket(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket < 0
        || ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

sql::BackendOptions plainClient()
{
    return testing::ErpFixture::clientOptions();
}

sql::ParameterList values(std::initializer_list<std::pair<QStringView, QVariant>> named)
{
    sql::ParameterList params;
    for (const auto &[name, value] : named)
        params.bind(name, value);
    return params;
}

// One allowed request of the dealer: the number of its basket lines.
qint64 basketCount(sql::Backend &client)
{
    const sql::ExecResult result =
        client.execute(statements::text(Id::BasketCount), values({{u"PAR", 1}}));
    return result.resultSets.constFirst().rows.constFirst().constFirst().toLongLong();
}

sql::ParameterList statementParameters(const QString &code, const QString &name)
{
    sql::ParameterList params(
        data::parseParamList(statements::statement(Id::AccountStatement).parameters));
    params.set(u"@T1", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    params.set(u"@T2", QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    params.set(u"@TT1", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    params.set(u"@TT2", QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    params.set(u"@CK1", code);
    params.set(u"@CK2", code);
    params.set(u"@CA1", name);
    params.set(u"@CA2", name);
    params.set(u"@DK1", u"TL"_s);
    params.set(u"@DK2", u"TL"_s);
    return params;
}

sql::Call orderHeader(int customerId, const QString &number)
{
    sql::ParameterList params(
        data::parseParamList(statements::statement(Id::OrderHeader).parameters));
    params.set(u"@TIP", 20);
    params.set(u"@FISNO", number);
    params.set(u"@CARIID", customerId);
    params.set(u"@FISTAR", QDateTime::currentDateTime());
    return sql::Call::procedure(statements::statement(Id::OrderHeader).text, params);
}

sql::Call orderLine(int orderId, int sequence = 1, int productId = 1)
{
    sql::ParameterList params(
        data::parseParamList(statements::statement(Id::OrderLine).parameters));
    params.set(u"@SIRANO", sequence);
    params.set(u"@SIPFISTIP", 20);
    params.set(u"@SIPFISID", orderId);
    params.set(u"@KARTTIPI", u"S"_s);
    params.set(u"@KARTID", productId);
    params.set(u"@MIKTAR", 1.0);
    return sql::Call::procedure(statements::statement(Id::OrderLine).text, params);
}

} // namespace

class TestGatewayWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_erp = std::make_unique<testing::ErpFixture>(testing::kSqlServerBackend);
        m_erp->exec(u"INSERT INTO SIPARIS (ID, TIP, FISNO, CARIID, FATURAID, IRSALIYEID) VALUES "
                    "(%1, 20, 'B2B-2-0001', 2, -1, -1)"_s.arg(kOtherOrderId));
        m_erp->exec(u"INSERT INTO AKS_BASKET (ID, STOKID, CARIID, MIKTAR, FIYAT, ONAY) VALUES "
                    "(501, 1, 1, 2, 10, 1), (502, 1, 2, 3, 10, 1)"_s);
        gateway::GatewayConfig config = testing::gatewayConfig(m_erp->profile());
        config.logPath = m_dir.filePath(u"gateway.log"_s);
        m_gateway = testing::startGateway(config);
    }

    void cleanup()
    {
        m_gateway.reset();
        m_erp.reset();
    }

    // What a dealer's session may do: read and write its own data, in
    // batches and transactions, and call the catalogue's procedures (also
    // with an empty text, which travels as a statement).
    void dealerIsServed()
    {
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        QCOMPARE(basketCount(client), 1);

        const sql::ExecResult customer =
            client.execute(statements::text(Id::CustomerByCode), values({{u"CODE", kDealerCode}}));
        QCOMPARE(customer.resultSets.constFirst().rows.size(), 1);

        sql::ParameterList search(
            data::parseParamList(statements::statement(Id::WordSearch).parameters));
        search.set(u"@carigrupid", 1);
        search.set(u"@SFIELD", QString());
        client.callProcedure(statements::statement(Id::WordSearch).text, search);

        client.beginTransaction();
        QList<sql::Call> calls{
            sql::Call::statement(statements::text(Id::BasketCount), values({{u"PAR", 1}})),
            sql::Call::statement(statements::text(Id::BasketLineDelete), values({{u"ID", 501}})),
        };
        const QList<sql::ExecResult> results = client.executeBatch(calls);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[1].rowsAffected, 1);
        client.commitTransaction();
        QCOMPARE(basketCount(client), 0);
    }

    // A batch whose middle call fails at the ERP: the gateway sends the
    // batch it compared to the ERP in one request, as the client's writer
    // writes it; the client gets the ERP's own error, the call before the
    // failure stays done (no transaction), the one after it never ran, and
    // both sessions go on serving.
    void batchFailingInItsMiddleCall()
    {
        m_erp->exec(u"INSERT INTO SIPARIS (ID, TIP, FISNO, CARIID, FATURAID, IRSALIYEID) VALUES "
                    "(%1, 20, 'B2B-1-0001', 1, -1, -1)"_s.arg(kOwnOrderId));
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        m_erp->exec(u"INSERT INTO STOK (ID, KOD, ADI, KDVID) VALUES (1, 'P1', 'ÜRÜN 1', 1)"_s);
        QList<sql::Call> calls{orderLine(kOwnOrderId, 1),
                               orderLine(kOwnOrderId, 2, kMissingProduct),
                               orderLine(kOwnOrderId, 3)};
        tds::BatchWriter writer;
        for (const sql::Call &call : std::as_const(calls))
            QVERIFY(writer.append(call));
        const tds::BatchStatement written = writer.batch();
        const qsizetype forwardedBefore = m_erp->requests().size();
        try {
            client.executeBatch(calls);
            QFAIL("the batch ran past its failing call");
        } catch (const sql::DatabaseError &error) {
            QVERIFY(error.serverNumber() != statements::kRefusedNumber);
            QVERIFY2(error.message().contains(u"(ID %1)"_s.arg(kMissingProduct)),
                     qPrintable(error.message()));
        }
        QList<QJsonObject> batches = m_erp->requests().mid(forwardedBefore);
        batches.removeIf([](const QJsonObject &forwarded) {
            return !forwarded.value(u"statement"_s).toString().startsWith(u"SET XACT_ABORT ON;");
        });
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches.constFirst().value(u"statement"_s).toString(), written.statement);
        QCOMPARE(batches.constFirst().value(u"params"_s).toString(),
                 tds::parameterDeclarations(written.parameters));
        QCOMPARE(m_erp
                     ->scalar(u"SELECT GROUP_CONCAT(SIRANO) FROM SIP_HAR WHERE FISID=%1"_s.arg(
                         kOwnOrderId))
                     .toString(),
                 u"1"_s);
        QVERIFY(!gatewayLog().contains(u"refused"_s));
        QCOMPARE(basketCount(client), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("reason"); // as the log gives it
        QTest::newRow("every customer's row")
            << Request([](sql::Backend &c) { c.execute(u"SELECT * FROM CARI"_s, {}); })
            << u"statement not in the catalogue"_s;
        QTest::newRow("another customer's row") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::CustomerByCode), values({{u"CODE", u"120.02"_s}}));
        }) << u"login.customer: customer code of another customer in CODE"_s;
        QTest::newRow("a statement appended") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::CustomerByCode) + u"; DELETE FROM SIPARIS"_s,
                      values({{u"CODE", kDealerCode}}));
        }) << u"statement not in the catalogue"_s;
        QTest::newRow("a stacked batch") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::BannerCount) + u"; SELECT * FROM CARI"_s, {});
        }) << u"statement not in the catalogue"_s;
        QTest::newRow("a procedure not in the catalogue") << Request([](sql::Backend &c) {
            sql::ParameterList params({{u"@loginame"_s, sql::TypeInfo::text(20)}});
            params.set(u"@loginame", u"sa"_s);
            c.callProcedure(u"sp_who"_s, params);
        }) << u"procedure not in the catalogue: sp_who"_s;
        QTest::newRow("another customer's statement") << Request([](sql::Backend &c) {
            sql::ParameterList params = statementParameters(u"120.02"_s, u"BAŞKA OTO"_s);
            c.callProcedure(u"IHC_EKSTRE"_s, params);
        }) << u"account.statement: customer code of another customer in CK1"_s;
        QTest::newRow("another customer's basket") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::BasketLines),
                      values({{u"CID", 2}, {u"CGI", QVariant()}}));
        }) << u"data.basket: customer ID of another customer in CID"_s;
        QTest::newRow("another customer's orders") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::MyOrders), values({{u"CAR", 2}}));
        }) << u"orders.mine: customer ID of another customer in CAR"_s;
        QTest::newRow("another customer's order lines") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::OrderLines), values({{u"ID", kOtherOrderId}}));
        }) << u"data.orderlines: order of another customer in ID"_s;
        QTest::newRow("another customer's basket line") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::BasketLineDelete), values({{u"ID", 502}}));
        }) << u"catalogue.basketdelete: basket line of another customer in ID"_s;
        QTest::newRow("another customer's password") << Request([](sql::Backend &c) {
            c.execute(statements::text(Id::PasswordChange),
                      values({{u"PASS", u"x"_s}, {u"ID", 2}}));
        }) << u"account.password: customer ID of another customer in ID"_s;
        QTest::newRow("an order with another customer's ID") << Request([](sql::Backend &c) {
            QList<sql::Call> calls{orderHeader(2, u"B2B-2-0009"_s),
                                   sql::Call::statement(statements::text(Id::BannerCount))};
            c.executeBatch(calls);
        }) << u"orders.header: customer ID of another customer in CARIID"_s;
        QTest::newRow("an order line under another customer's order")
            << Request([](sql::Backend &c) {
                   sql::Call line = orderLine(kOtherOrderId);
                   c.callProcedure(line.text, line.params);
               })
            << u"orders.line: order of another customer in SIPFISID"_s;
        QTest::newRow("a second transaction") << Request([](sql::Backend &c) {
            c.beginTransaction();
            c.execute(statements::text(Id::BeginTransaction), {});
        }) << u"a second transaction"_s;
    }

    // Each refused request is answered with the gateway's own error and
    // logged, reaches the ERP not at all, and leaves the session serving.
    void refusals()
    {
        QFETCH(Request, request);
        QFETCH(QString, reason);
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        const qsizetype forwardedBefore = m_erp->requests().size();
        try {
            request(client);
            QFAIL("the request was run");
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.serverNumber(), statements::kRefusedNumber);
            QCOMPARE(error.message(), statements::kRefusedText.toString());
        }
        // Only the gateway's own look-ups, the dealer's own row read again
        // and the data layer's session statements reached the ERP.
        for (const QJsonObject &forwarded : m_erp->requests().mid(forwardedBefore)) {
            const QString text = forwarded.value(u"statement"_s).toString();
            const auto found = statements::findStatement(text, statements::Form::Server);
            QVERIFY2(found
                         && (found->statement->scope == statements::Scope::Gateway
                             || found->statement->scope == statements::Scope::Session
                             || found->statement->id == Id::CustomerByCode),
                     qPrintable(text));
            if (found->statement->id == Id::CustomerByCode) {
                const QJsonArray parameters = forwarded.value(u"parameters"_s).toArray();
                QCOMPARE(parameters.first()[u"value"].toString(), kDealerCode);
            }
        }
        client.rollbackTransaction();
        QCOMPARE(basketCount(client), 1);
        const QJsonObject logged =
            QJsonDocument::fromJson(gatewayLog().trimmed().split(u'\n').constLast().toUtf8())
                .object();
        QCOMPARE(logged.value(u"event"_s).toString(), u"refused"_s);
        QCOMPARE(logged.value(u"dealer"_s).toString(), kDealerCode);
        QCOMPARE(logged.value(u"reason"_s).toString(), reason);
        QCOMPARE(logged.value(u"digest"_s).toString().size(), 16);
    }

    // Before "Giriş" the installation's client login runs only what the
    // login dialog needs: the session opens, and nothing of the ERP's data
    // is read.
    void clientLoginReadsNothing()
    {
        tds::TdsBackend client({testing::gatewayAddress(*m_gateway),
                                {},
                                testing::kClientUser,
                                testing::kClientPassword},
                               plainClient());
        client.open();
        for (const QString &text : {u"SELECT * FROM CARI"_s, statements::text(Id::Brands)}) {
            QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, client.execute(text, {}));
        }
        QVERIFY_THROWS_EXCEPTION(
            sql::DatabaseError,
            client.execute(statements::text(Id::CustomerByCode), values({{u"CODE", kDealerCode}})));
        // Still served: the session statements of the data layer.
        client.execute(statements::text(Id::SessionTextSize), {});
    }

    void loginsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("number");
        QTest::newRow("unknown code")
            << u"120.99"_s << kDealerPassword << statements::kUnknownCustomerNumber;
        QTest::newRow("wrong password")
            << kDealerCode << u"Şifre"_s << statements::kWrongPasswordNumber;
        QTest::newRow("password with a blank")
            << kDealerCode << kDealerPassword + u' ' << statements::kWrongPasswordNumber;
        QTest::newRow("another customer's password")
            << kDealerCode << u"başka"_s << statements::kWrongPasswordNumber;
    }

    void loginsRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(int, number);
        tds::TdsBackend client({testing::gatewayAddress(*m_gateway), {}, code, password},
                               plainClient());
        try {
            client.open();
            QFAIL("logged in");
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.serverNumber(), number);
        }
        QVERIFY(gatewayLog().contains(u"\"event\":\"login failed\""_s));
    }

    // Bytes that are no TDS, a message far over the size limit and a
    // handshake left half done end their own connection only.
    void brokenConnectionsLeaveOthersServed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray(4096, '\xE7');
        QByteArray huge(8, '\0');
        huge[0] = char(0x01);
        huge[1] = char(0x00); // not the last packet: the message would go on
        huge[2] = char(0x10);
        huge[3] = char(0x00);
        QTest::newRow("a message that never ends") << huge + QByteArray(0x1000 - 8, 'x');
        // A PRELOGIN (version, no encryption), answered, and no LOGIN7 after it.
        QTest::newRow("a login left half done") << QByteArray::fromHex("1201001a00000100"
                                                                       "00000b0006"
                                                                       "0100110001"
                                                                       "ff"
                                                                       "0f0007d00000"
                                                                       "02");
    }

    void brokenConnectionsLeaveOthersServed()
    {
        QFETCH(QByteArray, bytes);
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        QTcpSocket broken;
        broken.connectToHost(u"127.0.0.1"_s, m_gateway->port());
        QVERIFY(broken.waitForConnected(5000));
        broken.write(bytes);
        QVERIFY(broken.waitForBytesWritten(5000));
        QCOMPARE(basketCount(client), 1);
        tds::TdsBackend another(dealerLogin(), plainClient());
        another.open();
        QCOMPARE(basketCount(another), 1);
    }

    // A request of 100 MB is not read to its end: past the size limit the
    // gateway closes that connection, and serves the others.
    void oversizedRequestEndsItsConnectionOnly()
    {
        const int socket = connectedSocket(m_gateway->port());
        QVERIFY(socket >= 0);
        QByteArray packet(32768, 'x');
        packet[0] = char(0x01); // a batch
        packet[1] = char(0x00); // not its last packet
        qToBigEndian<quint16>(quint16(packet.size()), packet.data() + 2);
        qint64 sent = 0;
        while (sent < 100LL * 1024 * 1024) {
            const ssize_t n =
                ::send(socket, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(socket);
        QVERIFY2(sent < 100LL * 1024 * 1024, "the gateway read the whole request");
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        QCOMPARE(basketCount(client), 1);
    }

    // A thousand connections that never log in leave a dealer served.
    void silentConnectionsLeaveOthersServed()
    {
        QList<int> silent;
        for (int i = 0; i < 1000; ++i) {
            const int socket = connectedSocket(m_gateway->port());
            QVERIFY(socket >= 0);
            silent.append(socket);
        }
        tds::TdsBackend client(dealerLogin(), plainClient());
        client.open();
        QCOMPARE(basketCount(client), 1);
        for (const int socket : std::as_const(silent))
            ::close(socket);
    }

    // After a few failed logins of a code, or from one address, the gateway
    // checks no password of either for a while, not even the right one.
    void failedLoginsPause()
    {
        gateway::GatewayConfig config = testing::gatewayConfig(m_erp->profile());
        config.failedLoginsAllowed = 3;
        config.loginPause = std::chrono::seconds(2);
        config.logPath = m_dir.filePath(u"limits.log"_s);
        const std::unique_ptr<gateway::GatewayServer> limited = testing::startGateway(config);
        const auto login = [&](const QString &code, const QString &password) {
            tds::TdsBackend client({testing::gatewayAddress(*limited), {}, code, password},
                                   plainClient());
            try {
                client.open();
                return 0;
            } catch (const sql::DatabaseError &error) {
                return error.serverNumber();
            }
        };
        for (int attempt = 0; attempt < 3; ++attempt)
            QCOMPARE(login(kDealerCode, u"yanlış"_s), statements::kWrongPasswordNumber);
        QCOMPARE(login(kDealerCode, kDealerPassword), statements::kLoginPausedNumber);
        // The address waits as well, whatever code it tries.
        QCOMPARE(login(u"120.02"_s, u"başka"_s), statements::kLoginPausedNumber);
        QTest::qWait(2200);
        QCOMPARE(login(kDealerCode, kDealerPassword), 0);
    }

    // A dealer has only so many sessions open; a closed one makes room.
    void sessionsPerDealer()
    {
        gateway::GatewayConfig config = testing::gatewayConfig(m_erp->profile());
        config.sessionsPerDealer = 2;
        const std::unique_ptr<gateway::GatewayServer> limited = testing::startGateway(config);
        const sql::ConnectionProfile dealer{
            testing::gatewayAddress(*limited), {}, kDealerCode, kDealerPassword};
        tds::TdsBackend first(dealer, plainClient());
        tds::TdsBackend second(dealer, plainClient());
        tds::TdsBackend third(dealer, plainClient());
        first.open();
        second.open();
        try {
            third.open();
            QFAIL("a third session was opened");
        } catch (const sql::DatabaseError &error) {
            QCOMPARE(error.serverNumber(), statements::kTooManySessionsNumber);
        }
        first.close();
        // The gateway sees the close when the connection ends.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                try {
                    third.open();
                    return true;
                } catch (const sql::DatabaseError &) {
                    return false;
                }
            }(),
            5000);
        QCOMPARE(basketCount(third), 1);
    }

    // A session silent too long is closed; the client finds it lost and
    // opens a new one.
    void idleSessionIsClosed()
    {
        gateway::GatewayConfig config = testing::gatewayConfig(m_erp->profile());
        config.idleTimeout = std::chrono::seconds(1);
        const std::unique_ptr<gateway::GatewayServer> limited = testing::startGateway(config);
        tds::TdsBackend client(
            {testing::gatewayAddress(*limited), {}, kDealerCode, kDealerPassword}, plainClient());
        client.open();
        QCOMPARE(basketCount(client), 1);
        QTest::qWait(1800);
        try {
            basketCount(client);
            QFAIL("the idle session was still served");
        } catch (const sql::DatabaseError &error) {
            QVERIFY(error.isConnectionLost());
        }
        client.open();
        QCOMPARE(basketCount(client), 1);
    }

    // With a certificate every session is encrypted; the client verifies
    // the gateway's certificate as it would the ERP's.
    void encryptedSession()
    {
        QTemporaryDir certificates;
        const testpki::TestCertificates files =
            testpki::writeTestCertificates(certificates.path(), false);
        gateway::GatewayConfig config = testing::gatewayConfig(m_erp->profile());
        config.encrypt = true;
        config.certificatePath = files.certificate(u"server"_s);
        config.keyPath = files.key(u"server"_s);
        const std::unique_ptr<gateway::GatewayServer> encrypted = testing::startGateway(config);
        sql::BackendOptions options;
        options.encryption.caFile = files.caFile();
        tds::TdsBackend client(
            {u"localhost,%1"_s.arg(encrypted->port()), {}, kDealerCode, kDealerPassword}, options);
        client.open();
        QCOMPARE(basketCount(client), 1);
    }

private:
    sql::ConnectionProfile dealerLogin() const
    {
        return {testing::gatewayAddress(*m_gateway), {}, kDealerCode, kDealerPassword};
    }

    QString gatewayLog() const
    {
        QFile file(m_dir.filePath(u"gateway.log"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<gateway::GatewayServer> m_gateway;
};

} // namespace b2b

QTEST_GUILESS_MAIN(b2b::TestGatewayWire)
#include "tst_gatewaywire.moc"
