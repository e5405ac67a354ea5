/*
 * Builds the fixed-size "Ürünle İlgili Geçmiş Hareketlerim" window: a group box titled with the
 * product name holds a grid bound to the data module's StokAnaliz dataset, and a bottom row holds
 * a bold note and a close button. The constructor only sets up layout and columns. prepare() then
 * runs the query through ProductHistory for the source's current row and sets the group title from
 * the name it returns. A database error is reported and leaves the title empty.
 */
#include "catalogue/stokanaliz.h"

#include "catalogue/producthistory.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::catalogue {

namespace {

// Applied through setFixedSize, so the layouts cannot grow or shrink the window.
constexpr QSize kWindowSize(951, 407);
constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Works on a copy of the given font; the group title and the note both use it, so they share one
// bold 13-pixel look.
QFont boldTitleFont(QFont font)
{
    font.setBold(true);
    font.setPixelSize(13);
    return font;
}

// Columns in grid order: invoice number, date, code, name, quantity, price, five discounts, net
// amount. The quantity column shows a footer sum written in the same "Adet" pattern as its cells.
QList<widgets::GridColumn> historyColumns()
{
    using widgets::GridColumn;
    const QString money = QStringLiteral("#,##0.00");
    const QString pieces = QStringLiteral("##.## Adet");
    QList<GridColumn> columns = {
        {.field = QStringLiteral("FISNO"), .caption = QStringLiteral("Fatura No"), .width = 89},
        {.field = QStringLiteral("FISTAR"),
         .caption = QStringLiteral("Fatura Tarihi"),
         .width = 100,
         .displayFormat = QStringLiteral("dd.mm.yyyyy")},
        {.field = QStringLiteral("KOD"), .caption = QStringLiteral("Stok Kodu"), .width = 130},
        {.field = QStringLiteral("ADI"), .caption = QStringLiteral("Stok Adı"), .width = 349},
        {.field = QStringLiteral("MIKTAR"),
         .caption = QStringLiteral("Miktar"),
         .width = 87,
         .alignment = kNumberAlignment,
         .displayFormat = pieces,
         .summary = widgets::SummaryKind::Sum,
         .summaryFormat = pieces},
        {.field = QStringLiteral("FIYAT"),
         .caption = QStringLiteral("Fiyat"),
         .width = 116,
         .alignment = kNumberAlignment,
         .displayFormat = money},
    };
    // Discount 3 gives the field ISKONTO3 with the caption "İsk.3", hidden and with customizable
    // set to false, unlike discounts 1 and 2.
    for (int discount = 1; discount <= 5; ++discount) {
        // The matrix has five discounts, dealers are given only the first two.
        const bool offered = discount <= 2;
        columns.append({.field = QStringLiteral("ISKONTO%1").arg(discount),
                        .caption = QStringLiteral("İsk.%1").arg(discount),
                        .width = 60,
                        .visible = offered,
                        .customizable = offered,
                        .alignment = kNumberAlignment});
    }
    columns.append({.field = QStringLiteral("NETTUTAR"),
                    .caption = QStringLiteral("Net Tutar"),
                    .width = 125,
                    .alignment = kNumberAlignment,
                    .displayFormat = money});
    return columns;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system buttons, so
// "Kapat" is the way out.
TStokAnaliz::TStokAnaliz(data::TDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_productGroup(new QGroupBox(this))
    , m_grid(new widgets::DataGrid(m_productGroup))
    , m_closeButton(new QPushButton(QStringLiteral("Kapat"), this))
{
    setObjectName(QStringLiteral("StokAnaliz"));
    setWindowTitle(QStringLiteral("Ürünle İlgili Geçmiş Hareketlerim"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kWindowSize);

    // The group's bold title font would pass on to the grid inside it.
    m_productGroup->setFont(boldTitleFont(font()));
    QFont gridFont = font();
    gridFont.setBold(false);
    m_grid->setFont(gridFont);
    m_grid->setDataset(&dm.StokAnaliz);
    m_grid->setColumns(historyColumns());
    // The footer is where the MIKTAR sum defined in historyColumns() appears.
    m_grid->setFooterVisible(true);
    auto *groupLayout = new QVBoxLayout(m_productGroup);
    groupLayout->addWidget(m_grid);

    auto *note = new QLabel(QStringLiteral("Bu analiz sadece satın alma işlemi tamamlanmış olan "
                                           "faturalanmış ürün geçmişinizi görüntüler."),
                            this);
    note->setFont(boldTitleFont(font()));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_productGroup, 1);
    layout->addLayout(bottom);

    // The fixed size is already set, so rect() is 951×407 and its centre (475, 203) is what gets
    // placed on the screen's centre.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TStokAnaliz::prepare(OpeningMode mode, const data::Dataset &source)
{
    QString productName;
    try {
        // ProductHistory opens the StokAnaliz dataset the grid shows and returns the product name
        // for the title.
        productName = ProductHistory(m_dm).open(mode, source);
    } catch (const sql::DatabaseError &error) {
        dialogs::reportError(error.message());
    }
    m_productGroup->setTitle(productName);
}

} // namespace b2b::catalogue
