#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace b2b::widgets {

class DataGrid;

// "Özelleştirme": the list of the grid's columns the dealer may show or
// hide, each with a tick; a change applies at once.
class CustomizationDialog : public QDialog {
    Q_OBJECT

public:
    explicit CustomizationDialog(DataGrid &grid);

    QListWidget *columnList() const { return m_list; }

private:
    void apply(QListWidgetItem *item);

    DataGrid &m_grid;
    QListWidget *m_list;
};

} // namespace b2b::widgets
