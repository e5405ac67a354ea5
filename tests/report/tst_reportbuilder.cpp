// The report builder's page layout on a small report: headers and footers
// on every page, bands moving to the next page when they no longer fit,
// alone or together, the headers of a group going on, page numbers, field
// formats, the print time, and texts shrinking or wrapping to fit.

#include "report/reportbuilder.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::report;

namespace {

// A5 landscape keeps the pages short: 148 - 2 × 10 = 128 mm of content.
ReportLayout smallLayout()
{
    ReportLayout layout;
    layout.title = u"Deneme"_s;
    layout.page.size = QPageSize::A5;
    layout.page.orientation = QPageLayout::Landscape;
    layout.bands = {
        BandLayout{.name = u"title"_s,
                   .kind = BandKind::Title,
                   .heightMm = 10,
                   .texts = {TextItem{.rectMm = QRectF(0, 0, 100, 10), .text = u"Başlık"_s}}},
        BandLayout{.name = u"header"_s,
                   .kind = BandKind::PageHeader,
                   .heightMm = 8,
                   .texts = {TextItem{.rectMm = QRectF(0, 0, 50, 8), .text = u"Kod"_s}}},
        BandLayout{.name = u"row"_s,
                   .kind = BandKind::Detail,
                   .heightMm = 10,
                   .texts = {TextItem{.rectMm = QRectF(0, 0, 40, 10), .field = u"KOD"_s},
                             TextItem{.rectMm = QRectF(40, 0, 40, 10),
                                      .field = u"TUTAR"_s,
                                      .format = ValueFormat::Money}}},
        BandLayout{.name = u"footer"_s,
                   .kind = BandKind::PageFooter,
                   .heightMm = 10,
                   .texts = {TextItem{.rectMm = QRectF(0, 0, 100, 10),
                                      .text = u"[Date] [Time] Sayfa [Page#]"_s}}},
    };
    return layout;
}

FieldReader row(int number)
{
    return [number](QStringView field) -> QVariant {
        if (field == u"KOD")
            return u"K-%1"_s.arg(number);
        if (field == u"TUTAR")
            return 1000.5 * number;
        return {};
    };
}

QStringList bandNames(const ReportPage &page)
{
    QStringList names;
    for (const PlacedBand &band : page.bands)
        names.append(band.name);
    return names;
}

const QDateTime kPrinted(QDate(2026, 12, 15), QTime(14, 30, 5));

} // namespace

