// The catalogue's rules that need no database: upper-casing typed text,
// splitting the search text into word parameters, the criteria parameters,
// quantities, price rounding, the ad cursor's marks, campaign row colours
// and the detail viewer's field bindings.

#include "catalogue/adcursor.h"
#include "catalogue/campaignproducts.h"
#include "catalogue/productdetail.h"
#include "catalogue/productsearch.h"
#include "catalogue/quantity.h"
#include "catalogue/searchtext.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using namespace b2b::catalogue;

// Registering these types lets them serve as test-data columns, so addColumn and QFETCH can carry
// whole criteria and fault values row by row.
Q_DECLARE_METATYPE(SearchCriteria)
Q_DECLARE_METATYPE(QuantityFault)

namespace {

// Builds n empty but non-null texts to pad expected parameter lists. The tests below insist on
// non-null values, and a literal "" is non-null where QString() is not.
QStringList empties(int n)
{
    return QStringList(n, QStringLiteral(""));
}

} // namespace

// QTest runs each slot once per row of its matching _data slot. QFETCH reads a column of the
// current row, and QTEST compares a value with the named column.
class tst_SearchText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Turkish upper-casing keeps the dot: i must become İ and ı must become I. Unicode's default
    // mapping would turn i into plain I. Digits and signs pass through unchanged.
    void upperCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dotted i") << u"i"_s << u"İ"_s;
        QTest::newRow("dotless ı") << u"ı"_s << u"I"_s;
        QTest::newRow("Turkish letters") << u"çğöşü"_s << u"ÇĞÖŞÜ"_s;
        QTest::newRow("already upper") << u"İI"_s << u"İI"_s;
        QTest::newRow("digits and signs") << u"1-a%'"_s << u"1-A%'"_s;
        QTest::newRow("word") << u"fren balatası"_s << u"FREN BALATASI"_s;
    }

    void upperCase()
    {
        QFETCH(QString, typed);
        QTEST(turkishUpper(typed), "shown");
    }

    // A text with no blank goes whole as one value with splitting off. Once it has a blank, it
    // splits at every single blank into exactly ten values, padded with empty texts, and the tenth
    // takes the rest. For example, eleven words give "J K" as the tenth value. Each extra blank
    // yields an empty word.
    void wordSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("no blank: the whole text")
            << u"FB-100"_s << false << QStringList{u"FB-100"_s};
        // A null text from an empty box must still arrive as one empty, non-null value.
        QTest::newRow("empty box: an empty text") << QString() << false << QStringList{u""_s};
        QTest::newRow("one blank")
            << u"FREN BALATA"_s << true << QStringList{u"FREN"_s, u"BALATA"_s} + empties(8);
        QTest::newRow("two blanks in a row")
            << u"FREN  BALATA"_s << true << QStringList{u"FREN"_s, u""_s, u"BALATA"_s} + empties(7);
        QTest::newRow("leading blank")
            << u" FREN"_s << true << QStringList{u""_s, u"FREN"_s} + empties(8);
        QTest::newRow("trailing blank")
            << u"FREN "_s << true << QStringList{u"FREN"_s, u""_s} + empties(8);
        QTest::newRow("ten words") << u"A B C D E F G H I J"_s << true
                                   << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s,
                                                  u"F"_s, u"G"_s, u"H"_s, u"I"_s, u"J"_s};
        QTest::newRow("eleven words: the last two share the tenth")
            << u"A B C D E F G H I J K"_s << true
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s,
                           u"F"_s, u"G"_s, u"H"_s, u"I"_s, u"J K"_s};
        // Quotes and comment markers are neither escaped nor dropped. They are split like any
        // other word and compared exactly as typed.
        QTest::newRow("quotes and SQL stay as typed")
            << u"'; DROP TABLE STOK --"_s << true
            << QStringList{u"';"_s, u"DROP"_s, u"TABLE"_s, u"STOK"_s, u"--"_s} + empties(5);
    }

    // Besides the split flag and the values, every value must be non-null, even the padding.
    void wordSplit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        const WordSearchCall call = wordSearchCall(text);
        QTEST(call.splitIntoWords, "split");
        QCOMPARE(call.values, values);
        for (const QString &value : call.values)
            QVERIFY2(!value.isNull(), "an empty word must travel as an empty text, not NULL");
    }

    // Criteria always give nine parameters in a fixed order: brand, model, group, maker code, OEM
    // code, second code, campaign flag, product code, product name. A filled text gets its prefix
    // glued on with no blank. An unfilled one stays an empty text.
    void criteria_data()
    {
        QTest::addColumn<SearchCriteria>("criteria");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("nothing filled: nine empty texts") << SearchCriteria{} << empties(9);

        SearchCriteria all;
        all.brand = u"FIAT"_s;
        all.model = u"DOBLO"_s;
        all.group = u"FREN SİSTEMİ"_s;
        all.makerCode = u"BR-1"_s;
        // The prefix numbers do not follow the field order: the maker code goes out as Oem3, the
        // OEM code as Oem1 and the second code as Oem2.
        all.oemCode = u"7736"_s;
        // Blanks inside a value are kept; only the prefix is joined without one.
        all.secondCode = u"X 2"_s;
        // The campaign flag is the only slot without a prefix. When set it sends "EVET"; otherwise
        // it sends an empty text like the others.
        all.campaignOnly = true;
        all.productCode = u"FB-"_s;
        all.productName = u"BALATA"_s;
        QTest::newRow("everything, prefixes without a blank")
            << all << QStringList{u"Marka:FIAT"_s, u"Model:DOBLO"_s, u"Grup:FREN SİSTEMİ"_s,
                                  u"Oem3:BR-1"_s,  u"Oem1:7736"_s,   u"Oem2:X 2"_s,
                                  u"EVET"_s,       u"Kod:FB-"_s,     u"Ad:BALATA"_s};

        SearchCriteria brandOnly;
        brandOnly.brand = u"RENAULT"_s;
        QTest::newRow("brand only") << brandOnly << QStringList{u"Marka:RENAULT"_s} + empties(8);

        SearchCriteria codes;
        codes.productCode = u"YF"_s;
        codes.secondCode = u"99"_s;
        // Slots 5 and 7 are the second-code and product-code positions in the nine-slot order
        // above.
        QStringList expected = empties(9);
        expected[5] = u"Oem2:99"_s;
        expected[7] = u"Kod:YF"_s;
        QTest::newRow("product code and second code") << codes << expected;
    }

    void criteria()
    {
        QFETCH(SearchCriteria, criteria);
        QFETCH(QStringList, values);
        const QStringList parameters = criteriaParameters(criteria);
        QCOMPARE(parameters, values);
        for (const QString &value : parameters)
            QVERIFY(!value.isNull());
    }

    // The result grid has seventeen columns, with columns 5, 8, 10, 11, 12, 13 and 16 hidden. A
    // hidden column still carries its display format, as column 13's currency format shows.
    void resultColumns()
    {
        const QList<ResultColumn> columns = searchResultColumns();
        QCOMPARE(columns.size(), 17);
        QList<int> hidden;
        for (int i = 0; i < columns.size(); ++i) {
            if (!columns.at(i).shown)
                hidden.append(i);
        }
        QCOMPARE(hidden, (QList<int>{5, 8, 10, 11, 12, 13, 16}));
        // kSearchCountColumn must name the KOD column, whichever index it holds.
        QCOMPARE(columns.at(kSearchCountColumn).field, u"KOD"_s);
        QCOMPARE(columns.at(13).displayFormat, u"#,##0.00 TL"_s);
        QCOMPARE(columns.at(15).caption, u"Sepete Ekle"_s);
    }

    // The one reading of a typed quantity, wherever it is typed: the
    // Turkish decimal comma, points only between thousands, the ERP's
    // three decimals, the limit of a line.
    void quantity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QuantityFault>("fault");
        // The value and whole columns matter only for rows that read; refused rows carry 0 and
        // false as fillers.
        QTest::addColumn<double>("value"); // when read
        QTest::addColumn<bool>("whole");
        // The two helpers add a row that reads, with fault None, or a row that is refused with a
        // given fault.
        const auto read = [](const char *name, const QString &text, double value, bool whole) {
            QTest::newRow(name) << text << QuantityFault::None << value << whole;
        };
        const auto refused = [](const char *name, const QString &text, QuantityFault fault) {
            QTest::newRow(name) << text << fault << 0.0 << false;
        };
        const QuantityFault unreadable = QuantityFault::Unreadable;
        const QuantityFault notAboveZero = QuantityFault::NotAboveZero;
        const QuantityFault aboveLimit = QuantityFault::AboveLimit;

        // whole is false whenever the typed fraction has a nonzero digit, even if rounding makes
        // the value whole. "2,00" is whole, but "2,9995" reads as 3 with whole false.
        read("whole", u"3"_s, 3, true);
        read("blanks around", u"  2 "_s, 2, true);
        read("plus sign", u"+4"_s, 4, true);
        read("leading zeros", u"007"_s, 7, true);
        read("decimal comma", u"2,5"_s, 2.5, false);
        read("fraction of zeros", u"2,00"_s, 2, true);
        read("below one", u"0,5"_s, 0.5, false);
        read("a thousands point", u"1.500"_s, 1500, true);
        read("thousands points", u"12.345"_s, 12345, true);
        read("thousands and a fraction", u"1.234,5"_s, 1234.5, false);
        read("thousands and a fraction of zeros", u"1.000,00"_s, 1000, true);
        read("the limit", u"999.999"_s, 999999, true);
        read("the limit unpointed", u"999999"_s, 999999, true);
        // Values round to three decimals before any range check. "0,0005" becomes 0.001 and
        // "1,2344" becomes 1.234, while "0,0004" becomes 0 and so fails as not above zero.
        read("the least the ERP keeps", u"0,001"_s, 0.001, false);
        read("rounded up to what the ERP keeps", u"0,0005"_s, 0.001, false);
        read("rounded down to what the ERP keeps", u"1,2344"_s, 1.234, false);
        read("a fraction whose fourth digit rounds", u"2,9995"_s, 3, false);
        // Digits past the third decimal affect only the rounding and the whole flag, however many
        // there are.
        read("many decimals", u"1,00000000000000000000000000000000000000001"_s, 1, false);

        // A point that does not group thousands is no decimal point.
        refused("a point before one digit", u"1.5"_s, unreadable);
        refused("a point before two digits", u"1.50"_s, unreadable);
        refused("a point before four digits", u"1.5000"_s, unreadable);
        // The first group before a point must be one to three digits and not a lone zero. Every
        // group after a point must be exactly three digits.
        refused("a first group of four", u"1000.000"_s, unreadable);
        refused("a first group of zero", u"0.500"_s, unreadable);
        refused("points not grouping", u"1.00.0"_s, unreadable);
        refused("a point after the comma", u"1,000.5"_s, unreadable);
        refused("two commas", u"1,5,3"_s, unreadable);
        refused("a comma without a fraction", u"2,"_s, unreadable);
        refused("a comma without a whole part", u",5"_s, unreadable);
        refused("a point without digits", u"2."_s, unreadable);
        // Blanks are trimmed only at the ends. Text that is empty after trimming, or that still
        // holds a blank inside, is unreadable rather than zero.
        refused("empty", u""_s, unreadable);
        refused("blanks", u"   "_s, unreadable);
        refused("letters", u"abc"_s, unreadable);
        refused("digits then letters", u"2 adet"_s, unreadable);
        refused("a blank inside", u"1 500"_s, unreadable);
        // Exponent notation is refused, unlike a general floating-point parser.
        refused("an exponent", u"2e1"_s, unreadable);
        refused("a sign alone", u"+"_s, unreadable);
        // Zero and negative numbers do read, so they fail as not above zero rather than
        // unreadable. This includes -0 and the Unicode minus sign U+2212.
        refused("zero", u"0"_s, notAboveZero);
        refused("zero with a fraction of zeros", u"0,000"_s, notAboveZero);
        refused("less than the ERP keeps", u"0,0001"_s, notAboveZero);
        refused("rounded down to zero", u"0,0004"_s, notAboveZero);
        refused("negative", u"-3"_s, notAboveZero);
        refused("negative zero", u"-0"_s, notAboveZero);
        refused("the minus sign", u"\u22122"_s, notAboveZero);
        // The limit 999999 is inclusive. Rounding can push a value over it: "999999,9995" rounds
        // to 1000000.
        refused("just above the limit", u"1.000.000"_s, aboveLimit);
        refused("a fraction above the limit", u"999.999,5"_s, aboveLimit);
        refused("rounded up above the limit", u"999999,9995"_s, aboveLimit);
        refused("twelve digits", u"999999999999"_s, aboveLimit);
        // Four hundred nines would overflow a double to infinity, yet this must still report the
        // limit, not an unreadable text.
        refused("more digits than a number holds", QString(400, u'9'), aboveLimit);
    }

    void quantity()
    {
        QFETCH(QString, text);
        QFETCH(QuantityFault, fault);
        // A quantity is present exactly when the fault is None, so value and whole are only
        // checked then.
        const QuantityReading reading = readQuantity(text);
        QCOMPARE(reading.fault, fault);
        QCOMPARE(reading.quantity.has_value(), fault == QuantityFault::None);
        if (reading.quantity) {
            QTEST(*reading.quantity, "value");
            QTEST(reading.whole, "whole");
        }
    }

    // Above zero at the scale of an order line: what a reorder and an order
    // take from the database.
    void orderable_data()
    {
        // The check rounds to three decimals first: 0.0005 becomes 0.001 and passes, while 0.0004
        // becomes 0 and fails. NaN and infinity are never orderable.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("orderable");
        QTest::newRow("one") << 1.0 << true;
        QTest::newRow("the least kept") << 0.001 << true;
        QTest::newRow("rounded up to the least kept") << 0.0005 << true;
        QTest::newRow("stored as 0") << 0.0004 << false;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -2.0 << false;
        QTest::newRow("not a number") << std::nan("") << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    }

    void orderable()
    {
        QFETCH(double, quantity);
        QTEST(isOrderable(quantity), "orderable");
    }

    // The viewer's box holds whole numbers; the hint beside it shows while
    // the text reads as a fraction.
    void boxQuantity_data()
    {
        QTest::addColumn<QString>("text");
        // A refused text expects 0 here and its message in the refusal column. Accepted rows
        // expect a null refusal.
        QTest::addColumn<double>("quantity"); // 0: refused
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("fraction");
        // The general and whole-number messages come from the shared UTF-16 constants. The limit
        // message is spelled out.
        const QString invalid = QString::fromUtf16(kInvalidQuantityMessage);
        const QString whole = QString::fromUtf16(kWholeNumberMessage);
        const QString limit = u"Sipariş miktarı en fazla 999.999 olabilir."_s;
        QTest::newRow("whole") << u"5"_s << 5.0 << QString() << false;
        QTest::newRow("a thousands point") << u"1.500"_s << 1500.0 << QString() << false;
        // A fraction of zeros is whole, so the box accepts "3,0" as 3. "1,5" is refused with the
        // whole-number message, and only that case reads as a fraction.
        QTest::newRow("a fraction of zeros") << u"3,0"_s << 3.0 << QString() << false;
        QTest::newRow("a decimal comma") << u"1,5"_s << 0.0 << whole << true;
        // "1.5" is unreadable, so it gets the general message and does not count as a fraction.
        // Zero gets that same message.
        QTest::newRow("a point before one digit") << u"1.5"_s << 0.0 << invalid << false;
        QTest::newRow("zero") << u"0"_s << 0.0 << invalid << false;
        QTest::newRow("above the limit") << u"1.000.000"_s << 0.0 << limit << false;
    }

    void boxQuantity()
    {
        QFETCH(QString, text);
        QFETCH(double, quantity);
        const BoxQuantity read = readBoxQuantity(text);
        // value_or(0) turns a refused reading into the 0 that the quantity column uses for
        // refusal.
        QCOMPARE(read.quantity.value_or(0), quantity);
        QTEST(read.refusal, "refusal");
        QTEST(readsAsFraction(text), "fraction");
    }

    // Prices round to two decimals, with exact halves going to the even digit. 0.125 and 0.375 are
    // exact in binary, so these rows really hit the half case: 0.125 goes down to 0.12 and 0.375
    // goes up to 0.38. Negatives mirror this.
    void rounding_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rounded");
        QTest::newRow("up") << 19.999 << 20.0;
        QTest::newRow("two decimals stay") << 10.5 << 10.5;
        QTest::newRow("exact half to even, down") << 0.125 << 0.12;
        QTest::newRow("exact half to even, up") << 0.375 << 0.38;
        QTest::newRow("below half") << 1.004 << 1.0;
        QTest::newRow("negative half") << -0.125 << -0.12;
    }

    void rounding()
    {
        QFETCH(double, price);
        QTEST(roundPrice(price), "rounded");
    }

    // Moves of the ad cursor: 'n' next, 'p' prior, 'f' first, 'l' last; the
    // positions and marks after each move.
    void adCursor_data()
    {
        // The marks are flags set by moves, not derived from the position. next onto the last row
        // leaves atEnd clear, and only a next from the last row sets it. last sets it at once.
        // prior and first behave the same way at the start. With no rows the position is -1 and
        // both marks stay set.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("marks"); // per move: S start, E end, B both, - none
        QTest::newRow("walk to the end and beyond")
            << 3 << u"nnnn"_s << QList<int>{1, 2, 2, 2} << u"--EE"_s;
        QTest::newRow("back from the first row")
            << 3 << u"pnp"_s << QList<int>{0, 1, 0} << u"S--"_s;
        QTest::newRow("last then back") << 3 << u"lpp"_s << QList<int>{2, 1, 0} << u"E--"_s;
        QTest::newRow("one row") << 1 << u"nfpl"_s << QList<int>{0, 0, 0, 0} << u"ESSE"_s;
        QTest::newRow("no rows") << 0 << u"nflp"_s << QList<int>{-1, -1, -1, -1} << u"BBBB"_s;
    }

    void adCursor()
    {
        QFETCH(int, rows);
        QFETCH(QString, moves);
        QFETCH(QList<int>, positions);
        QFETCH(QString, marks);
        // The cursor only counts and orders the rows, so each row just gets distinct numbers.
        QList<AdRow> ads;
        for (int i = 0; i < rows; ++i)
            ads.append({i + 1, 100 + i, {}});
        AdCursor cursor;
        cursor.open(ads);
        // After open the position is 0, or -1 with no rows, and atStart is always set.
        QCOMPARE(cursor.position(), rows ? 0 : -1);
        QVERIFY(cursor.atStart());
        for (qsizetype i = 0; i < moves.size(); ++i) {
            switch (moves.at(i).unicode()) {
            case 'n':
                cursor.next();
                break;
            case 'p':
                cursor.prior();
                break;
            case 'f':
                cursor.first();
                break;
            case 'l':
                cursor.last();
                break;
            }
            // B stands for both flags set, which only the empty cursor shows here.
            const QChar mark = cursor.atStart() && cursor.atEnd() ? u'B'
                               : cursor.atStart()                 ? u'S'
                               : cursor.atEnd()                   ? u'E'
                                                                  : u'-';
            QCOMPARE(cursor.position(), positions.at(i));
            QCOMPARE(mark, marks.at(i));
        }
    }

    // Only the exact texts VAR and YOK get colours, and the match is case-sensitive. Any other
    // state, including empty, yields no colours so the grid keeps its own. Painted rows always get
    // black text.
    void campaignColours_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QColor>("background");
        QTest::newRow("VAR") << u"VAR"_s << true << QColor(255, 250, 205);
        QTest::newRow("YOK") << u"YOK"_s << true << QColor(233, 150, 122);
        QTest::newRow("SINIRLI keeps the grid's colours") << u"SINIRLI"_s << false << QColor();
        QTest::newRow("lower case is another value") << u"var"_s << false << QColor();
        QTest::newRow("empty") << QString() << false << QColor();
    }

    void campaignColours()
    {
        QFETCH(QString, state);
        QFETCH(bool, painted);
        const std::optional<RowColors> colours = campaignRowColors(state);
        QCOMPARE(colours.has_value(), painted);
        if (painted) {
            QTEST(colours->background, "background");
            QCOMPARE(colours->foreground, QColor(Qt::black));
        }
    }

    void detailBindingsByMode_data()
    {
        // The mode travels as an int because OpeningMode is not registered as a test-data type.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("net");
        // Firsat binds no discount field and shows DOVIZLITL as its net price; the other modes use
        // ISKONTO and ISKONTOLUSU.
        QTest::newRow("SEARCH") << int(OpeningMode::Search) << u"ISKONTO"_s << u"ISKONTOLUSU"_s;
        QTest::newRow("FIRSAT") << int(OpeningMode::Firsat) << QString() << u"DOVIZLITL"_s;
        QTest::newRow("REKLAM") << int(OpeningMode::Reklam) << u"ISKONTO"_s << u"ISKONTOLUSU"_s;
    }

    void detailBindingsByMode()
    {
        QFETCH(int, mode);
        // Captions are matched by exact text, including the trailing " :". A missing caption reads
        // as an empty text, and a repeated caption keeps the last field inserted.
        QHash<QString, QString> fieldOf;
        for (const DetailBinding &binding : detailBindings(OpeningMode(mode)))
            fieldOf.insert(binding.caption, binding.field);
        QTEST(fieldOf.value(u"İskonto Oranı :"_s), "discount");
        QTEST(fieldOf.value(u"Net Fiyatı :"_s), "net");
        // The price and quantity captions bind the same fields in every mode.
        QCOMPARE(fieldOf.value(u"Fiyatı :"_s), u"DOVIZLITL"_s);
        QCOMPARE(fieldOf.value(u"Sipariş Miktarı :"_s), u"BIRIM"_s);
    }

    // Each opening-mode text must survive the round trip through the enum. The match is
    // case-sensitive, so "search" is rejected.
    void openingModeTexts()
    {
        for (const QString &text : {u"SEARCH"_s, u"FIRSAT"_s, u"REKLAM"_s, u"SEPET"_s})
            QCOMPARE(openingModeText(openingModeFromText(text).value()), text);
        QVERIFY(!openingModeFromText(u"search").has_value());
    }
};

// The generated main uses a core application with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_SearchText)
#include "tst_searchtext.moc"
