/*
 * Describes the account statement as a printable report and fills it with rows. makeLayout
 * assembles the bands for one layout: title, page header and summary, then either one plain row
 * band (summary) or invoice and other row bands plus the invoice lines' heading and line bands
 * (detailed), with a workbook table whose columns the items' column indices point into.
 * statementReportLayout builds each layout once and hands out the same object afterwards.
 * buildStatementReport gives the heading facts to the page record, adds one band per row by its
 * kind, keeps an invoice with its first lines, and ends with a summary fed from totals gathered in
 * the same pass.
 */
#include "account/statementreport.h"

#include "core/locale/cellvalues.h"

namespace b2b::account {

using report::BandKind;
using report::BandLayout;
using report::Frame;
using report::ReportFont;
using report::Rule;
using report::TextFit;
using report::TextItem;
using report::ValueFormat;

namespace {

// Default height in millimetres of a text item and of every statement row band; the page header's
// height is built from it too (11 + 6 = 17 mm).
constexpr double kRowHeight = 6;
// The colours the statement was designed with: a domestic invoice, its
// lines and sub-heading, every other row (the desktop's active title bar),
// and the summary's count box (the desktop's scroll bar).
const QColor kInvoiceRow(250, 128, 114);
const QColor kInvoiceLines(255, 228, 196);
const QColor kOtherRow(153, 180, 209);
const QColor kCountBox(200, 200, 200);
// Colour of the invoice heading's captions.
const QColor kMaroon(128, 0, 0);
// Sums of these name the summary's values; no statement column has them.
const QString kRowCount = QStringLiteral("ISLEM_SAYISI");
const QString kDebitTotal = QStringLiteral("TOPLAM_BORC");
const QString kCreditTotal = QStringLiteral("TOPLAM_ALACAK");
const QString kBalance = QStringLiteral("BAKIYE");
const QString kAmountWithVat = QStringLiteral("TUTAR_KDV_DAHIL");
// The page header's facts.
const QString kCustomerCode = QStringLiteral("CARI_KODU");
const QString kCustomerName = QStringLiteral("CARI_ADI");
const QString kPeriodStart = QStringLiteral("DONEM_BASI");
const QString kPeriodEnd = QStringLiteral("DONEM_SONU");
// Lines kept on the page of their invoice's row.
constexpr qsizetype kLinesWithTheirInvoice = 2;

// The workbook's columns: the statement's, then the invoice lines'.
enum Column {
    // The order here is the workbook's column order: the seven values up to Balance index
    // workbookTable's statement headings and the seven from ProductCode its detailed-only
    // headings.
    DocumentType,
    DocumentNumber,
    DocumentDate,
    Description,
    Debit,
    Credit,
    Balance,
    ProductCode,
    ProductName,
    Quantity,
    Price,
    Amount,
    Discount,
    NetAmount,
};

// One sheet named "Ekstre": seven columns for the summary layout, fourteen for the detailed one.
report::WorkbookTable workbookTable(StatementLayout layout)
{
    QStringList headings{QStringLiteral("Evrak Tipi"),   QStringLiteral("Evrak No"),
                         QStringLiteral("Evrak Tarihi"), QStringLiteral("Evrak Açıklaması"),
                         QStringLiteral("Borç"),         QStringLiteral("Alacak"),
                         QStringLiteral("Bakiye")};
    // Only the detailed layout has the invoice line bands whose fields use the ProductCode to
    // NetAmount columns, so only it gets those headings.
    if (layout == StatementLayout::Detailed)
        headings +=
            {QStringLiteral("Ürün Kodu"), QStringLiteral("Ürün Adı"), QStringLiteral("Miktar"),
             QStringLiteral("Fiyat"),     QStringLiteral("Tutar"),    QStringLiteral("İskonto"),
             QStringLiteral("Net Tutar")};
    return {QStringLiteral("Ekstre"), headings};
}

// Takes a size in pixels and stores it in points through ReportFont::pointsFromPixels; only size,
// bold and underline are set here.
ReportFont arialPixels(double pixels, bool bold, bool underline = false)
{
    return ReportFont{
        .pointSize = ReportFont::pointsFromPixels(pixels), .bold = bold, .underline = underline};
}

// Every item is centred vertically in its rectangle; the caller picks only the horizontal
// alignment.
Qt::Alignment aligned(Qt::Alignment horizontal)
{
    return horizontal | Qt::AlignVCenter;
}

// A literal; in the workbook only where it names a column.
TextItem text(double left, double width, const QString &literal, Qt::Alignment alignment,
              const ReportFont &font, double top = 0, double height = kRowHeight, int column = -1)
{
    // With the default column of -1 a literal is printed but left out of the workbook.
    return TextItem{.rectMm = QRectF(left, top, width, height),
                    .text = literal,
                    .font = font,
                    .alignment = aligned(alignment),
                    .column = column};
}

// A field's value in its column of the workbook, shrinking to fit unless
// it is told to wrap.
TextItem field(double left, double width, const QString &name, Qt::Alignment alignment,
               ValueFormat format, const ReportFont &font, Column column,
               TextFit fit = TextFit::Shrink, double top = 0, double height = kRowHeight)
{
    return TextItem{.rectMm = QRectF(left, top, width, height),
                    .field = name,
                    .format = format,
                    .font = font,
                    .alignment = aligned(alignment),
                    .fit = fit,
                    .column = column};
}

// A 6 mm band holding the "[Date]" text, 25 mm wide and centred, bold.
BandLayout titleBand()
{
    return BandLayout{
        .name = QStringLiteral("title"),
        .kind = BandKind::Title,
        .heightMm = 6,
        .texts = {text(0, 25, QStringLiteral("[Date]"), Qt::AlignHCenter, arialPixels(12, true))}};
}

// On every page: whose statement, which period, the page's number, and the
// column headings.
BandLayout pageHeaderBand()
{
    // The facts lie in two 5 mm lines at tops 0 and 5, a 1 mm gap, then the 6 mm headings line at
    // top 11.
    const ReportFont bold = arialPixels(12, true);
    const ReportFont plain = arialPixels(12, false);
    // The facts reuse the statement's workbook columns: "Cari Kodu :" lands in DocumentType and
    // the code in DocumentNumber, the period's start and end in DocumentNumber and DocumentDate.
    constexpr double kFactHeight = 5;
    constexpr double kHeadingsTop = 11;
    return BandLayout{
        .name = QStringLiteral("pageHeader"),
        .kind = BandKind::PageHeader,
        .heightMm = kHeadingsTop + kRowHeight,
        .texts = {
            text(0, 20, QStringLiteral("Cari Kodu :"), Qt::AlignLeft, bold, 0, kFactHeight,
                 DocumentType),
            field(20, 38, kCustomerCode, Qt::AlignLeft, ValueFormat::Plain, plain, DocumentNumber,
                  TextFit::Shrink, 0, kFactHeight),
            text(60, 16, QStringLiteral("Ünvan :"), Qt::AlignLeft, bold, 0, kFactHeight,
                 DocumentDate),
            field(76, 150, kCustomerName, Qt::AlignLeft, ValueFormat::Plain, plain, Description,
                  TextFit::Shrink, 0, kFactHeight),
            text(237, 40, QStringLiteral("Sayfa [Page#]"), Qt::AlignRight, plain, 0, kFactHeight),
            text(0, 20, QStringLiteral("Dönem :"), Qt::AlignLeft, bold, kFactHeight, kFactHeight,
                 DocumentType),
            field(20, 20, kPeriodStart, Qt::AlignLeft, ValueFormat::ShortDate, plain,
                  DocumentNumber, TextFit::AsPlaced, kFactHeight, kFactHeight),
            text(40, 4, QStringLiteral("-"), Qt::AlignHCenter, plain, kFactHeight, kFactHeight),
            field(44, 20, kPeriodEnd, Qt::AlignLeft, ValueFormat::ShortDate, plain, DocumentDate,
                  TextFit::AsPlaced, kFactHeight, kFactHeight),
            text(1, 35, QStringLiteral("Evrak Tipi"), Qt::AlignHCenter, bold, kHeadingsTop),
            text(37, 23, QStringLiteral("Evrak No"), Qt::AlignHCenter, bold, kHeadingsTop),
            text(60, 23, QStringLiteral("Evrak Tarihi"), Qt::AlignHCenter, bold, kHeadingsTop),
            text(83, 39, QStringLiteral("Evrak Açıklaması"), Qt::AlignHCenter, bold, kHeadingsTop),
            text(190, 26, QStringLiteral("Borç"), Qt::AlignRight, bold, kHeadingsTop),
            text(216, 21, QStringLiteral("Alacak"), Qt::AlignRight, bold, kHeadingsTop),
            text(256, 21, QStringLiteral("Bakiye"), Qt::AlignRight, bold, kHeadingsTop)}};
}

// One statement row; `fill` and `frameStyle` are what tell the detailed layout's invoice rows from
// its other rows.
BandLayout rowBand(const QString &name, const QColor &fill, Qt::PenStyle frameStyle)
{
    const ReportFont plain = arialPixels(12, false);
    QList<Rule> rules;
    // The vertical rules sit on the left edges of the fields after the first (36, 60, 83, 190,
    // 216.3, 237 mm) and take the frame's style.
    for (const double x : {36.0, 60.0, 83.0, 190.0, 216.3, 237.0})
        rules.append(Rule{.lineMm = QLineF(x, 0, x, kRowHeight), .style = frameStyle});
    // The description wraps instead of shrinking, and the balance cell reads kRunningBalance, the
    // running balance over the shown rows, rather than a column of the procedure.
    return BandLayout{
        .name = name,
        .kind = BandKind::Detail,
        .heightMm = kRowHeight,
        .fill = fill,
        .frame = Frame{.sides = Frame::All, .style = frameStyle},
        .texts = {field(0, 36, QStringLiteral("HAR_FIS_TIPI"), Qt::AlignLeft, ValueFormat::Plain,
                        plain, DocumentType),
                  field(36, 24, QStringLiteral("HAR_EVRAK_NO"), Qt::AlignLeft, ValueFormat::Plain,
                        plain, DocumentNumber),
                  field(60, 23, QStringLiteral("HAR_ISLEM_TARIHI"), Qt::AlignLeft,
                        ValueFormat::ShortDate, plain, DocumentDate),
                  field(83, 107, QStringLiteral("HAR_IZAH"), Qt::AlignLeft, ValueFormat::Plain,
                        plain, Description, TextFit::Wrap),
                  field(190, 26, QStringLiteral("HAR_TUTAR_BORC_YEREL"), Qt::AlignRight,
                        ValueFormat::Number, plain, Debit),
                  field(216.3, 20.7, QStringLiteral("HAR_TUTAR_ALACAK_YEREL"), Qt::AlignRight,
                        ValueFormat::Number, plain, Credit),
                  field(237, 40, kRunningBalance.toString(), Qt::AlignRight, ValueFormat::Number,
                        plain, Balance)},
        .rules = rules,
    };
}

// Caption row printed above an invoice's lines, 6.4 mm tall, on the lines' fill with a dashed
// frame.
BandLayout invoiceHeadingBand()
{
    ReportFont heading = arialPixels(13, true);
    // Captures `heading` by reference, so every caption shares the same 13 px bold font; each
    // caption then gets its colour set to maroon.
    const auto caption = [&heading](double left, double width, const QString &literal,
                                    Qt::Alignment alignment) {
        // No column is given, so these captions are print-only; the workbook's line headings come
        // from workbookTable.
        TextItem item = text(left, width, literal, alignment, heading, 0, 6.4);
        item.color = kMaroon;
        return item;
    };
    return BandLayout{.name = QStringLiteral("invoiceHeading"),
                      .kind = BandKind::Detail,
                      .heightMm = 6.4,
                      .fill = kInvoiceLines,
                      .frame = Frame{.sides = Frame::All, .style = Qt::DashLine},
                      .texts = {caption(1, 40, QStringLiteral("Ürün Kodu"), Qt::AlignHCenter),
                                caption(42, 88, QStringLiteral("Ürün Adı"), Qt::AlignLeft),
                                caption(130, 29, QStringLiteral("Miktar"), Qt::AlignHCenter),
                                caption(159, 35, QStringLiteral("Fiyat"), Qt::AlignRight),
                                caption(194, 25, QStringLiteral("Tutar"), Qt::AlignRight),
                                caption(222, 25, QStringLiteral("İskonto"), Qt::AlignRight),
                                caption(249, 25, QStringLiteral("Net Tutar"), Qt::AlignRight)}};
}

// One invoice line; its amount cell asks for kAmountWithVat, a name no line has, which
// withAmountIncludingVat answers.
BandLayout invoiceLineBand()
{
    const ReportFont bold = arialPixels(12, true);
    return BandLayout{
        .name = QStringLiteral("invoiceLine"),
        .kind = BandKind::Detail,
        .heightMm = kRowHeight,
        .fill = kInvoiceLines,
        .frame = Frame{.sides = Frame::All, .style = Qt::DashLine},
        .texts = {field(1, 41, QStringLiteral("URUNKOD"), Qt::AlignHCenter, ValueFormat::Plain,
                        bold, ProductCode),
                  field(42, 88, QStringLiteral("URUNADI"), Qt::AlignLeft, ValueFormat::Plain, bold,
                        ProductName, TextFit::Wrap),
                  field(130, 29, QStringLiteral("HAR_MIKTAR"), Qt::AlignHCenter, ValueFormat::Plain,
                        bold, Quantity),
                  field(159, 35, QStringLiteral("HAR_FIYAT"), Qt::AlignRight, ValueFormat::Number,
                        bold, Price),
                  field(194, 25, kAmountWithVat, Qt::AlignRight, ValueFormat::Number,
                        arialPixels(13, true), Amount),
                  field(222, 25, QStringLiteral("HAR_ISKONTOLAR_TOPLAMI"), Qt::AlignRight,
                        ValueFormat::Number, bold, Discount),
                  field(249, 25, QStringLiteral("SATIR_GENEL_TOPLAM"), Qt::AlignRight,
                        ValueFormat::Number, bold, NetAmount)},
    };
}

// Count box on the left, and a totals box from 190 to 277 mm, the right edge of the balance
// column; captions sit at top 3 and values at top 10, inside the 17 mm band.
BandLayout summaryBand()
{
    const ReportFont count = arialPixels(13, true);
    const ReportFont caption = arialPixels(12, true, true);
    const ReportFont value = arialPixels(12, true);
    // Boxes carry only a fill and a frame, no text or field, and lie under the items that follow
    // them in the list.
    TextItem countBox{.rectMm = QRectF(0, 0, 41, 5),
                      .fill = kCountBox,
                      .frame = Frame{.sides = Frame::All, .style = Qt::DotLine}};
    TextItem totalsBox{.rectMm = QRectF(190, 0, 87, 14), .frame = Frame{.sides = Frame::All}};
    // Each total is centred, 4 mm tall at top 10, and goes to the workbook column of the statement
    // column it sums.
    const auto total = [&value](double left, double width, const QString &name, Column column) {
        return field(left, width, name, Qt::AlignHCenter, ValueFormat::Number, value, column,
                     TextFit::Shrink, 10, 4);
    };
    return BandLayout{
        .name = QStringLiteral("summary"),
        .kind = BandKind::Summary,
        .heightMm = 17,
        .texts = {countBox, totalsBox,
                  text(1, 23, QStringLiteral("İşlem Sayısı :"), Qt::AlignLeft, count, 0, 5,
                       DocumentType),
                  field(25, 15, kRowCount, Qt::AlignLeft, ValueFormat::Plain, count, DocumentNumber,
                        TextFit::Shrink, 0, 5),
                  text(191, 24, QStringLiteral("Toplam Borç"), Qt::AlignHCenter, caption, 3, 4,
                       Debit),
                  text(215, 36, QStringLiteral("Toplam Alacak"), Qt::AlignHCenter, caption, 3, 4,
                       Credit),
                  text(252, 24, QStringLiteral("Bakiye"), Qt::AlignHCenter, caption, 3, 4, Balance),
                  total(191, 24, kDebitTotal, Debit), total(215, 36, kCreditTotal, Credit),
                  total(252, 24, kBalance, Balance)},
    };
}

// Landscape page; the bands are looked up by name when built, and the detailed layout adds four
// bands where the summary adds one.
report::ReportLayout makeLayout(StatementLayout kind)
{
    report::ReportLayout layout;
    layout.title = kind == StatementLayout::Detailed ? QStringLiteral("Detaylı Ekstre")
                                                     : QStringLiteral("Detaysız Ekstre");
    layout.page.orientation = QPageLayout::Landscape;
    layout.workbook = workbookTable(kind);
    layout.bands = {titleBand(), pageHeaderBand(), summaryBand()};
    if (kind == StatementLayout::Summary) {
        // An invalid QColor: the summary's rows are left unfilled, with solid frames.
        layout.bands.append(rowBand(QStringLiteral("row"), QColor(), Qt::SolidLine));
    } else {
        layout.bands.append(rowBand(QStringLiteral("invoiceRow"), kInvoiceRow, Qt::DashLine));
        layout.bands.append(rowBand(QStringLiteral("otherRow"), kOtherRow, Qt::SolidLine));
        layout.bands.append(invoiceHeadingBand());
        layout.bands.append(invoiceLineBand());
    }
    return layout;
}

// An invoice line with its amount including VAT, which the line shows.
report::FieldReader withAmountIncludingVat(const report::FieldReader &line)
{
    // The returned reader keeps its own copy of `line` and hands every other name to it unchanged.
    return [line](QStringView name) -> QVariant {
        if (name != kAmountWithVat)
            return line(name);
        const QVariant amount = line(u"HAR_TUTAR");
        const QVariant vat = line(u"HAR_KDV_TUTARI");
        // When neither part exists the cell stays empty instead of showing 0; otherwise both are
        // added, e.g. 100 and 18 give 118.
        if (!amount.isValid() && !vat.isValid())
            return {};
        return locale::values::toNumber(amount) + locale::values::toNumber(vat);
    };
}

} // namespace

// The function-local statics are built on the first call, once, with initialisation that C++ makes
// thread-safe; the returned reference stays valid for the program's life.
const report::ReportLayout &statementReportLayout(StatementLayout layout)
{
    static const report::ReportLayout detailed = makeLayout(StatementLayout::Detailed);
    static const report::ReportLayout summary = makeLayout(StatementLayout::Summary);
    return layout == StatementLayout::Detailed ? detailed : summary;
}

report::ReportDocument buildStatementReport(StatementLayout layout, const QList<StatementRow> &rows,
                                            const StatementHeading &heading,
                                            const QDateTime &printedAt)
{
    report::ReportBuilder builder(statementReportLayout(layout), printedAt);
    // The page header's fields read these four values by name on every page.
    builder.setPageRecord(report::recordReader({{kCustomerCode, heading.customerCode},
                                                {kCustomerName, heading.customerName},
                                                {kPeriodStart, heading.start},
                                                {kPeriodEnd, heading.end}}));
    builder.addBand(u"title");
    // Debit and credit are summed over every row passed in, in both layouts; invoice lines add
    // nothing to them.
    double debit = 0;
    double credit = 0;
    for (const StatementRow &row : rows) {
        debit += locale::values::toNumber(row.fields(u"HAR_TUTAR_BORC_YEREL"));
        credit += locale::values::toNumber(row.fields(u"HAR_TUTAR_ALACAK_YEREL"));
        // The summary layout ignores `invoice` and any lines and prints every row alike.
        if (layout == StatementLayout::Summary) {
            builder.addBand(u"row", row.fields);
            continue;
        }
        if (!row.invoice) {
            builder.addBand(u"otherRow", row.fields);
            continue;
        }
        // The invoice's row, the lines' captions and the first lines on one
        // page; lines running onto the next pages under the captions again.
        QList<report::BandEntry> together{{QStringLiteral("invoiceRow"), row.fields},
                                          {QStringLiteral("invoiceHeading")}};
        // With five lines, two go with the row and three follow; with none, the group is the row
        // and the captions alone.
        const qsizetype kept = std::min(kLinesWithTheirInvoice, row.invoiceLines.size());
        for (qsizetype line = 0; line < kept; ++line)
            together.append(
                {QStringLiteral("invoiceLine"), withAmountIncludingVat(row.invoiceLines[line])});
        builder.addBandsTogether(together);
        // The repeated captions hold only while this invoice's remaining lines are added, and
        // clearing them after stops later rows from carrying them onto their pages.
        builder.setContinuedHeaders({{QStringLiteral("invoiceHeading")}});
        for (qsizetype line = kept; line < row.invoiceLines.size(); ++line)
            builder.addBand(u"invoiceLine", withAmountIncludingVat(row.invoiceLines[line]));
        builder.setContinuedHeaders({});
    }
    // The count is every row passed in, and the balance is debit minus credit, e.g. 1500 and 400
    // give 1100.
    const QVariantMap totals{{kRowCount, int(rows.size())},
                             {kDebitTotal, debit},
                             {kCreditTotal, credit},
                             {kBalance, debit - credit}};
    builder.addBand(u"summary", report::recordReader(totals));
    return builder.finish();
}

} // namespace b2b::account
