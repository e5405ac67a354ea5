/*
 * Plays the server half of a TDS login on a local TCP port to check what TdsBackend puts into its
 * LOGIN7 record and how it reports a refusal. RefusingServer starts listening when it is built;
 * serveOnce then runs the client callback on the test thread while a std::thread accepts one
 * connection, answers the pre-login, captures and parses the LOGIN7 and replies with an ERROR and
 * a DONE token. The test then compares the parsed LoginRecord and the caught DatabaseError with
 * the profile and options it gave the backend.
 */
#include "data/sql/databaseerror.h"
#include "data/tds/tdsbackend.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <thread>

using namespace b2b;

namespace {

// What the client put into its LOGIN7 record.
struct LoginRecord {
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    QString hostName;
    QString userName;
    QString appName;
    QString database;
    // Stays false unless parseLogin ran, so the test can tell a captured login from a server that
    // timed out or lost the client.
    bool received = false;
};

QByteArray utf16(const QString &text)
{
    // Copies the QString's UTF-16 code units as raw bytes, two per character, with no terminator,
    // as the length-prefixed TDS text fields take them.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Wraps a payload in the 8-byte TDS packet header: the type, a status byte, the big-endian total
// length and four more header bytes.
QByteArray packet(quint8 type, const QByteArray &payload)
{
    QByteArray header(8, '\0');
    header[0] = char(type);
    header[1] = 1; // last packet of the message
    // The length counts the header too, so a 20-byte payload is sent as 28; quint16 limits one
    // packet to 65535 bytes.
    qToBigEndian<quint16>(quint16(payload.size() + 8), header.data() + 2);
    header[6] = 1;
    return header + payload;
}

std::optional<QByteArray> readPacket(QTcpSocket &socket)
{
    // Loops because one read may return fewer bytes than asked for; each wait allows 5 seconds,
    // and a timeout gives nullopt rather than a partial buffer.
    auto readExactly = [&socket](qint64 size) -> std::optional<QByteArray> {
        QByteArray data;
        while (data.size() < size) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
                return std::nullopt;
            data += socket.read(size - data.size());
        }
        return data;
    };
    const std::optional<QByteArray> header = readExactly(8);
    if (!header)
        return std::nullopt;
    // Bytes 2 and 3 hold the big-endian packet length including the header, so subtracting 8
    // leaves the payload size; only one packet is read.
    return readExactly(qFromBigEndian<quint16>(header->constData() + 2) - 8);
}

// The server's answer to a refused login: an ERROR token and a final DONE.
QByteArray loginRefusal(int number, const QString &text)
{
    // The token body is built first so that its byte length can be written in front of it: number,
    // state, severity, then the length-prefixed message.
    QByteArray token;
    token.resize(6);
    qToLittleEndian<qint32>(number, token.data());
    token[4] = 1;  // state
    token[5] = 14; // severity
    QByteArray length(2, '\0');
    // The message length counts UTF-16 characters, not bytes: the 29-character refusal is written
    // as 29 and followed by 58 bytes.
    qToLittleEndian<quint16>(quint16(text.size()), length.data());
    token += length + utf16(text);
    token += char(4) + utf16(QStringLiteral("ERP1")); // server name
    token += char(0);                                 // procedure name
    token += QByteArray(4, '\0');                     // line number

    // 0xAA opens an ERROR token, followed by the body length in bytes, unlike the character count
    // inside the body.
    QByteArray error(1, char(0xAA));
    QByteArray tokenLength(2, '\0');
    qToLittleEndian<quint16>(quint16(token.size()), tokenLength.data());
    error += tokenLength + token;
    // The DONE token is 0xFD followed by status, current command and row count, 13 bytes in all;
    // everything except the status stays zero.
    QByteArray done(13, '\0');
    done[0] = char(0xFD);
    done[1] = 2; // DONE_ERROR
    return error + done;
}

// Plays the server side of one refused login: answers the pre-login
// without encryption, reads the LOGIN7 record and refuses it.
class RefusingServer {
public:
    RefusingServer(int number, QString text)
        : m_number(number)
        , m_text(std::move(text))
    {
        // Port 0 lets the system pick a free port; a failed listen leaves serverPort() at 0, which
        // the test checks first.
        m_listener.listen(QHostAddress::LocalHost, 0);
        m_port = m_listener.serverPort();
        // Leaving the listener with no thread affinity lets serve() pull it onto the server
        // thread, because a QObject without a thread can be moved from any thread, and the
        // blocking waits of QTcpServer run on the thread it belongs to.
        m_listener.moveToThread(nullptr);
    }

    quint16 port() const { return m_port; }

