// Reading a quick order's parts list: the lines of pasted text and of list
// files in the encodings dealers' programs write, each read into a code and
// a quantity or refused with its reason, and the lists refused as a whole.

#include "orders/quicklist.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using orders::QuickList;

namespace {

// Checks that readQuickList, for pasted text, and readQuickListFile, for file bytes, turn a list
// into numbered lines of readings or refuse the list as a whole. Each test reads its input and
// compares a flattened description built by described against an expected string list. The refusal
// constants and the unreadable and tooManyLines helpers hold the exact texts the reader must
// produce, so any change to the wording has to be made here too. The data-driven slots pair a
// _data function that adds named rows with a body that fetches them by column name, and QTest runs
// the body once per row.
const QString kNoProductLines = u"Listede ürün satırı bulunamadı."_s;
const QString kNotText = u"Dosya okunabilir bir metin dosyası değil."_s;
const QString kWholeNumber = u"Sipariş miktarı tam sayı olmalıdır."_s;
const QString kNotPositive = u"Miktar sıfırdan büyük olmalıdır."_s;
const QString kAboveLimit = u"Sipariş miktarı en fazla 999.999 olabilir."_s;
const QString kLongCode = u"Ürün kodu en fazla 100 karakter olabilir."_s;
const QString kControlCharacters = u"Satırda okunamayan karakterler var."_s;

// The argument is the quantity as the reader quotes it; long text comes back cut to 19 characters
// plus an ellipsis, as in "1 adet fren balatas…".
QString unreadable(const QString &quoted)
{
    return u"Miktar okunamadı: \"%1\"."_s.arg(quoted);
}

// The count is passed as text because the reader writes it with a thousands point: 100000 lines
// show as "100.000".
QString tooManyLines(const QString &count)
{
    return u"Listede %1 ürün satırı var; bir seferde en fazla 500 satır eklenebilir. "
           u"Lütfen listeyi bölerek ekleyiniz."_s.arg(count);
}

// A list as one text per line, "number: code × quantity" or
// "number: code ! refusal" for each reading, the readings joined by " | ";
// a list refused as a whole is "! refusal". A reading with both a quantity
// and a refusal, or neither, shows as such and fails the comparison.
QStringList described(const QuickList &list)
{
    QStringList described;
    // A whole-list refusal is listed first, so a refused list that still had lines would show both
    // and fail the comparison.
    if (!list.refusal.isEmpty())
        described.append(u"! "_s + list.refusal);
    for (const orders::ListLine &line : list.lines) {
        QStringList readings;
        for (const orders::LineReading &reading : line.readings) {
            QString text = reading.code;
            // The quantity is tested as set before it is dereferenced, so a refused reading
            // without a quantity shows only its code, " ! " and the refusal.
            if (reading.quantity)
                text += u" × "_s + QString::number(*reading.quantity);
            if (!reading.refusal.isEmpty())
                text += u" ! "_s + reading.refusal;
            readings.append(text);
        }
        // Numbers are source line numbers, which count blank, comment and heading lines, so
        // skipped lines leave gaps such as 4 and 9 in the comment-lines row.
        described.append(QString::number(line.number) + u": "_s + readings.join(u" | "_s));
    }
    return described;
}

QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    // The UTF-16 rows put U+FEFF at the start of their text themselves to get a byte order mark
    // into the encoded bytes.
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// A byte literal with the NULs inside it.
template <qsizetype N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every byte before it, embedded NULs
    // included; a QByteArray built from a plain char pointer would stop at the first NUL.
    return QByteArray(literal, N - 1);
}

// `count` product lines "P<n>;1".
QString productLines(int count)
{
    // productLines(2), for example, gives "P1;1\nP2;1\n", so the text always ends with a line end.
    QString text;
    for (int line = 1; line <= count; ++line)
        text += u"P%1;1\n"_s.arg(line);
    return text;
}

} // namespace

