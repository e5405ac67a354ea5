/*
 * Turns a laid-out report document into a one-sheet Excel workbook through libxlsxwriter.
 * writeXlsx makes the workbook in a private temporary folder, lets SheetWriter fill the sheet,
 * closes the workbook, reads the file back, and checks it with isWholeWorkbook before the chosen
 * file is replaced with its bytes. SheetWriter walks the document's pages from top to bottom with
 * one row counter, turning each band line into a row and each text that names a column into a
 * typed cell. Formats shares one workbook format among cells that look alike, and fitWidth grows
 * each column to fit its widest text.
 */
#include "report/xlsxexporter.h"

#include "core/locale/cellvalues.h"
#include "core/locale/errortexts.h"
#include "report/exporterror.h"
#include "report/filereplacement.h"
#include "report/reportbuilder.h"
#include "report/reportfonts.h"
#include "report/workbookcheck.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace b2b::report {

namespace {

constexpr uint8_t kPaperA4 = 9;
constexpr double kMmPerInch = 25.4;
// 96 screen pixels per inch over 25.4 mm gives about 3.78 pixels per millimetre.
constexpr double kScreenPixelsPerMm = 96.0 / kMmPerInch;
// Room the spreadsheet keeps between a cell's text and its borders, and
// the filter's button beside a heading.
constexpr double kCellPaddingPixels = 12;
constexpr double kFilterButtonPixels = 18;
const char *const kAmountFormat = "#,##0.00";
const char *const kDateFormat = "dd.mm.yyyy";

lxw_color_t rgb(const QColor &color)
{
    // Drops the alpha byte, so 0xFF112233 becomes 0x112233.
    return static_cast<lxw_color_t>(color.rgb() & 0xFFFFFF);
}

uint8_t horizontalAlignment(Qt::Alignment alignment)
{
    // Centre is tested first, so an alignment holding both bits is centred; anything that is
    // neither centre nor right falls back to left.
    if (alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    return LXW_ALIGN_LEFT;
}

uint8_t borderStyle(const Frame &frame)
{
    // Only whether any side is framed counts here: Formats gives the cell all four borders or
    // none, whatever sides are set.
    if (frame.sides == Frame::None)
        return LXW_BORDER_NONE;
    switch (frame.style) {
    case Qt::DashLine:
        return LXW_BORDER_DASHED;
    case Qt::DotLine:
        return LXW_BORDER_DOTTED;
    default:
        // Solid and other styles go by width: 2 pixels gives a medium border and 1 pixel a thin
        // one.
        return frame.widthPixels > 1.5 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

// What a cell holds: a text, a number or a date, or nothing (a filled or
// framed blank).
enum class CellKind { Blank, Text, Number, Date };

// How a cell looks; cells that look alike share one format of the workbook.
struct CellLook {
    ReportFont font{};
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    QColor fill{};
    uint8_t border = LXW_BORDER_NONE;
    uint8_t bottomBorder = LXW_BORDER_NONE;
    // Points at one of the format constants, or is null for the general format.
    const char *numberFormat = nullptr;

    bool operator==(const CellLook &) const = default;
};

size_t qHash(const CellLook &look, size_t seed)
{
    // An invalid fill hashes as 0, so all unfilled looks hash alike however the invalid colour was
    // made.
    return qHashMulti(seed, look.font.family, look.font.pointSize, look.font.bold,
                      look.font.underline, int(look.alignment), look.color.rgba(),
                      look.fill.isValid() ? look.fill.rgba() : 0u, look.border, look.bottomBorder,
                      QByteArrayView(look.numberFormat ? look.numberFormat : ""));
}

class Formats {
public:
    explicit Formats(lxw_workbook *workbook)
        : m_workbook(workbook)
    {}

    lxw_format *of(const CellLook &look)
    {
        // Each distinct look makes one format, which every later cell with the same look reuses;
        // the formats belong to the workbook.
        if (lxw_format *known = m_formats.value(look))
            return known;
        lxw_format *made = workbook_add_format(m_workbook);
        format_set_font_name(made, look.font.family.toUtf8().constData());
        format_set_font_size(made, look.font.pointSize);
        if (look.font.bold)
            format_set_bold(made);
        if (look.font.underline)
            format_set_underline(made, LXW_UNDERLINE_SINGLE);
        format_set_align(made, horizontalAlignment(look.alignment));
        // The library keeps horizontal and vertical alignment apart, so this second call adds
        // vertical centring without undoing the first.
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        format_set_font_color(made, rgb(look.color));
        if (look.fill.isValid()) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, rgb(look.fill));
        }
        if (look.border != LXW_BORDER_NONE)
            format_set_border(made, look.border);
        if (look.bottomBorder != LXW_BORDER_NONE)
            format_set_bottom(made, look.bottomBorder);
        if (look.numberFormat)
            format_set_num_format(made, look.numberFormat);
        m_formats.insert(look, made);
        return made;
    }

private:
    lxw_workbook *m_workbook;
    QHash<CellLook, lxw_format *> m_formats;
};

// The workbook is made in the temporary folder, which may be on another
// disk than the chosen file: the dealer is told that it was there.
QString scratchFailure(const QString &systemText)
{
    QString reason = QStringLiteral("Çalışma kitabı geçici klasörde (%1) oluşturulamadı.")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()));
    // The system's reason is added when there is one; otherwise the text adds a hint that the disk
    // there may be full.
    if (!systemText.isEmpty())
        reason += u' ' + locale::ErrorTexts::fileWriteCause(systemText);
    else
        reason += QStringLiteral(" Orada diskte yeterli yer olmayabilir.");
    return reason;
}

