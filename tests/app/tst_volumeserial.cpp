/*
 * Data-driven Qt tests for the platform volume-serial helpers: formatting a 32-bit serial as text,
 * deriving a serial from a filesystem UUID string, and looking up the serial of a folder that does
 * not exist. Each `_data` slot declares columns and rows, and QTest runs the matching slot once
 * per row. QFETCH reads the input column, and QTEST compares the helper's result with the expected
 * column by name.
 */
#include "platform/volumeserial.h"

#include <QTest>

using namespace b2b;

class TestVolumeSerial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formattedAsEightUpperCaseDigits_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("0A1B2C3D") << quint32(0x0A1B2C3D) << QStringLiteral("0A1B2C3D");
        // Short values are zero-padded to eight digits, so 0x1F becomes "0000001F".
        QTest::newRow("1F") << quint32(0x1F) << QStringLiteral("0000001F");
        QTest::newRow("zero") << quint32(0) << QStringLiteral("00000000");
        QTest::newRow("all bits") << quint32(0xFFFFFFFF) << QStringLiteral("FFFFFFFF");
        QTest::newRow("lower-case digits upper-cased")
            << quint32(0xDEADBEEF) << QStringLiteral("DEADBEEF");
    }
    void formattedAsEightUpperCaseDigits()
    {
        QFETCH(quint32, serial);
        QTEST(platform::formatVolumeSerial(serial), "text");
    }

    void serialFromUuid_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<std::optional<quint32>>("serial");
        // A dashed eight-digit FAT form reads straight through, so "1234-ABCD" gives 0x1234ABCD.
        QTest::newRow("FAT: the serial itself")
            << QStringLiteral("1234-ABCD") << std::optional<quint32>(0x1234ABCD);
        // Sixteen digits keep only the last eight, so "...4e5f6071" gives 0x4E5F6071.
        QTest::newRow("NTFS: its low 32 bits")
            << QStringLiteral("0a1b2c3d4e5f6071") << std::optional<quint32>(0x4E5F6071);
        // A long UUID also keeps its last eight hex digits, "456789ab", whatever comes before.
        QTest::newRow("ext4: the last eight digits")
            << QStringLiteral("c9a5e0f2-7d4b-4b1e-9f3a-0123456789ab")
            << std::optional<quint32>(0x456789AB);
        // These rows expect an empty optional rather than a zero serial.
        QTest::newRow("too short") << QStringLiteral("12-AB") << std::optional<quint32>();
        QTest::newRow("not hexadecimal") << QStringLiteral("1234-ABCG") << std::optional<quint32>();
        QTest::newRow("empty") << QString() << std::optional<quint32>();
    }
    void serialFromUuid()
    {
        QFETCH(QString, uuid);
        QTEST(platform::serialFromUuid(uuid), "serial");
    }

    void missingFolderHasNoSerial()
    {
        // A path that does not exist must give no serial at all, not a default value.
        QCOMPARE(platform::volumeSerialOf(QStringLiteral("/nonexistent/b2b-folder")),
                 std::optional<quint32>());
    }
};

QTEST_MAIN(TestVolumeSerial)
#include "tst_volumeserial.moc"
