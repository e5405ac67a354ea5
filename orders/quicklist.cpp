#include "orders/quicklist.h"

#include "catalogue/quantity.h"
#include "core/codec/cp1254.h"
#include "core/dialogs/quotedline.h"
#include "core/locale/turkishformat.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace b2b::orders {

namespace {

constexpr char16_t kNotTextFileMessage[] = u"Dosya okunabilir bir metin dosyası değil.";
constexpr char16_t kFileTooLargeMessage[] = u"Liste dosyası en fazla %1 MB olabilir.";
constexpr char16_t kNoProductLinesMessage[] = u"Listede ürün satırı bulunamadı.";
constexpr char16_t kTooManyLinesMessage[] =
    u"Listede %1 ürün satırı var; bir seferde en fazla %2 satır eklenebilir. "
    u"Lütfen listeyi bölerek ekleyiniz.";
constexpr char16_t kUnreadableQuantityMessage[] = u"Miktar okunamadı: \"%1\".";
constexpr char16_t kLongCodeMessage[] = u"Ürün kodu en fazla %1 karakter olabilir.";
constexpr char16_t kUnreadableCharactersMessage[] = u"Satırda okunamayan karakterler var.";

// The width of the product code column: a longer code names no product.
constexpr qsizetype kProductCodeWidth = 100;
// An unreadable quantity is quoted in its message up to this length, so
// that a whole pasted paragraph does not become the message.
constexpr qsizetype kQuotedQuantityLength = 20;
// A text file holds at most one control character (other than tab and the
// line ends) in this many; a binary file holds far more.
constexpr qsizetype kControlCharacterShare = 20;

// Column headings a spreadsheet puts above the codes and the quantities,
// as folded() writes them.
constexpr QStringView kCodeHeadings[] = {
    u"KOD",          u"KODU",    u"STOK KODU", u"STOK KOD",   u"STOK NO",        u"URUN KODU",
    u"URUN KOD",     u"URUN NO", u"PARCA NO",  u"PARCA KODU", u"PARCA NUMARASI", u"MALZEME KODU",
    u"URETICI KODU", u"OEM",     u"OEM NO",    u"OEM KODU",   u"OEM NUMARASI",   u"REFERANS",
    u"REF NO",       u"CODE",    u"ITEM",      u"ITEM NO",    u"ITEM CODE",      u"PART NO",
    u"PART NUMBER",  u"PARTNO",  u"SKU",
};
constexpr QStringView kQuantityHeadings[] = {
    u"MIKTAR",
    u"MIKTARI",
    u"SIPARIS MIKTARI",
    u"SIPARIS MIKTAR",
    u"ADET",
    u"ADEDI",
    u"SIPARIS ADEDI",
    u"ISTENEN MIKTAR",
    u"QTY",
    u"QUANTITY",
    u"PCS",
};
// The most words a code heading has.
constexpr int kCodeHeadingWords = 3;

QuickList refused(QString refusal)
{
    return {{}, std::move(refusal)};
}

// ---- Decoding a file ----------------------------------------------------

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    const auto flags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(encoding, flags);
    QString text = decoder.decode(bytes);
    // The decoders do not flag every flaw (the odd last byte of UTF-16
    // becomes U+FFFD unreported), so the text must also give the bytes back.
    QStringEncoder encoder(encoding, flags);
    const QByteArray encoded = encoder.encode(text);
    if (decoder.hasError() || bytes.compare(encoded) != 0)
        return std::nullopt;
    return text;
}

