/*
 * Turns a workbook file into plain values a test can compare. The constructor unzips it with
 * report::workbookParts and reads four parts in turn: the workbook for the sheet name and print
 * titles, then the styles, then the shared strings, then the first sheet. That order is needed
 * because each sheet cell is completed as it is read, using the style formats and strings the two
 * earlier passes stored. Once built, the reader is only queried. If the file cannot be opened or
 * unzipped, isValid stays false.
 */
#pragma once
// A small reader of the workbooks the reports write, for the tests: the
// sheet's name, its frozen rows, filter and print settings, the column
// widths and every cell with its value, type and number format, read from
// the zip's XML parts; and the whole of it as a text to keep beside a test.

#include "report/workbookcheck.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

namespace b2b::testing {

// One cell that held a <v> element, after valued() has turned its raw type and value into readable
// ones.
struct WorkbookCell {
    QString reference{};    // "B7"
    QString type{};         // "text", "number", "date"
    QString numberFormat{}; // "General", "#,##0.00", "dd.mm.yyyy"
    QString value{};        // the text, the number as written, the date as dd.MM.yyyy
    int style = 0;          // the cell format's index
};

class WorkbookReader {
public:
    explicit WorkbookReader(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const std::optional<QHash<QString, QByteArray>> parts =
            report::workbookParts(file.readAll());
        if (!parts)
            return;
        readSheetName(parts->value(QStringLiteral("xl/workbook.xml")));
        readStyles(parts->value(QStringLiteral("xl/styles.xml")));
        readSharedStrings(parts->value(QStringLiteral("xl/sharedStrings.xml")));
        readSheet(parts->value(QStringLiteral("xl/worksheets/sheet1.xml")));
        // An empty sheet, or one whose cells hold no values, counts as a failed read.
        m_valid = !m_cells.isEmpty();
    }

    bool isValid() const { return m_valid; }
    QString sheetName() const { return m_sheetName; }
    // The first cell below and right of the frozen panes ("A5").
    QString frozenAt() const { return m_frozenAt; }
    QString autoFilter() const { return m_autoFilter; }
    // The rows printed atop every page ("$4:$4").
    QString printTitleRows() const { return m_printTitles; }
    // Pages wide and tall the sheet is fitted to when printed ("1x0").
    QString fitToPages() const { return m_fitToPages; }
    bool landscape() const { return m_landscape; }
    const QList<WorkbookCell> &cells() const { return m_cells; }
    // Linear search in sheet order. A reference never read, including a cell without a value,
    // returns a default cell with an empty reference and style 0.
    WorkbookCell cell(const QString &reference) const
    {
        for (const WorkbookCell &cell : m_cells) {
            if (cell.reference == reference)
                return cell;
        }
        return {};
    }
    // The width of a column ("A") in characters of the sheet's default font;
    // 0 when not set.
    double columnWidth(const QString &column) const { return m_widths.value(column); }
    // The fill and the bottom border of a cell format ("FFFA8072", "thin").
    QString fillOf(int style) const { return m_fills.value(m_styleFills.value(style)); }
    // Two lookups: style to border index, then border index to style name. QList::value gives 0
    // out of range, so an unknown style reads as border 0; fillOf behaves the same.
    QString borderOf(int style) const { return m_borders.value(m_styleBorders.value(style)); }

    // Takes the leading letters of a reference, stopping at the first non-letter: "AB12" gives
    // "AB".
    static QString columnOf(const QString &reference)
    {
        QString letters;
        for (const QChar c : reference) {
            if (!c.isLetter())
                break;
            letters += c;
        }
        return letters;
    }

    static int rowOf(const QString &reference)
    {
        return reference.mid(columnOf(reference).size()).toInt();
    }

    // The whole sheet as lines of text: its settings, then every cell that
    // holds a value as "reference<TAB>type<TAB>format<TAB>value", row by row.
    QString text() const
    {
        // The five setting lines always come first, even when empty, so every text has the same
        // head. A final newline closes the text.
        QStringList lines{QStringLiteral("sheet\t%1").arg(m_sheetName),
                          QStringLiteral("frozen at\t%1").arg(m_frozenAt),
                          QStringLiteral("filter\t%1").arg(m_autoFilter),
                          QStringLiteral("print titles\t%1").arg(m_printTitles),
                          QStringLiteral("fit to pages\t%1").arg(m_fitToPages)};
        for (const WorkbookCell &cell : m_cells)
            lines.append(
                QStringList{cell.reference, cell.type, cell.numberFormat, cell.value}.join(u'\t'));
        return lines.join(u'\n') + u'\n';
    }

private:
    static QString attribute(const QXmlStreamReader &xml, const char *name)
    {
        return xml.attributes().value(QLatin1StringView(name)).toString();
    }

