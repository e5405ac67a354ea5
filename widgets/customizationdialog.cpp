/*
 * Lists the grid's customizable columns with a tick each and shows or hides a column on the grid
 * as soon as its tick changes.
 */
#include "widgets/customizationdialog.h"

#include "widgets/datagrid.h"
#include "widgets/gridtexts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace b2b::widgets {

CustomizationDialog::CustomizationDialog(DataGrid &grid)
    : QDialog(&grid)
    , m_grid(grid)
    , m_list(new QListWidget(this))
{
    setWindowTitle(GridTexts::customization());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(GridTexts::columns(), this));
    layout->addWidget(m_list);
    // The column number rides in Qt::UserRole, so apply maps a changed item back to its column
    // regardless of the list order.
    for (int column : grid.customizableColumns()) {
        auto *item = new QListWidgetItem(grid.columnTitle(column), m_list);
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(grid.isColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    auto *close = new QPushButton(GridTexts::ok(), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the items are filled, so the initial setCheckState calls do not reach apply.
    connect(m_list, &QListWidget::itemChanged, this, &CustomizationDialog::apply);
}

void CustomizationDialog::apply(QListWidgetItem *item)
{
    // The change is applied at once; closing the dialog undoes nothing.
    m_grid.setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
}

} // namespace b2b::widgets
