/*
 * A table view that adds type-ahead search in one column, Enter moving to the next cell, a text
 * over an empty grid and a hand cursor over chosen columns. keyboardSearch builds m_searchText,
 * and m_sinceLastKey decides whether a key extends the text or starts it over. searchFor scans
 * rows from a start row, wrapping round, and keyPressEvent trims or drops the same text on
 * Backspace, Escape or any non-typing key. Enter is caught by keyPressEvent when no edit is open,
 * and otherwise by eventFilter, which edit installs on each new editor. Both paths end in moveOn
 * and enterPressed.
 */
#include "widgets/gridview.h"

#include "core/locale/cellvalues.h"
#include "widgets/enterkey.h"
#include "widgets/gridcolumnmodel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace b2b::widgets {

// m_columns is kept as a reference, so the column model must outlive the view.
GridView::GridView(const GridColumnModel &columns, QWidget *parent)
    : QTableView(parent)
    , m_columns(columns)
{
    // Without mouse tracking, mouseMoveEvent only arrives while a button is held, and the cursor
    // would not follow hovering.
    setMouseTracking(true);
}

void GridView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    // A repaint lets paintEvent show the new text at once.
    viewport()->update();
}

bool GridView::searchFor(const QString &text, int fromRow)
{
    QAbstractItemModel *rows = model();
    // Nothing is searched without a model, with the search off (-1), or with a column past the
    // model's last one.
    if (!rows || m_searchColumn < 0 || m_searchColumn >= rows->columnCount())
        return false;
    // The typed text and each cell go through the same foldCase, so they are compared in one form.
    const QString wanted = locale::values::foldCase(text);
    const int count = rows->rowCount();
    for (int step = 0; step < count; ++step) {
        // The scan wraps round: with 5 rows from row 3 it tries 3, 4, 0, 1, 2. With no rows the
        // loop never runs and false is returned.
        const int row = (fromRow + step) % count;
        const QString shown = rows->index(row, m_searchColumn).data(Qt::DisplayRole).toString();
        if (locale::values::foldCase(shown).startsWith(wanted)) {
            setCurrentIndex(rows->index(row, m_searchColumn));
            scrollTo(currentIndex());
            return true;
        }
    }
    return false;
}

void GridView::keyboardSearch(const QString &search)
{
    // Tab, Backspace and other control keys are not typed text.
    if (m_searchColumn < 0 || search.isEmpty() || !search.front().isPrint())
        return;
    // Keys typed in quick succession extend the text; after a pause the
    // search starts over, as in any list.
    const bool continuing = m_sinceLastKey.isValid()
                            && !m_sinceLastKey.hasExpired(QApplication::keyboardInputInterval());
    // Restarted on every key, so the pause is measured from the last key, not the first.
    m_sinceLastKey.start();
    const QString text = continuing ? m_searchText + search : search;
    // The search starts at the current row: while it still matches the
    // longer text, the grid stays where it is.
    const int from = currentIndex().isValid() ? currentIndex().row() : 0;
    // The longer text is kept only when it matches. A key that fails while continuing keeps the
    // old text, so one wrong key does not lose what matched.
    if (searchFor(text, from))
        m_searchText = text;
    else if (!continuing)
        m_searchText.clear();
}

void GridView::moveOn()
{
    // Moves as Tab does; at the last cell the index is invalid and the cursor stays.
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The filter is only installed when an editor really opened.
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Watched ahead of the delegate, which would only close the editor on Enter.
    if (QWidget *editor = indexWidget(index); editor && m_enterMovesOn)
        editor->installEventFilter(this);
    // Editors made while m_enterMovesOn was off are not watched, even if it is switched on later.
    return true;
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_enterMovesOn && isEnterKey(event) && watched->isWidgetType()) {
        auto *editor = static_cast<QWidget *>(watched);
        // Only the editor of the current cell is handled; other watched widgets go to the base
        // class.
        if (indexWidget(currentIndex()) == editor) {
            // The value is committed before the editor closes; closing first would drop the edit.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            moveOn();
            Q_EMIT enterPressed();
            // Consuming the key keeps the delegate from also handling Enter.
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Enter outside an edit also ends any search text.
    if (m_enterMovesOn && isEnterKey(event) && state() != EditingState) {
        m_searchText.clear();
        moveOn();
        Q_EMIT enterPressed();
        return;
    }
    if (m_searchColumn >= 0 && !m_searchText.isEmpty() && state() != EditingState) {
        if (event->key() == Qt::Key_Backspace) {
            // Backspace searches again from row 0, not from the current row. When the text becomes
            // empty the cursor stays where it is.
            m_searchText.chop(1);
            m_sinceLastKey.start();
            if (!m_searchText.isEmpty())
                searchFor(m_searchText, 0);
            return;
        }
        // Escape only drops the search text and does not reach the base class.
        if (event->key() == Qt::Key_Escape) {
            m_searchText.clear();
            return;
        }
    }
    // Any other key than typing (a move, Enter) ends the search text.
    if (event->text().isEmpty() || !event->text().front().isPrint())
        m_searchText.clear();
    // The base class passes printable keys on to keyboardSearch.
    QTableView::keyPressEvent(event);
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Drawn only when a model is set, it has no rows and a text is given; drawn after the base so
    // it lies on top.
    if (!model() || model()->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().placeholderText().color());
    // The text sits 8 pixels below the top, centred across the width.
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     m_emptyText);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The index's column is checked against the column model's count before it is looked up there.
    const bool hand = index.isValid() && index.column() < m_columns.columnCount()
                      && m_columns.column(index.column()).handCursor;
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(event);
}

void GridView::leaveEvent(QEvent *event)
{
    // mouseMoveEvent stops arriving once the mouse has left, so the cursor is reset here.
    viewport()->unsetCursor();
    QTableView::leaveEvent(event);
}

} // namespace b2b::widgets