// QTest runs each private slot as a test; a slot named X_data supplies the rows for slot X.
class TestQuickList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLines_data();
    void readsLines();
    void refusesLongLines_data();
    void refusesLongLines();
    void keepsTheLineAsWrittenForThePreview();
    void readsFiles_data();
    void readsFiles();
    void refusesWholeLists_data();
    void refusesWholeLists();
    void acceptsTheLineLimit();
};

// The rows show that the first of tab, semicolon and comma present splits the line, that the code
// is the first non-empty cell and the quantity the last one, and that a code alone gets quantity
// 1.
void TestQuickList::readsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Separators.
    QTest::newRow("tab") << u"ABC123\t4"_s << QStringList{u"1: ABC123 × 4"_s};
    QTest::newRow("semicolon") << u"ABC123;4"_s << QStringList{u"1: ABC123 × 4"_s};
    QTest::newRow("comma") << u"ABC123,4"_s << QStringList{u"1: ABC123 × 4"_s};
    // The tab wins even though a semicolon comes earlier, so "A;B" stays whole as the code.
    QTest::newRow("tab before semicolon") << u"A;B\t2"_s << QStringList{u"1: A;B × 2"_s};
    QTest::newRow("semicolon before comma") << u"A,B;2"_s << QStringList{u"1: A,B × 2"_s};
    QTest::newRow("blanks around fields")
        << u"  ABC123 ;  4  "_s << QStringList{u"1: ABC123 × 4"_s};
    // Empty cells are skipped: the leading and the doubled tab leave ABC as the code and 2 as the
    // quantity.
    QTest::newRow("empty leading cell") << u"\tABC\t\t2"_s << QStringList{u"1: ABC × 2"_s};
    QTest::newRow("code alone") << u"ABC123"_s << QStringList{u"1: ABC123 × 1"_s};
    QTest::newRow("code and empty cells") << u"ABC123;;"_s << QStringList{u"1: ABC123 × 1"_s};
    QTest::newRow("name column between code and quantity")
        << u"ABC;Fren balatası, ön;2"_s << QStringList{u"1: ABC × 2"_s};
    // With only two cells, the name in the second cell is taken as the quantity and the line is
    // refused as unreadable.
    QTest::newRow("name column without quantity")
        << u"ABC;Fren balatası"_s << QStringList{u"1: ABC ! "_s + unreadable(u"Fren balatası"_s)};

    // Blank-separated lines: the whole line first, then code and last word.
    QTest::newRow("blanks") << u"0 986 494 524 3"_s
                            << QStringList{u"1: 0 986 494 524 3 × 1 | 0 986 494 524 × 3"_s};
    // Only the split reading is refused; the whole-line reading still gives the text as a code
    // with quantity 1.
    QTest::newRow("blanks, word last")
        << u"ABC123 abc"_s
        << QStringList{u"1: ABC123 abc × 1 | ABC123 ! "_s + unreadable(u"abc"_s)};
    // The whole-line reading keeps the inner run of blanks as written, while the split drops the
    // whole run between code and quantity.
    QTest::newRow("run of blanks")
        << u"ABC123   2"_s << QStringList{u"1: ABC123   2 × 1 | ABC123 × 2"_s};
    // The quotes bind the words into one code for the split reading; the whole-line reading drops
    // them, giving "0 986 494 2".
    QTest::newRow("quoted code, blank, quantity")
        << u"\"0 986 494\" 2"_s << QStringList{u"1: 0 986 494 2 × 1 | 0 986 494 × 2"_s};

    // Quotes as CSV writes them.
    QTest::newRow("quoted fields") << u"\"ABC\";\"3\""_s << QStringList{u"1: ABC × 3"_s};
    QTest::newRow("doubled quote inside") << u"\"AB\"\"C\";3"_s << QStringList{u"1: AB\"C × 3"_s};
    QTest::newRow("separator inside quotes") << u"\"A;B\";3"_s << QStringList{u"1: A;B × 3"_s};
    // Inside quotes, the comma belongs to the quantity, so 2,5 is read as a fraction and refused
    // as not whole.
    QTest::newRow("quoted decimal comma after comma")
        << u"ABC,\"2,5\""_s << QStringList{u"1: ABC ! "_s + kWholeNumber};

    // Quantities the Turkish way.
    QTest::newRow("decimal comma") << u"ABC;2,5"_s << QStringList{u"1: ABC ! "_s + kWholeNumber};
    // Unquoted, the same refusal comes back, so the last comma cell, 5, is not taken as the
    // quantity on its own here.
    QTest::newRow("decimal comma after comma")
        << u"ABC,2,5"_s << QStringList{u"1: ABC ! "_s + kWholeNumber};
    // A fraction of zeros is whole, so 2,00 reads as 2.
    QTest::newRow("fraction of zeros") << u"ABC;2,00"_s << QStringList{u"1: ABC × 2"_s};
    QTest::newRow("thousands point") << u"ABC;1.000"_s << QStringList{u"1: ABC × 1000"_s};
    QTest::newRow("thousands and zero fraction")
        << u"ABC;1.000,0"_s << QStringList{u"1: ABC × 1000"_s};
    QTest::newRow("thousands and fraction")
        << u"ABC;1.000,5"_s << QStringList{u"1: ABC ! "_s + kWholeNumber};
    // A point that does not group thousands may have meant a decimal point
    // or not: the line says it cannot read it.
    QTest::newRow("point before one digit")
        << u"ABC;1.5"_s << QStringList{u"1: ABC ! "_s + unreadable(u"1.5"_s)};
    QTest::newRow("point before two digits")
        << u"ABC;1.50"_s << QStringList{u"1: ABC ! "_s + unreadable(u"1.50"_s)};
    // 0.500 has three digits after the point but is refused, because a group after a leading zero
    // is not read as thousands.
    QTest::newRow("point after a zero")
        << u"ABC;0.500"_s << QStringList{u"1: ABC ! "_s + unreadable(u"0.500"_s)};
    // Exactly three digits after the point make a thousands group, so 1.500 is 1500 while 1.5 and
    // 1.50 are unreadable.
    QTest::newRow("thousands point before three digits")
        << u"ABC;1.500"_s << QStringList{u"1: ABC × 1500"_s};
    QTest::newRow("fraction below one")
        << u"ABC;0,5"_s << QStringList{u"1: ABC ! "_s + kWholeNumber};
    QTest::newRow("plus sign") << u"ABC;+3"_s << QStringList{u"1: ABC × 3"_s};
    QTest::newRow("leading zeros") << u"ABC;007"_s << QStringList{u"1: ABC × 7"_s};
    // The limit is 999999, written here with a thousands point; one more, 1000000, gives
    // kAboveLimit.
    QTest::newRow("at the limit") << u"ABC;999.999"_s << QStringList{u"1: ABC × 999999"_s};
    QTest::newRow("above the limit")
        << u"ABC;1000000"_s << QStringList{u"1: ABC ! "_s + kAboveLimit};
    // Twenty nines exceed a 64-bit integer, yet the answer is still the limit refusal and not an
    // unreadable one.
    QTest::newRow("far above the limit")
        << u"ABC;99999999999999999999"_s << QStringList{u"1: ABC ! "_s + kAboveLimit};

    // Bad quantities.
    QTest::newRow("letters") << u"ABC;abc"_s << QStringList{u"1: ABC ! "_s + unreadable(u"abc"_s)};
    QTest::newRow("negative") << u"ABC;-2"_s << QStringList{u"1: ABC ! "_s + kNotPositive};
    QTest::newRow("zero") << u"ABC;0"_s << QStringList{u"1: ABC ! "_s + kNotPositive};
    QTest::newRow("negative zero") << u"ABC;-0"_s << QStringList{u"1: ABC ! "_s + kNotPositive};
    QTest::newRow("zero with fraction of zeros")
        << u"ABC;0,00"_s << QStringList{u"1: ABC ! "_s + kNotPositive};
    // A quantity below what the order keeps counts as zero and is refused as not positive, not as
    // a fraction.
    QTest::newRow("less than the order keeps")
        << u"ABC;0,0001"_s << QStringList{u"1: ABC ! "_s + kNotPositive};
    // Exponent notation is unreadable rather than read as a number; 1e400 would not fit in a
    // double anyway.
    QTest::newRow("exponent") << u"ABC;1e400"_s
                              << QStringList{u"1: ABC ! "_s + unreadable(u"1e400"_s)};
    QTest::newRow("unit after number")
        << u"ABC;2x"_s << QStringList{u"1: ABC ! "_s + unreadable(u"2x"_s)};
    QTest::newRow("sign alone") << u"ABC;+"_s << QStringList{u"1: ABC ! "_s + unreadable(u"+"_s)};
    QTest::newRow("points not grouping")
        << u"ABC;1.00.0"_s << QStringList{u"1: ABC ! "_s + unreadable(u"1.00.0"_s)};
    QTest::newRow("long text quoted short")
        << u"ABC;1 adet fren balatası, acil lazım"_s
        << QStringList{u"1: ABC ! "_s + unreadable(u"1 adet fren balatas…"_s)};

    // Codes.
    QTest::newRow("code at the column width")
        << QString(QString(100, u'K') + u";2"_s)
        << QStringList{u"1: "_s + QString(100, u'K') + u" × 2"_s};
    // The code limit is 100 characters inclusive: the 101-character code is refused and its
    // quantity 2 is not shown.
    QTest::newRow("code over the column width")
        << QString(QString(101, u'K') + u";2"_s)
        << QStringList{u"1: "_s + QString(101, u'K') + u" ! "_s + kLongCode};
    // A control character refuses the line rather than being stripped, and the code is shown with
    // it as written.
    QTest::newRow("control character in code")
        << u"AB\u0001C;2"_s << QStringList{u"1: AB\u0001C ! "_s + kControlCharacters};
    // Each reading of a blank-separated line is checked, so both the whole-line and the split
    // reading carry the refusal.
    QTest::newRow("control character in blank-separated line")
        << u"AB\u0007 2"_s
        << QStringList{u"1: AB\u0007 2 ! "_s + kControlCharacters + u" | AB\u0007 ! "_s
                       + kControlCharacters};

    // Lines that name no product, and line numbers as written.
    QTest::newRow("blank and comment lines")
        << u"\n# yorum\n  // not\nABC;2\n\n \t \n;;;\n\"\";\"\"\nDEF"_s
        << QStringList{u"4: ABC × 2"_s, u"9: DEF × 1"_s};
    // A lone CR ends a line just as LF and CR LF do.
    QTest::newRow("line ends") << u"A\r\nB\rC\nD\r\n"_s
                               << QStringList{u"1: A × 1"_s, u"2: B × 1"_s, u"3: C × 1"_s,
                                              u"4: D × 1"_s};
    QTest::newRow("empty lines in each line end")
        << u"A\r\n\r\nB\r\rC\n\nD"_s
        << QStringList{u"1: A × 1"_s, u"3: B × 1"_s, u"5: C × 1"_s, u"7: D × 1"_s};
    // A byte order mark pasted at the start is dropped so it does not become part of the first
    // code.
    QTest::newRow("pasted byte order mark") << u"\uFEFFABC;2"_s << QStringList{u"1: ABC × 2"_s};

    // The heading row above the list.
    QTest::newRow("heading") << u"Stok Kodu;Miktar\nABC;2"_s << QStringList{u"2: ABC × 2"_s};
    QTest::newRow("heading in Turkish capitals")
        << u"ÜRÜN KODU\tADET\nABC\t2"_s << QStringList{u"2: ABC × 2"_s};
    QTest::newRow("heading in small letters")
        << u"parça no;mıktar\nABC;2"_s << QStringList{u"2: ABC × 2"_s};
    QTest::newRow("heading without Turkish letters")
        << u"URUN KODU,MIKTAR\nABC,2"_s << QStringList{u"2: ABC × 2"_s};
    QTest::newRow("heading with punctuation")
        << u"\"Part No.\";\"Qty\"\nABC;2"_s << QStringList{u"2: ABC × 2"_s};
    QTest::newRow("heading by its quantity column")
        << u"Numara;Adet\nABC;2"_s << QStringList{u"2: ABC × 2"_s};
    // A heading is recognised with a name column between the code and quantity titles.
    QTest::newRow("heading with a name column")
        << u"OEM No;Ürün Adı;Sipariş Miktarı\nABC;Balata;2"_s << QStringList{u"2: ABC × 2"_s};
    // A blank-separated heading is skipped too; the product line below it still gets its two
    // readings.
    QTest::newRow("heading blank-separated")
        << u"Stok Kodu Miktar\nABC 2"_s << QStringList{u"2: ABC 2 × 1 | ABC × 2"_s};
    // A single-cell heading with no quantity column is still skipped.
    QTest::newRow("heading alone on its line") << u"KOD\nABC"_s << QStringList{u"2: ABC × 1"_s};
    QTest::newRow("heading after a comment")
        << u"# siparişim\n\nKOD;ADET\nABC;2"_s << QStringList{u"4: ABC × 2"_s};
    // Heading words on later lines are products: KOD gets quantity 2, and "Miktar;Adet" is refused
    // for its unreadable quantity.
    QTest::newRow("heading only on the first line")
        << u"ABC;1\nKOD;2\nMiktar;Adet"_s
        << QStringList{u"1: ABC × 1"_s, u"2: KOD × 2"_s, u"3: Miktar ! "_s + unreadable(u"Adet"_s)};
    // A first line whose last cell reads as a quantity is a product even when its code is a
    // heading word.
    QTest::newRow("first line with a quantity is a product")
        << u"KOD;2"_s << QStringList{u"1: KOD × 2"_s};
    // A unit title among the product's cells does not make the line a heading; the last cell still
    // gives the quantity 5.
    QTest::newRow("unit column is no heading") << u"ABC;ADET;5"_s << QStringList{u"1: ABC × 5"_s};
}

