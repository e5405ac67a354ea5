/*
 * Splits SQL text into tokens: whitespace, comments, string literals, quoted identifiers, ":NAME"
 * parameters, numbers, words and single-character symbols; joinTokens puts them back together.
 * Each token is the exact slice from where the previous one ended, so joining the list reproduces
 * the input character for character. Unterminated literals and comments run to the end of the text
 * rather than failing.
 */
#include "sqltokenizer.h"

#include <array>

namespace b2b::sql {

namespace {

bool isWordStart(QChar c)
{
    // '@' and '#' may start a word, so @x and #t are single words; '$' may only follow.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// Position after a literal that starts at `start` and ends with `close`; a
// doubled closing character stands for itself inside the literal.
qsizetype endOfQuoted(QStringView text, qsizetype start, QChar close, bool doubledEscapes)
{
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // A doubled quote stays inside, so 'it''s' is one literal; with no closing character
            // the literal runs to the end.
            if (doubledEscapes && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// A one-character text of the ASCII range is shared: a batch of many calls
// holds thousands of single blanks, commas and '=', each an allocation of
// its own otherwise.
QString tokenText(QStringView text)
{
    // Built once on first use; each returned copy shares the stored text.
    static const std::array<QString, 128> kSingle = [] {
        std::array<QString, 128> texts;
        for (size_t c = 0; c < texts.size(); ++c)
            texts[c] = QString(QChar(char16_t(c)));
        return texts;
    }();
    if (text.size() == 1 && text.front().unicode() < kSingle.size())
        return kSingle[text.front().unicode()];
    return text.toString();
}

} // namespace

QList<SqlToken> tokenizeSql(QStringView text)
{
    using Kind = SqlToken::Kind;
    QList<SqlToken> tokens;
    // About a token every four characters in the client's batches: a long
    // batch grows its list once or twice, not a dozen times.
    tokens.reserve(text.size() / 4 + 1);
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Past the end at() gives a null QChar, so lookahead needs no bounds check.
    auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };

    while (i < n) {
        const QChar c = text[i];
        qsizetype end = i + 1;
        Kind kind = Kind::Symbol;

        if (c.isSpace()) {
            while (end < n && text[end].isSpace())
                ++end;
            kind = Kind::Whitespace;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // A line comment stops before its newline, which then begins a whitespace token.
            end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            kind = Kind::Comment;
        } else if (c == u'/' && at(i + 1) == u'*') {
            end = text.indexOf(u"*/", i + 2);
            // An unclosed block comment takes the rest of the text.
            end = end < 0 ? n : end + 2;
            kind = Kind::Comment;
        } else if (c == u'\'') {
            end = endOfQuoted(text, i, u'\'', true);
            kind = Kind::String;
        } else if ((c == u'N' || c == u'n') && at(i + 1) == u'\'') {
            // Starting at the quote makes the N prefix part of the same string token.
            end = endOfQuoted(text, i + 1, u'\'', true);
            kind = Kind::String;
        } else if (c == u'[') {
            end = endOfQuoted(text, i, u']', true);
            kind = Kind::QuotedIdentifier;
        } else if (c == u'"') {
            end = endOfQuoted(text, i, u'"', true);
            kind = Kind::QuotedIdentifier;
        } else if (c == u':' && isWordStart(at(i + 1))) {
            while (end < n && isWordChar(text[end]))
                ++end;
            kind = Kind::Parameter;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            // Points are taken freely, so "1.2.3" is one number; an exponent counts only when a
            // digit follows, so in "1e" the "e" starts a word.
            while (end < n && (text[end].isDigit() || text[end] == u'.'))
                ++end;
            if (end < n && (text[end] == u'e' || text[end] == u'E')) {
                qsizetype exp = end + 1;
                if (exp < n && (text[exp] == u'+' || text[exp] == u'-'))
                    ++exp;
                if (exp < n && text[exp].isDigit()) {
                    end = exp;
                    while (end < n && text[end].isDigit())
                        ++end;
                }
            }
            kind = Kind::Number;
        } else if (isWordStart(c)) {
            while (end < n && isWordChar(text[end]))
                ++end;
            kind = Kind::Word;
        }
        // A character matched by no case above becomes a one-character Symbol, such as "=" or ",".
        tokens.append(SqlToken{kind, tokenText(text.mid(i, end - i))});
        i = end;
    }
    return tokens;
}

QString joinTokens(const QList<SqlToken> &tokens)
{
    // The lengths are summed first so the joined text is allocated once.
    qsizetype size = 0;
    for (const SqlToken &token : tokens)
        size += token.text.size();
    QString text;
    text.reserve(size);
    for (const SqlToken &token : tokens)
        text += token.text;
    return text;
}

} // namespace b2b::sql
