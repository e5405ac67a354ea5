#include "partcodekey.h"

namespace b2b::sql {

namespace {

constexpr char16_t kSeparators[] = u" .-/";

struct LatinLetter {
    char16_t written;
    char16_t key;
};

// The letters whose key is not their plain upper case, and "i": a Turkish
// collation's UPPER takes it to İ.
constexpr LatinLetter kLatinLetters[] = {
    {u'ç', u'C'}, {u'Ç', u'C'}, {u'ğ', u'G'}, {u'Ğ', u'G'}, {u'ı', u'I'},
    {u'İ', u'I'}, {u'i', u'I'}, {u'ö', u'O'}, {u'Ö', u'O'}, {u'ş', u'S'},
    {u'Ş', u'S'}, {u'ü', u'U'}, {u'Ü', u'U'},
};

bool isSeparator(char32_t c)
{
    return QStringView(kSeparators).contains(QChar(c)) || QChar::isSpace(c);
}

} // namespace

char32_t foldedLetter(char32_t letter)
{
    // Most letters of codes and names are ASCII: no table for them.
    if (letter < 0x80)
        return letter >= U'a' && letter <= U'z' ? letter - (U'a' - U'A') : letter;
    for (const LatinLetter &latin : kLatinLetters) {
        if (latin.written == letter)
            return latin.key;
    }
    return QChar::toUpper(letter);
}

QString partCodeKey(QStringView code)
{
    QString key;
    key.reserve(code.size());
    for (const char32_t c : code.toUcs4()) {
        // A pasted list may hold no-break spaces or tabs where the catalogue
        // has blanks; no stored code holds them, so they go as blanks do.
        if (isSeparator(c))
            continue;
        const char32_t folded = foldedLetter(c);
        key.append(QStringView(QChar::fromUcs4(folded)));
    }
    return key;
}

QString partCodeKeySql(QStringView column)
{
    QString expression = column.toString();
    for (const QChar separator : QStringView(kSeparators))
        expression = QStringLiteral("REPLACE(%1, '%2', '')").arg(expression, separator);
    for (const LatinLetter &latin : kLatinLetters)
        expression = QStringLiteral("REPLACE(%1, N'%2', N'%3')")
                         .arg(expression, QChar(latin.written), QChar(latin.key));
    return QStringLiteral("UPPER(%1)").arg(expression);
}

const QStringList &partCodeColumns()
{
    static const QStringList columns{QStringLiteral("KOD"), QStringLiteral("OZELALAN1"),
                                     QStringLiteral("OZELALAN6"), QStringLiteral("OZELALAN2")};
    return columns;
}

} // namespace b2b::sql
