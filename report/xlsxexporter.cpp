#include "report/xlsxexporter.h"

#include "core/locale/cellvalues.h"
#include "core/locale/errortexts.h"
#include "report/exporterror.h"
#include "report/filereplacement.h"
#include "report/workbookcheck.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <map>
#include <vector>
#include <xlsxwriter.h>

namespace b2b::report {

namespace {

constexpr double kScreenPixelsPerMm = 96.0 / 25.4;
constexpr uint8_t kPaperA4 = 9;
constexpr double kMmPerInch = 25.4;

// Left edges are compared in tenths of a millimetre, so that 63 and 63.0001
// land in one column.
int edgeKey(double mm)
{
    return qRound(mm * 10);
}

lxw_color_t rgb(const QColor &color)
{
    return static_cast<lxw_color_t>(color.rgb() & 0xFFFFFF);
}

uint8_t horizontalAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    return LXW_ALIGN_LEFT;
}

const char *numberFormat(ValueFormat format)
{
    switch (format) {
    case ValueFormat::Money:
        return "#,##0.00 \"TL\"";
    case ValueFormat::Number:
        return "#,##0.00";
    case ValueFormat::ShortDate:
        return "dd.mm.yyyy";
    case ValueFormat::Plain:
        break;
    }
    return nullptr;
}

// One cell format of the workbook per distinct look, made on first use.
class Formats {
public:
    explicit Formats(lxw_workbook *workbook)
        : m_workbook(workbook)
    {}

    lxw_format *forText(const PlacedText &text, const QColor &fill, bool isDate)
    {
        const QColor background = text.fill.isValid() ? text.fill : fill;
        const ValueFormat format = isNumeric(text) || isDate ? text.format : ValueFormat::Plain;
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                .arg(text.font.family)
                                .arg(text.font.pointSize)
                                .arg(text.font.bold)
                                .arg(text.font.underline)
                                .arg(static_cast<int>(text.alignment))
                                .arg(text.color.name())
                                .arg(background.isValid() ? background.name() : QString())
                                .arg(static_cast<int>(format) + (isDate ? 10 : 0));
        if (lxw_format *known = m_formats.value(key))
            return known;
        lxw_format *made = workbook_add_format(m_workbook);
        format_set_font_name(made, text.font.family.toUtf8().constData());
        format_set_font_size(made, text.font.pointSize);
        if (text.font.bold)
            format_set_bold(made);
        if (text.font.underline)
            format_set_underline(made, LXW_UNDERLINE_SINGLE);
        format_set_align(made, horizontalAlignment(text.alignment));
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        format_set_font_color(made, rgb(text.color));
        if (background.isValid()) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, rgb(background));
        }
        if (const char *pattern = numberFormat(isDate ? ValueFormat::ShortDate : format))
            format_set_num_format(made, pattern);
        m_formats.insert(key, made);
        return made;
    }

    lxw_format *forFill(const QColor &fill)
    {
        const QString key = QStringLiteral("fill|") + fill.name();
        if (lxw_format *known = m_formats.value(key))
            return known;
        lxw_format *made = workbook_add_format(m_workbook);
        format_set_pattern(made, LXW_PATTERN_SOLID);
        format_set_bg_color(made, rgb(fill));
        m_formats.insert(key, made);
        return made;
    }

    static bool isNumeric(const PlacedText &text)
    {
        return text.format != ValueFormat::ShortDate && locale::values::isNumber(text.value);
    }

private:
    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

