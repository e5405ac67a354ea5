// The data grid's own texts, read where the dealer meets them: the empty
// grid, the filter drop-down, the custom filter dialog, the customisation
// menu and dialog, and the filter bar under the grid. Every text is stated
// here as the dealer sees it, so that a changed word, letter or space fails.

#include "widgets/customfilterdialog.h"
#include "widgets/customizationdialog.h"
#include "widgets/datagrid.h"
#include "widgets/filterbar.h"
#include "widgets/filterbuilderdialog.h"
#include "widgets/filterpopup.h"
#include "widgets/gridview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace b2b::widgets;

namespace {

// Where in the grid a text is read. textsShown opens or drives that place, then collects its
// texts.
enum class Place {
    EmptyGrid,
    FilterDropDown,
    CustomFilterDialog,
    CustomFilterDialogRefusing, // after Tamam with letters for a price
    CustomFilterDialogBetween,  // a condition with two values
    CustomisationMenu,
    CustomisationDialog,
    FilterBar,              // the filter in force as `filter` says, and the clear button
    FilterBarCleared,       // after the filter in force was cleared
    FilterBuilder,          // as opened on a grid without a builder filter
    FilterBuilderCondition, // with a condition and a group added
};

// The column filter set before the texts are read. Only the filter bar rows use one other than
// None.
enum class Filter { None, Value, Blanks, NonBlanks, Between, TwoConditionsWithOr, TwoColumns };

// Column indexes in the order given to setColumns: MARKA is 0 and FIYATI is 1.
enum Column { Brand, Price };

// A grid of two products: a brand (one of them blank) and a price.
struct Grid {
    // The model is declared before the grid, so it is built first and destroyed after the grid
    // that uses it.
    QStandardItemModel model;
    DataGrid grid;

    // Passing false leaves the model with headers only, which the empty-grid row needs in order to
    // see the empty text.
    explicit Grid(bool withRows = true)
    {
        model.setHorizontalHeaderLabels({u"MARKA"_s, u"FIYATI"_s});
        if (withRows) {
            addRow(u"BOSCH"_s, 10.5);
            // The second row's brand is an invalid QVariant, so the blank filters have a blank
            // cell to match.
            addRow(QVariant(), 20.25);
        }
        grid.setSourceModel(&model);
        GridColumn brand{.field = u"MARKA"_s, .caption = u"Marka"_s, .width = 80};
        GridColumn price{.field = u"FIYATI"_s, .caption = u"Fiyat"_s, .width = 80};
        grid.setColumns({brand, price});
        grid.resize(400, 300);
    }

    // The price is always stored. An invalid brand leaves its item with no EditRole data, so the
    // cell is blank rather than an empty string.
    void addRow(const QVariant &brand, double price)
    {
        QList<QStandardItem *> items;
        for (const QVariant &value : {brand, QVariant(price)}) {
            auto *item = new QStandardItem;
            if (value.isValid())
                item->setData(value, Qt::EditRole);
            items.append(item);
        }
        model.appendRow(items);
    }

