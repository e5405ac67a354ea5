// The filter builder's filter: its conditions (the custom filter's
// operators, lists, periods of dates against a fixed "today") and groups,
// its words in the filter box, its .flt file, and the dialog and grid that
// use it.

#include "core/dialogs/dialogservice.h"
#include "widgets/datagrid.h"
#include "widgets/filterbar.h"
#include "widgets/filterbuilderdialog.h"
#include "widgets/filtertree.h"
#include "widgets/gridfilterproxy.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::widgets;

// Registers BuilderOperator with Qt's meta-type system so condition_data can use it as a column
// type and QFETCH can read it back out of the test data.
Q_DECLARE_METATYPE(b2b::widgets::BuilderOperator)

namespace {

// Wednesday, 12 March 2025.
const QDate kToday(2025, 3, 12);

// Builds a date-time cell at the given hour, on the hour. The hour lets rows such as yesterday at
// 23:00 check that a period covers the whole day and not only midnight.
QVariant day(int year, int month, int dayOfMonth, int hour = 0)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, 0));
}

// Wraps one FilterRule in a condition node so the nested groups below stay compact. Values default
// to empty for operators that take none, such as Blank or a date period.
FilterNode rule(const QString &field, const BuilderOperator &op, const QStringList &values = {})
{
    return FilterNode::condition(FilterRule(field, op, values));
}

// A row of three fields as a grid gives them to the tree.
FilterTree::CellReader rowOf(const QVariantMap &fields)
{
    // The lambda captures the map by value, so the reader stays usable after the caller's
    // temporary map is gone. The bool argument is ignored. A field absent from the map gives an
    // invalid QVariant with empty text, as a blank cell would.
    return [fields](const QString &field, bool) {
        const QVariant raw = fields.value(field);
        // The raw value and its text are both handed over, so a rule can compare numbers and dates
        // by value and strings by their text.
        return FilterTree::Cell{raw, raw.toString()};
    };
}

} // namespace

