#include "widgets/detaillevel.h"

#include "widgets/datagrid.h"
#include "widgets/griddelegate.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridfooter.h"
#include "widgets/gridview.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace b2b::widgets {

DetailLevel::DetailLevel(DataGrid &master, GridDelegate &delegate, DataGrid &detail,
                         int detailHeight)
    : QObject(&master)
    , m_master(master)
    , m_delegate(delegate)
    , m_detail(&detail)
    , m_detailHeight(detailHeight)
{
    GridView *view = master.view();
    detail.setParent(view->viewport());
    detail.hide();

    connect(&m_delegate, &GridDelegate::expanderClicked, this, [this](const QModelIndex &index) {
        const int sourceRow = m_master.sourceRow(index.row());
        setExpanded(sourceRow, sourceRow != m_expandedSourceRow);
    });
    connect(&master, &DataGrid::currentRowChanged, this, [this](int sourceRow) {
        if (!m_expanding && sourceRow != m_expandedSourceRow)
            collapse();
    });
    // Rows that move or go away take the expansion with them.
    connect(master.proxy(), &QAbstractItemModel::modelReset, this, &DetailLevel::collapse);
    connect(master.proxy(), &QAbstractItemModel::layoutChanged, this, &DetailLevel::collapse);
    connect(master.proxy(), &QAbstractItemModel::rowsRemoved, this, &DetailLevel::collapse);
    // The detail's rows are read off the GUI thread and come after the
    // expansion (or go while the next ones are read): the room follows them.
    connect(detail.proxy(), &QAbstractItemModel::modelReset, this, &DetailLevel::fit);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, &DetailLevel::place);
    connect(view->verticalHeader(), &QHeaderView::sectionResized, this, &DetailLevel::place);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DetailLevel::place);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

DetailLevel::~DetailLevel() = default;

int DetailLevel::expandedViewRow() const
{
    return m_expandedSourceRow < 0 ? -1 : m_master.rowOfSourceRow(m_expandedSourceRow);
}

void DetailLevel::setExpanded(int sourceRow, bool expanded)
{
    if (!expanded || sourceRow < 0) {
        collapse();
        return;
    }
    if (sourceRow == m_expandedSourceRow)
        return;
    collapse();
    if (m_master.rowOfSourceRow(sourceRow) < 0)
        return;
    m_expanding = true;
    m_master.setCurrentSourceRow(sourceRow);
    m_expanding = false;
    m_expandedSourceRow = sourceRow;
    const int row = expandedViewRow();
    GridView *view = m_master.view();
    m_baseRowHeight = view->rowHeight(row);
    m_delegate.setExpandedRow(row, m_baseRowHeight);
    fit();
    m_detail->show();
    view->scrollTo(m_master.proxy()->index(row, 0));
}

void DetailLevel::fit()
{
    const int row = expandedViewRow();
    if (row < 0 || !m_detail)
        return;
    m_shownDetailHeight = fittedDetailHeight();
    m_master.view()->verticalHeader()->resizeSection(row, m_baseRowHeight + m_shownDetailHeight);
    place();
}

void DetailLevel::collapse()
{
    if (m_expandedSourceRow < 0)
        return;
    const int row = expandedViewRow();
    m_expandedSourceRow = -1;
    m_delegate.setExpandedRow(-1, 0);
    if (row >= 0 && row < m_master.view()->verticalHeader()->count())
        m_master.view()->verticalHeader()->resizeSection(row, m_baseRowHeight);
    if (m_detail)
        m_detail->hide();
}

void DetailLevel::place()
{
    const int row = expandedViewRow();
    if (row < 0 || !m_detail)
        return;
    GridView *view = m_master.view();
    const int top = view->rowViewportPosition(row) + m_baseRowHeight;
    m_detail->setGeometry(0, top, view->viewport()->width(), m_shownDetailHeight);
}

int DetailLevel::fittedDetailHeight() const
{
    // As tall as its rows need (one empty row's room when it has none),
    // up to the height the screen allows.
    GridView *view = m_detail->view();
    int height = view->horizontalHeader()->sizeHint().height() + 2 * view->frameWidth();
    const int rows = m_detail->rowCount();
    for (int row = 0; row < std::max(rows, 1); ++row)
        height += rows > 0 ? view->rowHeight(row) : view->verticalHeader()->defaultSectionSize();
    if (m_detail->isFooterVisible())
        height += m_detail->footer()->sizeHint().height();
    return std::min(height, m_detailHeight);
}

bool DetailLevel::eventFilter(QObject *watched, QEvent *event)
{
    // The view and its viewport still send events while the master grid is
    // being destroyed: the grid is looked at only for the two events kept.
    if (event->type() != QEvent::Resize && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    GridView *view = m_master.view();
    if (watched == view->viewport() && event->type() == QEvent::Resize)
        place();
    // Keys typed into a cell's editor go to the editor, not to the view.
    if (watched == view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
            setExpanded(m_master.currentSourceRow(), key == Qt::Key_Plus);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace b2b::widgets