class tst_ReportBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bandsFlowOverPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // First page: 128 - 8 header - 10 footer - 10 title = 100 mm, ten rows;
        // later pages 110 mm, eleven rows.
        QTest::newRow("nothing but the title") << 0 << QList<int>{0};
        QTest::newRow("one page full") << 10 << QList<int>{10};
        QTest::newRow("one row over") << 11 << QList<int>{10, 1};
        QTest::newRow("three pages") << 32 << QList<int>{10, 11, 11};
    }
    void bandsFlowOverPages()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        const ReportLayout layout = smallLayout();
        ReportBuilder builder(layout, kPrinted);
        builder.addBand(u"title");
        for (int number = 1; number <= rows; ++number)
            builder.addBand(u"row", row(number));
        const ReportDocument document = builder.finish();

        QCOMPARE(document.pages.size(), rowsPerPage.size());
        for (qsizetype page = 0; page < document.pages.size(); ++page) {
            const QStringList names = bandNames(document.pages[page]);
            // The title, then the captions, on the first page only.
            QCOMPARE(names.indexOf(u"header"_s), page == 0 ? 1 : 0);
            QCOMPARE(names.constLast(), u"footer"_s);
            QCOMPARE(names.count(u"row"_s), rowsPerPage[page]);
            QCOMPARE(names.count(u"title"_s), page == 0 ? 1 : 0);
            // The footer sits on the bottom margin; no band reaches into it.
            const QList<PlacedBand> &bands = document.pages[page].bands;
            QCOMPARE(bands.constLast().rectMm.bottom(), 128.0);
            for (qsizetype band = 0; band + 1 < bands.size(); ++band)
                QVERIFY(bands[band].rectMm.bottom() <= bands.constLast().rectMm.top() + 1e-9);
            QCOMPARE(bands.constLast().texts.constFirst().text,
                     u"15.12.2026 14:30:05 Sayfa %1"_s.arg(page + 1));
        }
    }

    void fieldsAreFormatted()
    {
        const ReportLayout layout = smallLayout();
        ReportBuilder builder(layout, kPrinted);
        builder.addBand(u"row", row(3));
        builder.addBand(u"row", [](QStringView) { return QVariant(); });
        const ReportDocument document = builder.finish();
        const PlacedBand &filled = document.pages[0].bands[1];
        QCOMPARE(filled.texts[0].text, u"K-3"_s);
        QCOMPARE(filled.texts[1].text, u"3.001,50 TL"_s);
        QCOMPARE(filled.texts[1].value, QVariant(3001.5)); // kept for the workbook
        // A NULL field prints as nothing, and a band of such fields has no text.
        const PlacedBand &empty = document.pages[0].bands[2];
        QCOMPARE(empty.texts[1].text, QString());
        QVERIFY(empty.hasNoText());
        QVERIFY(!filled.hasNoText());
    }

    // Bands added together move to the next page whole when they do not
    // fit; the headers of a group going on come again under the page header.
    void bandsTogetherAndContinuedHeaders()
    {
        ReportLayout layout = smallLayout();
        layout.bands.append(
            BandLayout{.name = u"group"_s,
                       .kind = BandKind::GroupHeader,
                       .heightMm = 10,
                       .texts = {TextItem{.rectMm = QRectF(0, 0, 50, 10), .field = u"KOD"_s}}});
        ReportBuilder builder(layout, kPrinted);
        builder.addBand(u"title");
        for (int number = 1; number <= 8; ++number)
            builder.addBand(u"row", row(number));
        // 20 mm are left on the first page: the group and two rows move on.
        builder.addBandsTogether(
            {{u"group"_s, row(100)}, {u"row"_s, row(101)}, {u"row"_s, row(102)}});
        builder.setContinuedHeaders({{u"group"_s, row(100)}});
        for (int number = 103; number <= 115; ++number)
            builder.addBand(u"row", row(number));
        builder.setContinuedHeaders({});
        builder.addBand(u"row", row(999));
        const ReportDocument document = builder.finish();

        QCOMPARE(document.pages.size(), 3);
        QCOMPARE(bandNames(document.pages[0]).count(u"row"_s), 8);
        QCOMPARE(bandNames(document.pages[1]).mid(0, 4),
                 (QStringList{u"header"_s, u"group"_s, u"row"_s, u"row"_s}));
        QVERIFY(!document.pages[1].bands[1].repeated);
        // Page 2 holds the group and ten rows; page 3 starts with the group again.
        QCOMPARE(bandNames(document.pages[2]).mid(0, 3),
                 (QStringList{u"header"_s, u"group"_s, u"row"_s}));
        const PlacedBand &again = document.pages[2].bands[1];
        QVERIFY(again.repeated);
        QCOMPARE(again.texts[0].text, u"K-100"_s);
        QCOMPARE(again.rectMm.top(), 8.0);
        // The last row, added after the group ended, gets no group above it.
        QCOMPARE(document.pages[2].bands[document.pages[2].bands.size() - 2].texts[0].text,
                 u"K-999"_s);
    }

    // The page header and the footer read their fields from the page's record.
    void pageRecordFillsTheHeader()
    {
        ReportLayout layout = smallLayout();
        layout.bands[1].texts.append(TextItem{.rectMm = QRectF(50, 0, 50, 8), .field = u"KOD"_s});
        ReportBuilder builder(layout, kPrinted);
        builder.setPageRecord(row(7));
        builder.addBand(u"row", row(1));
        const ReportDocument document = builder.finish();
        QCOMPARE(document.pages[0].bands[0].texts[1].text, u"K-7"_s);
    }

    // A text wider than its place shrinks down to the smallest size, or
    // wraps and makes its band taller, frames, fills and rules that reach
    // the band's bottom with it.
    void textsShrinkOrWrapToFit_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("wraps");
        const QString longName = u"ÖN SAĞ AMORTİSÖR TAKIMI GAZLI YAĞLI KOMPLE ÇİFT TÜPLÜ"_s;
        QTest::newRow("fits") << int(TextFit::Wrap) << u"FREN"_s << false << false;
        QTest::newRow("shrinks a little")
            << int(TextFit::Shrink) << u"AMORTİSÖR TAKIMI"_s << true << false;
        QTest::newRow("shrinks, then wraps") << int(TextFit::Shrink) << longName << true << true;
        QTest::newRow("wraps") << int(TextFit::Wrap) << longName << false << true;
        QTest::newRow("as placed") << int(TextFit::AsPlaced) << longName << false << false;
    }
    void textsShrinkOrWrapToFit()
    {
        QFETCH(int, fit);
        QFETCH(QString, value);
        QFETCH(bool, smaller);
        QFETCH(bool, wraps);
        const ReportLayout layout{
            .bands = {
                BandLayout{.name = u"row"_s,
                           .heightMm = 6,
                           .frame = Frame{.sides = Frame::All},
                           .texts = {TextItem{.rectMm = QRectF(0, 0, 30, 6),
                                              .field = u"AD"_s,
                                              .font = ReportFont{.pointSize = 9},
                                              .fit = TextFit(fit)},
                                     TextItem{.rectMm = QRectF(30, 0, 20, 3), .text = u"üst"_s}},
                           .rules = {Rule{.lineMm = QLineF(30, 0, 30, 6)}}}}};
        ReportBuilder builder(layout, kPrinted);
        builder.addBand(u"row", [&value](QStringView) { return QVariant(value); });
        builder.addBand(u"row", [&value](QStringView) { return QVariant(value); });
        const ReportDocument document = builder.finish();
        const PlacedBand &band = document.pages[0].bands[0];
        const PlacedText &text = band.texts[0];
        QCOMPARE(text.text, value);
        QCOMPARE(text.font.pointSize < 9, smaller);
        QVERIFY(text.font.pointSize >= kSmallestPointSize);
        QCOMPARE(text.wraps, wraps);
        QCOMPARE(band.rectMm.height() > 6, wraps);
        QCOMPARE(text.rectMm.height(), band.rectMm.height());
        QCOMPARE(band.rules[0].lineMm.length(), band.rectMm.height());
        QCOMPARE(band.texts[1].rectMm.height(), 3.0); // the upper half stays as it was
        // The next band starts under the grown one.
        QCOMPARE(document.pages[0].bands[1].rectMm.top(), band.rectMm.bottom());
    }

    void unknownBandIsAnError()
    {
        const ReportLayout layout = smallLayout();
        ReportBuilder builder(layout, kPrinted);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, builder.addBand(u"yok"));
    }

    void moneyFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("money");
        QTest::newRow("grouping") << QVariant(1234567.891) << u"1.234.567,89 TL"_s;
        QTest::newRow("below one") << QVariant(0.5) << u"0,50 TL"_s;
        QTest::newRow("negative") << QVariant(-12.345) << u"-12,35 TL"_s;
        QTest::newRow("null") << QVariant() << QString();
    }
    void moneyFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, money);
        QCOMPARE(formatValue(value, ValueFormat::Money), money);
    }
};

QTEST_MAIN(tst_ReportBuilder)
#include "tst_reportbuilder.moc"
