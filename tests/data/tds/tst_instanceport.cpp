// The port of a named instance, as the server's browser service tells it.

#include "data/tds/instanceport.h"

#include <QTest>
#include <QUdpSocket>
#include <QtEndian>
#include <thread>

using b2b::tds::InstancePort;
using namespace std::chrono_literals;

namespace {

// The browser's answer: 0x05, the length of the text, the text.
QByteArray answer(const QByteArray &text)
{
    // Three header bytes: the answer type, then the text length as a little-endian 16-bit number;
    // a 300-byte text gives 0x2C 0x01.
    QByteArray header(3, '\0');
    header[0] = 0x05;
    qToLittleEndian<quint16>(quint16(text.size()), header.data() + 1);
    return header + text;
}

// Each instance is a run of name;value pairs ended by an empty field, so ";;" separates the two;
// the second also lists a pipe after its TCP port.
const QByteArray kTwoInstances =
    "ServerName;ERP1;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;"
    "ServerName;ERP1;InstanceName;B2B;IsClustered;No;Version;16.0.1000.6;tcp;50123;np;"
    "\\\\ERP1\\pipe\\MSSQL$B2B\\sql\\query;;";

} // namespace

class TestInstancePort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<int>("port"); // 0: none

        // The instance name is compared without letter case, and either instance is found wherever
        // it stands.
        QTest::newRow("second of two") << answer(kTwoInstances) << "B2B" << 50123;
        QTest::newRow("names in any case") << answer(kTwoInstances) << "b2b" << 50123;
        QTest::newRow("first of two") << answer(kTwoInstances) << "MSSQLSERVER" << 1433;
        QTest::newRow("not there") << answer(kTwoInstances) << "OTHER" << 0;
        // An instance without a tcp pair, or with a port that is not a number, yields no port.
        QTest::newRow("no TCP") << answer(
            "ServerName;ERP1;InstanceName;B2B;np;\\\\ERP1\\pipe\\sql\\query;;")
                                << "B2B" << 0;
        QTest::newRow("port not a number")
            << answer("ServerName;ERP1;InstanceName;B2B;tcp;x;;") << "B2B" << 0;
        // Dropping the last ten bytes leaves fewer than the header claims, and the whole answer is
        // refused.
        QTest::newRow("shorter than it says") << answer(kTwoInstances).chopped(10) << "B2B" << 0;
        // A first byte other than 0x05 is not an answer; 0x04 starts the question, as
        // lookUpAsksTheBrowser shows.
        QTest::newRow("not an answer") << QByteArray("\x04"
                                                     "B2B")
                                       << "B2B" << 0;
    }

    void fromAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, instance);
        QFETCH(int, port);
        QCOMPARE(InstancePort::fromAnswer(answer, instance).value_or(0), port);
    }

    // Asked over UDP, as the relay asks before it connects; the question
    // names the instance.
    void lookUpAsksTheBrowser()
    {
        QUdpSocket browser;
        // Port 0 lets the system pick a free port, which is handed to lookUp below.
        QVERIFY(browser.bind(QHostAddress::LocalHost, 0));
        // A socket with no thread can be pulled into another thread from there, so the worker can
        // take it over; it is released again at its end.
        browser.moveToThread(nullptr);
        QByteArray question;
        // question is written only in the worker, before join, and read only after it.
        std::thread server([&] {
            browser.moveToThread(QThread::currentThread());
            if (!browser.waitForReadyRead(5000))
                return;
            QHostAddress from;
            quint16 port = 0;
            question.resize(int(browser.pendingDatagramSize()));
            browser.readDatagram(question.data(), question.size(), &from, &port);
            browser.writeDatagram(answer(kTwoInstances), from, port);
            browser.waitForBytesWritten(1000);
            browser.moveToThread(nullptr);
        });
        // lookUp blocks until it has an answer or the deadline passes; the worker answers in the
        // meantime.
        const std::optional<int> port =
            InstancePort::lookUp(QStringLiteral("127.0.0.1"), QStringLiteral("B2B"),
                                 std::chrono::steady_clock::now() + 5s, browser.localPort());
        server.join();
        // The question is 0x04, the instance name and a closing zero byte; the explicit length of
        // 4 keeps the string at those bytes before the zero is appended.
        QCOMPARE(question, QByteArray("\x04"
                                      "B2B",
                                      4)
                               + '\0');
        QCOMPARE(port.value_or(0), 50123);
    }

    // Nobody answering costs the time given, no more.
    void lookUpEndsByTheDeadline()
    {
        // The socket is bound but never read, so the question goes unanswered and only the
        // deadline ends the lookup.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!InstancePort::lookUp(QStringLiteral("127.0.0.1"), QStringLiteral("B2B"),
                                      std::chrono::steady_clock::now() + 1500ms,
                                      silent.localPort()));
        // The lower bound sits just under the 1500 ms given and the upper bound leaves slack for a
        // busy machine.
        QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 4000,
                 qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestInstancePort)
#include "tst_instanceport.moc"
