/*
 * Checks how DisplayFormat turns a grid value into text under a pattern. The patterns are numeric
 * ones built from '#', '0', ',' and '.' with literal text around them, a day.month.year date
 * pattern, and the empty pattern, which picks a form from the value's type. format_data builds one
 * row of pattern, value and expected text per case, and format() runs each row through a new
 * DisplayFormat. All rows expect '.' for grouping and ',' for the decimal sign, even though
 * initTestCase makes US English the default locale.
 */
#include "core/locale/displayformat.h"
#include "data/sql/decimal.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using locale::DisplayFormat;

namespace {

// Parses the Latin-1 text into a sql::Decimal, so rows can give exact decimal digits that a double
// cannot hold exactly, such as 19.995000.
QVariant dec(const char *text)
{
    return QVariant::fromValue(sql::Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

class tst_DisplayFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Must run before format_data builds any row with dec(), since those rows put a Decimal
        // into a QVariant.
        sql::registerDecimalMetaType();
        // The grid writes Turkish numbers whatever the machine says.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // In "#,##0.00" the ',' turns on grouping with '.', the '0' forces at least one integer
        // digit and ".00" gives exactly two fraction digits.
        const QString grouped = QStringLiteral("#,##0.00");
        QTest::newRow("grouped millions") << grouped << QVariant(1234567.5) << u"1.234.567,50"_s;
        QTest::newRow("grouped zero") << grouped << QVariant(0.0) << u"0,00"_s;
        QTest::newRow("grouped below one") << grouped << QVariant(0.5) << u"0,50"_s;
        QTest::newRow("grouped negative") << grouped << QVariant(-1234.5) << u"-1.234,50"_s;
        // These rows expect halves to round away from zero on both signs: 2.675 gives 2,68 and
        // -2.675 gives -2,68.
        QTest::newRow("half away from zero") << grouped << QVariant(2.675) << u"2,68"_s;
        QTest::newRow("negative half") << grouped << QVariant(-2.675) << u"-2,68"_s;
        // 999.995 rounds up to 1000,00, which gains a digit and so a group separator: 1.000,00.
        QTest::newRow("rounds into a new digit") << grouped << QVariant(999.995) << u"1.000,00"_s;
        // -0.004 rounds to zero, and the expected text drops the minus sign instead of showing
        // -0,00.
        QTest::newRow("negative rounding to zero has no sign")
            << grouped << QVariant(-0.004) << u"0,00"_s;
        QTest::newRow("integer") << grouped << QVariant(7) << u"7,00"_s;
        QTest::newRow("decimal exact digits") << grouped << dec("19.995000") << u"20,00"_s;
        QTest::newRow("decimal negative") << grouped << dec("-1234567.125") << u"-1.234.567,13"_s;
        // 1e15 has sixteen integer digits, which must come out exactly and with five separators.
        QTest::newRow("large") << grouped << QVariant(1e15) << u"1.000.000.000.000.000,00"_s;
        // A null value gives an empty QString, not a formatted zero.
        QTest::newRow("null") << grouped << QVariant() << QString();
        // A string value is returned unchanged, not parsed as a number.
        QTest::newRow("text stays text") << grouped << QVariant(u"VAR"_s) << u"VAR"_s;

        // Text after the digit part of the pattern is copied after the number, space included.
        const QString lira = QStringLiteral("#,##0.00 TL");
        QTest::newRow("lira") << lira << QVariant(1234.5) << u"1.234,50 TL"_s;
        QTest::newRow("lira decimal") << lira << dec("-12.345") << u"-12,35 TL"_s;
        QTest::newRow("lira null") << lira << QVariant() << QString();

        // "#.00" has no '0' before the point, so a value below one gets no integer digit (0.5
        // gives ",50"), and with no ',' there is no grouping (1234.5 gives "1234,50").
        const QString plainLira = QStringLiteral("#.00 TL");
        QTest::newRow("no digit before the comma below one")
            << plainLira << QVariant(0.5) << u",50 TL"_s;
        QTest::newRow("plain lira zero") << plainLira << QVariant(0.0) << u",00 TL"_s;
        QTest::newRow("plain lira no grouping") << plainLira << QVariant(1234.5) << u"1234,50 TL"_s;
        // The sign still goes first when no integer digit is written: -0.25 gives "-,25 TL".
        QTest::newRow("plain lira negative") << plainLira << QVariant(-0.25) << u"-,25 TL"_s;

        // Text before the number, with its spaces and colon, is copied as written.
        const QString total = QStringLiteral("Toplam Tutar : #.00 TL");
        QTest::newRow("total") << total << QVariant(52.5) << u"Toplam Tutar : 52,50 TL"_s;
        QTest::newRow("total rounding")
            << total << QVariant(1234567.891) << u"Toplam Tutar : 1234567,89 TL"_s;

        // In "##.##" both fraction digits are optional: 2.5 gives "2,5", a whole number drops the
        // comma too, 1.006 rounds to "1,01", and 1234 stays ungrouped.
        const QString pieces = QStringLiteral("##.## Adet");
        QTest::newRow("pieces fraction") << pieces << QVariant(2.5) << u"2,5 Adet"_s;
        QTest::newRow("pieces whole without comma") << pieces << QVariant(3) << u"3 Adet"_s;
        QTest::newRow("pieces decimal whole") << pieces << dec("5.000000") << u"5 Adet"_s;
        QTest::newRow("pieces rounding") << pieces << QVariant(1.006) << u"1,01 Adet"_s;
        QTest::newRow("pieces thousands ungrouped") << pieces << QVariant(1234) << u"1234 Adet"_s;
        // '#' writes only the digits a value needs; zero needs none.
        QTest::newRow("pieces zero") << pieces << QVariant(0) << u" Adet"_s;

        // The leading '0' forces two integer digits, so 5 gives "05,00" and -5.5 gives "-05,50",
        // while 123.456 keeps all three digits as "123,46".
        const QString twoDigits = QStringLiteral("0#.00");
        QTest::newRow("two integer digits") << twoDigits << QVariant(5) << u"05,00"_s;
        QTest::newRow("two digits zero") << twoDigits << QVariant(0.0) << u"00,00"_s;
        QTest::newRow("more digits kept") << twoDigits << QVariant(123.456) << u"123,46"_s;
        QTest::newRow("two digits negative") << twoDigits << QVariant(-5.5) << u"-05,50"_s;

        // The date pattern keeps only the date of a QDateTime, and the five 'y's give a four-digit
        // year.
        const QString date = QStringLiteral("dd.mm.yyyyy");
        QTest::newRow("date time")
            << date << QVariant(QDateTime(QDate(2024, 3, 7), QTime(15, 30))) << u"07.03.2024"_s;
        QTest::newRow("date only") << date << QVariant(QDate(1999, 12, 31)) << u"31.12.1999"_s;
        QTest::newRow("date null") << date << QVariant() << QString();

        // With no pattern a number gets only the fraction digits it needs: 12.500000 gives "12,5"
        // and -50 gives "-50".
        QTest::newRow("no pattern double") << QString() << QVariant(2.73) << u"2,73"_s;
        QTest::newRow("no pattern decimal") << QString() << dec("12.500000") << u"12,5"_s;
        QTest::newRow("no pattern negative") << QString() << QVariant(-50) << u"-50"_s;
        // 0.1 + 0.2 is a double slightly above 0.3, yet the expected text is "0,3".
        QTest::newRow("no pattern noise") << QString() << QVariant(0.1 + 0.2) << u"0,3"_s;
        // With no pattern, a date-time at midnight shows only the date; any other time adds
        // hh:mm:ss.
        QTest::newRow("no pattern midnight")
            << QString() << QVariant(QDateTime(QDate(2024, 3, 7), QTime(0, 0))) << u"07.03.2024"_s;
        QTest::newRow("no pattern time")
            << QString() << QVariant(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)))
            << u"07.03.2024 09:05:01"_s;
        QTest::newRow("no pattern text")
            << QString() << QVariant(u"Fren Balatası"_s) << u"Fren Balatası"_s;
    }

    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // Each row builds its own DisplayFormat from its pattern, so nothing from one row's
        // pattern carries into the next.
        QCOMPARE(DisplayFormat(pattern).format(value), expected);
    }
};

QTEST_GUILESS_MAIN(tst_DisplayFormat)
#include "tst_displayformat.moc"
