/*
 * Drives DataGrid end to end, mostly over a QStandardItemModel of five products built by Fixture,
 * and twice over a data::Query fed by a fake backend. Each test builds its own Fixture, so
 * filters, sort and column choices never carry from one test to the next. Filters are set either
 * through the header drop-down and the custom dialog, found by shown<>() among the grid's
 * children, or directly with setColumnFilter. Shown rows are read back through sourceRow, and the
 * filter text, footer sums, current row and Turkish captions are compared with exact strings.
 */
#include "data/datamodule.h"
#include "data/sql/decimal.h"
#include "tests/data/fakebackend.h"
#include "widgets/customfilterdialog.h"
#include "widgets/customizationdialog.h"
#include "widgets/datagrid.h"
#include "widgets/filterbar.h"
#include "widgets/filterpopup.h"
#include "widgets/griddelegate.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridheader.h"
#include "widgets/gridview.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::widgets;

namespace {

// Model column numbers; they also name the grid's columns while Fixture::columns() is in force,
// and stay valid when a test only appends further columns.
enum Column { Kod, Adi, Marka, Fiyat, Miktar };

// Five products as a search returns them; "Buji" has no brand.
struct Fixture {
    // Declared before the grid, so the grid is destroyed first and never outlives the model it
    // shows.
    QStandardItemModel model;
    DataGrid grid;

    Fixture()
    {
        // These header texts are the field names that GridColumn::field looks up, which is how
        // grid columns find their data.
        model.setHorizontalHeaderLabels({u"KOD"_s, u"ADI"_s, u"MARKA"_s, u"FIYATI"_s, u"MIKTAR"_s});
        addRow(u"A100"_s, u"Fren Balatası"_s, u"BOSCH"_s, 10.5, u"VAR"_s);
        addRow(u"A200"_s, u"Yağ Filtresi"_s, u"MANN"_s, 20.25, u"YOK"_s);
        addRow(u"B300"_s, u"Amortisör"_s, u"BOSCH"_s, 100.0, u"VAR"_s);
        // Buji's brand is an invalid QVariant, which addRow leaves unset, so that cell is blank
        // rather than an empty string.
        addRow(u"B310"_s, u"Buji"_s, QVariant(), 5.0, u"SINIRLI"_s);
        addRow(u"C400"_s, u"Silecek"_s, u"VALEO"_s, 0.75, u"VAR"_s);
        grid.setSourceModel(&model);
        grid.setColumns(columns());
        grid.resize(800, 400);
    }

    static QList<GridColumn> columns()
    {
        GridColumn kod{.field = u"KOD"_s, .caption = u"Ürün Kodu"_s, .width = 100};
        GridColumn adi{.field = u"ADI"_s, .caption = u"Ürün Adı"_s, .width = 200};
        GridColumn marka{.field = u"MARKA"_s, .caption = u"Marka"_s, .width = 80};
        GridColumn fiyat{.field = u"FIYATI"_s, .caption = u"Liste Fiyatı"_s, .width = 85};
        // The price shows with two decimals and thousands grouping, read back in the tests as
        // "20,25" and "100,00".
        fiyat.alignment = Qt::AlignRight | Qt::AlignVCenter;
        fiyat.displayFormat = u"#,##0.00"_s;
        GridColumn miktar{.field = u"MIKTAR"_s, .caption = u"Stok Durumu"_s};
        // Not customizable, so "Stok Durumu" is left out of both the column menu and the
        // customisation dialog.
        miktar.customizable = false;
        return {kod, adi, marka, fiyat, miktar};
    }

    void addRow(const QString &kod, const QString &adi, const QVariant &marka, double fiyat,
                const QString &miktar)
    {
        QList<QStandardItem *> items;
        for (const QVariant &value :
             {QVariant(kod), QVariant(adi), marka, QVariant(fiyat), QVariant(miktar)}) {
            auto *item = new QStandardItem;
            // Only valid values are stored, so a blank cell has no EditRole data at all, which is
            // what the blank filters and counts see.
            if (value.isValid())
                item->setData(value, Qt::EditRole);
            items.append(item);
        }
        model.appendRow(items);
    }

    // The codes of the rows shown, in order.
    QStringList shownCodes() const
    {
        QStringList codes;
        for (int row = 0; row < grid.rowCount(); ++row)
            codes.append(model.item(grid.sourceRow(row), Kod)->text());
        return codes;
    }

