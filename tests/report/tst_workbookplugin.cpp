// The workbook writer as the program reaches it: the plugin b2b_workbook,
// loaded beside this test program with the first workbook, and not before.

#include "core/plugins/pluginlibrary.h"
#include "report/exporterror.h"
#include "report/reportbuilder.h"
#include "report/reportfile.h"
#include "report/workbookcheck.h"
#include "report/workbookwriter.h"
#include "tests/core/mappedlibraries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::report;

class tst_WorkbookPlugin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstWorkbookLoadsTheWorkbookLibrary()
    {
        QVERIFY(!testing::isLibraryMapped(u"libxlsxwriter"_s));

        ReportLayout layout;
        layout.title = u"Deneme"_s;
        layout.bands = {BandLayout{
            .name = u"row"_s,
            .kind = BandKind::Detail,
            .heightMm = 6,
            .texts = {TextItem{.rectMm = QRectF(0, 0, 40, 6), .field = u"KOD"_s, .column = 0}}}};
        layout.workbook = {u"Deneme"_s, {u"Kod"_s}};
        ReportBuilder builder(layout, QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
        builder.addBand(u"row", [](QStringView) -> QVariant { return u"Ürün kodu"_s; });
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"rapor.xlsx"_s);
        writeReportFile(builder.finish(), path, ReportFile::Workbook);

        QVERIFY(testing::isLibraryMapped(u"libxlsxwriter"_s));
        QVERIFY(testing::isLibraryMapped(u"b2b_workbook"_s));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const auto parts = workbookParts(written.readAll());
        QVERIFY(parts.has_value());
        QVERIFY(parts->value(u"xl/sharedStrings.xml"_s).contains("Ürün kodu"));
    }

    // A missing plugin, or one without the factory asked for (a plugin of
    // another version), is reported in Turkish naming the plugin, and the
    // workbook's failure names the file as every failed export does.
    void pluginThatCannotBeLoadedIsReported_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QByteArray>("factory");
        QTest::newRow("no such plugin") << u"b2b_yok"_s << QByteArray(kWorkbookWriterName);
        QTest::newRow("no such factory")
            << QString::fromLatin1(kWorkbookPlugin) << QByteArray("b2bWriteWorkbookOld");
    }
    void pluginThatCannotBeLoadedIsReported()
    {
        QFETCH(QString, plugin);
        QFETCH(QByteArray, factory);
        try {
            plugins::pluginFactory(plugin, factory.constData());
            QFAIL("no error");
        } catch (const plugins::PluginError &error) {
            QVERIFY2(error.message().startsWith(u"Programın \""_s + plugin
                                                + u"\" parçası yüklenemedi; program yeniden "
                                                  "kurulmalı.\n"_s),
                     qPrintable(error.message()));
        }
    }
};

QTEST_MAIN(tst_WorkbookPlugin)
#include "tst_workbookplugin.moc"
