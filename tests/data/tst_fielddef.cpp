/*
 * Checks the field and parameter declaration parsers against written declarations. Each row of
 * fields_data gives one declaration and the type, size, precision, scale, read-only flag and
 * display pattern that parseFieldList must produce for it. The rows of malformed_data must make
 * the parser throw std::invalid_argument. parameters covers a semicolon-separated list whose
 * entries may end in a direction word.
 */
#include "data/fielddef.h"

#include <QTest>

using namespace b2b;
using sql::FieldType;

class tst_FieldDef : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("pattern");
        // An identity declaration parses as a read-only integer field with no size, precision or
        // scale.
        QTest::newRow("identity") << "ID identity" << int(FieldType::Integer) << 0 << 0 << 0 << true
                                  << "";
        // With no length given, a text field is expected to get size 20.
        QTest::newRow("text default length")
            << "SEMBOL text" << int(FieldType::Text) << 20 << 0 << 0 << false << "";
        QTest::newRow("byte text read-only")
            << "MIKTAR bytetext(20) ro" << int(FieldType::ByteText) << 20 << 0 << 0 << true << "";
        // The quoted text becomes the display format without its quotes. decimal(18,4) fills
        // precision and scale but leaves size at 0.
        QTest::newRow("decimal with pattern")
            << "TUTAR decimal(18,4) \"#,##0.00 TL\"" << int(FieldType::Decimal) << 0 << 18 << 4
            << false << "#,##0.00 TL";
        // The calc flag makes the field read-only, as ro does in the byte text row.
        QTest::newRow("calculated") << "TOTAL float calc \"#.00 TL\"" << int(FieldType::Float) << 0
                                    << 0 << 0 << true << "#.00 TL";
    }

    void fields()
    {
        QFETCH(QString, declaration);
        const QList<data::FieldDef> parsed = data::parseFieldList(declaration);
        // Each declaration names a single field, so exactly one entry must come back before
        // first() is used.
        QCOMPARE(parsed.size(), 1);
        const data::FieldDef &f = parsed.first();
        // QTEST compares each value with the current row's column of that name. The type enum is
        // cast to int to match the int column.
        QTEST(int(f.type.type), "type");
        QTEST(f.type.size, "size");
        QTEST(f.type.precision, "precision");
        QTEST(f.type.scale, "scale");
        QTEST(f.readOnly, "readOnly");
        QTEST(f.displayFormat, "pattern");
    }

    void parameters()
    {
        // The words return and inout set the direction. The middle entry has no direction word and
        // is expected to be Input.
        const auto params = data::parseParamList(
            u"@RETURN_VALUE int return; @fiyat decimal(18,6); @RETURNID int inout");
        QCOMPARE(params.size(), 3);
        QCOMPARE(params[0].direction, sql::ParamDirection::ReturnValue);
        QCOMPARE(params[1].type, sql::TypeInfo::decimal(18, 6));
        QCOMPARE(params[1].direction, sql::ParamDirection::Input);
        QCOMPARE(params[2].direction, sql::ParamDirection::InputOutput);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("declaration");
        // The next three rows show what is rejected: decimal needs both precision and scale,
        // readonly is refused though ro is accepted, and a name without a type is refused.
        QTest::newRow("unknown type") << "X money";
        QTest::newRow("decimal without scale") << "X decimal(18)";
        QTest::newRow("unknown flag") << "X int readonly";
        QTest::newRow("no type") << "X";
    }

    void malformed()
    {
        QFETCH(QString, declaration);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data::parseFieldList(declaration));
    }
};

QTEST_GUILESS_MAIN(tst_FieldDef)
#include "tst_fielddef.moc"