    // The one on screen: closed ones wait for deletion until the event loop runs.
    template <typename Window> Window *shown() const
    {
        // A closed popup or dialog can still be a hidden child, so the first visible one is the
        // one just opened; nullptr if none is on screen.
        for (Window *window : grid.findChildren<Window *>()) {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    }

    FilterPopup *openPopup(int column)
    {
        grid.showFilterPopup(column);
        return shown<FilterPopup>();
    }

    CustomFilterDialog *openCustomDialog(int column)
    {
        grid.showCustomFilterDialog(column);
        return shown<CustomFilterDialog>();
    }
};

void chooseOperator(QComboBox *box, const QString &text)
{
    // On a missing text, QVERIFY2 returns from this helper alone, so setCurrentIndex is skipped
    // and the failure names the text.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Every text a dialog shows: title, labels, buttons, list entries.
QStringList visibleTexts(QWidget *widget)
{
    // The window title is included, so a title left in English is caught as well.
    QStringList texts{widget->windowTitle()};
    for (auto *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    for (auto *button : widget->findChildren<QAbstractButton *>())
        texts.append(button->text());
    for (auto *box : widget->findChildren<QComboBox *>()) {
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
    }
    // Widgets without text, such as icon buttons, would add empty strings, so those are removed.
    texts.removeAll(QString());
    return texts;
}

// Types text key by key; the keys carry Turkish letters, which QTest's
// ASCII key table does not know.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Checked as substrings and case-sensitively, so "Filter" also catches longer English captions,
// while Turkish words such as "Filtre" pass.
const QStringList kEnglishLeftovers = {u"OK"_s,       u"Cancel"_s, u"AND"_s,      u"OR"_s,
                                       u"equals"_s,   u"Custom"_s, u"(All)"_s,    u"Blanks"_s,
                                       u"Filter"_s,   u"like"_s,   u"between"_s,  u"Columns"_s,
                                       u"contains"_s, u"blank"_s,  u"Show rows"_s};

void verifyNoEnglish(const QStringList &texts)
{
    // Fails on the first text holding any leftover and prints that text.
    for (const QString &text : texts) {
        for (const QString &english : kEnglishLeftovers)
            QVERIFY2(!text.contains(english), qPrintable(text));
    }
}

} // namespace

class tst_DataGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registered before any test wraps sql::Decimal values in a QVariant.
    void initTestCase() { sql::registerDecimalMetaType(); }

    void proxyPassesTheModelTester()
    {
        Fixture f;
        // Both testers check the models' invariants on every change signal while the steps below
        // filter, sort, insert, change, remove and clear.
        QAbstractItemModelTester proxyTester(
            f.grid.proxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester columnTester(
            f.grid.columnModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.grid.setColumnFilter(Marka, ColumnFilter::nonBlanks());
        f.grid.view()->sortByColumn(Fiyat, Qt::DescendingOrder);
        f.addRow(u"D500"_s, u"Kayış"_s, u"GATES"_s, 42.0, u"VAR"_s);
        // A100's brand turns blank while the non-blanks filter is on, so the proxy has to drop a
        // row through a data change.
        f.model.item(0, Marka)->setData(QVariant(), Qt::EditRole);
        f.model.removeRows(1, 2);
        f.grid.clearFilters();
        // QStandardItemModel::clear removes every row, so the grid must end with none.
        f.model.clear();
        QCOMPARE(f.grid.rowCount(), 0);
    }

    void configuredColumnsShowFieldsByName()
    {
        Fixture f;
        // Two grid columns may show the same field, and a button column none.
        QList<GridColumn> columns = Fixture::columns();
        // The picture column in front shifts the fixture's columns one to the right: code 1, name
        // 2, brand 3, price 4, stock 5, and the button column 6, seven in all.
        columns.prepend(GridColumn{.field = u"MIKTAR"_s, .kind = ColumnKind::Picture});
        columns.append(GridColumn{.caption = u"Sepete Ekle"_s,
                                  .kind = ColumnKind::Button,
                                  .buttonText = u"Sepete Ekle"_s});
        f.grid.setColumns(columns);
        QAbstractItemModel *shown = f.grid.proxy();
        QCOMPARE(shown->columnCount(), 7);
        QCOMPARE(shown->headerData(3, Qt::Horizontal).toString(), u"Marka"_s);
        // Row 1 is A200, whose MIKTAR is "YOK"; columns 0 and 5 both read that one field.
        QCOMPARE(shown->index(1, 0).data(Qt::EditRole).toString(), u"YOK"_s);
        QCOMPARE(shown->index(1, 5).data(Qt::EditRole).toString(), u"YOK"_s);
        // The display role is formatted with the column's pattern and a decimal comma, while
        // EditRole keeps the raw double.
        QCOMPARE(shown->index(1, 4).data().toString(), u"20,25"_s);
        QCOMPARE(shown->index(1, 4).data(Qt::EditRole).toDouble(), 20.25);
        // The button column names no field, so it has no value.
        QVERIFY(!shown->index(1, 6).data(Qt::EditRole).isValid());
        // The field lookup ignores case: "fiyati" finds FIYATI at its shifted place, 4.
        QCOMPARE(f.grid.columnOfField(u"fiyati"), 4);
    }

    void filterByValueFromTheHeaderDropDown()
    {
        Fixture f;
        FilterPopup *popup = f.openPopup(Marka);
        QVERIFY(popup);
        // Five fixed entries come first and the brand values follow sorted; Buji's blank brand is
        // not listed as a value, so values start at index 5.
        QCOMPARE(popup->entries(),
                 (QStringList{u"Hepsi"_s, u"Özel..."_s, u"(Boş olanlar)"_s, u"(Boş olmayanlar)"_s,
                              u"Filtre hazırlayıcı"_s, u"BOSCH"_s, u"MANN"_s, u"VALEO"_s}));
        verifyNoEnglish(popup->entries());
        popup->choose(5);
        QCOMPARE(f.shownCodes(), (QStringList{u"A100"_s, u"B300"_s}));
        QCOMPARE(f.grid.filterText(), u"[Marka] eşit 'BOSCH'"_s);
        QCOMPARE(f.grid.filterBar()->filterText(), f.grid.filterText());
        // The filter bar appears once a filter is in force and shows the same text as the grid.
        QVERIFY(!f.grid.filterBar()->isHidden());

        // The values of a number column are its formatted values, in number order.
        FilterPopup *prices = f.openPopup(Fiyat);
        // In text order "100,00" would come before "20,25" and "5,00"; sorted as numbers it comes
        // last.
        QCOMPARE(prices->entries().mid(5),
                 (QStringList{u"0,75"_s, u"5,00"_s, u"10,50"_s, u"20,25"_s, u"100,00"_s}));
        // Index 5 + 4 is the fifth price, 100,00, held only by B300.
        prices->choose(5 + 4);
        QCOMPARE(f.shownCodes(), QStringList{u"B300"_s});

        // "Hepsi" removes only the brand filter; the price filter stays and its text is all that
        // remains.
        f.openPopup(Marka)->choose(0); // "Hepsi"
        QCOMPARE(f.shownCodes(), QStringList{u"B300"_s});
        QCOMPARE(f.grid.filterText(), u"[Liste Fiyatı] eşit '100,00'"_s);
    }

    void blanksAndNonBlanks()
    {
        Fixture f;
        // Entry 2, "(Boş olanlar)", keeps only Buji, the row with no brand.
        f.openPopup(Marka)->choose(2);
        QCOMPARE(f.shownCodes(), QStringList{u"B310"_s});
        QCOMPARE(f.grid.filterText(), u"[Marka] boşluk"_s);
        // Entry 3 replaces the blank filter rather than adding to it, so the four branded rows
        // come back.
        f.openPopup(Marka)->choose(3);
        QCOMPARE(f.shownCodes(), (QStringList{u"A100"_s, u"A200"_s, u"B300"_s, u"C400"_s}));
        QCOMPARE(f.grid.filterText(), u"[Marka] boşluk değil"_s);
    }

    void customCondition_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("secondValue");
        QTest::addColumn<QStringList>("codes");

        using Op = FilterOperator;
        // Each row gives the column, operator, first and second value, and the codes expected in
        // source order.
        QTest::newRow("greater by number") << int(Fiyat) << int(Op::Greater) << u"10"_s << QString()
                                           << QStringList{u"A100"_s, u"A200"_s, u"B300"_s};
        QTest::newRow("less or equal, Turkish comma")
            << int(Fiyat) << int(Op::LessOrEqual) << u"10,5"_s << QString()
            << QStringList{u"A100"_s, u"B310"_s, u"C400"_s};
        // Prices 5.0, 10.5 and 20.25 lie in 5 to 20,25 with both ends counted, giving B310, A100
        // and A200 in source order.
        QTest::newRow("between both ends included")
            << int(Fiyat) << int(Op::Between) << u"5"_s << u"20,25"_s
            << QStringList{u"A100"_s, u"A200"_s, u"B310"_s};
        QTest::newRow("not between") << int(Fiyat) << int(Op::NotBetween) << u"5"_s << u"20,25"_s
                                     << QStringList{u"B300"_s, u"C400"_s};
        // "bosch" matches "BOSCH" because text comparison ignores case.
        QTest::newRow("equal text any case") << int(Marka) << int(Op::Equal) << u"bosch"_s
                                             << QString() << QStringList{u"A100"_s, u"B300"_s};
        // Buji's blank brand is not equal to BOSCH, so the row stays.
        QTest::newRow("not equal keeps blanks")
            << int(Marka) << int(Op::NotEqual) << u"BOSCH"_s << QString()
            << QStringList{u"A200"_s, u"B310"_s, u"C400"_s};
        // "si" matches "Silecek" ignoring case; no other name begins with those letters.
        QTest::newRow("begins with, Turkish i")
            << int(Adi) << int(Op::BeginsWith) << u"si"_s << QString() << QStringList{u"C400"_s};
        QTest::newRow("contains, Turkish ğ")
            << int(Adi) << int(Op::Contains) << u"YAĞ"_s << QString() << QStringList{u"A200"_s};
        // Of the five names only "Amortisör" and "Buji" have no "e".
        QTest::newRow("does not contain") << int(Adi) << int(Op::NotContains) << u"e"_s << QString()
                                          << QStringList{u"B300"_s, u"B310"_s};
        QTest::newRow("ends with")
            << int(Adi) << int(Op::EndsWith) << u"ası"_s << QString() << QStringList{u"A100"_s};
        // "_" stands for one character and "%" for any run, so "F_en%" matches "Fren Balatası".
        QTest::newRow("like with wildcards")
            << int(Adi) << int(Op::Like) << u"F_en%"_s << QString() << QStringList{u"A100"_s};
        QTest::newRow("like without wildcards looks anywhere")
            << int(Adi) << int(Op::Like) << u"filt"_s << QString() << QStringList{u"A200"_s};
        QTest::newRow("not like") << int(Kod) << int(Op::NotLike) << u"B%"_s << QString()
                                  << QStringList{u"A100"_s, u"A200"_s, u"C400"_s};
        QTest::newRow("is blank") << int(Marka) << int(Op::Blank) << QString() << QString()
                                  << QStringList{u"B310"_s};
    }

    void customCondition()
    {
        QFETCH(int, column);
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(QString, secondValue);
        QFETCH(QStringList, codes);
        Fixture f;
        // The filter is set directly, without the popup or the dialog.
        f.grid.setColumnFilter(
            column, ColumnFilter::custom(FilterCondition(FilterOperator(op), value, secondValue)));
        QCOMPARE(f.shownCodes(), codes);
    }

    void customFilterDialogJoinsTwoConditions()
    {
        Fixture f;
        f.openPopup(Fiyat)->choose(1); // "Özel..."
        CustomFilterDialog *dialog = f.shown<CustomFilterDialog>();
        QVERIFY(dialog);
        chooseOperator(dialog->operatorBox(0), u"büyük"_s);
        // A price column with the operator "büyük" gets the letters "abc", which OK must refuse.
        dialog->valueEdit(0)->setText(u"abc"_s);
        dialog->okButton()->click();
        // Letters cannot be compared with prices: refused, the dialog stays.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), u"Geçersiz değer"_s);
        // All five rows still show, so the refused condition was not applied.
        QCOMPARE(f.grid.rowCount(), 5);

        dialog->valueEdit(0)->setText(u"20"_s);
        dialog->orButton()->setChecked(true);
        chooseOperator(dialog->operatorBox(1), u"küçük"_s);
        dialog->valueEdit(1)->setText(u"1"_s);
        dialog->okButton()->click();
        // Over 20 keeps 20.25 and 100, under 1 keeps 0.75; joined with VEYA that is A200, B300 and
        // C400.
        QCOMPARE(f.shownCodes(), (QStringList{u"A200"_s, u"B300"_s, u"C400"_s}));
        QCOMPARE(f.grid.filterText(), u"[Liste Fiyatı] büyük '20' VEYA [Liste Fiyatı] küçük '1'"_s);

        // Opened again, the dialog shows the filter in force; İptal keeps it.
        CustomFilterDialog *again = f.openCustomDialog(Fiyat);
        QCOMPARE(again->operatorBox(1)->currentText(), u"küçük"_s);
        QVERIFY(again->orButton()->isChecked());
        // İptal on the reopened dialog leaves the earlier filter, so three rows remain.
        again->cancelButton()->click();
        QCOMPARE(f.grid.rowCount(), 3);
    }

    void filtersOfTwoColumnsCombine()
    {
        Fixture f;
        // As in the drop-down test, entry 5 on the brand popup is BOSCH.
        f.openPopup(Marka)->choose(5); // BOSCH
        f.grid.setColumnFilter(
            Fiyat, ColumnFilter::custom(FilterCondition(FilterOperator::Greater, u"50"_s)));
        // The BOSCH rows cost 10.5 and 100, and only 100 is over 50, so the two filters together
        // keep B300 alone.
        QCOMPARE(f.shownCodes(), QStringList{u"B300"_s});
        QCOMPARE(f.grid.filterText(), u"[Marka] eşit 'BOSCH' VE [Liste Fiyatı] büyük '50'"_s);

        f.grid.filterBar()->clearButton()->click();
        QCOMPARE(f.grid.rowCount(), 5);
        // B300, the only row left, was current; it is source row 2 and stays current when the
        // filters go.
        QCOMPARE(f.grid.currentSourceRow(), 2); // still the dealer's row
        // The filter box stays and says the filter is gone.
        QVERIFY(!f.grid.filterBar()->isHidden());
        QVERIFY(f.grid.filterBar()->findChild<QLabel *>()->text() == u"<Filtre boş>"_s);
        // With no filter in force there is nothing to clear, so the clear button is off.
        QVERIFY(!f.grid.filterBar()->clearButton()->isEnabled());
        QCOMPARE(f.grid.filterText(), QString());
    }

    void footerSumsAmountsExactly_data()
    {
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<QString>("sum");
        // Built from text, so each amount is exact and has no binary rounding.
        const auto exact = [](QStringView text) {
            return QVariant::fromValue(sql::Decimal::fromString(text));
        };
        // 10000000000000.005 lies between two doubles; only the exact sum
        // rounds its half cent up.
        QTest::newRow("beyond a double's digits")
            << QVariantList{exact(u"9999999999999.995"), exact(u"0.010")}
            << u"Toplam Tutar : 10000000000000,01 TL"_s;
        // 0.1 + 0.2 + 0.3 is exactly 0.6; "#.00" has no forced digit before the point, so the zero
        // whole part is dropped and the text is ",60".
        QTest::newRow("tenths") << QVariantList{exact(u"0.1"), exact(u"0.2"), exact(u"0.3")}
                                << u"Toplam Tutar : ,60 TL"_s;
        // 0.1 + 2 + 0.205 is 2.305, which rounds half up to 2,31; doubles and integers are summed
        // together with the decimal.
        QTest::newRow("doubles and integers beside decimals")
            << QVariantList{QVariant(0.1), QVariant(2), exact(u"0.205")}
            << u"Toplam Tutar : 2,31 TL"_s;
    }

    void footerSumsAmountsExactly()
    {
        QFETCH(QVariantList, amounts);
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"TUTAR"_s});
        for (const QVariant &amount : amounts) {
            auto *item = new QStandardItem;
            item->setData(amount, Qt::EditRole);
            model.appendRow(item);
        }
        DataGrid grid;
        grid.setSourceModel(&model);
        GridColumn tutar{.field = u"TUTAR"_s, .caption = u"Tutar"_s};
        tutar.summary = SummaryKind::Sum;
        tutar.summaryFormat = u"Toplam Tutar : #.00 TL"_s;
        grid.setColumns({tutar});
        grid.setFooterVisible(true);
        // QTEST compares with the "sum" column of the current data row.
        QTEST(grid.summaryText(0), "sum");
    }

