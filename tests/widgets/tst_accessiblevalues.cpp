// What a screen reader is told by labels and grid footers that show a
// value: the name they were given, and what they show.

#include "widgets/accessiblevalues.h"
#include "widgets/datagrid.h"
#include "widgets/gridfooter.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b::widgets;

namespace {

QString read(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(kind) : u"<none>"_s;
}

} // namespace

class tst_AccessibleValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs the value reading before any widget is built, so every label and footer made in the
    // tests below is read through it.
    void initTestCase()
    {
        installAccessibleValues();
        installAccessibleValues(); // a second call changes nothing
    }

    // The first three columns give what the label is set to; the last two give what a screen
    // reader should be told.
    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<QString>("readDescription");
        // The statement's status bar: "Durum" and the year's total.
        QTest::newRow("named value")
            << u"Durum"_s << QString() << u"Yıl içindeki toplam fatura tutarı : 3634,50"_s
            << u"Durum"_s << u"Yıl içindeki toplam fatura tutarı : 3634,50"_s;
        QTest::newRow("unnamed label reads its text")
            << QString() << QString() << u"Stok Durumu"_s << u"Stok Durumu"_s << QString();
        QTest::newRow("description set by hand wins")
            << u"Özet"_s << u"3 satır"_s << u"3 satır eklenecek, 1 satır bulunamadı"_s << u"Özet"_s
            << u"3 satır"_s;
        QTest::newRow("rich text is read as plain text")
            << u"Özet"_s << QString() << u"<b>3</b> satır &amp; 2 ürün"_s << u"Özet"_s
            << u"3 satır & 2 ürün"_s;
        QTest::newRow("empty value")
            << u"Durum"_s << QString() << QString() << u"Durum"_s << QString();
    }

    // The label sits in a status bar like the statement's; QTEST compares each reading with the
    // row's named column.
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, text);
        QStatusBar bar;
        auto *label = new QLabel(text, &bar);
        bar.addWidget(label);
        label->setAccessibleName(name);
        label->setAccessibleDescription(description);
        QTEST(read(label, QAccessible::Name), "readName");
        QTEST(read(label, QAccessible::Description), "readDescription");
    }

    // The value is read when asked for, so a label that changes is read anew.
    void changedValueIsReadAnew()
    {
        // A bare label outside any status bar: its description follows each setText, and its role
        // stays StaticText.
        QLabel label;
        label.setAccessibleName(u"Durum"_s);
        label.setText(u"Yıl içindeki toplam fatura tutarı : 00,00"_s);
        QCOMPARE(read(&label, QAccessible::Description),
                 u"Yıl içindeki toplam fatura tutarı : 00,00"_s);
        label.setText(u"Yıl içindeki toplam fatura tutarı : 05,00"_s);
        QCOMPARE(read(&label, QAccessible::Description),
                 u"Yıl içindeki toplam fatura tutarı : 05,00"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(&label)->role(), QAccessible::StaticText);
    }

    // The mnemonic "&Konu" is read as "Konu", and exactly one Labelled relation must point at the
    // buddy edit.
    void labelStillNamesItsBuddy()
    {
        QWidget form;
        auto *label = new QLabel(u"&Konu"_s, &form);
        auto *edit = new QLineEdit(&form);
        label->setBuddy(edit);
        QCOMPARE(read(label, QAccessible::Name), u"Konu"_s);
        const auto relations =
            QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled);
        QCOMPARE(relations.size(), 1);
        QCOMPARE(relations.front().first->object(), edit);
    }

    // The Count column gives 2 and the Sum column gives 10.5 + 20.25 = 30.75, formatted as "Toplam
    // : 30,75 TL"; the summaries are joined with "; ".
    void footerReadsItsSummaries()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"KOD"_s, u"TUTAR"_s});
        for (double amount : {10.5, 20.25}) {
            auto *item = new QStandardItem;
            item->setData(amount, Qt::EditRole);
            model.appendRow({new QStandardItem(u"A"_s), item});
        }
        DataGrid grid;
        grid.setSourceModel(&model);
        grid.setColumns({GridColumn{.field = u"KOD"_s}, GridColumn{.field = u"TUTAR"_s}});
        grid.setColumnSummary(0, SummaryKind::Count);
        grid.setColumnSummary(1, SummaryKind::Sum, u"Toplam : #,##0.00 TL"_s);
        grid.setFooterVisible(true);
        QCOMPARE(read(grid.footer(), QAccessible::Name), u"2; Toplam : 30,75 TL"_s);
        // Once the footer has a name of its own, the summaries move to its description.
        grid.footer()->setAccessibleName(u"Özet"_s);
        QCOMPARE(read(grid.footer(), QAccessible::Description), u"2; Toplam : 30,75 TL"_s);
        // Hiding the Count column removes its "2" from what is read, leaving only the total.
        grid.setColumnVisible(0, false);
        QCOMPARE(read(grid.footer(), QAccessible::Description), u"Toplam : 30,75 TL"_s);
    }
};

QTEST_MAIN(tst_AccessibleValues)
#include "tst_accessiblevalues.moc"
