// The sort keys a grid column keeps: the order they give (Turkish letters,
// numbers by value, dates by time, blanks first), the distinct values of
// the drop-down, and the grid's sort following rows that change or come in.

#include "data/sql/decimal.h"
#include "widgets/columnsortkeys.h"
#include "widgets/datagrid.h"
#include "widgets/gridfilterproxy.h"
#include "widgets/gridview.h"

#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::widgets;

namespace {

ColumnSortKeys keysOf(const QVariantList &values)
{
    return ColumnSortKeys(int(values.size()), [&values](int row) { return values[row]; });
}

// The values in the order the keys put them (a stable sort, as the grid's).
QVariantList sorted(const QVariantList &values)
{
    const ColumnSortKeys keys = keysOf(values);
    QList<int> rows;
    for (int row = 0; row < values.size(); ++row)
        rows.append(row);
    std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) { return keys.less(a, b); });
    QVariantList ordered;
    for (int row : std::as_const(rows))
        ordered.append(values[row]);
    return ordered;
}

QVariant decimal(const char *text)
{
    return QVariant::fromValue(sql::Decimal::fromString(QString::fromLatin1(text)));
}

QVariant at(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

} // namespace

class tst_ColumnSortKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sql::registerDecimalMetaType(); }

    void order_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("expected");

        QTest::newRow("Turkish letters, blanks first")
            << QVariantList{u"İpek"_s, u"Dere"_s,  QVariant(), u"Çınar"_s, u"Ilgaz"_s,
                            u"Cam"_s,  u"Ördek"_s, u"Oda"_s,   QString()}
            << QVariantList{QVariant(), QString(), u"Cam"_s, u"Çınar"_s, u"Dere"_s,
                            u"Ilgaz"_s, u"İpek"_s, u"Oda"_s, u"Ördek"_s};
        QTest::newRow("lower-case dotless and dotted i")
            << QVariantList{u"iğne"_s, u"ılık"_s, u"çay"_s, u"cep"_s}
            << QVariantList{u"cep"_s, u"çay"_s, u"ılık"_s, u"iğne"_s};
        QTest::newRow("numbers by value, not by text")
            << QVariantList{10, decimal("2.50"), QVariant(), 100, 9.75, -3, qlonglong(1) << 40}
            << QVariantList{QVariant(), -3, decimal("2.50"), 9.75, 10, 100, qlonglong(1) << 40};
        QTest::newRow("dates by time")
            << QVariantList{at(2024, 1, 2), at(2023, 12, 31, 23), QVariant(), at(2024, 1, 2, 1)}
            << QVariantList{QVariant(), at(2023, 12, 31, 23), at(2024, 1, 2), at(2024, 1, 2, 1)};
        QTest::newRow("equal texts keep their order")
            << QVariantList{u"B"_s, 1, u"A"_s, u"B"_s} << QVariantList{1, u"A"_s, u"B"_s, u"B"_s};
    }

    void order()
    {
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, expected);
        QCOMPARE(sorted(values), expected);
    }

    void distinctValuesInOrder_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QList<int>>("firstRows");
        QTest::newRow("texts") << QVariantList{u"VAR"_s, QVariant(),   u"YOK"_s,
                                               u"VAR"_s, u"SINIRLI"_s, u"YOK"_s}
                               << QList<int>{4, 0, 2};
        // 12.50 as a decimal and 12.5 as a double are one value.
        QTest::newRow("numbers") << QVariantList{decimal("12.50"), 3, 12.5, QVariant(), 3}
                                 << QList<int>{1, 0};
        QTest::newRow("only blanks") << QVariantList{QVariant(), QVariant()} << QList<int>{};
    }

    void distinctValuesInOrder()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, firstRows);
        const std::vector<int> rows = keysOf(values).firstRowOfEachValue();
        QCOMPARE(QList<int>(rows.begin(), rows.end()), firstRows);
    }

    void updateTakesOnlyWhatFits()
    {
        QVariantList values{u"Cam"_s, u"Dere"_s, u"Çınar"_s};
        ColumnSortKeys keys = keysOf(values);
        // A text the column holds has its place already.
        QVERIFY(keys.update(0, u"Dere"_s));
        QCOMPARE(keys.compare(0, 1), 0);
        QVERIFY(keys.less(2, 0));
        QVERIFY(keys.update(1, QVariant()));
        QVERIFY(keys.isBlank(1));
        QVERIFY(keys.less(1, 2));
        // A new text has no place among the others: the keys are read again.
        QVERIFY(!keys.update(0, u"Ayva"_s));

        ColumnSortKeys numbers = keysOf({1, 2});
        QVERIFY(numbers.update(0, 5));
        QVERIFY(numbers.less(1, 0));
        QVERIFY(!numbers.update(0, u"beş"_s));
        QVERIFY(!numbers.update(7, 1));
    }

    // The grid sorts by the kept keys, which follow the rows: a new row is
    // sorted in by its own value, a changed one moves.
    void gridSortFollowsChangedAndNewRows()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"ADI"_s});
        for (const QString &name : {u"Dere"_s, u"Cam"_s, u"İpek"_s})
            model.appendRow(new QStandardItem(name));
        DataGrid grid;
        grid.setSourceModel(&model);
        grid.view()->sortByColumn(0, Qt::AscendingOrder);
        auto shown = [&grid, &model] {
            QStringList names;
            for (int row = 0; row < grid.rowCount(); ++row)
                names.append(model.item(grid.sourceRow(row))->text());
            return names;
        };
        QCOMPARE(shown(), (QStringList{u"Cam"_s, u"Dere"_s, u"İpek"_s}));

        model.appendRow(new QStandardItem(u"Çınar"_s));
        model.appendRow(new QStandardItem(u"Ilgaz"_s));
        QCOMPARE(shown(), (QStringList{u"Cam"_s, u"Çınar"_s, u"Dere"_s, u"Ilgaz"_s, u"İpek"_s}));

        model.item(1)->setText(u"Zeytin"_s); // "Cam", a text the column did not hold
        QCOMPARE(shown(), (QStringList{u"Çınar"_s, u"Dere"_s, u"Ilgaz"_s, u"İpek"_s, u"Zeytin"_s}));
        model.item(0)->setText(u"Ilgaz"_s); // "Dere", to a text it holds
        QCOMPARE(shown(),
                 (QStringList{u"Çınar"_s, u"Ilgaz"_s, u"Ilgaz"_s, u"İpek"_s, u"Zeytin"_s}));

        // The drop-down reads the same keys.
        QStringList distinct;
        for (const GridFilterProxy::DistinctValue &value : grid.proxy()->distinctValues(0))
            distinct.append(value.shown);
        QCOMPARE(distinct, (QStringList{u"Çınar"_s, u"Ilgaz"_s, u"İpek"_s, u"Zeytin"_s}));

        model.removeRow(3); // "Çınar"
        QCOMPARE(shown(), (QStringList{u"Ilgaz"_s, u"Ilgaz"_s, u"İpek"_s, u"Zeytin"_s}));
    }
};

QTEST_MAIN(tst_ColumnSortKeys)
#include "tst_columnsortkeys.moc"
