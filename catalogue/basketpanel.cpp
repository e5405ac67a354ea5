/*
 * Builds the basket dock: a grid bound to the data module's BasketGet dataset with eight columns,
 * the last two being button columns, and a busy status line under it. Both the button columns and
 * the context menu lead to changeQuantity() and deleteLine(), which take the current line through
 * the BasketWriter, ask the dealer, then hand the write to requestWhileBusy on the ByteData
 * connection. The answer callback passes the result back to the writer, which loads the fresh
 * basket into the data module. Each command checks the busy state before and after its dialog.
 */
#include "catalogue/basketpanel.h"

#include "catalogue/basketwriter.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/datamodule.h"
#include "widgets/busyrequest.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace b2b::catalogue {

namespace {

QList<widgets::GridColumn> basketColumns()
{
    using widgets::ColumnKind;
    using widgets::GridColumn;
    using widgets::SummaryKind;
    const auto number = Qt::AlignRight | Qt::AlignVCenter;
    // The order of these entries fixes the column indices: the two button columns must stay at 6
    // and 7 to match kChangeQuantityColumn and kDeleteColumn, on which onButtonClicked and the
    // width fitting rely.
    QList<GridColumn> columns{
        {.field = u"KODU"_s, .caption = u"Ürün Kodu"_s, .width = 115},
        {.field = u"STOKADI"_s, .caption = u"Ürün Adı"_s, .width = 264},
        {.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 90, .alignment = number},
        {.field = u"FIYAT"_s,
         .caption = u"Fiyat"_s,
         .width = 89,
         .alignment = number,
         .displayFormat = u"#,##0.00"_s},
        {.field = u"TUTAR"_s,
         .caption = u"Tutar"_s,
         .alignment = number,
         .displayFormat = u"#,##0.00"_s,
         .summary = SummaryKind::Sum,
         .summaryFormat = u"#.00 TL"_s},
        {.field = u"SAAT"_s, .caption = u"Tarih-Saat"_s, .width = 84},
        {.caption = u"Miktar Değiştir"_s,
         .width = 24,
         .kind = ColumnKind::Button,
         .buttonText = u"…"_s},
        {.caption = u"Sil"_s, .width = 24, .kind = ColumnKind::Button, .buttonText = u"X"_s},
    };
    return columns;
}

// The widest value of the date column as the grid writes a date-time (the
// grid's fonts draw all digits equally wide).
const QString kWidestDateTime = u"28.12.2026 23:58:58"_s;

// The narrow button columns would cut "Miktar Değiştir" to "r De" and the
// date column would cut the time: both get what their caption and value
// need in the grid's own fonts and style.
void fitButtonAndDateColumns(widgets::DataGrid &grid)
{
    // Each button column gets the wider of its set width and the header's hint for its caption, so
    // a 24-pixel column grows to fit its caption text.
    const QHeaderView *header = grid.view()->horizontalHeader();
    for (int column : {BasketPanel::kChangeQuantityColumn, BasketPanel::kDeleteColumn})
        grid.setColumnWidth(
            column, std::max(grid.view()->columnWidth(column), header->sectionSizeHint(column)));
    // The width the view asks of a cell showing that text, as for its rows.
    QStyleOptionViewItem cell;
    // The option takes the view's font and style state, and only the display feature is set, so
    // the style measures the text alone.
    cell.initFrom(grid.view());
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = kWidestDateTime;
    const int gridLine = 1;
    const int dateWidth = grid.view()
                              ->style()
                              ->sizeFromContents(QStyle::CT_ItemViewItem, &cell, {}, grid.view())
                              .width()
                          + gridLine;
    const int dateColumn = grid.columnOfField(u"SAAT");
    // The date column takes the larger of its header hint and the measured value width, so neither
    // the caption nor the time is cut.
    grid.setColumnWidth(dateColumn, std::max(header->sectionSizeHint(dateColumn), dateWidth));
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
    fitButtonAndDateColumns(*m_grid);
    m_grid->setFooterVisible(true);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    // The grid's buttons and menu start the commands.
    m_busy = new widgets::BusyState(content);
    m_busy->setControls({m_grid});
    layout->addWidget(m_busy->statusLine());
    setWidget(content);
    // Wide enough to show every column without scrolling sideways.
    const int frames =
        2 * m_grid->view()->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(std::max(880, m_grid->view()->horizontalHeader()->length() + frames), 280);

    connect(m_grid, &widgets::DataGrid::buttonClicked, this, &BasketPanel::onButtonClicked);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = createContextMenu(this);
        // A new menu is built for each request and parented to the panel, so deleting it on close
        // keeps menus from piling up.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The signal's position is in viewport coordinates, hence mapping through the viewport
        // rather than the view.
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

namespace {

void showMessage(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

} // namespace

void BasketPanel::changeQuantity()
{
    if (m_busy->isBusy())
        return;
    std::optional<QuantityChange> change;
    // If preparing throws, change stays empty and the command stops here, just as it does when the
    // basket has no current line.
    dialogs::reportingFailure([&] { change = m_writer.prepareQuantityChange(); });
    if (!change)
        return;
    std::optional<double> quantity;
    // The box reopens, with 1 as its default, until the text reads as a quantity that fits a line
    // at the line's unit price; cancelling ends the command with nothing written.
    while (!quantity) {
        const std::optional<QString> typed = dialogs::dialogs().input(
            BasketWriter::quantityCaption(), BasketWriter::quantityPrompt(), QStringLiteral("1"));
        if (!typed)
            return;
        const std::variant<double, QString> reading =
            BasketWriter::readChangedQuantity(*typed, change->unitPrice);
        if (const QString *refusal = std::get_if<QString>(&reading))
            showMessage(*refusal);
        else
            quantity = std::get<double>(reading);
    }
    // The dealer may have acted elsewhere while the box was up.
    if (m_busy->isBusy())
        return;
    // The job captures copies of the change and the quantity, so its work on the session uses only
    // those values and the connection.
    widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::sendingText()}, m_dm.ByteData, this,
        [change = std::move(*change), quantity = *quantity](data::Connection &session) {
            return BasketWriter::runQuantityChange(change, quantity, session);
        },
        [this](data::Answer<QuantityChanged> &answer) {
            // The confirmation is shown only when loading the answer did not throw, so a failed
            // refresh does not also report success.
            bool shown = false;
            dialogs::reportingFailure([&] {
                m_writer.showQuantityChanged(std::move(answer.value()));
                shown = true;
            });
            if (shown)
                showMessage(BasketWriter::quantityChangedMessage());
        });
}

void BasketPanel::deleteLine()
{
    if (m_busy->isBusy())
        return;
    std::optional<LineRemoval> line;
    dialogs::reportingFailure([&] { line = m_writer.prepareDelete(); });
    // Nothing happens without a current line or when the dealer declines the warning question.
    if (!line
        || !dialogs::dialogs().ask(QStringLiteral("Onay"), BasketWriter::deleteQuestion(),
                                   dialogs::MessageIcon::Warning))
        return;
    // The dealer may have acted elsewhere while the question was up.
    if (m_busy->isBusy())
        return;
    widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::sendingText()}, m_dm.ByteData, this,
        [line = std::move(*line)](data::Connection &session) {
            return BasketWriter::runDelete(line, session);
        },
        [this](data::Answer<data::Fetched> &answer) {
            // Unlike the quantity change, a delete shows no message after the basket is reloaded.
            dialogs::reportingFailure([&] { m_writer.showDeleted(std::move(answer.value())); });
        });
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
