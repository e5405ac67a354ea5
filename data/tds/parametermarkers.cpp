/*
 * Rewrites ":NAME" markers in a T-SQL statement as "@NAME", or as N'' for names listed as empty
 * text. toServerParameters walks the text one token at a time. At each position it finds where the
 * token ends and copies literals, quoted or bracketed identifiers and comments unchanged through
 * the skip helpers. Only a colon outside them can start a marker.
 */
#include "parametermarkers.h"

namespace b2b::tds {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Index just past a literal or identifier that runs from `start` (its
// opening character) to `close`, where a doubled `close` stands for itself.
qsizetype skipQuoted(QStringView text, qsizetype start, QChar close)
{
    // A doubled close character is stepped over as a pair: in 'it''s' the scan passes '' and stops
    // after s'. Unterminated text runs to the end and is copied as is.
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// Block comments nest in T-SQL.
qsizetype skipBlockComment(QStringView text, qsizetype start)
{
    int depth = 0;
    qsizetype i = start;
    while (i < text.size()) {
        const QStringView pair = text.mid(i, 2);
        if (pair == u"/*") {
            ++depth;
            i += 2;
        } else if (pair == u"*/") {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return text.size();
}

qsizetype skipLineComment(QStringView text, qsizetype start)
{
    const qsizetype end = text.indexOf(u'\n', start);
    // The newline itself is not skipped; it is copied with the next token.
    return end < 0 ? text.size() : end;
}

} // namespace

QString toServerParameters(QStringView statement, const QStringList &emptyTextNames)
{
    QString out;
    out.reserve(statement.size());
    qsizetype i = 0;
    while (i < statement.size()) {
        const QChar c = statement[i];
        qsizetype end = i + 1;
        // A prefix such as N in N'x' is copied as a single character before the quote is reached.
        if (c == u'\'') {
            end = skipQuoted(statement, i, u'\'');
        } else if (c == u'"') {
            end = skipQuoted(statement, i, u'"');
        } else if (c == u'[') {
            end = skipQuoted(statement, i, u']');
        } else if (statement.mid(i, 2) == u"--") {
            end = skipLineComment(statement, i);
        } else if (statement.mid(i, 2) == u"/*") {
            end = skipBlockComment(statement, i);
        } else if (statement.mid(i, 2) == u"::") {
            end = i + 2;
        } else if (c == u':' && i + 1 < statement.size() && isNameChar(statement[i + 1])) {
            end = i + 1;
            while (end < statement.size() && isNameChar(statement[end]))
                ++end;
            const QStringView name = statement.mid(i + 1, end - i - 1);
            // Names match case-insensitively, so with emptyTextNames {"NOTE"} the marker ":note"
            // becomes N''.
            if (emptyTextNames.contains(name, Qt::CaseInsensitive))
                out += u"N''";
            else
                out += u'@' + name;
            i = end;
            continue;
        }
        out += statement.mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace b2b::tds
