/*
 * Checks formatShortest, formatFixed, formatGrouped and useTurkishNumberFormat against strings
 * with a comma decimal point and dot thousands separators. formatShortest drops trailing zeros.
 * formatFixed rounds to two decimals. formatGrouped adds the thousands separators to the
 * two-decimal form. The default locale is first set to US English, so the expected commas must
 * come from the functions themselves.
 */
#include "core/locale/turkishformat.h"

#include <QTest>

using namespace b2b::locale;

class TestTurkishFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Whatever the machine says, the program writes Turkish numbers.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void formats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("version") << 2.73 << QStringLiteral("2,73") << QStringLiteral("2,73")
                                 << QStringLiteral("2,73");
        QTest::newRow("rounded balance") << 1234.57 << QStringLiteral("1234,57")
                                         << QStringLiteral("1234,57") << QStringLiteral("1.234,57");
        QTest::newRow("unrounded balance")
            << 1234.567 << QStringLiteral("1234,567") << QStringLiteral("1234,57")
            << QStringLiteral("1.234,57");
        QTest::newRow("negative whole") << -50.0 << QStringLiteral("-50")
                                        << QStringLiteral("-50,00") << QStringLiteral("-50,00");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0") << QStringLiteral("0,00")
                              << QStringLiteral("0,00");
        // The minus sign of negative zero is not written in any of the three forms.
        QTest::newRow("negative zero")
            << -0.0 << QStringLiteral("0") << QStringLiteral("0,00") << QStringLiteral("0,00");
        QTest::newRow("millions") << 1234567.5 << QStringLiteral("1234567,5")
                                  << QStringLiteral("1234567,50") << QStringLiteral("1.234.567,50");
        // 0.1 + 0.2 is 0.30000000000000004, yet the shortest form expects "0,3". The fifteen-digit
        // row below still expects all fifteen significant digits kept.
        QTest::newRow("binary fraction noise") << 0.1 + 0.2 << QStringLiteral("0,3")
                                               << QStringLiteral("0,30") << QStringLiteral("0,30");
        QTest::newRow("fifteen digits")
            << 123456789.123456 << QStringLiteral("123456789,123456")
            << QStringLiteral("123456789,12") << QStringLiteral("123.456.789,12");
    }
    void formats()
    {
        QFETCH(double, value);
        QFETCH(QString, shortest);
        QFETCH(QString, fixed);
        QFETCH(QString, grouped);
        QCOMPARE(formatShortest(value), shortest);
        QCOMPARE(formatFixed(value), fixed);
        QCOMPARE(formatGrouped(value), grouped);
    }

    void defaultLocaleBecomesTurkish()
    {
        // After this call the default QLocale both writes and parses a comma as the decimal point.
        useTurkishNumberFormat();
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(QLocale().toString(2.5, 'f', 1), QStringLiteral("2,5"));
        bool ok = false;
        QCOMPARE(QLocale().toDouble(QStringLiteral("2,74"), &ok), 2.74);
        QVERIFY(ok);
    }
};

QTEST_APPLESS_MAIN(TestTurkishFormat)
#include "tst_turkishformat.moc"