// The text of a list file. A byte order mark says what the file is
// (spreadsheets save "Unicode text" as UTF-16 with one); without one a
// file that is valid UTF-8 is taken as such, since Windows-1254 text with
// Turkish letters almost never is, and anything else is Windows-1254, the
// code page of the dealers' older programs. A file that contradicts its
// own byte order mark is not text.
std::optional<QString> decodeListFile(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeStrictly(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeStrictly(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeStrictly(QStringConverter::Utf16BE, bytes.sliced(2));
    if (std::optional<QString> utf8 = decodeStrictly(QStringConverter::Utf8, bytes))
        return utf8;
    return codec::decodeCp1254(bytes);
}

bool isControlCharacter(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
}

// Every byte decodes as Windows-1254, so a picture or a workbook would be
// "read" into lines of nonsense; a NUL or many control characters show it
// is no text.
bool looksBinary(QStringView text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        if (c.isNull())
            return true;
        if (isControlCharacter(c))
            ++controls;
    }
    return controls * kControlCharacterShare > text.size();
}

// ---- Lines and fields ---------------------------------------------------

// Calls `visit(number, line)` for every line of `text`, the lines ending in
// CR LF, LF or CR as the text came from Windows, Unix or an old Mac.
template <typename Visit> void forEachLine(QStringView text, Visit visit)
{
    int number = 1;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c != u'\n' && c != u'\r')
            continue;
        visit(number++, text.sliced(start, at - start));
        if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        visit(number, text.sliced(start));
}

bool isComment(QStringView line)
{
    return line.startsWith(u'#') || line.startsWith(u"//");
}

// Whether a line holds anything but blanks, separators and quotes: a
// spreadsheet saves its empty rows as ";;;".
bool namesAnything(QStringView line)
{
    return std::ranges::any_of(
        line, [](QChar c) { return !c.isSpace() && c != u';' && c != u',' && c != u'"'; });
}

bool hasControlCharacters(QStringView line)
{
    return std::ranges::any_of(line, isControlCharacter);
}

bool hasDigit(QStringView text)
{
    return std::ranges::any_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

enum class Layout { Tabs, Semicolons, Comma, Blanks };

// A spreadsheet copy separates its cells by tabs and a Turkish CSV file by
// semicolons; a comma is the separator only when there is neither.
Layout layoutOf(QStringView line)
{
    if (line.contains(u'\t'))
        return Layout::Tabs;
    if (line.contains(u';'))
        return Layout::Semicolons;
    if (line.contains(u','))
        return Layout::Comma;
    return Layout::Blanks;
}

// One field from `at` up to the next `separator` (or the end when there is
// none), leaving `at` on the separator. A field in double quotes, as CSV
// writers quote, loses them, keeps separators inside them and reads a
// doubled quote as one.
QString readField(QStringView line, qsizetype &at, std::optional<QChar> separator)
{
    const auto isSeparator = [&](QChar c) { return separator && c == *separator; };
    while (at < line.size() && line[at].isSpace() && !isSeparator(line[at]))
        ++at;
    QString field;
    if (at < line.size() && line[at] == u'"') {
        ++at;
        while (at < line.size()) {
            const QChar c = line[at++];
            if (c != u'"') {
                field += c;
            } else if (at < line.size() && line[at] == u'"') {
                field += c;
                ++at;
            } else {
                break;
            }
        }
    }
    const qsizetype rest = at;
    while (at < line.size() && !isSeparator(line[at]))
        ++at;
    field += line.sliced(rest, at - rest);
    return field.trimmed();
}

// A text as one field: trimmed, without surrounding quotes.
QString fieldText(QStringView text)
{
    qsizetype at = 0;
    return readField(text, at, std::nullopt);
}

// The fields of a line that has a separator. A comma separates the code
// from the quantity only: the quantity may hold a decimal comma
// ("KOD,2,5" is 2,5 of KOD).
QStringList splitFields(QStringView line, Layout layout)
{
    QStringList fields;
    qsizetype at = 0;
    if (layout == Layout::Comma) {
        fields.append(readField(line, at, u','));
        if (at < line.size()) {
            ++at;
            fields.append(readField(line, at, std::nullopt));
        }
        return fields;
    }
    const QChar separator = layout == Layout::Tabs ? u'\t' : u';';
    for (;;) {
        fields.append(readField(line, at, separator));
        if (at >= line.size())
            return fields;
        ++at;
    }
}

// ---- Headings -----------------------------------------------------------

char16_t foldedLetter(QChar c)
{
    switch (c.unicode()) {
    case u'i':
    case u'ı':
    case u'İ':
        return u'I';
    }
    switch (const char16_t upper = c.toUpper().unicode()) {
    case u'Ç':
        return u'C';
    case u'Ğ':
        return u'G';
    case u'Ö':
        return u'O';
    case u'Ş':
        return u'S';
    case u'Ü':
    case u'Û':
        return u'U';
    case u'Â':
        return u'A';
    case u'Î':
        return u'I';
    default:
        return upper;
    }
}

// A heading as it may be written by anybody: upper case without Turkish
// letters (İ, I, ı and i alike), and anything between words ("Stok_Kodu",
// "Parça No.") one blank.
QString folded(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool blankPending = false;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber()) {
            blankPending = !result.isEmpty();
            continue;
        }
        if (std::exchange(blankPending, false))
            result += u' ';
        result += foldedLetter(c);
    }
    return result;
}