    void footerSumsTheRowsShown()
    {
        Fixture f;
        f.grid.setFooterVisible(true);
        f.grid.setColumnSummary(Kod, SummaryKind::Count);
        f.grid.setColumnSummary(Fiyat, SummaryKind::Sum, u"Toplam Tutar : #.00 TL"_s);
        QCOMPARE(f.grid.summaryText(Kod), u"5"_s);
        // 10.5 + 20.25 + 100 + 5 + 0.75 = 136.50, written with the summary pattern.
        QCOMPARE(f.grid.summaryText(Fiyat), u"Toplam Tutar : 136,50 TL"_s);
        // Adi has no summary set, so its footer text is empty.
        QCOMPARE(f.grid.summaryText(Adi), QString());

        f.openPopup(Marka)->choose(5); // BOSCH
        QCOMPARE(f.grid.summaryText(Kod), u"2"_s);
        // Only BOSCH's rows count: 2 rows and 10.5 + 100 = 110.50.
        QCOMPARE(f.grid.summaryText(Fiyat), u"Toplam Tutar : 110,50 TL"_s);

        f.model.item(2, Fiyat)->setData(1.25, Qt::EditRole);
        // B300's price changes to 1.25 under the filter; the footer follows the change: 10.5 +
        // 1.25 = 11.75.
        QCOMPARE(f.grid.summaryText(Fiyat), u"Toplam Tutar : 11,75 TL"_s);

        // No rows: a count of nought and no sum at all.
        f.grid.setColumnFilter(
            Kod, ColumnFilter::custom(FilterCondition(FilterOperator::BeginsWith, u"Z"_s)));
        // No code begins with "Z", so no row is shown.
        QCOMPARE(f.grid.summaryText(Kod), u"0"_s);
        QCOMPARE(f.grid.summaryText(Fiyat), QString());
        // The grid must still paint with an empty footer.
        QVERIFY(!f.grid.grab().isNull());
    }

