#pragma once

#include <QElapsedTimer>
#include <QTableView>

namespace b2b::widgets {

class GridColumnModel;

// The table view inside the grid: it searches incrementally in one column
// as the dealer types, writes a text over an empty grid, and shows the
// pointing hand over the columns that ask for it.
class GridView : public QTableView {
    Q_OBJECT

public:
    GridView(const GridColumnModel &columns, QWidget *parent = nullptr);

    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    // The column searched by typing; -1 turns the search off.
    void setSearchColumn(int column) { m_searchColumn = column; }
    int searchColumn() const { return m_searchColumn; }
    QString searchText() const { return m_searchText; }

    void keyboardSearch(const QString &search) override;

    // Enter moves to the next cell as Tab does, also when it ends an edit
    // (the edit is taken first), and is announced by enterPressed().
    void setEnterMovesOn(bool on) { m_enterMovesOn = on; }
    using QTableView::edit;

Q_SIGNALS:
    void enterPressed();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool searchFor(const QString &text, int fromRow);
    void moveOn();

    const GridColumnModel &m_columns;
    QString m_emptyText;
    int m_searchColumn = -1;
    QString m_searchText;
    QElapsedTimer m_sinceLastKey;
    bool m_enterMovesOn = false;
};

} // namespace b2b::widgets
