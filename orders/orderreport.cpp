/*
 * Describes the order report as data and fills it. Helpers make the caption and field texts, the
 * band functions lay out each band in millimetres, and orderReportLayout gathers them once along
 * with the workbook table. buildOrderReport then walks the orders and asks a ReportBuilder for
 * bands by name, so every name it passes must match a band in the layout. Field texts read their
 * values by field name from the order's header or line reader and go to the workbook column their
 * Column enumerator gives.
 */
#include "orders/orderreport.h"

namespace b2b::orders {

using report::BandKind;
using report::BandLayout;
using report::ReportFont;
using report::Rule;
using report::TextFit;
using report::TextItem;
using report::ValueFormat;

namespace {

// Width in millimetres of the title box, the two full-width rules and the footer's right edge.
constexpr double kWidth = 190;
// Band fills: this grey goes behind each order's band, and the next colour goes behind each line's
// band.
const QColor kOrderFill(0xD3, 0xD3, 0xD3);
const QColor kLineFill(0xDC, 0xE6, 0xF0);

ReportFont arial(double points, bool bold)
{
    return ReportFont{.pointSize = points, .bold = bold};
}

// The workbook's columns: the order's, then its lines'.
enum Column {
    // The enumerator values, from 0 for OrderNumber to 9 for Amount, follow the same order as the
    // headings in workbookTable, so a new column needs an entry in both.
    OrderNumber,
    OrderDate,
    DiscountTotal,
    Subtotal,
    VatTotal,
    GrandTotal,
    ProductName,
    Quantity,
    Price,
    Amount,
};

// The sheet name comes first, then one heading for each Column enumerator, in enumerator order.
report::WorkbookTable workbookTable()
{
    return {QStringLiteral("Sipariş Raporu"),
            {QStringLiteral("Sipariş No"), QStringLiteral("Sipariş Tarihi"),
             QStringLiteral("İskonto Top."), QStringLiteral("Ara Toplam"),
             QStringLiteral("Kdv Toplam"), QStringLiteral("Genel Toplam"),
             QStringLiteral("Ürün Adı"), QStringLiteral("Miktar"), QStringLiteral("Fiyatı"),
             QStringLiteral("Tutar")}};
}

// A caption, over a value aligned as it is.
TextItem caption(double left, double width, const QString &text,
                 Qt::Alignment alignment = Qt::AlignLeft, double top = 0, double height = 6)
{
    // Captions are bold 10 point and vertically centred, whatever horizontal alignment the caller
    // passes. Top and height default to fill a 6 mm caption band.
    return TextItem{.rectMm = QRectF(left, top, width, height),
                    .text = text,
                    .font = arial(10, true),
                    .alignment = alignment | Qt::AlignVCenter};
}

// A field in its column of the workbook: amounts on the right, every value
// shrinking to fit unless it is told to wrap.
TextItem field(double left, double width, double height, const QString &name, ValueFormat format,
               const ReportFont &font, Column column, TextFit fit = TextFit::Shrink)
{
    // Only Money values are right-aligned, while Plain and ShortDate stay left. Each field sits at
    // the band's top with the height the band passes, so its box fills the band.
    const bool amount = format == ValueFormat::Money;
    return TextItem{.rectMm = QRectF(left, 0, width, height),
                    .field = name,
                    .format = format,
                    .font = font,
                    .alignment = (amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    .fit = fit,
                    .column = column};
}

BandLayout titleBand()
{
    return BandLayout{
        .name = QStringLiteral("title"),
        .kind = BandKind::Title,
        .heightMm = 12,
        .texts = {TextItem{.rectMm = QRectF(0, 5, kWidth, 7),
                           .text = QStringLiteral("Sipariş Raporu"),
                           .font = arial(12, true),
                           .alignment = Qt::AlignCenter}},
    };
}

// Above every order, with a rule under it.
BandLayout orderCaptionsBand()
{
    return BandLayout{
        .name = QStringLiteral("orderCaptions"),
        .kind = BandKind::GroupHeader,
        .heightMm = 6,
        .texts = {caption(0, 23.7, QStringLiteral("Sipariş No :")),
                  caption(23.7, 28.1, QStringLiteral("Sipariş Tarihi :")),
                  caption(51.8, 36.7, QStringLiteral("İskonto Top.:"), Qt::AlignRight),
                  caption(88.5, 32.9, QStringLiteral("Ara Toplam :"), Qt::AlignRight),
                  caption(121.4, 34.1, QStringLiteral("Kdv Toplam :"), Qt::AlignRight),
                  caption(155.5, 34.5, QStringLiteral("Genel Toplam :"), Qt::AlignRight)},
        .rules = {Rule{.lineMm = QLineF(0, 6, kWidth, 6), .widthPixels = 2}},
    };
}

// Each field takes the same left edge and width as its caption in orderCaptionsBand, so the value
// sits under its caption. The four totals are Money, so they line up right under their
// right-aligned captions.
BandLayout orderBand()
{
    const ReportFont bold = arial(10, true);
    return BandLayout{
        .name = QStringLiteral("order"),
        .kind = BandKind::GroupHeader,
        .heightMm = 5,
        .fill = kOrderFill,
        .texts = {field(0, 23.7, 5, QStringLiteral("FISNO"), ValueFormat::Plain, bold, OrderNumber),
                  field(23.7, 28.1, 5, QStringLiteral("FISTAR"), ValueFormat::ShortDate, bold,
                        OrderDate),
                  field(51.8, 36.7, 5, QStringLiteral("KALEMISKTOPLAM"), ValueFormat::Money, bold,
                        DiscountTotal),
                  field(88.5, 32.9, 5, QStringLiteral("ARATOPLAM"), ValueFormat::Money, bold,
                        Subtotal),
                  field(121.4, 34.1, 5, QStringLiteral("FISKDVTUTARI"), ValueFormat::Money, bold,
                        VatTotal),
                  field(155.5, 34.5, 5, QStringLiteral("GENELTOPLAM"), ValueFormat::Money, bold,
                        GrandTotal)},
    };
}

// Above an order's lines, and again atop every page its lines run onto.
BandLayout lineHeaderBand()
{
    // The captions start 1 mm down and are 5 mm high, so they end at the band's 6 mm foot. Their
    // left edges and widths match lineBand's fields.
    return BandLayout{
        .name = QStringLiteral("lineHeader"),
        .kind = BandKind::GroupHeader,
        .heightMm = 6,
        .texts = {caption(1, 59, QStringLiteral("Ürün Adı :"), Qt::AlignLeft, 1, 5),
                  caption(63, 40, QStringLiteral("Miktar :"), Qt::AlignLeft, 1, 5),
                  caption(105, 40, QStringLiteral("Fiyatı :"), Qt::AlignRight, 1, 5),
                  caption(147, 40, QStringLiteral("Tutar :"), Qt::AlignRight, 1, 5)},
    };
}

BandLayout lineBand()
{
    // Lines use 8 point, smaller than the order row's 10. The product name wraps within its 59 mm,
    // while quantity, price and amount shrink to fit.
    const ReportFont bold = arial(8, true);
    return BandLayout{
        .name = QStringLiteral("line"),
        .kind = BandKind::Detail,
        .heightMm = 6,
        .fill = kLineFill,
        .texts = {field(1, 59, 6, QStringLiteral("STOKADI"), ValueFormat::Plain, bold, ProductName,
                        TextFit::Wrap),
                  field(63, 40, 6, QStringLiteral("MIKTAR"), ValueFormat::Plain, bold, Quantity),
                  field(105, 40, 6, QStringLiteral("FIYAT"), ValueFormat::Money, bold, Price),
                  field(147, 40, 6, QStringLiteral("TUTAR"), ValueFormat::Money, bold, Amount)},
    };
}

// A rule runs along the band's top edge. The print date and time go on the left, and the page
// number goes in the rightmost 20 mm.
BandLayout pageFooterBand()
{
    return BandLayout{
        .name = QStringLiteral("pageFooter"),
        .kind = BandKind::PageFooter,
        .heightMm = 7,
        .texts = {TextItem{.rectMm = QRectF(0, 1, 60, 6),
                           .text = QStringLiteral("[Date] [Time]"),
                           .font = arial(10, false)},
                  TextItem{.rectMm = QRectF(kWidth - 20, 1, 20, 6),
                           .text = QStringLiteral("Page [Page#]"),
                           .font = arial(10, false),
                           .alignment = Qt::AlignRight | Qt::AlignVCenter}},
        .rules = {Rule{.lineMm = QLineF(0, 0, kWidth, 0), .widthPixels = 2}},
    };
}

} // namespace

const report::ReportLayout &orderReportLayout()
{
    // Built on the first call and kept for the rest of the program. A function-local static is
    // initialised only once, even when the first calls come at the same time.
    static const report::ReportLayout layout{
        .title = QStringLiteral("Sipariş Raporu"),
        .page = {},
        .bands = {titleBand(), orderCaptionsBand(), orderBand(), lineHeaderBand(), lineBand(),
                  pageFooterBand()},
        .workbook = workbookTable(),
    };
    return layout;
}

report::ReportDocument buildOrderReport(const QList<ReportedOrder> &orders,
                                        const QDateTime &printedAt)
{
    report::ReportBuilder builder(orderReportLayout(), printedAt);
    builder.addBand(u"title");
    // With no orders, the report still shows the title and one row of order captions with nothing
    // under them.
    if (orders.isEmpty())
        builder.addBand(u"orderCaptions");
    for (const ReportedOrder &order : orders) {
        // The order with its captions and its first line on one page; lines
        // running onto the next pages under the line captions again.
        QList<report::BandEntry> together{{QStringLiteral("orderCaptions")},
                                          {QStringLiteral("order"), order.header},
                                          {QStringLiteral("lineHeader")}};
        // An order without lines is kept together as its captions, its row and the line captions
        // alone.
        if (!order.lines.isEmpty())
            together.append({QStringLiteral("line"), order.lines.constFirst()});
        builder.addBandsTogether(together);
        // Set only for this order's remaining lines, so a page break among them repeats the line
        // captions.
        builder.setContinuedHeaders({{QStringLiteral("lineHeader")}});
        // Starts at 1 because the first line already went out with the order; with two lines, only
        // index 1 is added here.
        for (qsizetype line = 1; line < order.lines.size(); ++line)
            builder.addBand(u"line", order.lines[line]);
        // Cleared before the next order, which brings its own captions.
        builder.setContinuedHeaders({});
    }
    return builder.finish();
}

} // namespace b2b::orders
