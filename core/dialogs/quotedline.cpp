/*
 * Cuts text at its first LF or CR and returns that line whole only when just blanks follow and it
 * fits the limit. Otherwise it keeps limit−1 characters and adds '…': a 100-character line with
 * limit 60 becomes 59 characters plus the ellipsis.
 */
#include "core/dialogs/quotedline.h"

namespace b2b::dialogs {

QString quotedLine(QStringView text, qsizetype limit)
{
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
        ++lineEnd;
    const QStringView line = text.first(lineEnd);
    const bool moreLines = !text.sliced(lineEnd).trimmed().isEmpty();
    if (!moreLines && line.size() <= limit)
        return line.toString();
    QStringView kept = line.first(std::min(line.size(), limit - 1));
    // Half a surrogate pair would show as a box.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept.toString() + u'…';
}

} // namespace b2b::dialogs