lxw_datetime toExcelDate(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Milliseconds become a fraction of a second, so 30 s 500 ms gives 30.5.
    return {date.year(), date.month(),  date.day(),
            time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

CellKind kindOf(const PlacedText &text)
{
    // A text of only spaces is blank, so a filled or framed cell still gets its format.
    if (text.text.trimmed().isEmpty())
        return CellKind::Blank;
    // A short date is never taken for a number, even when its value reads as one.
    if (text.format != ValueFormat::ShortDate && locale::values::isNumber(text.value))
        return CellKind::Number;
    if (locale::values::isDate(text.value))
        return CellKind::Date;
    return CellKind::Text;
}

// The texts of a band that name a column, one list per line of the band
// from the top: texts one above the other become rows one below the other.
QList<QList<const PlacedText *>> linesOf(const PlacedBand &band)
{
    // Tops are rounded to tenths of a millimetre, so texts a hair apart share a line: 3.04 and
    // 3.01 mm both round to 30, while 3.06 rounds to 31 and starts a new line. The map keeps the
    // lines sorted from top to bottom.
    std::map<int, QList<const PlacedText *>> lines; // by top edge in tenths of a millimetre
    for (const PlacedText &text : band.texts) {
        if (text.column >= 0)
            lines[qRound(text.rectMm.top() * 10)].append(&text);
    }
    QList<QList<const PlacedText *>> ordered;
    for (auto &[top, texts] : lines)
        ordered.append(std::move(texts));
    return ordered;
}

// Writes the document's table on one worksheet: the title with the date of
// printing, the page header's facts, the headings (frozen, filtered and
// printed atop every page), a row per band line, and the summary's totals
// under their columns.
class SheetWriter {
public:
    // The sheet has at least one column even with no headings, so lastColumn() never falls below
    // zero.
    SheetWriter(lxw_workbook *workbook, const ReportDocument &document)
        : m_document(document)
        , m_sheet(workbook_add_worksheet(workbook, sheetName(document).constData()))
        , m_formats(workbook)
        , m_columnCount(std::max<qsizetype>(1, document.workbook.headings.size()))
        , m_widthsPixels(m_columnCount, 0)
    {}

    void write()
    {
        // The order matters because every write step moves the shared row counter m_row down.
        setUpPage();
        writeTitle();
        const QList<const PlacedBand *> facts = pageHeaderFacts();
        for (const PlacedBand *band : facts)
            writeBand(*band, false);
        if (!facts.isEmpty())
            ++m_row; // a blank row between the facts and the table
        const lxw_row_t headings = writeHeadings();
        // This starts on the headings' row, so with no data rows the filter covers the headings
        // alone.
        lxw_row_t lastDataRow = headings;
        QList<const PlacedBand *> totals;
        for (const ReportPage &page : m_document.pages) {
            for (const PlacedBand &band : page.bands) {
                if (!isTableBand(band))
                    continue;
                // Summary bands are held back here and written after all other rows, under the
                // table.
                if (band.kind == BandKind::Summary) {
                    totals.append(&band);
                    continue;
                }
                writeBand(band, true);
                lastDataRow = m_row - 1;
            }
        }
        if (!totals.isEmpty())
            ++m_row; // a blank row between the table and its totals
        for (const PlacedBand *band : totals)
            writeBand(*band, true);

        // The panes freeze below the headings row, and both the filter and the rows repeated on
        // each printed page use that same row.
        worksheet_freeze_panes(m_sheet, headings + 1, 0);
        worksheet_autofilter(m_sheet, headings, 0, lastDataRow, lastColumn());
        worksheet_repeat_rows(m_sheet, headings, headings);
        setColumnWidths();
    }

private:
    static QByteArray sheetName(const ReportDocument &document)
    {
        return document.workbook.sheetName.isEmpty() ? QByteArray()
                                                     : document.workbook.sheetName.toUtf8();
    }

    static bool isTableBand(const PlacedBand &band)
    {
        // Bands marked repeated, page furniture and the title stay out of the table, and so does
        // any band with no text naming a column.
        if (band.repeated || band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter
            || band.kind == BandKind::Title)
            return false;
        return std::any_of(band.texts.cbegin(), band.texts.cend(),
                           [](const PlacedText &text) { return text.column >= 0; });
    }

    lxw_col_t lastColumn() const { return static_cast<lxw_col_t>(m_columnCount - 1); }

    void setUpPage()
    {
        if (m_document.page.size == QPageSize::A4)
            worksheet_set_paper(m_sheet, kPaperA4);
        if (m_document.page.orientation == QPageLayout::Landscape)
            worksheet_set_landscape(m_sheet);
        else
            worksheet_set_portrait(m_sheet);
        const QMarginsF &margins = m_document.page.marginsMm;
        worksheet_set_margins(m_sheet, margins.left() / kMmPerInch, margins.right() / kMmPerInch,
                              margins.top() / kMmPerInch, margins.bottom() / kMmPerInch);
        // One page wide, as many pages down as it takes.
        worksheet_fit_to_pages(m_sheet, 1, 0);
    }

    // The report's title on the left, the date of printing on the right.
    void writeTitle()
    {
        const CellLook title{.font = ReportFont{.pointSize = 12, .bold = true}};
        worksheet_write_string(m_sheet, m_row, 0, m_document.title.toUtf8().constData(),
                               m_formats.of(title));
        if (m_document.printedAt.isValid()) {
            const CellLook date{.font = ReportFont{.pointSize = 10, .bold = true},
                                .alignment = Qt::AlignRight,
                                .numberFormat = kDateFormat};
            lxw_datetime printed = toExcelDate(QDateTime(m_document.printedAt.date(), QTime()));
            // With a single column the date goes to the second column, beside the title, and
            // fitWidth leaves it unmeasured there because only the first column is measured.
            const lxw_col_t column = m_columnCount > 1 ? lastColumn() : 1;
            worksheet_write_datetime(m_sheet, m_row, column, &printed, m_formats.of(date));
            fitWidth(column, date.font, formatValue(m_document.printedAt, ValueFormat::ShortDate));
        }
        m_row += 2; // and a blank row
    }

    // The first page header's texts that name a column: the facts of the
    // whole report (whose statement, which period), written once.
    QList<const PlacedBand *> pageHeaderFacts() const
    {
        // Only the first page is searched, and only its first page header that has a text naming a
        // column, so the facts appear once.
        for (const PlacedBand &band : m_document.pages.constFirst().bands) {
            if (band.kind == BandKind::PageHeader && !linesOf(band).isEmpty())
                return {&band};
        }
        return {};
    }

    lxw_row_t writeHeadings()
    {
        const ReportFont font = headingFont();
        const CellLook look{.font = font,
                            .alignment = Qt::AlignHCenter,
                            .border = LXW_BORDER_THIN,
                            .bottomBorder = LXW_BORDER_MEDIUM};
        for (qsizetype column = 0; column < m_columnCount; ++column) {
            const QString heading = m_document.workbook.headings.value(column);
            worksheet_write_string(m_sheet, m_row, static_cast<lxw_col_t>(column),
                                   heading.toUtf8().constData(), m_formats.of(look));
            fitWidth(static_cast<lxw_col_t>(column), font, heading, kFilterButtonPixels);
        }
        // Returns the headings' row and moves the counter below it.
        return m_row++;
    }

    // The headings in bold in the size of the table's texts.
    ReportFont headingFont() const
    {
        for (const ReportPage &page : m_document.pages) {
            for (const PlacedBand &band : page.bands) {
                if (!isTableBand(band))
                    continue;
                // isTableBand guarantees a text naming a column, so the first line's first text
                // exists; its font sets the size of the headings.
                ReportFont font = linesOf(band).constFirst().constFirst()->font;
                font.bold = true;
                font.underline = false;
                return font;
            }
        }
        return ReportFont{.bold = true};
    }

    void writeBand(const PlacedBand &band, bool measured)
    {
        const uint8_t frame = borderStyle(band.frame);
        for (const QList<const PlacedText *> &line : linesOf(band)) {
            // A filled band writes a filled blank into every column of the row first, so the fill
            // spans the whole table; the cells written next take their own places within it.
            if (band.fill.isValid()) {
                lxw_format *fill = m_formats.of(CellLook{.fill = band.fill});
                for (lxw_col_t column = 0; column <= lastColumn(); ++column)
                    worksheet_write_blank(m_sheet, m_row, column, fill);
            }
            for (const PlacedText *text : line)
                writeCell(*text, band.fill, frame, measured);
            ++m_row;
        }
    }

    void writeCell(const PlacedText &text, const QColor &bandFill, uint8_t bandFrame, bool measured)
    {
        const lxw_col_t column = static_cast<lxw_col_t>(text.column);
        const CellKind kind = kindOf(text);
        // Numbers always align right, whatever the text's own alignment; the text's own fill and
        // frame take precedence over the band's.
        CellLook look{.font = text.font,
                      .alignment = kind == CellKind::Number ? Qt::AlignRight : text.alignment,
                      .color = text.color,
                      .fill = text.fill.isValid() ? text.fill : bandFill,
                      .border =
                          text.frame.sides != Frame::None ? borderStyle(text.frame) : bandFrame};
        QString shown = text.text;
        switch (kind) {
        case CellKind::Blank:
            worksheet_write_blank(m_sheet, m_row, column, m_formats.of(look));
            return;
        case CellKind::Number:
            // Money and Number values get the amount format, and their width is measured in the
            // Number form without the currency, so 1234.5 is measured as 1.234,50.
            if (text.format == ValueFormat::Money || text.format == ValueFormat::Number) {
                look.numberFormat = kAmountFormat;
                shown = formatValue(text.value, ValueFormat::Number);
            }
            worksheet_write_number(m_sheet, m_row, column, locale::values::toNumber(text.value),
                                   m_formats.of(look));
            break;
        case CellKind::Date: {
            look.numberFormat = kDateFormat;
            lxw_datetime date = toExcelDate(locale::values::toDateTime(text.value));
            worksheet_write_datetime(m_sheet, m_row, column, &date, m_formats.of(look));
            shown = formatValue(text.value, ValueFormat::ShortDate);
            break;
        }
        case CellKind::Text:
            worksheet_write_string(m_sheet, m_row, column, text.text.toUtf8().constData(),
                                   m_formats.of(look));
            break;
        }
        // Page header facts are written unmeasured, so they never widen the table's columns.
        if (measured)
            fitWidth(column, text.font, shown);
    }

    void fitWidth(lxw_col_t column, const ReportFont &font, const QString &shown,
                  double besidePixels = 0)
    {
        // Columns past the headings are not measured.
        if (column >= m_widthsPixels.size())
            return;
        // For example, a 20 mm text gives 20 × 3.78 ≈ 75.6 pixels, plus 12 of padding, for about
        // 87.6; a heading adds 18 more for the filter button.
        const double pixels = ReportFonts::face(font).widthMm(shown) * kScreenPixelsPerMm
                              + kCellPaddingPixels + besidePixels;
        // Each column keeps the widest width seen so far.
        m_widthsPixels[column] = std::max(m_widthsPixels[column], pixels);
    }

    void setColumnWidths()
    {
        // Widths are rounded up, so 87.6 pixels becomes 88.
        for (qsizetype column = 0; column < m_widthsPixels.size(); ++column)
            worksheet_set_column_pixels(
                m_sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                static_cast<uint32_t>(std::ceil(m_widthsPixels[column])), nullptr);
    }

    const ReportDocument &m_document;
    lxw_worksheet *m_sheet;
    Formats m_formats;
    qsizetype m_columnCount;
    QList<double> m_widthsPixels;
    lxw_row_t m_row = 0;
};

} // namespace

void writeXlsx(const ReportDocument &document, const QString &path)
{
    // The workbook library writes a file of its own, its parts first to
    // temporary files: all of them go into a folder of ours, and the
    // workbook is checked whole before it is written over the chosen file.
    QTemporaryDir scratch;
    // QTemporaryDir removes the folder and everything in it when it goes out of scope, both on
    // success and on every throw.
    if (!scratch.isValid())
        throw ExportError::writing(path, scratchFailure(scratch.errorString()));
    const QString workbookPath = scratch.filePath(QStringLiteral("rapor.xlsx"));
    const QByteArray folder = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    // The library's own temporary files go into the same folder. folder stays alive until the
    // workbook is closed, since options holds only a pointer into it.
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *workbook =
        workbook_new_opt(QFile::encodeName(workbookPath).constData(), &options);
    if (!workbook)
        throw ExportError::writing(path, scratchFailure(QString()));
    SheetWriter(workbook, document).write();
    // Closing writes the parts and zips them into workbookPath.
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
        qCWarning(locale::errorLog).noquote()
            << "Making the workbook for" << path << "failed:" << lxw_strerror(error);
        throw ExportError::writing(path, scratchFailure(QString()));
    }

    QFile made(workbookPath);
    if (!made.open(QIODevice::ReadOnly))
        throw ExportError::writing(path, scratchFailure(made.errorString()));
    const QByteArray workbookBytes = made.readAll();
    if (made.error() != QFileDevice::NoError)
        throw ExportError::writing(path, scratchFailure(made.errorString()));
    // Only a workbook that reads back whole replaces the chosen file; a damaged one is logged with
    // the folder's path and reported as a scratch failure.
    if (!isWholeWorkbook(workbookBytes)) {
        qCWarning(locale::errorLog).noquote()
            << "The workbook for" << path << "came out damaged in" << scratch.path();
        throw ExportError::writing(path, scratchFailure(QString()));
    }
    // The chosen file is written from the bytes already read and checked, not copied again from
    // the scratch folder.
    replaceFile(path, workbookBytes);
}

} // namespace b2b::report
