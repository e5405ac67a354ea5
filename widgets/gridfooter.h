#pragma once

#include <QWidget>

class QTableView;

namespace b2b::widgets {

class GridFilterProxy;

// The row under the grid with each column's summary (count or sum of the
// rows shown, written with the column's summary pattern), kept under its
// column while columns are resized, moved or scrolled. Sums are worked out
// when the footer is next painted or read after the rows changed.
class GridFooter : public QWidget {
    Q_OBJECT

public:
    GridFooter(QTableView &view, GridFilterProxy &proxy, QWidget *parent = nullptr);

    // The summary text under a column ("" without a summary or rows).
    QString text(int column) const;
    // The summaries under the shown columns, left to right, as a screen
    // reader gives them.
    QString shownText() const;
    QSize sizeHint() const override;

public Q_SLOTS:
    void invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void recompute() const;

    QTableView &m_view;
    GridFilterProxy &m_proxy;
    mutable QStringList m_texts;
    mutable bool m_dirty = true;
};

} // namespace b2b::widgets
