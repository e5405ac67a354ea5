// The preview as the program reaches it: the plugin b2b_printing, loaded
// from beside this test program with the first preview, and with it Qt
// Print Support, which this program does not link.

#include "report/reportbuilder.h"
#include "report/reportprinting.h"
#include "tests/core/mappedlibraries.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::report;

class tst_ReportPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstPreviewLoadsPrintSupport()
    {
        QVERIFY(!testing::isLibraryMapped(u"libQt6PrintSupport"_s));

        ReportLayout layout;
        layout.title = u"Sipariş Raporu"_s;
        layout.bands = {
            BandLayout{.name = u"row"_s,
                       .kind = BandKind::Detail,
                       .heightMm = 6,
                       .texts = {TextItem{.rectMm = QRectF(0, 0, 40, 6), .field = u"KOD"_s}}}};
        ReportBuilder builder(layout, QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
        builder.addBand(u"row", [](QStringView) -> QVariant { return u"Ürün kodu"_s; });
        const ReportDocument document = builder.finish();

        QString shownTitle;
        QTimer::singleShot(0, this, [&shownTitle] {
            QWidget *preview = QApplication::activeModalWidget();
            QVERIFY(preview);
            shownTitle = preview->windowTitle();
            preview->close();
        });
        showPreview(document, nullptr);

        QCOMPARE(shownTitle, u"Sipariş Raporu"_s);
        QVERIFY(testing::isLibraryMapped(u"b2b_printing"_s));
        QVERIFY(testing::isLibraryMapped(u"libQt6PrintSupport"_s));
    }
};

QTEST_MAIN(tst_ReportPrinting)
#include "tst_reportprinting.moc"
