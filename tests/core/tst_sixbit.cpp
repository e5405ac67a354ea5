/*
 * Checks SixBitCodec, which turns bytes into symbols that each carry six bits, numbered by their
 * place in a 64-symbol alphabet. The worked rows fix the bit packing. The round trips cover every
 * byte value and the three ways a stream can end. The decode rows show that decoding stops at the
 * first symbol outside the alphabet. Further cases check which alphabets are refused, that text is
 * coded one byte per character, and that the free functions follow whatever codec
 * setInstallationCodec was given.
 */
#include "core/codec/sixbit.h"

#include <QTest>

using b2b::codec::CodecError;
using b2b::codec::SixBitCodec;

namespace {

// The symbol numbers of an encoded text under the default alphabet.
QList<int> symbolNumbers(const QString &symbols)
{
    const QString alphabet = SixBitCodec::defaultAlphabet();
    QList<int> numbers;
    for (const QChar symbol : symbols)
        numbers.append(int(alphabet.indexOf(symbol)));
    return numbers;
}

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

} // namespace

class TestSixBit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesWorkedExamples_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<int>>("symbols");
        QTest::newRow("empty") << QByteArray() << QList<int>{};
        // 'a' is 0x61, bits 01100001. The first six give 011000 = 24, and the last two, padded
        // with four zero bits, give 010000 = 16.
        QTest::newRow("a") << QByteArray("a") << QList<int>{24, 16};
        QTest::newRow("ab") << QByteArray("ab") << QList<int>{24, 22, 8};
        QTest::newRow("abc") << QByteArray("abc") << QList<int>{24, 22, 9, 35};
        // The bits 00000000 11111111 split as 000000, 001111 and 1111 padded to 111100, giving 0,
        // 15 and 60.
        QTest::newRow("zero and 255") << QByteArray("\x00\xff", 2) << QList<int>{0, 15, 60};
    }
    void encodesWorkedExamples()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<int>, symbols);
        const QString encoded = SixBitCodec().encodeBytes(input);
        QCOMPARE(symbolNumbers(encoded), symbols);
        // Eight bits per byte, rounded up to whole symbols, with no padding symbols. One byte
        // gives (8 + 5) / 6 = 2 symbols, three bytes give 29 / 6 = 4, and an empty input gives 0.
        QCOMPARE(encoded.size(), (input.size() * 8 + 5) / 6);
    }

    void roundTripsEveryByteValue()
    {
        const SixBitCodec codec;
        const QByteArray bytes = allByteValues();
        // Every length modulo 3 ends the symbol stream differently.
        for (int length : {256, 255, 254}) {
            const QByteArray input = bytes.left(length);
            const QString encoded = codec.encodeBytes(input);
            for (const QChar symbol : encoded)
                QVERIFY(codec.alphabet().contains(symbol));
            QCOMPARE(codec.decodeBytes(encoded), input);
        }
        for (int value = 0; value < 256; ++value) {
            const QByteArray single(1, char(value));
            QCOMPARE(codec.decodeBytes(codec.encodeBytes(single)), single);
        }
    }

    void decodeStopsAtForeignSymbol_data()
    {
        QTest::addColumn<QString>("symbols");
        QTest::addColumn<QByteArray>("expected");
        const QString abc = SixBitCodec().encodeBytes("abc"); // "YWJj"
        QTest::newRow("empty") << QString() << QByteArray();
        // Six bits make no whole byte, so nothing is decoded.
        QTest::newRow("single symbol") << abc.left(1) << QByteArray();
        // The two symbols before the space carry twelve bits: one byte, 'a', plus four bits that
        // are dropped.
        QTest::newRow("third symbol a space") << abc.left(2) + u' ' + abc.mid(3) << QByteArray("a");
        // '=' is not in the alphabet, so decoding ends after the four real symbols and yields all
        // three bytes.
        QTest::newRow("equals padding") << abc + QStringLiteral("==") << QByteArray("abc");
        QTest::newRow("line break") << abc.left(2) + u'\n' + abc << QByteArray("a");
        QTest::newRow("markup") << QStringLiteral("<br>") + abc << QByteArray();
        // Three symbols carry eighteen bits, which is two whole bytes.
        QTest::newRow("non-ASCII letter") << abc.left(3) + QStringLiteral("ş") << QByteArray("ab");
    }
    void decodeStopsAtForeignSymbol()
    {
        QFETCH(QString, symbols);
        QFETCH(QByteArray, expected);
        QCOMPARE(SixBitCodec().decodeBytes(symbols), expected);
    }

    void customAlphabetChangesSymbolsOnly()
    {
        QString reversed = SixBitCodec::defaultAlphabet();
        std::reverse(reversed.begin(), reversed.end());
        const SixBitCodec codec(reversed);
        const QString encoded = codec.encodeBytes("abc");
        QCOMPARE(encoded, QStringLiteral("np2c")); // numbers 24,22,9,35 counted from the end
        QCOMPARE(codec.decodeBytes(encoded), QByteArray("abc"));
        // The same symbols read with the default alphabet stand for other numbers, and so for
        // other bytes.
        QVERIFY(SixBitCodec().decodeBytes(encoded) != QByteArray("abc"));
    }

    void rejectsUnusableAlphabets_data()
    {
        QTest::addColumn<QString>("alphabet");
        const QString good = SixBitCodec::defaultAlphabet();
        // Each row breaks one rule. The last row keeps 64 distinct symbols but drops the letter A
        // and is still refused, while acceptsOtherSigns shows that swapping both signs is allowed.
        QTest::newRow("too short") << good.left(63);
        QTest::newRow("too long") << good + u'-';
        QTest::newRow("repeated symbol") << QString(good).replace(u'+', u'A');
        QTest::newRow("equals sign") << QString(good).replace(u'+', u'=');
        QTest::newRow("space") << QString(good).replace(u'/', u' ');
        QTest::newRow("Turkish letter") << QString(good).replace(u'/', QChar(0x015F));
        QTest::newRow("three signs, a letter missing") << QString(good).replace(u'A', u'-');
    }
    void rejectsUnusableAlphabets()
    {
        QFETCH(QString, alphabet);
        const QString problem = SixBitCodec::alphabetProblem(alphabet);
        // alphabetProblem describes the fault in a message containing "alfabe". The constructor
        // refuses the same alphabet by throwing CodecError.
        QVERIFY(problem.contains(QStringLiteral("alfabe")));
        QVERIFY_THROWS_EXCEPTION(CodecError, SixBitCodec{alphabet});
    }

    void acceptsOtherSigns()
    {
        QString alphabet = SixBitCodec::defaultAlphabet();
        alphabet.replace(u'+', u'-').replace(u'/', u'_');
        QCOMPARE(SixBitCodec::alphabetProblem(alphabet), QString());
    }

    void textsTravelAsTurkishCodePage()
    {
        const SixBitCodec codec;
        const QString text = QStringLiteral("ÇĞİÖŞÜ çğıöşü Şifre€1");
        const QString encoded = codec.encodeText(text);
        // Every character of the text, the euro sign included, becomes a single byte.
        QCOMPARE(codec.decodeBytes(encoded).size(), text.size()); // one byte per letter
        QCOMPARE(codec.decodeText(encoded), text);
        // Plain ASCII text codes to the same symbols as its raw bytes.
        QCOMPARE(codec.encodeText(QStringLiteral("abc")), codec.encodeBytes("abc"));
    }

    void refusesCharactersOutsideTheCodePage()
    {
        try {
            SixBitCodec().encodeText(QStringLiteral("Москва"));
            QFAIL("a Cyrillic text was encoded");
        } catch (const CodecError &error) {
            // The error message quotes the character that could not be coded.
            QVERIFY(error.message().contains(QStringLiteral("М")));
            QVERIFY(error.message().contains(QStringLiteral("kodlanamadı")));
        }
    }

    void freeFunctionsUseTheInstallationAlphabet()
    {
        QCOMPARE(b2b::codec::SixBitEncode(u"abc"), QStringLiteral("YWJj"));
        QString reversed = SixBitCodec::defaultAlphabet();
        std::reverse(reversed.begin(), reversed.end());
        // setInstallationCodec changes the codec that the free functions use across the whole
        // process.
        b2b::codec::setInstallationCodec(SixBitCodec(reversed));
        QCOMPARE(b2b::codec::SixBitEncode(u"abc"), QStringLiteral("np2c"));
        QCOMPARE(b2b::codec::SixBitDecode(u"np2c"), QStringLiteral("abc"));
        // Restoring the default keeps the reversed alphabet from reaching anything that runs after
        // this case.
        b2b::codec::setInstallationCodec(SixBitCodec());
        QCOMPARE(b2b::codec::SixBitDecode(u"YWJj"), QStringLiteral("abc"));
    }
};

QTEST_APPLESS_MAIN(TestSixBit)
#include "tst_sixbit.moc"
