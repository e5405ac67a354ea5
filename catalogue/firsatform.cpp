/*
 * The campaign screen: a DataGrid bound to DM.FirsatUrunleri with fixed columns, colours by stock
 * state and a count footer. Each show that is not spontaneous reruns the campaign query and refits
 * the columns. A double click or the row's "Sepete Ekle" button makes that row current and opens
 * the detail viewer in FIRSAT mode. The context menu opens the picture or history window on the
 * dataset's current row. A database error while loading is reported and does not propagate.
 */
#include "catalogue/firsatform.h"

#include "catalogue/campaignproducts.h"
#include "catalogue/producticons.h"
#include "catalogue/productwindows.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"
#include "widgets/gridheader.h"
#include "widgets/gridview.h"

#include <QGroupBox>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace b2b::catalogue {

namespace {

// Positions in campaignColumns(): this order must match that list, because Kod and AddButton are
// used as column numbers.
enum Column {
    Kod,
    Adi,
    OemNo,
    OemNo2,
    ListPrice,
    Symbol,
    LiraPrice,
    StockState,
    Brand,
    Unit,
    PictureState,
    AddButton,
    ProductId
};

// Hidden columns stay in the list so that each position matches Column; the button column has no
// field.
QList<widgets::GridColumn> campaignColumns()
{
    using widgets::ColumnKind;
    using widgets::GridColumn;
    return {
        {.field = QStringLiteral("KOD"), .caption = QStringLiteral("Ürün Kodu")},
        {.field = QStringLiteral("ADI"), .caption = QStringLiteral("Ürün Adı")},
        {.field = QStringLiteral("OZELALAN1"), .caption = QStringLiteral("Oem No")},
        {.field = QStringLiteral("OZELALAN6"), .visible = false},
        {.field = QStringLiteral("FIYATI"), .visible = false},
        {.field = QStringLiteral("SEMBOL"), .visible = false},
        {.field = QStringLiteral("DOVIZLITL"),
         .caption = QStringLiteral("Liste Fiyatı (KDV Dahil)"),
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .displayFormat = QStringLiteral("#.00 TL")},
        {.field = QStringLiteral("MIKTAR"), .caption = QStringLiteral("Stok Durumu")},
        {.field = QStringLiteral("MARKA"), .caption = QStringLiteral("Marka")},
        {.field = QStringLiteral("BIRIM"), .caption = QStringLiteral("Birim")},
        {.field = QStringLiteral("RESIMDURUM"),
         .caption = QStringLiteral("Resim"),
         .alignment = Qt::AlignCenter,
         .kind = ColumnKind::Picture,
         .pictures = pictureStateIcons()},
        {.caption = QStringLiteral("Sepete Ekle"),
         .kind = ColumnKind::Button,
         .buttonText = QStringLiteral("Sepete Ekle")},
        // The product key is for the product windows, never for the dealer.
        {.field = QStringLiteral("ID"), .visible = false, .customizable = false},
    };
}

} // namespace

TFirsatForm::TFirsatForm(data::TDM &dm, ProductWindows &windows, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_windows(windows)
    , m_grid(new widgets::DataGrid)
{
    setObjectName(QStringLiteral("FirsatForm"));
    // The host's background picture must not show through the screen.
    setAutoFillBackground(true);
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));

    m_grid->setDataset(&dm.FirsatUrunleri);
    m_grid->setColumns(campaignColumns());
    m_grid->setEmptyText(QStringLiteral("Arama Sonuçları"));
    m_grid->setIncrementalSearchColumn(Kod);
    m_grid->setRowsFitText(true);
    m_grid->setColumnsFitWidth(true);
    m_grid->setFooterVisible(true);
    // The rows are counted by their key, but a hidden column shows no
    // footer: the count stands under the code, which every row has too.
    m_grid->setColumnSummary(Kod, widgets::SummaryKind::Count);
    // Reads each row's MIKTAR cell; a row with any other stock state gets no colours and keeps the
    // grid's defaults.
    m_grid->setRowColorizer([this](int row) -> std::optional<widgets::RowColors> {
        const auto colors = campaignRowColors(m_grid->value(row, u"MIKTAR").toString());
        if (!colors)
            return std::nullopt;
        return widgets::RowColors{colors->background, colors->foreground};
    });
    // Bold Tahoma for the rows only; the header keeps the screen's font.
    QFont content = font();
    content.setBold(true);
    m_grid->view()->setFont(content);
    QFont headings = font();
    headings.setBold(false);
    m_grid->header()->setFont(headings);

    // With this policy the view emits customContextMenuRequested with viewport coordinates instead
    // of showing a default menu.
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &TFirsatForm::showRowMenu);
    connect(m_grid, &widgets::DataGrid::rowDoubleClicked, this, &TFirsatForm::openViewer);
    // Only the add button column opens the viewer; a click in any other column is ignored.
    connect(m_grid, &widgets::DataGrid::buttonClicked, this, [this](int column, int sourceRow) {
        if (column == AddButton)
            openViewer(sourceRow);
    });

    auto *group = new QGroupBox(QStringLiteral("Fırsat Ürünleri"), this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}

// Each call makes a new menu parented to this screen. Its actions act on whichever row of
// FirsatUrunleri is current when they are triggered.
QMenu *TFirsatForm::createRowMenu()
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Ürün Görseli")), &QAction::triggered, this, [this] {
        // A notice comes back only when there is something to tell: a database error or an
        // unreadable picture.
        if (const auto notice = m_windows.openPictureWindow(m_dm.FirsatUrunleri))
            tellPictureNotice(*notice);
    });
    connect(menu->addAction(QStringLiteral("Stok Analizi")), &QAction::triggered, this,
            [this] { m_windows.openProductHistory(OpeningMode::Firsat, m_dm.FirsatUrunleri); });
    return menu;
}

void TFirsatForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new opening of the screen.
    if (!event->spontaneous())
        reload();
}

void TFirsatForm::reload()
{
    // A failed load is reported, and the columns are still fitted to whatever the grid holds.
    try {
        openCampaignProducts(m_dm);
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
    fitColumnsToContent();
}

// The grid shares its width among the columns by their configured widths,
// so the fitted content widths become those: the columns keep the
// proportions of their content and still fill the width.
void TFirsatForm::fitColumnsToContent()
{
    m_grid->bestFitColumns();
    // All visible widths are read before any is set. Each setColumnWidth can make the grid share
    // its width out again, which would change the widths still to be read.
    QList<std::pair<int, int>> contentWidths;
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (m_grid->isColumnVisible(column))
            contentWidths.append({column, m_grid->view()->columnWidth(column)});
    }
    for (const auto &[column, width] : contentWidths)
        m_grid->setColumnWidth(column, width);
}

void TFirsatForm::openViewer(int sourceRow)
{
    // The clicked row is made current first, so the viewer opens on that row of the dataset.
    m_grid->setCurrentSourceRow(sourceRow);
    m_windows.openProductViewer(OpeningMode::Firsat, m_dm.FirsatUrunleri);
}

void TFirsatForm::showRowMenu(const QPoint &viewportPos)
{
    // The menu is built only through the callback, so createRowMenu runs only when popUpRowMenu
    // asks for it.
    m_grid->popUpRowMenu(viewportPos, [this] { return createRowMenu(); });
}

} // namespace b2b::catalogue