    // The one on screen: closed ones wait for deletion until the event loop runs.
    template <typename Window> Window *shown() const
    {
        // Popups and dialogs are looked up among the grid's children. The first visible one of the
        // type is returned, and nullptr when none is visible.
        for (Window *window : grid.findChildren<Window *>()) {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    }

    // Sets filters on Brand or Price. TwoColumns sets one on each column, so the bar has to join
    // them.
    void apply(Filter filter)
    {
        using Op = FilterOperator;
        switch (filter) {
        case Filter::None:
            break;
        case Filter::Value:
            // byValue takes the value and the text shown for it, both BOSCH here.
            grid.setColumnFilter(Brand, ColumnFilter::byValue(u"BOSCH"_s, u"BOSCH"_s));
            break;
        case Filter::Blanks:
            grid.setColumnFilter(Brand, ColumnFilter::blanks());
            break;
        case Filter::NonBlanks:
            grid.setColumnFilter(Brand, ColumnFilter::nonBlanks());
            break;
        case Filter::Between:
            grid.setColumnFilter(
                Price, ColumnFilter::custom(FilterCondition(Op::Between, u"5"_s, u"15"_s)));
            break;
        case Filter::TwoConditionsWithOr:
            // The third argument true joins the two conditions with or, as the expected bar text
            // with VEYA shows.
            grid.setColumnFilter(Price,
                                 ColumnFilter::custom(FilterCondition(Op::Less, u"5"_s),
                                                      FilterCondition(Op::Greater, u"15"_s), true));
            break;
        case Filter::TwoColumns:
            grid.setColumnFilter(Brand, ColumnFilter::nonBlanks());
            grid.setColumnFilter(
                Price, ColumnFilter::custom(FilterCondition(Op::GreaterOrEqual, u"10"_s)));
            break;
        }
    }
};

// What a window shows of its own: title, the labels in sight, button
// captions and the names given to buttons, the entries of drop-down boxes
// and lists.
QStringList textsOf(QWidget *window)
{
    // The title comes first. Empty strings are removed at the end, so widgets without text or
    // names add nothing.
    QStringList texts{window->windowTitle()};
    // Only labels visible within the window are taken, so a label hidden inside it does not count
    // until it is shown. Buttons, boxes and edits are read whether visible or not.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisibleTo(window))
            texts.append(label->text());
    }
    // The accessible name is added beside the caption, so a button with no caption still gives a
    // name to check.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text() << button->accessibleName();
    for (QComboBox *box : window->findChildren<QComboBox *>()) {
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
    }
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        texts.append(edit->placeholderText());
    // QListWidget derives from QListView, so both are read here, each row from its first column's
    // display data.
    for (QListView *list : window->findChildren<QListView *>()) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts.append(list->model()->index(row, 0).data().toString());
    }
    texts.removeAll(QString());
    return texts;
}

// Walks the actions recursively so submenu entries are included; actions without text, such as
// separators, are dropped.
QStringList textsOf(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        texts.append(action->text());
        if (action->menu())
            texts += textsOf(*action->menu());
    }
    texts.removeAll(QString());
    return texts;
}

// Each place opens its window from the grid and returns that window's texts. The dialog places
// rely on shown() finding the one just opened.
QStringList textsShown(Grid &g, Place place)
{
    switch (place) {
    case Place::EmptyGrid:
        // The empty text is returned only when the grid really has no rows, so a grid that still
        // shows rows fails the row.
        return g.grid.rowCount() == 0 ? QStringList{g.grid.view()->emptyText()} : QStringList{};
    case Place::FilterDropDown:
        g.grid.showFilterPopup(Brand);
        return textsOf(g.shown<FilterPopup>());
    case Place::CustomFilterDialog:
        g.grid.showCustomFilterDialog(Brand);
        return textsOf(g.shown<CustomFilterDialog>());
    // Letters are typed as a price and Tamam is clicked. The expected error text is found only if
    // the refusal made its label visible inside the dialog, which is still read afterwards.
    case Place::CustomFilterDialogRefusing: {
        g.grid.showCustomFilterDialog(Price);
        auto *dialog = g.shown<CustomFilterDialog>();
        dialog->valueEdit(0)->setText(u"abc"_s);
        dialog->okButton()->click();
        return textsOf(dialog);
    }
    // Between is picked by its data value. The row then expects the word joining the two values to
    // appear.
    case Place::CustomFilterDialogBetween: {
        g.grid.showCustomFilterDialog(Price);
        auto *dialog = g.shown<CustomFilterDialog>();
        QComboBox *op = dialog->operatorBox(0);
        op->setCurrentIndex(op->findData(int(FilterOperator::Between)));
        return textsOf(dialog);
    }
    case Place::CustomisationMenu: {
        // The menu is created without a parent and owned here, so it is deleted on return.
        std::unique_ptr<QMenu> menu(g.grid.createCustomizationMenu(nullptr));
        return textsOf(*menu);
    }
    case Place::CustomisationDialog:
        g.grid.showCustomizationDialog();
        return textsOf(g.shown<CustomizationDialog>());
    case Place::FilterBar:
        // A hidden bar gives no texts, so each row expecting a bar text also checks that the bar
        // is shown.
        return g.grid.filterBar()->isHidden() ? QStringList{} : textsOf(g.grid.filterBar());
    case Place::FilterBarCleared:
        // The filter is cleared through the bar's own button rather than through the grid.
        g.grid.filterBar()->clearButton()->click();
        return g.grid.filterBar()->isHidden() ? QStringList{} : textsOf(g.grid.filterBar());
    case Place::FilterBuilder:
        g.grid.showFilterBuilder();
        return textsOf(g.shown<FilterBuilderDialog>());
    // A group and a condition are added so that the condition's field, its operator list and the
    // empty-value text appear.
    case Place::FilterBuilderCondition: {
        g.grid.showFilterBuilder();
        auto *dialog = g.shown<FilterBuilderDialog>();
        dialog->addGroup();
        dialog->addCondition();
        return textsOf(dialog);
    }
    }
    // Reached only for a Place value outside the enum.
    return {};
}

} // namespace