bool isCodeHeading(QStringView text)
{
    return std::ranges::find(kCodeHeadings, folded(text)) != std::end(kCodeHeadings);
}

bool isQuantityHeading(QStringView text)
{
    return std::ranges::find(kQuantityHeadings, folded(text)) != std::end(kQuantityHeadings);
}

// Whether the first line of a list is the row of column headings. A line
// with a number beside its code is a product line whatever its code says:
// "KOD;2" orders two of KOD, and "ABC;ADET;5" has a unit column.
bool isHeading(QStringView line)
{
    const Layout layout = layoutOf(line);
    if (layout == Layout::Blanks) {
        // "Stok Kodu Miktar": a code heading of up to three words, then
        // more words without a number.
        const QStringList words = folded(line).split(u' ');
        QString heading;
        for (int count = 1; count <= std::min<int>(kCodeHeadingWords, words.size()); ++count) {
            if (count > 1)
                heading += u' ';
            heading += words[count - 1];
            if (isCodeHeading(heading) && !hasDigit(words.sliced(count).join(u' ')))
                return true;
        }
        return false;
    }
    const QStringList fields = splitFields(line, layout);
    const auto code = std::ranges::find_if(fields, [](const QString &f) { return !f.isEmpty(); });
    if (code == fields.end() || std::any_of(std::next(code), fields.end(), hasDigit))
        return false;
    return isCodeHeading(*code)
           || (std::next(code) != fields.end() && isQuantityHeading(*std::next(code)));
}

// ---- Quantities and readings --------------------------------------------

struct ListQuantity {
    std::optional<double> quantity;
    QString refusal;
};

// A quantity of the list, read as every typed quantity is
// (catalogue::readQuantity). Only whole numbers order anything; a fraction
// of zeros ("2,00") is a whole number written by a spreadsheet.
ListQuantity listQuantity(QStringView text)
{
    const catalogue::QuantityReading reading = catalogue::readQuantity(text);
    using catalogue::QuantityFault;
    if (reading.fault == QuantityFault::Unreadable)
        return {std::nullopt, QString::fromUtf16(kUnreadableQuantityMessage)
                                  .arg(dialogs::quotedLine(text, kQuotedQuantityLength))};
    if (reading.fault == QuantityFault::NotAboveZero)
        return {std::nullopt, QString::fromUtf16(kNotPositiveQuantityMessage)};
    if (reading.fault == QuantityFault::AboveLimit)
        return {std::nullopt, catalogue::quantityLimitMessage()};
    if (!reading.whole)
        return {std::nullopt, QString::fromUtf16(catalogue::kWholeNumberMessage)};
    return {reading.quantity, {}};
}

// A code with its quantity text; no quantity text means one.
LineReading makeReading(QString code, const QString &quantityText)
{
    LineReading reading{std::move(code), std::nullopt, {}};
    if (reading.code.size() > kProductCodeWidth) {
        reading.refusal = QString::fromUtf16(kLongCodeMessage).arg(kProductCodeWidth);
        return reading;
    }
    if (quantityText.isEmpty()) {
        reading.quantity = 1;
        return reading;
    }
    ListQuantity quantity = listQuantity(quantityText);
    reading.quantity = quantity.quantity;
    reading.refusal = std::move(quantity.refusal);
    return reading;
}