    // Only the first sheet's name is kept. A Print_Titles value such as "Deneme!$4:$4" keeps what
    // follows the first '!', here "$4:$4".
    void readSheetName(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"sheet" && m_sheetName.isEmpty())
                m_sheetName = attribute(reader, "name");
            else if (reader.name() == u"definedName"
                     && attribute(reader, "name") == u"_xlnm.Print_Titles")
                m_printTitles = reader.readElementText().section(u'!', 1);
        }
    }

    // Builds three lists indexed by cell format: its number format text, its fill index and its
    // border index. Fills and borders are lists of their own, in file order.
    void readStyles(const QByteArray &xml)
    {
        // The formats Excel knows by number without naming them.
        QHash<int, QString> formats{
            {0, QStringLiteral("General")},  {1, QStringLiteral("0")},
            {2, QStringLiteral("0.00")},     {3, QStringLiteral("#,##0")},
            {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("mm-dd-yy")}};
        QXmlStreamReader reader(xml);
        QString section;
        QString borderSide;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // Closing one of the three lists clears the section, so fill, border or xf elements
            // elsewhere in the part, such as under cellStyleXfs, are not counted.
            if (token == QXmlStreamReader::EndElement
                && (reader.name() == u"fills" || reader.name() == u"borders"
                    || reader.name() == u"cellXfs"))
                section.clear();
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == u"numFmt") {
                formats.insert(attribute(reader, "numFmtId").toInt(),
                               attribute(reader, "formatCode"));
            } else if (name == u"fills" || name == u"borders" || name == u"cellXfs") {
                section = name.toString();
            } else if (section == u"fills" && name == u"fill") {
                // Each fill starts empty and takes the rgb of its fgColor if one follows, so a
                // fill without one stays empty.
                m_fills.append(QString());
            } else if (section == u"fills" && name == u"fgColor") {
                m_fills.last() = attribute(reader, "rgb");
            } else if (section == u"borders" && name == u"border") {
                m_borders.append(QString());
            } else if (section == u"borders" && name == u"bottom") {
                m_borders.last() = attribute(reader, "style");
            } else if (section == u"cellXfs" && name == u"xf") {
                m_styleFormats.append(formats.value(attribute(reader, "numFmtId").toInt()));
                m_styleFills.append(attribute(reader, "fillId").toInt());
                m_styleBorders.append(attribute(reader, "borderId").toInt());
            }
        }
    }

    // Each <t> element becomes the next entry, so a cell's shared-string index is its position in
    // this list.
    void readSharedStrings(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"t")
                m_strings.append(reader.readElementText());
        }
    }

    // A <c> element stores its cell in m_pending and aims the pointer at it. The first <v> inside
    // completes the cell, appends it and clears the pointer, so a cell with no <v> is dropped when
    // the next <c> overwrites m_pending.
    void readSheet(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        WorkbookCell *cell = nullptr;
        bool fitted = false;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == u"pane") {
                m_frozenAt = attribute(reader, "topLeftCell");
            } else if (name == u"autoFilter") {
                m_autoFilter = attribute(reader, "ref");
            } else if (name == u"pageSetUpPr") {
                // pageSetUpPr comes before pageSetup in the sheet part, so the flag is known when
                // the counts are read. Without fitToPage, the fit text stays empty.
                fitted = attribute(reader, "fitToPage") == u"1";
            } else if (name == u"pageSetup") {
                m_landscape = attribute(reader, "orientation") == u"landscape";
                // Both count 1 where the sheet does not say.
                const auto pages = [&reader](const char *side) {
                    const QString count = attribute(reader, side);
                    return count.isEmpty() ? QStringLiteral("1") : count;
                };
                // A sheet with fitToHeight="0" and no fitToWidth gives "1x0".
                if (fitted)
                    m_fitToPages = pages("fitToWidth") + u'x' + pages("fitToHeight");
            } else if (name == u"col") {
                // One col element can cover a range: min 2, max 3, width 12 sets both B and C to
                // 12.
                const int first = attribute(reader, "min").toInt();
                const int last = attribute(reader, "max").toInt();
                for (int column = first; column <= last; ++column)
                    m_widths.insert(columnName(column), attribute(reader, "width").toDouble());
            } else if (name == u"c") {
                m_pending = WorkbookCell{.reference = attribute(reader, "r"),
                                         .type = attribute(reader, "t"),
                                         .style = attribute(reader, "s").toInt()};
                cell = &m_pending;
            } else if (name == u"v" && cell) {
                m_cells.append(valued(*cell, reader.readElementText()));
                cell = nullptr;
            }
        }
    }

    // A style index past the list falls back to General. Any format containing "yy", such as
    // dd.mm.yyyy or the built-in mm-dd-yy, marks a date, while "#,##0.00" stays a number.
    WorkbookCell valued(WorkbookCell cell, const QString &raw) const
    {
        cell.numberFormat = m_styleFormats.value(cell.style, QStringLiteral("General"));
        if (cell.type == u"s") {
            cell.type = QStringLiteral("text");
            cell.value = m_strings.value(raw.toInt());
        } else if (cell.numberFormat.contains(u"yy")) {
            // Only whole days count: the qint64 cast drops the serial's fraction, which is the
            // time of day.
            cell.type = QStringLiteral("date");
            // Serial day numbers count from 30 December 1899.
            cell.value =
                QDate(1899, 12, 30).addDays(qint64(raw.toDouble())).toString(u"dd.MM.yyyy");
        } else {
            cell.type = QStringLiteral("number");
            cell.value = raw;
        }
        return cell;
    }

    // Bijective base 26 starting at 1: 26 gives Z, and 28 gives B from 27 % 26 = 1, then A from 27
    // / 26 = 1, so AB. A number of 0 or less gives an empty name.
    static QString columnName(int number)
    {
        QString name;
        for (; number > 0; number = (number - 1) / 26)
            name.prepend(QChar(u'A' + (number - 1) % 26));
        return name;
    }

    bool m_valid = false;
    QString m_sheetName;
    QString m_frozenAt;
    QString m_autoFilter;
    QString m_printTitles;
    QString m_fitToPages;
    bool m_landscape = false;
    QStringList m_strings;
    QStringList m_styleFormats;
    QList<int> m_styleFills;
    QList<int> m_styleBorders;
    QStringList m_fills;
    QStringList m_borders;
    QMap<QString, double> m_widths;
    WorkbookCell m_pending;
    QList<WorkbookCell> m_cells;
};

} // namespace b2b::testing