    void incrementalSearchJumpsToTheRow()
    {
        Fixture f;
        f.grid.setIncrementalSearchColumn(Adi);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();
        view->setFocus();
        // "b" finds "Buji", source row 3, the only name that begins with that letter.
        QTest::keyClicks(view, u"b"_s);
        QCOMPARE(f.grid.currentSourceRow(), 3); // Buji
        // Typed on, "byağ" matches no row: the grid stays where it is.
        typeText(view, u"yağ"_s);
        QCOMPARE(f.grid.currentSourceRow(), 3);
        // Keys that match no row are not kept, so the search text stays "b".
        QCOMPARE(view->searchText(), u"b"_s);

        // Escape clears the search text, so the next letters start a fresh search.
        QTest::keyClick(view, Qt::Key_Escape);
        typeText(view, u"YAĞ"_s);
        // "YAĞ" matches "Yağ Filtresi", source row 1, ignoring case.
        QCOMPARE(f.grid.currentSourceRow(), 1);
        QCOMPARE(view->searchText(), u"YAĞ"_s);
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(view->searchText(), u"YA"_s);

        // Sorted by price descending, "s" finds "Silecek" in its new place.
        QTest::keyClick(view, Qt::Key_Escape);
        // By price descending the order is B300, A200, A100, B310, C400, which puts Silecek at
        // view row 4.
        view->sortByColumn(Fiyat, Qt::DescendingOrder);
        QTest::keyClicks(view, u"si"_s);
        // The search runs in the sorted order and lands on Silecek, which is source row 4 and now
        // view row 4 too.
        QCOMPARE(f.grid.currentSourceRow(), 4);
        QCOMPARE(view->currentIndex().row(), 4);
    }

