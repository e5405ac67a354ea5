// The packet framing and the PRELOGIN option table both ends of the link
// share: what one side writes the other reads back, and a table that points
// outside its message is refused rather than read out of bounds.

#include "data/tds/wire/packets.h"
#include "data/tds/wire/prelogintable.h"

#include <QTest>

using namespace b2b::tdswire;

class tst_TdsWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsComeBackAsWritten()
    {
        // The threadId entry carries an empty value, so the table must hold a zero-length value
        // and still return it; the values add 6 + 1 + 0 = 7 bytes after the entries.
        const QList<prelogin::Option> options{
            {prelogin::option::version, QByteArray("\x10\x00\x03\xE8\x00\x00", 6)},
            {prelogin::option::encryption, QByteArray(1, char(prelogin::encryption::on))},
            {prelogin::option::threadId, QByteArray()},
        };
        const QByteArray message = prelogin::writeTable(options);
        // Three entries of five bytes and the terminator, then the values.
        QCOMPARE(message.size(), 3 * 5 + 1 + 7);
        // readTable yields an empty result when it refuses a message; a usable one holds the
        // entries in the order they were written.
        const auto read = prelogin::readTable(message);
        QVERIFY(read);
        QCOMPARE(read->size(), 3);
        for (qsizetype i = 0; i < options.size(); ++i) {
            QCOMPARE(read->at(i).token, options[i].token);
            QCOMPARE(read->at(i).value, options[i].value);
        }
    }

    void brokenTablesAreRefused_data()
    {
        // Each row is a message readTable must refuse; the test checks only that nothing comes
        // back, not which check stopped it.
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no terminator") << QByteArray("\x01\x00\x05\x00\x00", 5);
        QTest::newRow("entry cut short") << QByteArray("\x01\x00\x06", 3);
        QTest::newRow("value past the end") << QByteArray("\x01\x00\x06\x00\x04\xFF\x01", 7);
        QTest::newRow("offset past the end") << QByteArray("\x01\xFF\xF0\x00\x01\xFF", 6);
    }
    void brokenTablesAreRefused()
    {
        QFETCH(QByteArray, message);
        QVERIFY(!prelogin::readTable(message));
    }

    void packetsSplitAtTheSizeAndMarkTheLast_data()
    {
        QTest::addColumn<qsizetype>("payloadSize");
        QTest::addColumn<qsizetype>("packetSize");
        QTest::addColumn<int>("packets");
        // An empty payload still makes one packet, a header alone, and that packet is marked as
        // the last.
        QTest::newRow("empty message") << qsizetype(0) << qsizetype(4096) << 1;
        // At a packet size of 4096, 4088 payload bytes fit in one packet and 4089 need a second,
        // so the header's bytes count against the packet size.
        QTest::newRow("one full packet") << qsizetype(4088) << qsizetype(4096) << 1;
        QTest::newRow("one byte over") << qsizetype(4089) << qsizetype(4096) << 2;
        // At 100 bytes a 1000-byte payload would need far more than two packets; two shows the
        // size was raised to 512.
        QTest::newRow("size below 512 counts as 512") << qsizetype(1000) << qsizetype(100) << 2;
    }
    void packetsSplitAtTheSizeAndMarkTheLast()
    {
        QFETCH(qsizetype, payloadSize);
        QFETCH(qsizetype, packetSize);
        QFETCH(int, packets);
        const QByteArray payload(payloadSize, 'x');
        const QByteArray wire = packetize(0x12, payload, packetSize);

        QByteArray joined;
        int count = 0;
        // Steps from packet to packet by the length each header gives; that length includes the
        // header, so the payload is length minus kHeaderSize.
        for (qsizetype at = 0; at < wire.size();) {
            const QByteArrayView header = QByteArrayView(wire).sliced(at, kHeaderSize);
            const quint16 length = packetLength(header);
            QCOMPARE(quint8(header[0]), quint8(0x12));
            QCOMPARE(quint8(header[6]), quint8(++count)); // numbered from 1
            // Only the packet ending exactly at the end of the buffer may carry kEndOfMessage in
            // its status byte.
            const bool last = at + length == wire.size();
            QCOMPARE(bool(quint8(header[1]) & kEndOfMessage), last);
            joined += wire.sliced(at + kHeaderSize, length - kHeaderSize);
            at += length;
        }
        QCOMPARE(count, packets);
        // The joined payloads must equal the original, so no byte is lost or repeated where the
        // payload was split.
        QCOMPARE(joined, payload);
    }
};

QTEST_GUILESS_MAIN(tst_TdsWire)
#include "tst_tdswire.moc"