    // Serves one client on a thread of its own, because dbopen() blocks.
    LoginRecord serveOnce(const std::function<void()> &client)
    {
        // record is written on the server thread and read only after join(), which orders the
        // write before the read.
        LoginRecord record;
        std::thread server([this, &record] { serve(record); });
        // The listener was already listening before the thread started, so a connection made
        // before serve() starts waiting stays in the backlog, and the start-up order of the two
        // threads does not matter.
        client();
        server.join();
        return record;
    }

private:
    void serve(LoginRecord &record)
    {
        m_listener.moveToThread(QThread::currentThread());
        // Every failure just returns, leaving record.received false, which the test's first check
        // catches.
        if (!m_listener.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> socket(m_listener.nextPendingConnection());
        if (!readPacket(*socket))
            return;
        // VERSION (6 bytes) and ENCRYPTION = not supported.
        const QByteArray preLogin = QByteArray::fromHex("00000b0006"
                                                        "0100110001"
                                                        "ff"
                                                        "0f0007d00000"
                                                        "02");
        socket->write(packet(4, preLogin));
        socket->flush();
        const std::optional<QByteArray> login = readPacket(*socket);
        if (!login)
            return;
        // The record is captured before the refusal is sent, so it holds what the client sent even
        // though the login fails.
        record = parseLogin(*login);
        socket->write(packet(4, loginRefusal(m_number, m_text)));
        socket->flush();
        // Waits up to 5 seconds for the client to drop the connection before the socket is
        // destroyed at the end of this scope.
        socket->waitForDisconnected(5000);
    }

    static LoginRecord parseLogin(const QByteArray &login)
    {
        // Each LOGIN7 text field is described by two little-endian 16-bit values at a fixed
        // offset: its start, counted from the beginning of the record, and its length in
        // characters.
        auto field = [&login](int offset) {
            const auto start = qFromLittleEndian<quint16>(login.constData() + offset);
            const auto characters = qFromLittleEndian<quint16>(login.constData() + offset + 2);
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(login.constData() + start),
                                      characters);
        };
        LoginRecord record;
        // After the record's 4-byte total length come the TDS version and the requested packet
        // size.
        record.tdsVersion = qFromLittleEndian<quint32>(login.constData() + 4);
        record.packetSize = qFromLittleEndian<quint32>(login.constData() + 8);
        // The pair at offset 44 between user and application belongs to the password, which is not
        // read here.
        record.hostName = field(36);
        record.userName = field(40);
        record.appName = field(48);
        record.database = field(68);
        record.received = true;
        return record;
    }

    QTcpServer m_listener;
    quint16 m_port = 0;
    int m_number;
    QString m_text;
};

} // namespace

// The login as a server sees it, and a refusal as the user reads it.
class TestTdsLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedLoginShowsServerText()
    {
        const QString refusal = QStringLiteral("Login failed for user 'bayi'.");
        RefusingServer server(18456, refusal);
        QVERIFY(server.port() != 0);

        sql::BackendOptions options;
        options.loginTimeoutSeconds = 5;
        options.packetSize = 8192;
        options.applicationName = QStringLiteral("B2B");
        // A non-ASCII workstation name checks that the host name reaches the server intact as
        // UTF-16.
        options.workstation = QStringLiteral("ŞUBE-PC1");
        options.encryption.mode = sql::EncryptionOptions::Mode::Off; // a plain test server
        // The server text uses the address,port form that DataSource::parse accepts, aimed at the
        // port the listener was given.
        tds::TdsBackend backend(
            sql::ConnectionProfile{QStringLiteral("127.0.0.1,%1").arg(server.port()),
                                   QStringLiteral("ERPDB"), QStringLiteral("bayi"),
                                   QStringLiteral("gizli")},
            options);

        std::optional<sql::DatabaseError> error;
        // Catching inside the lambda lets serveOnce reach join(); an exception escaping it would
        // destroy a joinable std::thread, which calls std::terminate.
        const LoginRecord login = server.serveOnce([&] {
            try {
                backend.open();
            } catch (const sql::DatabaseError &e) {
                error = e;
            }
        });

        QVERIFY(login.received);
        QCOMPARE(login.tdsVersion, 0x74000004u); // TDS 7.4
        QCOMPARE(login.packetSize, 8192u);
        QCOMPARE(login.hostName, QStringLiteral("ŞUBE-PC1"));
        QCOMPARE(login.userName, QStringLiteral("bayi"));
        QCOMPARE(login.appName, QStringLiteral("B2B"));
        QCOMPARE(login.database, QStringLiteral("ERPDB"));

        QVERIFY(error.has_value());
        // The message is a fixed prefix followed by the server's own text unchanged, and
        // serverNumber carries the 18456 sent in the ERROR token.
        QCOMPARE(error->message(),
                 QStringLiteral("Veritabanı sunucusuna bağlanılamadı: ") + refusal);
        QCOMPARE(error->serverNumber(), 18456);
        // A refused login must leave the backend closed, so the caller does not take a failed
        // session for an open one.
        QVERIFY(!backend.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTdsLogin)
#include "tst_tdslogin.moc"
