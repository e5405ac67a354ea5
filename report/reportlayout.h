#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace b2b::report {

// A report is described once, in millimetres, as bands of text items and
// rules; the builder fills the bands with records and lays them out on pages,
// and each writer (screen preview, printer, PDF, workbook) renders the same
// laid-out document. Positions of items are relative to their band's top
// left corner, which sits on the page's left margin.

enum class BandKind {
    Title,       // once, where the caller adds it (first page)
    PageHeader,  // at the top of every page, by the builder
    GroupHeader, // a record that heads the rows below it
    Detail,      // one per record
    GroupFooter,
    Summary,    // once, after the last record
    PageFooter, // at the bottom of every page, by the builder
};

// How a value is written.
enum class ValueFormat {
    Plain,     // numbers in their shortest form, dates as dd.mm.yyyy
    Money,     // "%2.2m": 1.234,50 TL
    Number,    // "%2.2n": 1.234,50
    ShortDate, // 31.12.2024
};

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;

    // Sizes given in screen pixels (at 96 per inch), as 12 or 13 pixels.
    static double pointsFromPixels(double pixels) { return pixels * 72.0 / 96.0; }
};

// A frame drawn around a band or an item.
struct Frame {
    enum Side { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    int sides = None;
    Qt::PenStyle style = Qt::SolidLine;
    double widthPixels = 1;
    QColor color = Qt::black;
};

// What is done with a text wider than its place: the place is taken to fit
// (literals laid out to fit), the font shrinks down to kSmallestPointSize
// and then wraps, or the text wraps at once; a wrapping text makes its band
// taller, with every item that reaches the band's bottom.
enum class TextFit { AsPlaced, Shrink, Wrap };

inline constexpr double kSmallestPointSize = 6;
// Texts keep this far from the left and right sides of their place, so that
// numbers do not touch the rules between columns.
inline constexpr double kTextPaddingMm = 0.8;

// A literal text, or the value of a field of the band's record. A literal
// may hold "[Date]", "[Time]" (the moment of printing) and "[Page#]" (the
// page's number).
struct TextItem {
    QRectF rectMm{};
    QString text{};
    QString field{};
    ValueFormat format = ValueFormat::Plain;
    ReportFont font{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    QColor fill{}; // invalid: no fill
    Frame frame{};
    TextFit fit = TextFit::AsPlaced;
    // Its column in the workbook (an index into WorkbookTable::headings);
    // -1: the workbook leaves it out, as the column headings and the page
    // furniture are there in other ways.
    int column = -1;
};

// A straight rule; its width in screen pixels.
struct Rule {
    QLineF lineMm{};
    double widthPixels = 1;
    Qt::PenStyle style = Qt::SolidLine;
    QColor color = Qt::black;
};

struct BandLayout {
    QString name{};
    BandKind kind = BandKind::Detail;
    double heightMm = 5;
    QColor fill{}; // the whole band's background; invalid: none
    Frame frame{}; // around the whole band
    QList<TextItem> texts{};
    QList<Rule> rules{};
};

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};

    QSizeF pageSizeMm() const;
    // The printable width and height inside the margins.
    QSizeF contentSizeMm() const;
};

// The report as a workbook: a table of one worksheet, one column per field
// with its heading in one row. Bands are written as rows of the texts that
// name a column (texts one above the other as rows one below the other),
// the page header's ones once above the headings; bands without such texts
// are left out.
struct WorkbookTable {
    QString sheetName{};
    QStringList headings{};
};

struct ReportLayout {
    QString title{};
    PageSetup page{};
    QList<BandLayout> bands{};
    WorkbookTable workbook{};

    // The band of that name; throws std::invalid_argument when missing, as
    // that is a mistake in the report's description.
    const BandLayout &band(QStringView name) const;
    // The band of that kind, if the layout has one.
    const BandLayout *bandOfKind(BandKind kind) const;
};

} // namespace b2b::report