void TestQuickList::readsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Only pasted text goes in here, so no encoding detection takes part.
    QCOMPARE(described(orders::readQuickList(text)), expected);
}

// Each row is a line of about 10,000 characters with the refusals expected for its readings, in
// order.
void TestQuickList::refusesLongLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("refusals");

    const QString code(10000, u'X');
    QTest::newRow("one word") << code << QStringList{kLongCode};
    // "AB " repeated 3333 times plus C makes 10,000 blank-separated characters, so both the
    // whole-line and the split reading break the 100-character code limit.
    QTest::newRow("words") << QString(u"AB "_s.repeated(3333) + u"C"_s)
                           << QStringList{kLongCode, kLongCode};
    QTest::newRow("code and long quantity")
        << QString(u"ABC;"_s + QString(10000, u'9')) << QStringList{kAboveLimit};
    QTest::newRow("code and long text")
        << QString(u"ABC;"_s + code) << QStringList{unreadable(QString(19, u'X') + u'…')};
    // A 20,000-character code full of control characters gets only the control-character refusal,
    // so that check comes before the length check.
    QTest::newRow("control characters")
        << QString(code + QString(10000, u'\u0002')) << QStringList{kControlCharacters};
}

// A line of 10,000 characters, an accident of copying, is refused on its
// line and nothing else happens to the list.
void TestQuickList::refusesLongLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, refusals);

    // The long line sits between two good lines so that its number, 2, and the reading of its
    // neighbours can both be checked.
    const QuickList list = orders::readQuickList(QString(u"ABC;2\n"_s + line + u"\nDEF;3"_s));

    QCOMPARE(list.lines.size(), 3);
    QCOMPARE(list.lines[1].number, 2);
    QStringList refused;
    for (const orders::LineReading &reading : list.lines[1].readings) {
        // No reading of the long line may carry a quantity, whatever its refusal.
        QVERIFY(!reading.quantity);
        refused.append(reading.refusal);
    }
    QCOMPARE(refused, refusals);
    // A QuickList built from the two good lines alone lets described compare the neighbours
    // without the long line.
    QCOMPARE(described({{list.lines[0], list.lines[2]}, {}}),
             (QStringList{u"1: ABC × 2"_s, u"3: DEF × 3"_s}));
}