// The quantity among the fields after the code: the first with a digit,
// which passes over a name column between them ("KOD;Fren balatası;2");
// failing that the first one written, to be refused; none means one.
QString quantityText(QStringList::const_iterator from, QStringList::const_iterator to)
{
    if (const auto withDigit = std::find_if(from, to, hasDigit); withDigit != to)
        return *withDigit;
    const auto written = std::find_if(from, to, [](const QString &f) { return !f.isEmpty(); });
    return written != to ? *written : QString();
}

QList<LineReading> blankSeparatedReadings(QStringView line)
{
    // Codes are often written with blanks in them ("0 986 494 524"), so a
    // blank does not tell a code alone from a code and its quantity: the
    // whole line as the code comes first, the last word as the quantity
    // second, and the matcher takes the first whose code is a product.
    QList<LineReading> readings{makeReading(fieldText(line), {})};
    const auto lastBlank =
        std::find_if(line.rbegin(), line.rend(), [](QChar c) { return c.isSpace(); });
    if (lastBlank == line.rend())
        return readings;
    const qsizetype wordStart = line.rend() - lastBlank;
    QString code = fieldText(line.first(wordStart));
    if (!code.isEmpty())
        readings.append(makeReading(std::move(code), fieldText(line.sliced(wordStart))));
    return readings;
}

QList<LineReading> readingsOf(QStringView line)
{
    const Layout layout = layoutOf(line);
    if (layout == Layout::Blanks)
        return blankSeparatedReadings(line);
    const QStringList fields = splitFields(line, layout);
    // namesAnything() let the line through, so one field holds something.
    const auto code = std::ranges::find_if(fields, [](const QString &f) { return !f.isEmpty(); });
    Q_ASSERT(code != fields.end());
    return {makeReading(*code, quantityText(std::next(code), fields.end()))};
}

ListLine readLine(int number, QStringView line)
{
    ListLine listLine{number, line.toString(), readingsOf(line)};
    // Control characters come from a damaged file or a bad copy: whatever
    // code or number they sit in is not what the dealer sees.
    if (hasControlCharacters(line)) {
        for (LineReading &reading : listLine.readings) {
            reading.quantity.reset();
            reading.refusal = QString::fromUtf16(kUnreadableCharactersMessage);
        }
    }
    return listLine;
}

} // namespace

QuickList readQuickList(QStringView text)
{
    // A byte order mark copied along with the text is no part of the first code.
    if (text.startsWith(u'\uFEFF'))
        text = text.sliced(1);
    QuickList list;
    int productLines = 0;
    bool atFirstContentLine = true;
    forEachLine(text, [&](int number, QStringView line) {
        line = line.trimmed();
        if (!namesAnything(line) || isComment(line))
            return;
        if (std::exchange(atFirstContentLine, false) && isHeading(line))
            return;
        // Past the limit the lines are only counted, for the message: a
        // pasted catalogue of 100,000 lines is refused at once.
        if (++productLines <= kQuickListLineLimit)
            list.lines.append(readLine(number, line));
    });
    if (productLines == 0)
        return refused(QString::fromUtf16(kNoProductLinesMessage));
    if (productLines > kQuickListLineLimit)
        return refused(QString::fromUtf16(kTooManyLinesMessage)
                           .arg(locale::formatGrouped(productLines, 0),
                                locale::formatGrouped(kQuickListLineLimit, 0)));
    return list;
}

DecodedListFile decodeQuickListFile(const QByteArray &bytes)
{
    if (bytes.size() > kQuickListFileLimit)
        return {{},
                QString::fromUtf16(kFileTooLargeMessage).arg(kQuickListFileLimit / (1024 * 1024))};
    const std::optional<QString> text = decodeListFile(bytes);
    if (!text || looksBinary(*text))
        return {{}, QString::fromUtf16(kNotTextFileMessage)};
    return {*text, {}};
}

QuickList readQuickListFile(const QByteArray &bytes)
{
    const DecodedListFile decoded = decodeQuickListFile(bytes);
    if (!decoded.refusal.isEmpty())
        return refused(decoded.refusal);
    return readQuickList(decoded.text);
}

} // namespace b2b::orders
