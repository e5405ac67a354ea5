/*
 * Decides whether a statement only reads by scanning it once into bare upper-cased words, then
 * checking the first word and a list of writing keywords. wordsOf skips everything that cannot
 * hold a keyword, so a keyword inside a string, a comment or a bracketed name does not count.
 */
#include "readonlystatement.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace b2b::data {

namespace {

// The words outside literals, comments and quoted names, upper-cased, and
// whether a ';' is followed by more text.
struct Words {
    QStringList words;
    bool severalStatements = false;
};

// Returns the index just past the closing character and treats a doubled one as part of the text,
// so 'it''s' ends after its last quote. An unclosed quote runs to the end of the text.
qsizetype skipQuoted(QStringView text, qsizetype i, QChar close)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        if (i + 1 < text.size() && text[i + 1] == close) {
            ++i; // a doubled quote stands for itself
            continue;
        }
        return i + 1;
    }
    return i;
}

Words wordsOf(QStringView text)
{
    Words result;
    bool ended = false; // a ';' was seen
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && text.mid(i, 2) == u"--") {
            while (i < text.size() && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            // An unclosed block comment hides the rest of the text.
            i = end < 0 ? text.size() : end + 2;
        } else if (c == u';') {
            ended = true;
            ++i;
        } else {
            // Only real text after a ';' counts as a second statement, so "SELECT 1; -- done"
            // stays one statement.
            if (ended)
                result.severalStatements = true;
            if (c == u'\'') {
                i = skipQuoted(text, i, u'\'');
            } else if (c == u'"') {
                i = skipQuoted(text, i, u'"');
            } else if (c == u'[') {
                i = skipQuoted(text, i, u']');
            } else if (c.isLetter() || c == u'_' || c == u'@' || c == u'#') {
                const qsizetype start = i;
                while (i < text.size()
                       && (text[i].isLetterOrNumber() || text[i] == u'_' || text[i] == u'@'
                           || text[i] == u'#' || text[i] == u'$'))
                    ++i;
                result.words.append(text.mid(start, i - start).toString().toUpper());
            } else {
                ++i;
            }
        }
    }
    return result;
}

} // namespace

bool onlyReads(QStringView statement)
{
    const Words parsed = wordsOf(statement);
    if (parsed.severalStatements || parsed.words.isEmpty()
        || parsed.words.first() != QLatin1StringView("SELECT"))
        return false;
    static const QStringList writing = {
        u"INTO"_s,    u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s, u"MERGE"_s,    u"EXEC"_s,
        u"EXECUTE"_s, u"CREATE"_s, u"DROP"_s,   u"ALTER"_s,  u"TRUNCATE"_s, u"SET"_s,
    };
    // A listed word anywhere fails the check, so an unbracketed column named SET also makes the
    // statement count as a write.
    for (const QString &word : parsed.words) {
        if (writing.contains(word))
            return false;
    }
    return true;
}

} // namespace b2b::data
