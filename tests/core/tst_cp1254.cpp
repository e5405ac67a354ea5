/*
 * Checks the CP1254 codec. encodeCp1254 returns bytes, an ok flag and the index of the first
 * character it cannot map; decodeCp1254 and cp1254ToUnicode go the other way. The tests cover the
 * Turkish letters, the 0x80–0x9F range from a table, a round trip of all 256 bytes, and where
 * encoding stops on unmappable input.
 */
#include "core/codec/cp1254.h"

#include <QTest>

using namespace b2b::codec;

class TestCp1254 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapsTurkishLetters_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("byte");
        // Each letter is paired with its single CP1254 byte, and each row is named by the letter
        // in UTF-8.
        const QList<std::pair<const char16_t *, int>> rows = {
            {u"Ç", 0xC7}, {u"Ğ", 0xD0}, {u"İ", 0xDD}, {u"Ö", 0xD6}, {u"Ş", 0xDE}, {u"Ü", 0xDC},
            {u"ç", 0xE7}, {u"ğ", 0xF0}, {u"ı", 0xFD}, {u"ö", 0xF6}, {u"ş", 0xFE}, {u"ü", 0xFC},
        };
        for (const auto &[letter, byte] : rows)
            QTest::newRow(QString::fromUtf16(letter).toUtf8().constData())
                << QString::fromUtf16(letter) << byte;
    }
    void mapsTurkishLetters()
    {
        QFETCH(QString, letter);
        QFETCH(int, byte);
        const Cp1254Encoding encoded = encodeCp1254(letter);
        QVERIFY(encoded.ok());
        QCOMPARE(encoded.bytes, QByteArray(1, char(byte)));
        // Decoding the byte must give the letter back.
        QCOMPARE(decodeCp1254(encoded.bytes), letter);
    }

    void mapsTheHighControlRange_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        // table[i] is the expected code point for byte 0x80 + i.
        const int table[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
        };
        for (int i = 0; i < 32; ++i)
            QTest::addRow("0x%X", 0x80 + i) << 0x80 + i << table[i];
    }
    void mapsTheHighControlRange()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        // Both directions are checked: decoding the byte, and encoding the code point back to it.
        QCOMPARE(int(cp1254ToUnicode(static_cast<unsigned char>(byte))), unicode);
        const Cp1254Encoding encoded = encodeCp1254(QString(QChar(unicode)));
        QVERIFY(encoded.ok());
        QCOMPARE(encoded.bytes, QByteArray(1, char(byte)));
    }

    void everyByteSurvivesDecodeAndEncode()
    {
        QByteArray bytes;
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
        // Every byte decodes to exactly one character, so 256 bytes give 256 characters.
        const QString text = decodeCp1254(bytes);
        QCOMPARE(text.size(), 256);
        const Cp1254Encoding encoded = encodeCp1254(text);
        QVERIFY(encoded.ok());
        // Re-encoding restores the same bytes, so no byte is lost.
        QCOMPARE(encoded.bytes, bytes);
    }

    void reportsTheFirstUnmappableCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("Icelandic eth replaced by Ğ") << QStringLiteral("abð") << 2;
        QTest::newRow("Cyrillic") << QStringLiteral("Ankara Ж") << 7;
        // U+0080 cannot be encoded, because byte 0x80 decodes to a different code point in the
        // table above.
        QTest::newRow("C1 with a meaning elsewhere") << QString(QChar(0x80)) << 0;
        // The index counts UTF-16 units, so the character after x starts at 1.
        QTest::newRow("surrogate pair") << QStringLiteral("x\U0001F600") << 1;
    }
    void reportsTheFirstUnmappableCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        const Cp1254Encoding encoded = encodeCp1254(text);
        QVERIFY(!encoded.ok());
        QCOMPARE(encoded.unmappedAt, index);
        // On failure, the bytes hold the encoding of everything before the unmappable character.
        QCOMPARE(encoded.bytes, encodeCp1254(text.left(index)).bytes);
    }
};

// The codec needs no QApplication, so the appless main is enough.
QTEST_APPLESS_MAIN(TestCp1254)
#include "tst_cp1254.moc"
