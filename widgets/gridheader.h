#pragma once

#include <QHeaderView>
#include <functional>

namespace b2b::widgets {

// The grid's column header: every column that can be filtered carries a
// small drop-down button at its right edge, drawn highlighted while the
// column's filter is on. A press on the button opens the filter instead of
// sorting.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);

    // Which columns carry a button and which are filtered right now.
    void setFilterState(std::function<bool(int)> filterable, std::function<bool(int)> filtered);
    QRect filterButtonRect(int logicalIndex) const;

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex);
    void customizationRequested(const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int buttonWidth() const;
    QRect buttonRectIn(const QRect &section) const;
    int filterButtonAt(const QPoint &pos) const;

    std::function<bool(int)> m_filterable;
    std::function<bool(int)> m_filtered;
    bool m_pressOnButton = false;
};

} // namespace b2b::widgets