    void columnsShowAndHideThroughTheCustomisationMenu()
    {
        Fixture f;
        QMenu *menu = f.grid.createCustomizationMenu(&f.grid);
        const QList<QAction *> top = menu->actions();
        QCOMPARE(top.first()->text(), u"Sütunlar"_s);
        QCOMPARE(top.last()->text(), u"Özelleştir"_s);
        // The first entry's submenu holds one checkable action for each customizable column.
        QMenu *columns = top.first()->menu();
        QStringList offered;
        for (QAction *action : columns->actions())
            offered.append(action->text());
        // "Stok Durumu" is never offered.
        QCOMPARE(offered,
                 (QStringList{u"Ürün Kodu"_s, u"Ürün Adı"_s, u"Marka"_s, u"Liste Fiyatı"_s}));
        // Action 1 is "Ürün Adı"; triggering it hides the column in the grid and in its view.
        columns->actions().at(1)->trigger();
        QVERIFY(!f.grid.isColumnVisible(Adi));
        QVERIFY(f.grid.view()->isColumnHidden(Adi));

        // The dealer's choice outlives a re-query of the rows.
        f.addRow(u"D500"_s, u"Kayış"_s, u"GATES"_s, 42.0, u"VAR"_s);
        // Dropping the source model and setting it again stands for a re-query; the hidden column
        // must stay hidden.
        f.grid.setSourceModel(nullptr);
        f.grid.setSourceModel(&f.model);
        QVERIFY(!f.grid.isColumnVisible(Adi));

        f.grid.showCustomizationDialog();
        auto *dialog = f.grid.findChild<CustomizationDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Özelleştirme"_s);
        QVERIFY(visibleTexts(dialog).contains(u"Sütunlar"_s));
        QListWidget *list = dialog->columnList();
        // The dialog lists the same four columns as the menu.
        QCOMPARE(list->count(), 4);
        // Ürün Adı shows unchecked, as it was hidden through the menu.
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        // Check changes apply at once, with no OK needed.
        list->item(1)->setCheckState(Qt::Checked);
        QVERIFY(f.grid.isColumnVisible(Adi));
        list->item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(!f.grid.isColumnVisible(Marka));
        verifyNoEnglish(visibleTexts(dialog));
    }

