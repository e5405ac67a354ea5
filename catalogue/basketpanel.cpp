#include "catalogue/basketpanel.h"

#include "catalogue/basketwriter.h"
#include "data/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QMenu>

namespace b2b::catalogue {

namespace {

QList<widgets::GridColumn> basketColumns()
{
    using widgets::ColumnKind;
    using widgets::GridColumn;
    using widgets::SummaryKind;
    const auto number = Qt::AlignRight | Qt::AlignVCenter;
    QList<GridColumn> columns{
        {.field = u"KODU"_qs, .caption = u"Ürün Kodu"_qs, .width = 115},
        {.field = u"STOKADI"_qs, .caption = u"Ürün Adı"_qs, .width = 264},
        {.field = u"MIKTAR"_qs, .caption = u"Miktar"_qs, .width = 90, .alignment = number},
        {.field = u"FIYAT"_qs,
         .caption = u"Fiyat"_qs,
         .width = 89,
         .alignment = number,
         .displayFormat = u"#,##0.00"_qs},
        {.field = u"TUTAR"_qs,
         .caption = u"Tutar"_qs,
         .alignment = number,
         .displayFormat = u"#,##0.00"_qs,
         .summary = SummaryKind::Sum,
         .summaryFormat = u"#.00 TL"_qs},
        {.field = u"SAAT"_qs, .caption = u"Tarih-Saat"_qs, .width = 84},
        {.caption = u"Miktar Değiştir"_qs,
         .width = 24,
         .kind = ColumnKind::Button,
         .buttonText = u"…"_qs},
        {.caption = u"Sil"_qs, .width = 24, .kind = ColumnKind::Button, .buttonText = u"X"_qs},
    };
    return columns;
}

} // namespace

BasketPanel::BasketPanel(data::TDM &dm, BasketWriter &writer, QWidget *parent)
    : QDockWidget(QStringLiteral("Sepetim"), parent)
    , m_dm(dm)
    , m_writer(writer)
    , m_grid(new widgets::DataGrid(this))
{
    setObjectName(QStringLiteral("basketPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    m_grid->setColumns(basketColumns());
    m_grid->setDataset(&dm.BasketGet);
    m_grid->setFooterVisible(true);
    setWidget(m_grid);
    resize(880, 280);

    connect(m_grid, &widgets::DataGrid::buttonClicked, this, &BasketPanel::onButtonClicked);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = createContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_grid->view()->viewport()->mapToGlobal(pos));
    });
}

QMenu *BasketPanel::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Sil"), this, &BasketPanel::deleteLine);
    menu->addAction(QStringLiteral("Miktar Değiştir"), this, &BasketPanel::changeQuantity);
    return menu;
}

void BasketPanel::changeQuantity()
{
    m_writer.changeQuantity();
}

void BasketPanel::deleteLine()
{
    m_writer.deleteLine();
}

void BasketPanel::onButtonClicked(int column, int sourceRow)
{
    // The button's row becomes the current line the command works on.
    m_grid->setCurrentSourceRow(sourceRow);
    if (column == kChangeQuantityColumn)
        changeQuantity();
    else if (column == kDeleteColumn)
        deleteLine();
}

} // namespace b2b::catalogue
