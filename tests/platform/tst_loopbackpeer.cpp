// The relay accepts db-lib's connection only: a connection to its port
// from another program on this computer is told apart from our own.

#include "platform/loopbackpeer.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestLoopbackPeer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownConnection()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(client.waitForConnected(5000));
        QVERIFY(listener.waitForNewConnection(5000));
        QTcpSocket *accepted = listener.nextPendingConnection();
        QVERIFY(b2b::platform::isOwnLoopbackPeer(int(accepted->socketDescriptor())));
    }

    void anotherProgramsConnection()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        // A shell holding a connection to the port for a while.
        QProcess other;
        other.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; sleep 5").arg(listener.serverPort())});
        QVERIFY(other.waitForStarted(5000));
        QVERIFY(listener.waitForNewConnection(5000));
        QTcpSocket *accepted = listener.nextPendingConnection();
        QVERIFY(!b2b::platform::isOwnLoopbackPeer(int(accepted->socketDescriptor())));
        other.kill();
        other.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestLoopbackPeer)
#include "tst_loopbackpeer.moc"
