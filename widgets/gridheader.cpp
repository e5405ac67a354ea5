/*
 * A horizontal QHeaderView whose filterable sections give their right edge to a drop-down button.
 * Two predicates set by setFilterState decide which columns have a button and which show it
 * highlighted; paintSection draws the caption in the rest of the section. The mouse handlers catch
 * presses on the button, so they open the filter instead of reaching the base header's sorting.
 */
#include "widgets/gridheader.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace b2b::widgets {

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    // Columns keep the screen's order: the rows are reset by every filter and
    // re-query, and a reset would put moved columns back anyway.
    setSectionsMovable(false);
    setHighlightSections(false);
}

void GridHeader::setFilterState(std::function<bool(int)> filterable,
                                std::function<bool(int)> filtered)
{
    m_filterable = std::move(filterable);
    m_filtered = std::move(filtered);
    // Repaints at once so the buttons follow the new predicates.
    viewport()->update();
}

int GridHeader::buttonWidth() const
{
    return fontMetrics().height();
}

QRect GridHeader::buttonRectIn(const QRect &section) const
{
    // The button is as wide as the font is high but never more than half the section: a 30-pixel
    // section with a 20-pixel font gets a 15-pixel button.
    const int width = std::min(buttonWidth(), section.width() / 2);
    return QRect(section.right() - width, section.top(), width, section.height());
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    // An empty rect stands for no button and contains no point.
    if (!m_filterable || !m_filterable(logicalIndex) || isSectionHidden(logicalIndex))
        return {};
    // In viewport coordinates, like the mouse positions it is tested against.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                        viewport()->height());
    return buttonRectIn(section);
}

int GridHeader::filterButtonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return -1;
    return filterButtonRect(logical).contains(pos) ? logical : -1;
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Auto-sizing leaves room for the button beside the caption.
    if (m_filterable && m_filterable(logicalIndex))
        size.rwidth() += buttonWidth();
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!m_filterable || !m_filterable(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QRect button = buttonRectIn(rect);
    // save and restore keep whatever the base painting sets on the painter from reaching the
    // button.
    painter->save();
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, -button.width(), 0), logicalIndex);
    painter->restore();

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = button;
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::End;
    const bool filtered = m_filtered && m_filtered(logicalIndex);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    if (filtered) {
        // The filtered column's button stands out so the dealer sees why
        // rows are missing.
        painter->fillRect(button.adjusted(2, 2, -2, -2), palette().highlight());
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button.adjusted(3, 0, -3, 0);
    if (filtered)
        arrow.palette.setColor(QPalette::ButtonText, palette().highlightedText().color());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a button is taken; m_pressOnButton makes the matching release skip the
    // base handler too, so the press neither starts a section click nor sorts on release.
    const int logical =
        event->button() == Qt::LeftButton ? filterButtonAt(event->position().toPoint()) : -1;
    m_pressOnButton = logical >= 0;
    if (m_pressOnButton) {
        Q_EMIT filterButtonClicked(logical);
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnButton) {
        m_pressOnButton = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent *event)
{
    // Every context-menu event on the header becomes a customisation request at the screen
    // position.
    Q_EMIT customizationRequested(event->globalPos());
}

} // namespace b2b::widgets