// The workbook is made in the temporary folder, which may be on another
// disk than the chosen file: the dealer is told that it was there.
QString scratchFailure(const QString &systemText)
{
    QString reason = QStringLiteral("Çalışma kitabı geçici klasörde (%1) oluşturulamadı.")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()));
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
    return {date.year(), date.month(),  date.day(),
            time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

// The columns: every distinct left edge of a text, left to right.
std::map<int, lxw_col_t> columnsOf(const ReportDocument &document)
{
    std::map<int, lxw_col_t> columns;
    columns[0] = 0;
    for (const ReportPage &page : document.pages) {
        for (const PlacedBand &band : page.bands) {
            for (const PlacedText &text : band.texts) {
                if (!text.text.trimmed().isEmpty())
                    columns[edgeKey(text.rectMm.left())] = 0;
            }
        }
    }
    lxw_col_t index = 0;
    for (auto &[edge, column] : columns)
        column = index++;
    return columns;
}

class SheetWriter {
public:
    SheetWriter(lxw_workbook *workbook, const ReportDocument &document)
        : m_document(document)
        , m_sheet(workbook_add_worksheet(workbook, nullptr))
        , m_formats(workbook)
        , m_columns(columnsOf(document))
    {}

    void write()
    {
        setUpPage();
        setColumnWidths();
        lxw_row_t row = 0;
        for (qsizetype page = 0; page < m_document.pages.size(); ++page) {
            if (page > 0 && row > 0)
                m_pageBreaks.push_back(row);
            for (const PlacedBand &band : m_document.pages.at(page).bands) {
                if (band.hasNoText())
                    continue;
                writeBand(band, row++);
            }
        }
        if (!m_pageBreaks.empty()) {
            m_pageBreaks.push_back(0); // the list ends with a zero
            worksheet_set_h_pagebreaks(m_sheet, m_pageBreaks.data());
        }
    }

private:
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
    }

    void setColumnWidths()
    {
        const double contentWidth = m_document.page.contentSizeMm().width();
        for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
            const auto next = std::next(it);
            const double right = next == m_columns.end() ? contentWidth : next->first / 10.0;
            const double widthMm = std::max(right - it->first / 10.0, 1.0);
            worksheet_set_column_pixels(m_sheet, it->second, it->second,
                                        static_cast<uint32_t>(qRound(widthMm * kScreenPixelsPerMm)),
                                        nullptr);
        }
    }

    void writeBand(const PlacedBand &band, lxw_row_t row)
    {
        worksheet_set_row_pixels(
            m_sheet, row, static_cast<uint32_t>(qRound(band.rectMm.height() * kScreenPixelsPerMm)),
            nullptr);
        if (band.fill.isValid()) {
            lxw_format *fill = m_formats.forFill(band.fill);
            for (const auto &[edge, column] : m_columns)
                worksheet_write_blank(m_sheet, row, column, fill);
        }
        for (const PlacedText &text : band.texts) {
            if (text.text.trimmed().isEmpty())
                continue;
            const lxw_col_t column = m_columns.at(edgeKey(text.rectMm.left()));
            writeCell(text, band.fill, row, column);
        }
    }

    void writeCell(const PlacedText &text, const QColor &bandFill, lxw_row_t row, lxw_col_t column)
    {
        if (Formats::isNumeric(text)) {
            worksheet_write_number(m_sheet, row, column, locale::values::toNumber(text.value),
                                   m_formats.forText(text, bandFill, false));
        } else if (locale::values::isDate(text.value)) {
            lxw_datetime date = toExcelDate(locale::values::toDateTime(text.value));
            worksheet_write_datetime(m_sheet, row, column, &date,
                                     m_formats.forText(text, bandFill, true));
        } else {
            worksheet_write_string(m_sheet, row, column, text.text.toUtf8().constData(),
                                   m_formats.forText(text, bandFill, false));
        }
    }

    const ReportDocument &m_document;
    lxw_worksheet *m_sheet;
    Formats m_formats;
    std::map<int, lxw_col_t> m_columns;
    std::vector<lxw_row_t> m_pageBreaks;
};

} // namespace

void writeXlsx(const ReportDocument &document, const QString &path)
{
    // The workbook library writes a file of its own, its parts first to
    // temporary files: all of them go into a folder of ours, and the
    // workbook is checked whole before it is written over the chosen file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ExportError::writing(path, scratchFailure(scratch.errorString()));
    const QString workbookPath = scratch.filePath(QStringLiteral("rapor.xlsx"));
    const QByteArray folder = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *workbook =
        workbook_new_opt(QFile::encodeName(workbookPath).constData(), &options);
    if (!workbook)
        throw ExportError::writing(path, scratchFailure(QString()));
    SheetWriter(workbook, document).write();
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
    if (!isWholeWorkbook(workbookBytes)) {
        qCWarning(locale::errorLog).noquote()
            << "The workbook for" << path << "came out damaged in" << scratch.path();
        throw ExportError::writing(path, scratchFailure(QString()));
    }
    replaceFile(path, workbookBytes);
}

} // namespace b2b::report
