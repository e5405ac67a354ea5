#include "widgets/messageboxtext.h"

namespace b2b::widgets {

namespace {

// Lines a box shows, and about how many characters the box puts on a line
// before it wraps (it is about 500 pixels wide).
constexpr qsizetype kShownLines = 12;
constexpr qsizetype kLineCharacters = 70;
// A text cut short ends at a space when there is one this close before the
// cut, so that no word is cut in half.
constexpr qsizetype kWordSearch = 20;
// The longest run of characters without a space that a box line keeps whole.
constexpr qsizetype kLongestRun = 40;

// Where the text stops fitting in kShownLines lines; its size when it fits.
qsizetype fittingLength(const QString &text)
{
    qsizetype lines = 1;
    qsizetype column = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\n') {
            ++lines;
            column = 0;
        } else if (text[at] != u'\r' && ++column > kLineCharacters) {
            ++lines;
            column = 1;
        }
        if (lines > kShownLines)
            return at;
    }
    return text.size();
}

// A label wraps only between words: a run of characters without a space
// (a number of thousands of digits, a long path) would widen the box past
// the screen. A zero-width space after every kLongestRun characters of such
// a run lets it wrap there, and shows nothing.
QString breakable(QStringView text)
{
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestRun);
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        broken += c;
        if (run >= kLongestRun && !c.isHighSurrogate()) {
            broken += QChar(0x200B);
            run = 0;
        }
    }
    return broken;
}

} // namespace

MessageBoxText MessageBoxText::of(const QString &text)
{
    qsizetype cut = fittingLength(text);
    if (cut == text.size())
        return {breakable(text), {}};
    // Between words where the cut is inside a line.
    if (text[cut] != u'\n') {
        const qsizetype space = text.lastIndexOf(u' ', cut - 1);
        if (space > 0 && space >= cut - kWordSearch)
            cut = space;
    }
    // Half a surrogate pair would show as a box.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return {breakable(QStringView(text).first(cut).trimmed()) + u'…', text};
}

} // namespace b2b::widgets