    void filterDialogSpeaksTurkish()
    {
        Fixture f;
        CustomFilterDialog *dialog = f.openCustomDialog(Adi);
        QCOMPARE(dialog->windowTitle(), u"Özel filtre"_s);
        const QStringList operators = {
            u"eşit"_s,         u"eşit değil"_s,      u"küçük"_s,     u"küçük veya eşit"_s,
            u"büyük"_s,        u"büyük veya eşit"_s, u"içerir"_s,    u"içermez"_s,
            u"arasında"_s,     u"arasında değil"_s,  u"boşluk"_s,    u"boşluk değil"_s,
            u"ile başlayan"_s, u"ile başlamayan"_s,  u"ile biten"_s, u"ile bitmeyen"_s,
            u"içeren"_s,       u"içermeyen"_s};
        QStringList first;
        // The first operator box's entries are read in order and compared with the eighteen above.
        for (int i = 0; i < dialog->operatorBox(0)->count(); ++i)
            first.append(dialog->operatorBox(0)->itemText(i));
        QCOMPARE(first, operators);
        QCOMPARE(dialog->operatorBox(1)->itemText(0), QString()); // the second may stay unused
        // The second box has a leading empty entry, so it holds 18 + 1 = 19.
        QCOMPARE(dialog->operatorBox(1)->count(), operators.size() + 1);

        const QStringList texts = visibleTexts(dialog);
        for (const QString &expected :
             {u"Satırları goster"_s, u"Ürün Adı"_s, u"VE"_s, u"VEYA"_s, u"Tamam"_s, u"İptal"_s,
              u"Kullan _ tek karakteri temsil etmek için"_s,
              u"Kullan % peş peşe karakterleri temsil etmek için"_s, u"ve"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        verifyNoEnglish(texts);

        // The default text the grid shows when there are no rows to display.
        QCOMPARE(f.grid.emptyText(), u"<Gösterilecek kayıt yok>"_s);
        f.grid.setEmptyText(u"Arama Sonuçları"_s);
        // setEmptyText passes the text on to the view.
        QCOMPARE(f.grid.view()->emptyText(), u"Arama Sonuçları"_s);
    }

    void buttonsChecksPicturesAndRowColours()
    {
        Fixture f;
        QList<GridColumn> columns = Fixture::columns();
        QPixmap green(16, 16);
        green.fill(Qt::green);
        // The added columns take positions 5 (picture), 6 (button) and 7 (check box); Kod to
        // Miktar keep their numbers.
        columns.append(GridColumn{.field = u"MIKTAR"_s,
                                  .width = 48,
                                  .kind = ColumnKind::Picture,
                                  .pictures = {{u"VAR"_s, QIcon(green)}}});
        columns.append(GridColumn{.caption = u"Sepete Ekle"_s,
                                  .width = 90,
                                  .kind = ColumnKind::Button,
                                  .buttonText = u"Sepete Ekle"_s,
                                  .handCursor = true});
        columns.append(GridColumn{.field = u"ONAY"_s,
                                  .caption = u"Onay?"_s,
                                  .width = 50,
                                  .editable = true,
                                  .kind = ColumnKind::CheckBox});
        f.model.setHorizontalHeaderLabels(
            {u"KOD"_s, u"ADI"_s, u"MARKA"_s, u"FIYATI"_s, u"MIKTAR"_s, u"ONAY"_s});
        // Each row gets an empty ONAY cell; only source row 2, B300, gets 1.
        for (int row = 0; row < f.model.rowCount(); ++row)
            f.model.setItem(row, 5, new QStandardItem);
        f.model.item(2, 5)->setData(1, Qt::EditRole);
        // Price becomes editable while Adi stays read-only, and that difference is tested below.
        columns[Fiyat].editable = true;
        f.grid.setColumns(columns);
        QList<std::tuple<int, QString, QVariant>> edits;
        // Every edit is recorded and accepted.
        f.grid.setEditHandler([&](int row, const QString &field, const QVariant &value) {
            edits.append({row, field, value});
            return true;
        });
        // Rows whose stock is "YOK" get a salmon background and black text; the rest keep the
        // default.
        f.grid.setRowColorizer([&f](int row) -> std::optional<RowColors> {
            if (f.grid.value(row, u"MIKTAR") == u"YOK"_s)
                return RowColors{QColor(233, 150, 122), Qt::black};
            return std::nullopt;
        });
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();

        QSignalSpy clicked(&f.grid, &DataGrid::buttonClicked);
        view->sortByColumn(Kod, Qt::DescendingOrder); // C400, B310, B300, A200, A100
        // After the sort, view row 3 is A200 and column 6 is the button.
        const QRect button = view->visualRect(f.grid.proxy()->index(3, 6));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().at(0).toInt(), 6);
        // The signal carries the column, then the source row, not the view row.
        QCOMPARE(clicked.first().at(1).toInt(), 1); // A200 is source row 1
        QCOMPARE(f.grid.currentSourceRow(), 1);

        // View row 2 is B300, source row 2, which holds 1, so the box is checked.
        QCOMPARE(f.grid.proxy()->index(2, 7).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const QRect check = view->visualRect(f.grid.proxy()->index(2, 7));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
        QCOMPARE(edits.size(), 1);
        // A click toggles the box: the handler gets 0 for source row 2 and field ONAY.
        QCOMPARE(edits.first(), std::make_tuple(2, u"ONAY"_s, QVariant(0)));

        // A typed edit of an editable text column goes to the same hook, as typed.
        QVERIFY(f.grid.proxy()->setData(f.grid.proxy()->index(0, Fiyat), u"3"_s));
        // View row 0 is C400, source row 4; the value reaches the handler as the typed string, not
        // as a number.
        QCOMPARE(edits.last(), std::make_tuple(4, u"FIYATI"_s, QVariant(u"3"_s)));
        // Adi is not editable, so setData fails and the handler is not called.
        QVERIFY(!f.grid.proxy()->setData(f.grid.proxy()->index(0, Adi), u"x"_s));
        QCOMPARE(edits.size(), 2);

        // View row 3 is A200, the only row whose stock is "YOK".
        QCOMPARE(f.grid.proxy()->index(3, Kod).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(233, 150, 122));
        QVERIFY(!f.grid.proxy()->index(0, Kod).data(Qt::BackgroundRole).isValid());

        QTest::mouseMove(view->viewport(), button.center());
        // The hand cursor shows only over a button column with handCursor set.
        QCOMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(view->viewport(),
                         view->visualRect(f.grid.proxy()->index(3, Kod)).center());
        // Over an ordinary cell the cursor goes back to the arrow.
        QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!f.grid.grab().isNull());
    }

    void cutTextsHaveHints()
    {
        Fixture f;
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();
        // The cast relies on the view's delegate being a GridDelegate.
        auto *delegate = static_cast<GridDelegate *>(view->itemDelegate());
        const QModelIndex name = f.grid.proxy()->index(0, Adi);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        // The option is filled as for painting: the view's style, font and the cell's rectangle.
        option.rect = view->visualRect(name);
        QVERIFY(!delegate->isTextCut(option, name));
        // At 20 pixels "Fren Balatası" no longer fits the cell.
        view->setColumnWidth(Adi, 20);
        option.rect = view->visualRect(name);
        QVERIFY(delegate->isTextCut(option, name));
    }

    void rowsFitTheirTextOnlyWhenAsked()
    {
        Fixture f;
        f.model.item(0, Adi)->setData(u"Fren Balatası ön takım sağ ve sol, seramik, "
                                      u"sensör kablosu dahil"_s,
                                      Qt::EditRole);
        f.grid.setColumnWidth(Adi, 80);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();
        // By default rows keep one height whatever their text.
        QCOMPARE(view->rowHeight(0), view->rowHeight(1));
        f.grid.setRowsFitText(true);
        // QTRY_VERIFY polls, since the rows may be resized only later.
        QTRY_VERIFY(view->rowHeight(0) > view->rowHeight(1));
    }

    void bestFitAndFitToWidth()
    {
        Fixture f;
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();
        f.grid.setColumnWidth(Adi, 10);
        f.grid.bestFitColumns();
        // Best fit widens the 10 pixel column at least to the width of "Fren Balatası".
        QVERIFY(view->columnWidth(Adi)
                >= view->fontMetrics().horizontalAdvance(u"Fren Balatası"_s));

        f.grid.setColumnsFitWidth(true);
        int total = 0;
        for (int column = 0; column < f.grid.columnCount(); ++column)
            total += view->isColumnHidden(column) ? 0 : view->columnWidth(column);
        QCOMPARE(total, view->viewport()->width());
    }

    void currentRowFollowsTheDataset()
    {
        test::FakeBackend::Shared backend;
        // Whatever SQL and parameters arrive, the fake answers with one result set of three rows.
        backend.answer = [](const QString &, const sql::ParameterList &) {
            sql::ResultSet set;
            set.columns = {sql::Column{u"KOD"_s, sql::TypeInfo::floating()},
                           sql::Column{u"TUTAR"_s, sql::TypeInfo::floating()}};
            set.rows = {{u"A"_s, 3.0}, {u"B"_s, 1.0}, {u"C"_s, 2.0}};
            sql::ExecResult result;
            result.resultSets.append(set);
            return result;
        };
        data::TDM dm{test::fakeFactory(backend)};
        data::Query query(dm.ByteData, u"Liste"_s);
        query.setSql(u"select KOD, TUTAR from LISTE"_s);

        DataGrid grid;
        grid.setDataset(&query);
        // Sorted before open, so the first rows arrive ordered by TUTAR: B 1.0, C 2.0, A 3.0.
        grid.view()->sortByColumn(1, Qt::AscendingOrder); // B, C, A
        query.open();
        QCOMPARE(grid.rowCount(), 3);
        // The grid's first row is the dataset's current record.
        QCOMPARE(query.recNo(), 1);
        // The dataset's current record is the grid's first row, B, source row 1, and recNo reads
        // 1.
        QCOMPARE(query.fieldByName(u"KOD").toString(), u"B"_s);

        grid.view()->setCurrentIndex(grid.proxy()->index(2, 0));
        // Moving the grid's current row to view row 2, A, moves the dataset's record to A.
        QCOMPARE(query.fieldByName(u"KOD").toString(), u"A"_s);

        query.setRecNo(2);
        QCOMPARE(grid.currentSourceRow(), 2);
        // Record 2 is C, source row 2, which sits at view row 1 in the order B, C, A.
        QCOMPARE(grid.view()->currentIndex().row(), 1);

        query.close();
        // Closing the dataset leaves the grid with no rows.
        QCOMPARE(grid.rowCount(), 0);
    }

    // A notes column drops down a multi-line box: it starts with the stored
    // lines and hands its lines back ended by CR LF.
    void multiLineEditorKeepsCrLfLines()
    {
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({u"NOTLAR"_s});
        model.setData(model.index(0, 0), u"ilk satır\r\nikinci"_s);
        QString written;
        DataGrid grid;
        grid.setSourceModel(&model);
        GridColumn notes{.field = u"NOTLAR"_s, .caption = u"Notlar"_s, .width = 120};
        notes.editable = true;
        notes.multiLineEditor = true;
        grid.setColumns({notes});
        grid.setEditHandler([&written](int, const QString &, const QVariant &value) {
            written = value.toString();
            return true;
        });
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QModelIndex cell = grid.proxy()->index(0, 0);
        grid.view()->edit(cell);
        auto *box = grid.view()->viewport()->findChild<QPlainTextEdit *>();
        QVERIFY(box);
        // The stored CR LF shows in the box as a plain line break.
        QCOMPARE(box->toPlainText(), u"ilk satır\nikinci"_s);
        // It drops down over the rows below, wider than a narrow cell.
        QVERIFY(box->height() > grid.view()->rowHeight(0));
        // The box is taller than one row and at least 320 pixels wide, although the column is 120.
        QVERIFY(box->width() >= 320);
        box->setPlainText(u"bir\niki\nüç"_s);
        // setModelData sends the box's text through the proxy to the edit handler.
        grid.view()->itemDelegate()->setModelData(box, grid.proxy(), cell);
        // Each line break goes back as CR LF.
        QCOMPARE(written, u"bir\r\niki\r\nüç"_s);
    }

    // A column without a pattern of its own shows its field as the dataset's
    // field list declares it; a column's own pattern wins.
    void fieldListFormatsReachTheColumns()
    {
        test::FakeBackend::Shared backend;
        backend.answer = [](const QString &, const sql::ParameterList &) {
            sql::ResultSet set;
            set.columns = {sql::Column{u"TUTAR"_s, sql::TypeInfo::floating()},
                           sql::Column{u"FIYAT"_s, sql::TypeInfo::floating()}};
            set.rows = {{1234.5, 0.5}};
            sql::ExecResult result;
            result.resultSets.append(set);
            return result;
        };
        data::TDM dm{test::fakeFactory(backend)};
        data::Query query(dm.ByteData, u"Liste"_s);
        // The field list gives TUTAR the pattern "#,##0.00 TL" and FIYAT "#.00".
        query.setFieldList(
            data::parseFieldList(u"TUTAR float \"#,##0.00 TL\"; FIYAT float \"#.00\""));
        query.setSql(u"select TUTAR, FIYAT from LISTE"_s);

        DataGrid grid;
        grid.setDataset(&query);
        // TUTAR has no pattern of its own; FIYAT has "0.000".
        grid.setColumns(
            {GridColumn{.field = u"TUTAR"_s, .caption = u"Tutar"_s},
             GridColumn{.field = u"FIYAT"_s, .caption = u"Fiyat"_s, .displayFormat = u"0.000"_s}});
        query.open();
        // 1234.5 under the field list pattern gives "1.234,50 TL", with dot grouping and a comma
        // decimal.
        QCOMPARE(grid.proxy()->index(0, 0).data().toString(), u"1.234,50 TL"_s);
        // The column's "0.000" beats the field list's "#.00", so 0.5 shows as "0,500".
        QCOMPARE(grid.proxy()->index(0, 1).data().toString(), u"0,500"_s);
    }
};

QTEST_MAIN(tst_DataGrid)
#include "tst_datagrid.moc"
