#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>
#include <optional>

namespace b2b::widgets {

// What a cell of a column shows.
enum class ColumnKind {
    Text,     // the value, written with the column's display pattern
    Picture,  // a centred picture chosen by the value (GridColumn::pictures)
    Button,   // a button in every row (DataGrid::buttonClicked)
    CheckBox, // a centred check box: ticked for a non-zero value
};

// What the footer shows under a column.
enum class SummaryKind { None, Count, Sum };

// One column of a grid as a screen configures it. Several columns may show
// the same field (an icon and a text of one state); a column without a
// field shows no value (a button column).
struct GridColumn {
    QString field{};
    QString caption{};
    int width = 0; // pixels; 0 keeps the grid's default width
    bool visible = true;
    // Offered in the dealer's show/hide menu; a column the screen uses only
    // internally is never offered.
    bool customizable = true;
    // Edits write through to the model (or the grid's edit handler).
    bool editable = false;
    // Edited in a multi-line box that drops down from the cell (notes);
    // its lines reach the model ended by CR LF.
    bool multiLineEditor = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString displayFormat{};
    ColumnKind kind = ColumnKind::Text;
    // Picture columns: the picture for each value's text; other values show none.
    QHash<QString, QIcon> pictures{};
    QString buttonText{};
    // Button columns: the picture beside the caption, if any.
    QIcon buttonIcon{};
    // The pointing hand while the mouse rests over the column's cells.
    bool handCursor = false;
    SummaryKind summary = SummaryKind::None;
    QString summaryFormat{};
};

// Colours a row is painted with instead of the grid's own.
struct RowColors {
    QColor background;
    QColor foreground;
};

} // namespace b2b::widgets