// Both enums are registered so they can serve as test data columns.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Filter)

class tst_GridTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names one text expected in one place, with an optional filter set first. A row
    // passes when the text is anywhere among the texts collected there, not tied to one widget.
    void textShown_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("text");

        // The filter defaults to None. Arguments are streamed in column order: place, filter,
        // text.
        const auto row = [](const char *name, Place place, const QString &text,
                            Filter filter = Filter::None) {
            QTest::newRow(name) << place << filter << text;
        };

        row("grid without rows", Place::EmptyGrid, u"<Gösterilecek kayıt yok>"_s);

        row("drop-down: all", Place::FilterDropDown, u"Hepsi"_s);
        row("drop-down: custom", Place::FilterDropDown, u"Özel..."_s);
        row("drop-down: blanks", Place::FilterDropDown, u"(Boş olanlar)"_s);
        row("drop-down: non-blanks", Place::FilterDropDown, u"(Boş olmayanlar)"_s);

        row("custom filter: title", Place::CustomFilterDialog, u"Özel filtre"_s);
        row("custom filter: heading", Place::CustomFilterDialog, u"Satırları goster"_s);
        row("custom filter: join and", Place::CustomFilterDialog, u"VE"_s);
        row("custom filter: join or", Place::CustomFilterDialog, u"VEYA"_s);
        row("custom filter: one character", Place::CustomFilterDialog,
            u"Kullan _ tek karakteri temsil etmek için"_s);
        row("custom filter: any characters", Place::CustomFilterDialog,
            u"Kullan % peş peşe karakterleri temsil etmek için"_s);
        row("custom filter: ok", Place::CustomFilterDialog, u"Tamam"_s);
        row("custom filter: cancel", Place::CustomFilterDialog, u"İptal"_s);
        row("custom filter: invalid value", Place::CustomFilterDialogRefusing, u"Geçersiz değer"_s);
        // One row per entry of the custom filter dialog's operator box, which textsOf reads in
        // full.
        const std::pair<const char *, QString> operators[] = {
            {"operator: equal", u"eşit"_s},
            {"operator: not equal", u"eşit değil"_s},
            {"operator: less", u"küçük"_s},
            {"operator: less or equal", u"küçük veya eşit"_s},
            {"operator: greater", u"büyük"_s},
            {"operator: greater or equal", u"büyük veya eşit"_s},
            {"operator: like", u"içerir"_s},
            {"operator: not like", u"içermez"_s},
            {"operator: between", u"arasında"_s},
            {"operator: not between", u"arasında değil"_s},
            {"operator: blank", u"boşluk"_s},
            {"operator: not blank", u"boşluk değil"_s},
            {"operator: begins with", u"ile başlayan"_s},
            {"operator: does not begin with", u"ile başlamayan"_s},
            {"operator: ends with", u"ile biten"_s},
            {"operator: does not end with", u"ile bitmeyen"_s},
            {"operator: contains", u"içeren"_s},
            {"operator: does not contain", u"içermeyen"_s},
        };
        for (const auto &[name, text] : operators)
            row(name, Place::CustomFilterDialog, text);
        // The lower-case joining word is expected only once Between is chosen.
        row("custom filter: between joins values", Place::CustomFilterDialogBetween, u"ve"_s);

        row("customisation menu: columns", Place::CustomisationMenu, u"Sütunlar"_s);
        row("customisation menu: customise", Place::CustomisationMenu, u"Özelleştir"_s);
        row("customisation dialog: title", Place::CustomisationDialog, u"Özelleştirme"_s);
        row("customisation dialog: columns", Place::CustomisationDialog, u"Sütunlar"_s);
        row("customisation dialog: ok", Place::CustomisationDialog, u"Tamam"_s);

        row("filter bar: value", Place::FilterBar, u"[Marka] eşit 'BOSCH'"_s, Filter::Value);
        row("filter bar: blanks", Place::FilterBar, u"[Marka] boşluk"_s, Filter::Blanks);
        row("filter bar: non-blanks", Place::FilterBar, u"[Marka] boşluk değil"_s,
            Filter::NonBlanks);
        row("filter bar: between", Place::FilterBar, u"[Fiyat] arasında '5' ve '15'"_s,
            Filter::Between);
        row("filter bar: conditions joined by or", Place::FilterBar,
            u"[Fiyat] küçük '5' VEYA [Fiyat] büyük '15'"_s, Filter::TwoConditionsWithOr);
        row("filter bar: columns joined", Place::FilterBar,
            u"[Marka] boşluk değil VE [Fiyat] büyük veya eşit '10'"_s, Filter::TwoColumns);
        // Filter::Value is set so the bar is shown and its buttons can be read.
        row("filter bar: clear button", Place::FilterBar, u"Hepsini temizle"_s, Filter::Value);
        row("filter bar: builder button", Place::FilterBar, u"Filtre"_s, Filter::Value);
        // After clearing, the bar must still be shown, now with its empty-filter text.
        row("filter bar: cleared", Place::FilterBarCleared, u"<Filtre boş>"_s, Filter::Value);

        row("drop-down: filter builder", Place::FilterDropDown, u"Filtre hazırlayıcı"_s);
        row("filter builder: title", Place::FilterBuilder, u"Filtre hazırlayıcı"_s);
        row("filter builder: hint", Place::FilterBuilder, u"yeni koşul eklemek için tuşa basın"_s);
        row("filter builder: root", Place::FilterBuilder, u"<kök>"_s);
        row("filter builder: applies to", Place::FilterBuilder, u"aşağıdaki koşulları uygulayın"_s);
        const std::pair<const char *, QString> builderTexts[] = {
            {"filter builder: and", u"VE"_s},
            {"filter builder: or", u"VEYA"_s},
            {"filter builder: not and", u"VE DEĞİL"_s},
            {"filter builder: not or", u"VEYA DEĞİL"_s},
            {"filter builder: add condition", u"&Koşul ekle"_s},
            {"filter builder: add group", u"&Grup ekle"_s},
            {"filter builder: remove row", u"&Satır kaldır"_s},
            {"filter builder: open", u"&Aç..."_s},
            {"filter builder: save as", u"&Farklı kaydet"_s},
            {"filter builder: ok", u"Tamam"_s},
            {"filter builder: cancel", u"İptal"_s},
            {"filter builder: apply", u"&Uygula"_s},
        };
        for (const auto &[name, text] : builderTexts)
            row(name, Place::FilterBuilder, text);
        // These texts appear only after a condition is added: the list and date operators, the
        // empty-value text and the caption of the condition's field.
        const std::pair<const char *, QString> builderConditionTexts[] = {
            {"builder operator: in", u"içinde olan"_s},
            {"builder operator: not in", u"içinde olmayan"_s},
            {"builder operator: yesterday", u"dün"_s},
            {"builder operator: today", u"bugün"_s},
            {"builder operator: tomorrow", u"yarın"_s},
            {"builder operator: last week", u"geçen hafta"_s},
            {"builder operator: last month", u"geçen ay"_s},
            {"builder operator: last year", u"geçen sene"_s},
            {"builder operator: this week", u"bu hafta"_s},
            {"builder operator: this month", u"bu ay"_s},
            {"builder operator: this year", u"bu sene"_s},
            {"builder operator: next week", u"gelecek hafta"_s},
            {"builder operator: next month", u"gelecek ay"_s},
            {"builder operator: next year", u"gelecek sene"_s},
            {"builder operator: between", u"arasında"_s},
            {"builder condition: empty value", u"<boş>"_s},
            {"builder condition: field caption", u"Marka"_s},
        };
        for (const auto &[name, text] : builderConditionTexts)
            row(name, Place::FilterBuilderCondition, text);
    }

    void textShown()
    {
        QFETCH(Place, place);
        QFETCH(Filter, filter);
        QFETCH(QString, text);
        // Only the empty-grid place is built without rows.
        Grid g(place != Place::EmptyGrid);
        g.apply(filter);

        const QStringList shown = textsShown(g, place);

        // On failure the message lists every text found, separated by " | ".
        QVERIFY2(shown.contains(text), qPrintable(shown.join(u" | ")));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(tst_GridTexts)
#include "tst_gridtexts.moc"
