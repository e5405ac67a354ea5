#pragma once

#include <QObject>
#include <QPointer>

namespace b2b::widgets {

class DataGrid;
class GridDelegate;

// The second level of a grid: a detail grid (usually over a dataset that
// follows the master grid's dataset, an order's lines under an order) shown
// under the expanded master row. The expanded row grows by the detail's
// height (as its rows need, up to a limit), its cells keep their own height
// at the top, and the detail grid sits in the space below, scrolling with
// the rows.
//
// One row is expanded at a time: the detail dataset follows the master's
// current record, so expanding a row makes it current, and moving to another
// row, filtering, sorting or re-reading the rows folds it again. The dealer
// expands and folds with the box at the left of the first column or with
// the "+" and "-" keys.
class DetailLevel : public QObject {
    Q_OBJECT

public:
    DetailLevel(DataGrid &master, GridDelegate &delegate, DataGrid &detail, int detailHeight);
    ~DetailLevel() override;

    DataGrid &detail() const { return *m_detail; }
    int expandedSourceRow() const { return m_expandedSourceRow; }
    // Expands the row (making it current) or folds it; -1 folds every row.
    void setExpanded(int sourceRow, bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void collapse();
    // Gives the expanded row the room its detail's rows need.
    void fit();
    void place();
    int expandedViewRow() const;
    int fittedDetailHeight() const;

    DataGrid &m_master;
    GridDelegate &m_delegate;
    QPointer<DataGrid> m_detail;
    int m_detailHeight; // the most the detail may take
    int m_shownDetailHeight = 0;
    int m_expandedSourceRow = -1;
    int m_baseRowHeight = 0;
    bool m_expanding = false;
};

} // namespace b2b::widgets