// Each date check passes kToday explicitly, so the results do not depend on the clock of the
// machine running the tests.
class tst_FilterTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one operator, its values, a single cell and whether a rule on that cell
    // accepts it.
    void condition_data()
    {
        QTest::addColumn<BuilderOperator>("op");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<bool>("accepted");

        // The helper keeps each row on one line. It streams its arguments in the order the columns
        // are declared above, not in the order of its parameters.
        const auto row = [](const char *name, BuilderOperator op, const QStringList &values,
                            const QVariant &cell, bool accepted) {
            QTest::newRow(name) << op << values << cell << accepted;
        };
        // The custom filter's operators work as they do there.
        row("equal, Turkish case", FilterOperator::Equal, {u"bosch"_s}, u"BOSCH"_s, true);
        // 10.5 lies within 5..15, so Between accepts it. On the next row NotBetween accepts 20
        // because it is above 15.
        row("between numbers", FilterOperator::Between, {u"5"_s, u"15"_s}, 10.5, true);
        row("not between numbers", FilterOperator::NotBetween, {u"5"_s, u"15"_s}, 20, true);
        // The cell's upper-case dotted İ must match the lower-case i in the value, so the
        // comparison has to fold case by Turkish rules rather than by plain ASCII.
        row("contains dotted i", FilterOperator::Contains, {u"filtre"_s}, u"YAĞ FİLTRESİ"_s, true);
        row("blank", FilterOperator::Blank, {}, QVariant(), true);
        // Lists.
        row("in: listed", ListOperator::In, {u"BOSCH"_s, u"MANN"_s}, u"MANN"_s, true);
        row("in: not listed", ListOperator::In, {u"BOSCH"_s, u"MANN"_s}, u"VALEO"_s, false);
        // The listed "10,5" uses a comma as decimal separator and still matches the numeric cell
        // 10.5. So against a number, list values are compared as numbers and not as the text
        // "10.5".
        row("in: numbers by value", ListOperator::In, {u"5"_s, u"10,5"_s}, 10.5, true);
        // An invalid cell matches no list entry, so In refuses it.
        row("in: blank cell", ListOperator::In, {u"BOSCH"_s}, QVariant(), false);
        row("not in: listed", ListOperator::NotIn, {u"BOSCH"_s, u"MANN"_s}, u"BOSCH"_s, false);
        row("not in: not listed", ListOperator::NotIn, {u"BOSCH"_s}, u"VALEO"_s, true);
        // Periods of dates around Wednesday 12 March 2025; weeks begin on Monday.
        row("yesterday", DatePeriod::Yesterday, {}, day(2025, 3, 11, 23), true);
        // With today Wednesday 12 March, only the date part counts: 23:00 on 11 March is
        // yesterday, and midnight on 12 March is not.
        row("yesterday: today is not", DatePeriod::Yesterday, {}, day(2025, 3, 12), false);
        row("today, late", DatePeriod::Today, {}, day(2025, 3, 12, 23), true);
        row("tomorrow", DatePeriod::Tomorrow, {}, day(2025, 3, 13), true);
        // Weeks begin on Monday, so this week spans 10 to 16 March. Monday 10 and Sunday 16 at
        // 23:00 are in; Sunday 9 is out.
        row("this week: Monday", DatePeriod::ThisWeek, {}, day(2025, 3, 10), true);
        row("this week: Sunday", DatePeriod::ThisWeek, {}, day(2025, 3, 16, 23), true);
        row("this week: the Sunday before", DatePeriod::ThisWeek, {}, day(2025, 3, 9), false);
        // Last week spans 3 to 9 March. Monday 10 already starts this week, so it is refused.
        row("last week: Monday", DatePeriod::LastWeek, {}, day(2025, 3, 3), true);
        row("last week: Sunday", DatePeriod::LastWeek, {}, day(2025, 3, 9), true);
        row("last week: this Monday", DatePeriod::LastWeek, {}, day(2025, 3, 10), false);
        // Next week spans 17 to 23 March. The 24th is the Monday after it and is refused.
        row("next week", DatePeriod::NextWeek, {}, day(2025, 3, 23), true);
        row("next week: too far", DatePeriod::NextWeek, {}, day(2025, 3, 24), false);
        row("this month: first", DatePeriod::ThisMonth, {}, day(2025, 3, 1), true);
        row("this month: last", DatePeriod::ThisMonth, {}, day(2025, 3, 31), true);
        // Last month must match the year as well as the month. February 2024 is refused even
        // though its month is February.
        row("last month: end of February", DatePeriod::LastMonth, {}, day(2025, 2, 28), true);
        row("last month: a year before", DatePeriod::LastMonth, {}, day(2024, 2, 15), false);
        row("next month", DatePeriod::NextMonth, {}, day(2025, 4, 30), true);
        row("this year", DatePeriod::ThisYear, {}, day(2025, 12, 31), true);
        row("last year", DatePeriod::LastYear, {}, day(2024, 1, 1), true);
        // 1 January 2025 falls in this year, so LastYear refuses it.
        row("last year: this year", DatePeriod::LastYear, {}, day(2025, 1, 1), false);
        row("next year", DatePeriod::NextYear, {}, day(2026, 6, 1), true);
        // A plain QDate cell is handled like a QDateTime.
        row("a date as QDate", DatePeriod::Today, {}, QVariant(kToday), true);
        // Periods accept only date values. An invalid cell is refused, and so is a string that
        // reads like today's date, so text is not parsed as a date.
        row("a period of a blank cell", DatePeriod::Today, {}, QVariant(), false);
        row("a period of a text", DatePeriod::Today, {}, u"12.03.2025"_s, false);
    }

    // The field name "F" does not matter because the rule is asked directly. The cell's own
    // toString() is passed as its text, as rowOf does.
    void condition()
    {
        QFETCH(BuilderOperator, op);
        QFETCH(QStringList, values);
        QFETCH(QVariant, cell);
        const FilterRule condition(u"F"_s, op, values);
        QTEST(condition.accepts(cell, cell.toString(), kToday), "accepted");
    }

    // The join is stored as an int in the data table and cast back to FilterJoin in groups.
    void groups_data()
    {
        QTest::addColumn<int>("join");
        QTest::addColumn<QList<bool>>("accepted"); // for the rows VAR/10, VAR/30, YOK/10, YOK/30
        // Take A as MIKTAR equal VAR and B as FIYAT less 20. And is true only for VAR/10. VAR/30
        // has A true and B false, so Or gives true and NotOr false. NotAnd and NotOr are the exact
        // negations of And and Or.
        QTest::newRow("VE") << int(FilterJoin::And) << QList<bool>{true, false, false, false};
        QTest::newRow("VEYA") << int(FilterJoin::Or) << QList<bool>{true, true, true, false};
        QTest::newRow("VE DEĞİL") << int(FilterJoin::NotAnd)
                                  << QList<bool>{false, true, true, true};
        QTest::newRow("VEYA DEĞİL")
            << int(FilterJoin::NotOr) << QList<bool>{false, false, false, true};
    }

    // The empty Or group sits between the two conditions, yet every expected list equals the plain
    // two-condition join. So an empty group changes nothing under any of the four joins.
    void groups()
    {
        QFETCH(int, join);
        QFETCH(QList<bool>, accepted);
        // MIKTAR eşit VAR <join> FIYAT küçük 20, and an empty group that changes nothing.
        const FilterTree tree(FilterNode::group(
            FilterJoin(join), {rule(u"MIKTAR"_s, FilterOperator::Equal, {u"VAR"_s}),
                               FilterNode::group(FilterJoin::Or),
                               rule(u"FIYAT"_s, FilterOperator::Less, {u"20"_s})}));
        // Rows are produced in the order VAR/10, VAR/30, YOK/10, YOK/30, matching the accepted
        // column.
        QList<bool> results;
        for (const QString &state : {u"VAR"_s, u"YOK"_s}) {
            for (int price : {10, 30})
                results.append(
                    tree.accepts(rowOf({{u"MIKTAR"_s, state}, {u"FIYAT"_s, price}}), kToday));
        }
        QCOMPARE(results, accepted);
    }

    // A tree made only of empty groups counts as empty even under NotAnd. It accepts every row
    // instead of negating, and its description is empty.
    void emptyTreeAcceptsAndSaysNothing()
    {
        const FilterTree empty(
            FilterNode::group(FilterJoin::NotAnd, {FilterNode::group(FilterJoin::Or),
                                                   FilterNode::group(FilterJoin::And)}));
        QVERIFY(empty.isEmpty());
        QVERIFY(empty.accepts(rowOf({}), kToday));
        QCOMPARE(empty.description([](const QString &f) { return f; }), QString());
    }

    // The root And holds a list condition, a NotOr group and an Or group. Nested groups are put in
    // parentheses, and NotOr places its words before its parentheses.
    void descriptionForTheFilterBox()
    {
        const FilterTree tree(FilterNode::group(
            FilterJoin::And,
            {rule(u"MARKA"_s, ListOperator::In, {u"BOSCH"_s, u"MANN"_s}),
             FilterNode::group(FilterJoin::NotOr,
                               {rule(u"FIYAT"_s, FilterOperator::Between, {u"5"_s, u"15"_s}),
                                rule(u"TARIH"_s, DatePeriod::LastMonth)}),
             FilterNode::group(FilterJoin::Or,
                               {rule(u"KOD"_s, FilterOperator::Blank),
                                rule(u"KOD"_s, FilterOperator::BeginsWith, {u"A"_s})})}));
        const QHash<QString, QString> captions = {
            {u"MARKA"_s, u"Marka"_s}, {u"FIYAT"_s, u"Fiyat"_s}, {u"TARIH"_s, u"Tarih"_s}};
        // Caption lookup falls back to the field name, so KOD, which has no caption, appears as
        // [KOD].
        QCOMPARE(tree.description([&](const QString &f) { return captions.value(f, f); }),
                 u"[Marka] içinde olan ('BOSCH', 'MANN') VE VEYA DEĞİL ([Fiyat] arasında '5' ve "
                 "'15' VEYA [Tarih] geçen ay) VE ([KOD] boşluk VEYA [KOD] ile başlayan 'A')"_s);
        // fields() lists each field once, in order of first use. KOD is used twice but appears
        // once.
        QCOMPARE(tree.fields(), (QStringList{u"MARKA"_s, u"FIYAT"_s, u"TARIH"_s, u"KOD"_s}));
    }

    // The values contain quotes, a backslash, %, a semicolon and an empty string. Reading back
    // must reproduce the same text and the same description, so the file's quoting must carry each
    // of them unchanged.
    void fileTextReadsBack()
    {
        const FilterTree tree(FilterNode::group(
            FilterJoin::NotAnd,
            {rule(u"ADI"_s, FilterOperator::Like, {u"\"ÖN\" \\ %"_s}),
             FilterNode::group(FilterJoin::Or, {rule(u"MARKA"_s, ListOperator::NotIn,
                                                     {u"BOSCH"_s, u"A;B"_s, QString()}),
                                                rule(u"TARIH"_s, DatePeriod::NextYear)})}));
        const QString text = tree.toText();
        // The text opens with a header line carrying version 1; the "no header" row below shows
        // fromText refuses text without it.
        QVERIFY(text.startsWith(u"b2b-filter 1\n"_s));
        const std::optional<FilterTree> read = FilterTree::fromText(text);
        QVERIFY(read);
        QCOMPARE(read->toText(), text);
        QCOMPARE(read->description([](const QString &f) { return f; }),
                 tree.description([](const QString &f) { return f; }));
        // The values are checked directly. "A;B" must stay one value, and the empty string must
        // remain a third value rather than be dropped.
        QCOMPARE(read->root().children.at(1).children.at(0).rule.values(),
                 (QStringList{u"BOSCH"_s, u"A;B"_s, QString()}));
    }

    // Each row breaks one rule of the file format. They cover no header, an unknown operator, an
    // unknown join and too few values for between. They also cover a group or quote left open and
    // text after the root group ends.
    void fileTextRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no header") << u"group and\nend\n"_s;
        QTest::newRow("unknown operator") << u"b2b-filter 1\ngroup and\ncondition \"A\" roughly "
                                             "\"1\"\nend\n"_s;
        QTest::newRow("values missing") << u"b2b-filter 1\ngroup and\ncondition \"A\" between "
                                           "\"1\"\nend\n"_s;
        QTest::newRow("group not closed") << u"b2b-filter 1\ngroup and\n"_s;
        QTest::newRow("quote not closed") << u"b2b-filter 1\ngroup and\ncondition \"A equal\n"
                                             "end\n"_s;
        QTest::newRow("after the root") << u"b2b-filter 1\ngroup and\nend\ngroup or\nend\n"_s;
        QTest::newRow("unknown join") << u"b2b-filter 1\ngroup xor\nend\n"_s;
    }

    void fileTextRefused()
    {
        QFETCH(QString, text);
        // fromText gives an empty optional for each of these rather than a partial tree.
        QVERIFY(!FilterTree::fromText(text));
    }

    // Built in the dialog, saved, opened again in another dialog: the same
    // filter, and the grid applies it.
    void savedFilterOpensAgain()
    {
        // The directory and the files written into it are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"stok.flt"_s);
        // The scripted service supplies the paths that the save and open steps receive. It also
        // records titles, suggested names and messages, which are checked below.
        dialogs::ScriptedDialogService service;
        dialogs::ScopedDialogService installed(service);

        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"MARKA"_s, u"FIYATI"_s});
        for (const auto &[brand, price] : {std::pair{u"BOSCH"_s, 10.0},
                                           {u"MANN"_s, 25.0},
                                           {u"VALEO"_s, 12.0},
                                           {u"BOSCH"_s, 40.0}}) {
            // The price goes in as a double in EditRole, so the filter compares numbers; brands
            // are plain text items.
            auto *priceItem = new QStandardItem;
            priceItem->setData(price, Qt::EditRole);
            model.appendRow({new QStandardItem(brand), priceItem});
        }
        DataGrid grid;
        grid.setSourceModel(&model);
        grid.setColumns({GridColumn{.field = u"MARKA"_s, .caption = u"Marka"_s},
                         GridColumn{.field = u"FIYATI"_s, .caption = u"Fiyat"_s}});

        // The dialog builds a root Or of "MARKA in MANN, VALEO" and an And group holding "FIYATI
        // greater 30". Making the root current before addGroup decides where the new group goes.
        // The root ends with two children, as checked after reopening.
        FilterBuilderDialog first({{u"MARKA"_s, u"Marka"_s}, {u"FIYATI"_s, u"Fiyat"_s}}, {});
        first.setJoin(first.rootItem(), FilterJoin::Or);
        first.setCondition(first.addCondition(),
                           FilterRule(u"MARKA"_s, ListOperator::In, {u"MANN"_s, u"VALEO"_s}));
        first.treeWidget()->setCurrentItem(first.rootItem());
        QTreeWidgetItem *group = first.addGroup();
        first.setJoin(group, FilterJoin::And);
        first.setCondition(first.addCondition(),
                           FilterRule(u"FIYATI"_s, FilterOperator::Greater, {u"30"_s}));
        // A row added and taken away again leaves nothing behind.
        first.addCondition();
        first.removeCurrentRow();
        // The answer must be queued before saveFilter, which takes its path from the service.
        service.answerSaveFile(path);
        first.saveFilter();
        // The save request's title and suggested file name are read back from what the service
        // recorded.
        QCOMPARE(service.requests().constLast().title, u"Geçerli filtreyi kaydet"_s);
        QCOMPARE(service.requests().constLast().suggestedName, u"isimsiz.flt"_s);

        FilterBuilderDialog second({{u"MARKA"_s, u"Marka"_s}, {u"FIYATI"_s, u"Fiyat"_s}}, {});
        service.answerOpenFile(path);
        second.openFilter();
        QCOMPARE(service.requests().constLast().title, u"Filtre aç"_s);
        // Comparing file texts shows the reopened tree equals the one built in the first dialog.
        QCOMPARE(second.tree().toText(), first.tree().toText());
        QCOMPARE(second.rootItem()->childCount(), 2);

        // MANN 25 and VALEO 12 pass the list, and BOSCH 40 passes the price above 30. BOSCH 10
        // fails both, so 3 of 4 rows remain. The And group with its single condition shows without
        // parentheses.
        grid.setFilterTree(second.tree());
        QCOMPARE(grid.rowCount(), 3); // MANN, VALEO and the BOSCH of 40
        QCOMPARE(grid.filterText(),
                 u"[Marka] içinde olan ('MANN', 'VALEO') VEYA [Fiyat] büyük '30'"_s);
        // The filter bar shows exactly the grid's filter text.
        QCOMPARE(grid.filterBar()->filterText(), grid.filterText());
        // clearFilters brings back all 4 rows and leaves the grid's tree empty.
        grid.clearFilters();
        QCOMPARE(grid.rowCount(), 4);
        QVERIFY(grid.filterTree().isEmpty());

        // A file that is no filter is refused with the builder's own words.
        QFile other(dir.filePath(u"bozuk.flt"_s));
        // This file has no header line, so it is refused. The dialog reports the message and keeps
        // its earlier tree, still with two root children.
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("group and\n");
        other.close();
        service.answerOpenFile(other.fileName());
        second.openFilter();
        QCOMPARE(service.messages().constLast(), u"Kaynaktan filtrelenemiyor"_s);
        QCOMPARE(second.rootItem()->childCount(), 2);
        // Every answer queued on the service must have been taken by a request.
        QVERIFY(service.allAnswersUsed());
    }

    // The grid tests periods against the date it is given.
    void gridUsesTheGivenToday()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"TARIH"_s});
        // The dates are 11 March, 12 March and 3 February 2025, in source rows 0, 1 and 2.
        for (const QVariant &date : {day(2025, 3, 11), day(2025, 3, 12), day(2025, 2, 3)}) {
            auto *item = new QStandardItem;
            item->setData(date, Qt::EditRole);
            model.appendRow(item);
        }
        DataGrid grid;
        grid.setSourceModel(&model);
        QDate today = kToday;
        // The proxy reads today through a function. The lambda captures the local by reference, so
        // changing it changes what the proxy is given.
        grid.proxy()->setToday([&today] { return today; });
        // With today 12 March, Yesterday keeps only 11 March, source row 0.
        grid.setFilterTree(FilterTree(rule(u"TARIH"_s, DatePeriod::Yesterday)));
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.sourceRow(0), 0);
        // With today 4 February, Yesterday keeps only 3 February, source row 2. setToday is called
        // again before the grid is checked.
        today = QDate(2025, 2, 4);
        grid.proxy()->setToday([&today] { return today; });
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.sourceRow(0), 2);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// provides the meta-object for this Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(tst_FilterTree)
#include "tst_filtertree.moc"
