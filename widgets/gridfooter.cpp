/*
 * Paints a strip under a QTableView with each column's summary of the rows the proxy shows, lined
 * up under the view's columns. Row changes in the proxy only mark the texts dirty; recompute runs
 * lazily from text, shownText or paintEvent, so a burst of changes costs one pass. Header resizes,
 * moves and horizontal scrolling only repaint, since the texts stay the same and only their
 * positions change. m_texts is indexed by logical column.
 */
#include "widgets/gridfooter.h"

#include "core/locale/cellvalues.h"
#include "data/sql/decimal.h"
#include "widgets/gridcolumnmodel.h"
#include "widgets/gridfilterproxy.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace b2b::widgets {

GridFooter::GridFooter(QTableView &view, GridFilterProxy &proxy, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_proxy(proxy)
{
    // The height comes from sizeHint, the font height plus 8 pixels; the width is left to the
    // layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&proxy, &QAbstractItemModel::modelReset, this, &GridFooter::invalidate);
    connect(&proxy, &QAbstractItemModel::layoutChanged, this, &GridFooter::invalidate);
    connect(&proxy, &QAbstractItemModel::rowsInserted, this, &GridFooter::invalidate);
    connect(&proxy, &QAbstractItemModel::rowsRemoved, this, &GridFooter::invalidate);
    connect(&proxy, &QAbstractItemModel::dataChanged, this, &GridFooter::invalidate);
    QHeaderView *header = view.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void GridFooter::invalidate()
{
    m_dirty = true;
    update();
}

void GridFooter::recompute() const
{
    const GridColumnModel &columns = m_proxy.columnModel();
    const int rows = m_proxy.rowCount();
    m_texts.clear();
    for (int column = 0; column < columns.columnCount(); ++column) {
        const GridColumn &config = columns.column(column);
        const locale::DisplayFormat format(config.summaryFormat);
        switch (config.summary) {
        case SummaryKind::None:
            m_texts.append(QString());
            break;
        case SummaryKind::Count:
            m_texts.append(format.format(rows));
            break;
        case SummaryKind::Sum: {
            // No rows, no sum: an empty footer rather than a made-up zero.
            // Summed exactly, so a column of amounts totals to the cent
            // however many rows it has; a cell that is no number adds nothing.
            bool any = false;
            sql::Decimal sum = sql::Decimal::fromString(u"0");
            for (int row = 0; row < rows; ++row) {
                // Proxy rows are mapped to source rows, so only rows passing the filters are
                // summed.
                const QVariant value = columns.value(m_proxy.sourceRow(row), column);
                if (locale::values::isBlank(value))
                    continue;
                // A non-blank cell sets any even when it is no number, so a column of only such
                // cells shows the formatted zero.
                any = true;
                const sql::Decimal cell = sql::Decimal::fromVariant(value);
                if (cell.isValid())
                    sum += cell;
            }
            m_texts.append(any ? format.format(QVariant::fromValue(sum)) : QString());
            break;
        }
        }
    }
    m_dirty = false;
}

QString GridFooter::text(int column) const
{
    if (m_dirty)
        recompute();
    // QStringList::value gives an empty text for a column beyond the list.
    return m_texts.value(column);
}

QString GridFooter::shownText() const
{
    if (m_dirty)
        recompute();
    const QHeaderView *header = m_view.horizontalHeader();
    QStringList shown;
    // Walked in visual order through logicalIndex, so the summaries read left to right as on
    // screen, skipping hidden columns and empty texts.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && !m_texts.value(column).isEmpty())
            shown.append(m_texts.value(column));
    }
    return shown.join(u"; ");
}

QSize GridFooter::sizeHint() const
{
    return QSize(0, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    if (m_dirty)
        recompute();
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(rect().topLeft(), rect().topRight());

    // The viewport's rectangle is moved into the footer's coordinates by the view's position less
    // the footer's, so footer cells share the columns' x positions; clipping to it keeps text
    // inside the viewport's width.
    const QRect viewport = m_view.viewport()->geometry().translated(m_view.pos() - pos());
    painter.setClipRect(QRect(viewport.left(), 0, viewport.width(), height()));
    painter.setPen(palette().buttonText().color());
    QHeaderView *header = m_view.horizontalHeader();
    const GridColumnModel &columns = m_proxy.columnModel();
    for (int column = 0; column < m_texts.size(); ++column) {
        if (m_texts[column].isEmpty() || header->isSectionHidden(column))
            continue;
        // sectionViewportPosition already counts the horizontal scroll, so the cell follows its
        // column.
        QRect cell(viewport.left() + header->sectionViewportPosition(column), 0,
                   header->sectionSize(column), height());
        const Qt::Alignment horizontal =
            columns.column(column).alignment & Qt::AlignHorizontal_Mask;
        // A summary longer than its column may run on over neighbours that
        // show none, towards the side it is not aligned to.
        const bool growsLeft = horizontal & Qt::AlignRight;
        const int needed = painter.fontMetrics().horizontalAdvance(m_texts[column]) + 8;
        // Example: a right-aligned column 80 pixels wide whose text needs 120 takes its empty left
        // neighbour of 60, reaching 140, and stops; a hidden neighbour is passed over, and one
        // with its own summary stops the growth.
        for (int next = growsLeft ? column - 1 : column + 1;
             cell.width() < needed && next >= 0 && next < m_texts.size();
             next += growsLeft ? -1 : 1) {
            if (header->isSectionHidden(next))
                continue;
            if (!m_texts[next].isEmpty())
                break;
            if (growsLeft)
                cell.setLeft(cell.left() - header->sectionSize(next));
            else
                cell.setRight(cell.right() + header->sectionSize(next));
        }
        // The 4-pixel inset on each side matches the 8 added to needed; text still too long is cut
        // with an ellipsis.
        painter.drawText(
            cell.adjusted(4, 0, -4, 0), int(horizontal | Qt::AlignVCenter),
            painter.fontMetrics().elidedText(m_texts[column], Qt::ElideRight, cell.width() - 8));
    }
}

} // namespace b2b::widgets