void TestQuickList::keepsTheLineAsWrittenForThePreview()
{
    // The text kept for the preview is the line trimmed of outer blanks and its line end, with
    // quotes and inner spacing left as written; the final line end adds no third line.
    const QuickList list = orders::readQuickList(u"  \"ABC\" ; 2 ; Fren  \r\n\t0 986 494\t\n"_s);

    QCOMPARE(list.lines.size(), 2);
    QCOMPARE(list.lines[0].text, u"\"ABC\" ; 2 ; Fren"_s);
    QCOMPARE(list.lines[1].text, u"0 986 494"_s);
}

// File bytes are turned into text before lines are read: a UTF-8 or UTF-16 byte order mark picks
// that encoding, UTF-8 without a mark is recognised, and the rows whose bytes are not valid UTF-8
// are expected as Windows-1254.
void TestQuickList::readsFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Windows-1254") << QByteArray("\xDCR\xDCN KODU;M\xDDKTAR\r\n"
                                                "\xDE\xDD\xDELI-\xE7\xFD\xF0\xFE\xFC\xF6;3\r\n")
                                  << QStringList{u"2: ŞİŞLI-çığşüö × 3"_s};
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray(QByteArray("\xEF\xBB\xBF") + u"ÜRÜN KODU;MİKTAR\r\nYAĞ-1;2\r\n"_s.toUtf8())
        << QStringList{u"2: YAĞ-1 × 2"_s};
    // The mark has to be stripped before the first cell, or the first code would not be ABC.
    QTest::newRow("byte order mark kept off the first code")
        << QByteArray(QByteArray("\xEF\xBB\xBF") + "ABC;2") << QStringList{u"1: ABC × 2"_s};
    QTest::newRow("UTF-8 without byte order mark")
        << u"ĞÜŞ-İ;1"_s.toUtf8() << QStringList{u"1: ĞÜŞ-İ × 1"_s};
    // A last byte that could begin a UTF-8 sequence does not make the file UTF-8; the whole file
    // is read as Windows-1254, as DEĞ shows.
    QTest::newRow("Windows-1254 ending like UTF-8")
        << QByteArray("ABC;2\r\nDE\xD0") << QStringList{u"1: ABC × 2"_s, u"2: DEĞ × 1"_s};
    QTest::newRow("UTF-16 LE with byte order mark")
        << encoded(QStringConverter::Utf16LE, u"\uFEFFKod\tAdet\r\nÇİ-5\t4\r\n"_s)
        << QStringList{u"2: Çİ-5 × 4"_s};
    QTest::newRow("UTF-16 BE with byte order mark")
        << encoded(QStringConverter::Utf16BE, u"\uFEFFÇİ-5\t4"_s) << QStringList{u"1: Çİ-5 × 4"_s};
    // A single form feed among readable lines refuses only its own line, and the file is still
    // taken as text.
    QTest::newRow("stray control character in text")
        << QByteArray("ABC;1\nDEF;2\nGHI;3\nJKL;4\nM\x0cN;5\nOPQ;6\n")
        << QStringList{u"1: ABC × 1"_s,
                       u"2: DEF × 2"_s,
                       u"3: GHI × 3"_s,
                       u"4: JKL × 4"_s,
                       u"5: M\fN ! "_s + kControlCharacters,
                       u"6: OPQ × 6"_s};
    // An empty file is text with no product lines, not a file refused as non-text.
    QTest::newRow("empty file") << QByteArray() << QStringList{u"! "_s + kNoProductLines};

    // Binary content refuses the whole list; the bytes helper keeps the NULs this row relies on.
    QTest::newRow("picture") << bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10")
                             << QStringList{u"! "_s + kNotText};
    // Even with no NUL, eight control bytes in each of 50 repeats make the file count as non-text,
    // although each repeat also holds a valid product line.
    QTest::newRow("control characters without NUL") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"
                                                                  "ABC;2\n")
                                                           .repeated(50)
                                                    << QStringList{u"! "_s + kNotText};
    // A UTF-16 mark followed by an odd number of bytes cannot hold whole UTF-16 units and is
    // refused.
    QTest::newRow("UTF-16 of an odd length") << bytes("\xFF\xFE"
                                                      "A\0B")
                                             << QStringList{u"! "_s + kNotText};
    // A UTF-8 mark commits the file to UTF-8, so invalid bytes after it refuse the file instead of
    // falling back to Windows-1254.
    QTest::newRow("UTF-8 byte order mark over other bytes")
        << QByteArray("\xEF\xBB\xBF\xDE\xDD;2") << QStringList{u"! "_s + kNotText};

    QByteArray atLimit("ABC;2\n");
    // The newlines pad the file to exactly kQuickListFileLimit bytes, which is accepted; the empty
    // lines are skipped, and one more byte refuses the whole file.
    atLimit += QByteArray(orders::kQuickListFileLimit - atLimit.size(), '\n');
    QTest::newRow("at the size limit") << atLimit << QStringList{u"1: ABC × 2"_s};
    QTest::newRow("over the size limit")
        << QByteArray(atLimit + '\n') << QStringList{u"! Liste dosyası en fazla 4 MB olabilir."_s};
}

