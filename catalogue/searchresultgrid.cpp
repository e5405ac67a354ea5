/*
 * Turns the product search's column list into the result grid's column setup, then applies it to a
 * DataGrid together with the grid's fonts, empty text and footer count.
 */
#include "catalogue/searchresultgrid.h"

#include "catalogue/producticons.h"
#include "catalogue/productsearch.h"
#include "widgets/datagrid.h"
#include "widgets/designfont.h"
#include "widgets/gridview.h"

namespace b2b::catalogue {

namespace {

QList<widgets::GridColumn> resultGridColumns()
{
    using widgets::ColumnKind;
    const QList<ResultColumn> columns = searchResultColumns();
    QList<widgets::GridColumn> grid;
    grid.reserve(columns.size());
    // Columns are told apart by their position in searchResultColumns. Positions without a case
    // keep the list's field, caption, width, visibility and format unchanged.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ResultColumn &column = columns.at(i);
        widgets::GridColumn c{.field = column.field,
                              .caption = column.caption,
                              .width = column.width,
                              .visible = column.shown,
                              .displayFormat = column.displayFormat};
        switch (i) {
        case 0: // the stock state
        case 1: // the campaign mark
            c.kind = ColumnKind::Picture;
            c.pictures = stockStateIcons();
            c.alignment = Qt::AlignCenter;
            break;
        case 6:
        case 13:
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case 14:
            c.kind = ColumnKind::Picture;
            c.pictures = pictureStateIcons();
            c.alignment = Qt::AlignCenter;
            break;
        case kSearchBasketButtonColumn:
            c.kind = ColumnKind::Button;
            // The button shows the column's caption as its text.
            c.buttonText = column.caption;
            c.handCursor = true;
            break;
        case 16:
            c.customizable = false;
            break;
        default:
            break;
        }
        grid.append(c);
    }
    // The footer counts rows in this column. The list must be long enough to hold
    // kSearchCountColumn.
    grid[kSearchCountColumn].summary = widgets::SummaryKind::Count;
    return grid;
}

} // namespace

QFont boldTahoma(int pixels)
{
    // The pixel size set next overrides the design font's size of 8.
    QFont font = widgets::designFont(QStringLiteral("Tahoma"), 8);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void configureSearchResultGrid(widgets::DataGrid &grid)
{
    grid.setColumns(resultGridColumns());
    grid.setEmptyText(QStringLiteral("Arama Sonuçları"));
    grid.setFooterVisible(true);
    // Incremental search uses the same column that the footer counts.
    grid.setIncrementalSearchColumn(kSearchCountColumn);
    grid.setRowsFitText(true);
    grid.view()->setFont(boldTahoma(11));
    // Icons are drawn at 22 by 22 pixels.
    grid.view()->setIconSize(QSize(22, 22));
}

} // namespace b2b::catalogue
