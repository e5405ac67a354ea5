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
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Whether the cell's text does not fit its cell (and so needs a hint).
    bool isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index);

private:
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;

    const GridColumnModel &m_columns;
    QPersistentModelIndex m_pressedButton;
};

} // namespace b2b::widgets
