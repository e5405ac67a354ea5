/*
 * Holds the basket's line count and derives the "Sepetim" caption from it.
 */
#include "app/shell/basketstate.h"

namespace b2b::shell {

void BasketState::setLineCount(int lines)
{
    if (m_lineCount == lines)
        return;
    m_lineCount = lines;
    Q_EMIT lineCountChanged(lines);
}

QString BasketState::caption() const
{
    // The test asks whether any count is known, not whether it is nonzero: zero lines give
    // "Sepetim(0)".
    return m_lineCount ? caption(*m_lineCount) : QStringLiteral("Sepetim");
}

QString BasketState::caption(int lines)
{
    return QStringLiteral("Sepetim(") + QString::number(lines) + u')';
}

} // namespace b2b::shell