void TestQuickList::readsFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(described(orders::readQuickListFile(bytes)), expected);
}

// Every row must be refused as a whole: the first three leave no product line once blanks,
// comments, a heading and empty rows are skipped, and 501 lines exceed the 500-line limit by one.
void TestQuickList::refusesWholeLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("empty") << QString() << kNoProductLines;
    QTest::newRow("blanks") << u"  \r\n\t\n"_s << kNoProductLines;
    QTest::newRow("comments, heading and empty rows")
        << u"# sipariş\n// yarın\nStok Kodu;Miktar\n;;\n"_s << kNoProductLines;
    QTest::newRow("one line over the limit") << productLines(501) << tooManyLines(u"501"_s);
    // 100,000 lines check that the exact count is still reported for a large list.
    QTest::newRow("100,000 lines") << productLines(100000) << tooManyLines(u"100.000"_s);
}

void TestQuickList::refusesWholeLists()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);

    const QuickList list = orders::readQuickList(text);

    QCOMPARE(list.refusal, refusal);
    // A refused list carries no lines, so none of it can be added.
    QVERIFY(list.lines.isEmpty());
}

void TestQuickList::acceptsTheLineLimit()
{
    const QuickList list = orders::readQuickList(
        QString(u"Kod;Miktar\n# bugün\n"_s + productLines(500) + u"\n;;\n"_s));

    QVERIFY(list.refusal.isEmpty());
    QCOMPARE(list.lines.size(), 500);
    QCOMPARE(described({{list.lines.first(), list.lines.last()}, {}}),
             (QStringList{u"3: P1 × 1"_s, u"502: P500 × 1"_s}));
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestQuickList)
#include "tst_quicklist.moc"
