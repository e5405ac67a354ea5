#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace b2b::widgets {

class GridColumnModel;

// Draws the grid's cells by their column's kind: text with the column's
// pattern, a centred picture chosen by the value, a button, or a centred
// check box. It also turns clicks on buttons and check boxes into actions
// and shows the whole text of a cut cell as its hint.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    GridDelegate(const GridColumnModel &columns, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Editable cells are edited as plain text: the text the dealer typed
    // goes to the model (or the grid's edit handler), which decides what
    // it means and whether it is acceptable.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model,
                     const QStyleOptionViewItem &cellOptions, const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Whether the cell's text does not fit its cell (and so needs a hint).
    bool isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // A grid with a second level: the first column gets the box that
    // expands and folds its row.
    void setExpandable(bool expandable) { m_expandable = expandable; }
    // The expanded row (as shown; -1: none) keeps its cells at `cellHeight`
    // at its top; the detail fills the rest.
    void setExpandedRow(int row, int cellHeight);

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index);
    void expanderClicked(const QModelIndex &index);

private:
    // The part of the cell its value is drawn in: the top of an expanded
    // row, right of the expander box in the first column.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const;
    QRect expanderRect(const QStyleOptionViewItem &option) const;
    void paintExpander(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;

    const GridColumnModel &m_columns;
    QPersistentModelIndex m_pressedButton;
    bool m_expandable = false;
    int m_expandedRow = -1;
    int m_expandedCellHeight = 0;
};

} // namespace b2b::widgets
