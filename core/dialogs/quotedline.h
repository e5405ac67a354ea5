#pragma once

#include <QString>

namespace b2b::dialogs {

// A message quotes what the dealer typed or pasted, or what a program
// answered, up to this many characters: one line of a message box.
constexpr qsizetype kQuotedLineLength = 60;

// At most one line of `text` for quoting in a message: its first line, and
// at most `limit` characters of it. A text that is longer ends in an
// ellipsis, counted in the limit, so that a pasted paragraph or a number of
// thousands of digits does not become the whole message.
QString quotedLine(QStringView text, qsizetype limit = kQuotedLineLength);

} // namespace b2b::dialogs
