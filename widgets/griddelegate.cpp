/*
 * Paints and edits the cells of a grid whose columns come from a GridColumnModel, drawing each
 * cell by its column kind. Text cells go through the standard delegate; pictures, push buttons and
 * check boxes are drawn by hand over the style's item background. When the grid is expandable,
 * column 0 keeps a strip on its left for a plus/minus box. cellOption removes that strip from the
 * cell and cuts the expanded row's cells to the height given by setExpandedRow. Painting, editor
 * placement and mouse handling all go through cellOption, so they agree on where the cell is.
 * Multi-line cells edit in a plain text box that turns CR LF into line feeds and back, and a tool
 * tip shows a text cell's whole text only when it does not fit.
 */
#include "widgets/griddelegate.h"

#include "widgets/gridcolumnmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QToolTip>

namespace b2b::widgets {

namespace {

// The expander box of a grid with a second level, in pixels.
constexpr int kExpanderSide = 11;
constexpr int kExpanderMargin = 3;
// The picture of a button column's buttons.
constexpr QSize kButtonIconSize(16, 16);
// The drop-down box of a multi-line cell.
constexpr int kMultiLineEditorLines = 6;
constexpr int kMultiLineEditorMinWidth = 320;

} // namespace

GridDelegate::GridDelegate(const GridColumnModel &columns, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_columns(columns)
{}

void GridDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // initStyleOption fills in selection state, palette and the row colours. Text, icon and check
    // indicator are then removed, so only the item's background is drawn under the picture, button
    // or check box painted on top of it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget *widget = option.widget;
    // A null widget, as when painting outside a view, falls back to the application style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
}

void GridDelegate::setExpandedRow(int row, int cellHeight)
{
    // One row is expanded at a time: each call replaces the previous row and height.
    m_expandedRow = row;
    m_expandedCellHeight = cellHeight;
}

QRect GridDelegate::expanderRect(const QStyleOptionViewItem &option) const
{
    // The box is clamped to the row height and centred vertically. For a 20-pixel row the side
    // stays 11, the top is 4 pixels down and the left 3 pixels in.
    const int side = std::min(kExpanderSide, option.rect.height());
    return {option.rect.left() + kExpanderMargin,
            option.rect.top() + (option.rect.height() - side) / 2, side, side};
}

QStyleOptionViewItem GridDelegate::cellOption(const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    // In the expanded row the cell keeps only the top m_expandedCellHeight pixels of the row's
    // rectangle.
    if (index.row() == m_expandedRow)
        cell.rect.setHeight(m_expandedCellHeight);
    // With an 11-pixel box and 3-pixel margins, the cell in column 0 starts 17 pixels right of the
    // column's edge.
    if (m_expandable && index.column() == 0)
        cell.rect.setLeft(cell.rect.left() + kExpanderSide + 2 * kExpanderMargin);
    return cell;
}

void GridDelegate::paintExpander(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    if (index.row() == m_expandedRow)
        row.rect.setHeight(m_expandedCellHeight);
    // The strip is the same 17 pixels that cellOption removes, so the strip and the cell never
    // overlap.
    row.rect.setWidth(kExpanderSide + 2 * kExpanderMargin);
    paintBackground(painter, row, index);
    const QRect box = expanderRect(row);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->setBrush(option.palette.color(QPalette::Base));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::Text));
    const QPoint centre = box.center();
    // For an 11-pixel box, width / 2 - 2 gives an arm of 3, so each bar spans 7 pixels around the
    // centre.
    const int arm = box.width() / 2 - 2;
    painter->drawLine(centre.x() - arm, centre.y(), centre.x() + arm, centre.y());
    // The vertical bar turns the minus into a plus for every row except the expanded one.
    if (index.row() != m_expandedRow)
        painter->drawLine(centre.x(), centre.y() - arm, centre.x(), centre.y() + arm);
    painter->restore();
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The expander is drawn first, then the cell in the space left over.
    if (m_expandable && index.column() == 0)
        paintExpander(painter, option, index);
    paintCell(painter, cellOption(option, index), index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QStyleOptionViewItem cell = cellOption(option, index);
    // With a 15-pixel line spacing the box is 6 × 15 + 6 = 96 pixels tall, and at least 320 pixels
    // wide even for a narrow column.
    if (qobject_cast<QPlainTextEdit *>(editor)) {
        // Drops down from the cell over the rows below it.
        const int lines = kMultiLineEditorLines;
        editor->setGeometry(cell.rect.left(), cell.rect.top(),
                            std::max(cell.rect.width(), kMultiLineEditorMinWidth),
                            lines * option.fontMetrics.lineSpacing() + 2 * kExpanderMargin);
        return;
    }
    // The expander-free cell rectangle keeps a line editor in column 0 from covering the box.
    QStyledItemDelegate::updateEditorGeometry(editor, cell, index);
}

void GridDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const GridColumn &column = m_columns.column(index.column());
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    switch (column.kind) {
    case ColumnKind::Text:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    case ColumnKind::Picture: {
        paintBackground(painter, option, index);
        // The picture is chosen by the raw value's text, not the formatted one, so a value of 1
        // looks up the key "1".
        const QIcon icon = column.pictures.value(index.data(Qt::EditRole).toString());
        if (icon.isNull())
            return;
        // Drawn at the view's icon size, however tall a wrapped row grows.
        const QRect area = option.rect.adjusted(1, 1, -1, -1);
        // The area is inset by one pixel on each side. The icon is sized to fit both that area and
        // the view's decoration size, then centred.
        const QSize size = icon.actualSize(area.size().boundedTo(option.decorationSize));
        const QRect target = QStyle::alignedRect(option.direction, Qt::AlignCenter, size, area);
        icon.paint(painter, target);
        return;
    }
    case ColumnKind::Button: {
        paintBackground(painter, option, index);
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = column.buttonText;
        button.icon = column.buttonIcon;
        button.iconSize = kButtonIconSize;
        button.fontMetrics = option.fontMetrics;
        button.palette = option.palette;
        // The button is drawn sunken only while editorEvent has this cell recorded as pressed.
        button.state = QStyle::State_Enabled
                       | (m_pressedButton == index ? QStyle::State_Sunken : QStyle::State_Raised);
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
        return;
    }
    case ColumnKind::CheckBox: {
        paintBackground(painter, option, index);
        QStyleOptionViewItem check = option;
        // The indicator is always centred, whatever the column's alignment.
        check.rect = QStyle::alignedRect(
            option.direction, Qt::AlignCenter,
            QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                  style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)),
            option.rect);
        // The On and Off bits are replaced so the indicator follows the model's check state rather
        // than the incoming option.
        check.state = (check.state & ~(QStyle::State_On | QStyle::State_Off))
                      | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                               : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn &column = m_columns.column(index.column());
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // If the style reports a focus margin of 2, margin is 6. Picture cells add it on every side
    // (12 pixels in each direction), check boxes only once.
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
    switch (column.kind) {
    case ColumnKind::Text:
        return QStyledItemDelegate::sizeHint(option, index);
    case ColumnKind::Picture: {
        // The picture decides the width, not the value's text.
        const QIcon icon = column.pictures.value(index.data(Qt::EditRole).toString());
        const QSize size = icon.isNull() ? QSize() : icon.actualSize(option.decorationSize);
        return size.grownBy(QMargins(margin, margin, margin, margin));
    }
    case ColumnKind::Button: {
        QStyleOptionButton button;
        button.fontMetrics = option.fontMetrics;
        button.text = column.buttonText;
        button.icon = column.buttonIcon;
        button.iconSize = kButtonIconSize;
        // The caption is measured with its mnemonic marker hidden. An icon adds 16 pixels plus 4
        // of spacing: a 40×15 caption becomes 60×16 before the style adds the button frame.
        QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, column.buttonText);
        if (!column.buttonIcon.isNull())
            text = QSize(text.width() + kButtonIconSize.width() + 4,
                         std::max(text.height(), kButtonIconSize.height()));
        return style->sizeFromContents(QStyle::CT_PushButton, &button, text, widget);
    }
    case ColumnKind::CheckBox:
        return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) + margin,
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget) + margin);
    }
    // Reached only for a kind not listed above.
    return {};
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    // The multi-line box is chosen by the column flag alone, whatever the column kind.
    if (m_columns.column(index.column()).multiLineEditor) {
        // Enter starts a new line; Tab, a click elsewhere or leaving the
        // cell takes the text, Escape drops it.
        auto *memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        return memo;
    }
    auto *editor = new QLineEdit(parent);
    // A frameless editor aligned like the column, so the text does not jump when editing starts.
    editor->setAlignment(m_columns.column(index.column()).alignment);
    editor->setFrame(false);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        QString text = index.data(Qt::EditRole).toString();
        // The model keeps CR LF line ends while the box uses line feeds, so "a\r\nb" is shown as
        // "a\nb".
        memo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    // The unformatted value: "2,5" rather than "2,50 Adet".
    static_cast<QLineEdit *>(editor)->setText(
        locale::DisplayFormat().format(index.data(Qt::EditRole)));
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        QString text = memo->toPlainText();
        // Line feeds go back to CR LF: "a\nb" is written as "a\r\nb".
        model->setData(index, text.replace(u'\n', QStringLiteral("\r\n")), Qt::EditRole);
        return;
    }
    // The text is written as a string; GridColumnModel passes it unchanged to the edit handler or
    // the source.
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &cellOptions, const QModelIndex &index)
{
    // The mouse-type check comes first, because the casts to QMouseEvent below are valid only for
    // these events.
    const bool isMouse = event->type() == QEvent::MouseButtonPress
                         || event->type() == QEvent::MouseButtonRelease
                         || event->type() == QEvent::MouseButtonDblClick;
    if (m_expandable && index.column() == 0 && isMouse) {
        QStyleOptionViewItem row = cellOptions;
        // The same height adjustment as paintExpander, so the clickable box matches the drawn one.
        if (index.row() == m_expandedRow)
            row.rect.setHeight(m_expandedCellHeight);
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The hit area is the box grown by the margin on each side: 17 by 17 pixels for an
        // 11-pixel box.
        if (expanderRect(row)
                .adjusted(-kExpanderMargin, -kExpanderMargin, kExpanderMargin, kExpanderMargin)
                .contains(at)) {
            // The signal fires on the press only, while the release and the double click are
            // swallowed too.
            if (event->type() == QEvent::MouseButtonPress)
                Q_EMIT expanderClicked(index);
            return true; // the box is not the cell: no edit, no double click
        }
    }
    // From here on the cell rectangle excludes the expander strip.
    const QStyleOptionViewItem option = cellOption(cellOptions, index);
    const GridColumn &column = m_columns.column(index.column());
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool leftButton =
        (press || release) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    // A press records the cell; a click fires only if the left button is released over the same
    // cell's rectangle, so dragging off the button cancels it. A persistent index keeps the record
    // valid across row changes.
    if (column.kind == ColumnKind::Button && leftButton) {
        if (press) {
            m_pressedButton = index;
        } else {
            const bool sameCell = m_pressedButton == index;
            // Cleared on every left release, so the cell is no longer drawn sunken.
            m_pressedButton = QPersistentModelIndex();
            if (sameCell
                && option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                Q_EMIT buttonClicked(index);
        }
        return false; // let the view make the row current as for any click
    }
    // Toggles on the release only. The flag check limits this to editable check box columns, and
    // the result of setData decides whether the event counts as handled.
    if (column.kind == ColumnKind::CheckBox && leftButton && release
        && (index.flags() & Qt::ItemIsUserCheckable)) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridDelegate::isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only text columns can be cut off.
    if (m_columns.column(index.column()).kind != ColumnKind::Text)
        return false;
    QStyleOptionViewItem item = option;
    // initStyleOption supplies the formatted text, font and wrap setting that the view paints
    // with.
    initStyleOption(&item, index);
    if (item.text.isEmpty())
        return false;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The style's focus margin is taken off both sides of the text rectangle.
    const int width = textRect.width() - 2 * margin;
    // Without wrapping, the text is cut when its single-line advance exceeds the usable width.
    if (!(item.features & QStyleOptionViewItem::WrapText))
        return item.fontMetrics.horizontalAdvance(item.text) > width;
    const QRect needed =
        item.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, item.text);
    return needed.height() > textRect.height() || needed.width() > width;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other help events, such as What's This, go to the standard handling.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tool tip shows the full formatted text. Otherwise any tip already showing is hidden, so
    // it does not linger from another cell; either way the event counts as handled.
    if (isTextCut(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    else
        QToolTip::hideText();
    return true;
}

} // namespace b2b::widgets
