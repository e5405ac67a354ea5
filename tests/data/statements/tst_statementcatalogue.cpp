// The statement catalogue: every entry is there once, says what binds it to
// the dealer in names it really has, and is told apart from every other
// entry, in the data layer's form and in the form the SQL Server backend
// sends; and the matching of a text against a pattern.

#include "data/fielddef.h"
#include "data/statements/lookup.h"
#include "data/tds/parametermarkers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Registering Shape lets shapesThatDoNotFit_data declare it as a QTest column and lets
// shapesThatDoNotFit read it back with QFETCH.
Q_DECLARE_METATYPE(b2b::statements::Shape)

namespace b2b {

using statements::Form;
using statements::Id;
using statements::Pattern;
using statements::Shape;

namespace {

// The count covers every id from 0 through OwnerOfInvoice, so the tests rely on ids being dense
// from zero with OwnerOfInvoice last; everyEntryOnce then checks that the catalogue holds exactly
// this many entries.
constexpr int kEntryCount = int(Id::OwnerOfInvoice) + 1;

// The shapes that fill an entry's run-time parts: two markers for a list,
// every field of a row update, and the first and the last of each choice.
QList<Shape> shapesOf(const statements::Statement &entry)
{
    // A default Shape has no list length, no assigned fields and no alternatives, which render
    // refuses for a text with a list, a row update or a choice (see shapesThatDoNotFit), so each
    // part the text has must be filled below.
    Shape shape;
    // Two markers, as in the "list" row of matching_data, where {list K} becomes :K1,:K2.
    if (entry.text.contains(u"{list "))
        shape.listLength = 2;
    // Every field the row update offers is assigned, so no offered field goes untried.
    if (entry.text.contains(u"{set "))
        shape.assigned = statements::rowUpdate(entry.id).fields;
    // A choice is a brace group with a bar inside, e.g. {A=:A|A IS NULL}; {list ...} and {set ...}
    // have no bar and are not counted. The static regex is compiled once for all entries.
    static const QRegularExpression choice(u"\\{[^}]*\\|[^}]*\\}"_s);
    const qsizetype choices = entry.text.count(choice);
    // A text without a choice has exactly one way to render.
    if (choices == 0)
        return {shape};
    // The copy is taken before alternatives are set, so both shapes share the same list length and
    // fields.
    Shape last = shape;
    // Choices are indexed from zero and 2 is already out of range for a two-way choice (see
    // shapesThatDoNotFit), so 0 in every slot and 1 in every slot cover both ways of each two-way
    // choice.
    shape.alternatives = QList<int>(choices, 0);
    last.alternatives = QList<int>(choices, 1);
    return {shape, last};
}

} // namespace

// Qt Test runs each private slot as a test; a slot named X_data supplies the rows that X reads
// with QFETCH.
class TestStatementCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyEntryOnce()
    {
        // The catalogue holds exactly one entry per id, no more and no fewer.
        QCOMPARE(statements::catalogue().size(), kEntryCount);
        QSet<QString> names;
        for (int value = 0; value < kEntryCount; ++value) {
            const statements::Statement &entry = statements::statement(Id(value));
            // Looking up an id must give the entry that carries that same id, so catalogue order
            // and the enum cannot drift apart.
            QCOMPARE(int(entry.id), value);
            // A repeated name fails with that name as the message.
            QVERIFY2(!names.contains(entry.name), qPrintable(entry.name));
            names.insert(entry.name);
        }
    }

    // One row per catalogue entry, named after it; the id travels as an int and each test turns it
    // back with Id(id).
    void entries_data()
    {
        QTest::addColumn<int>("id");
        for (const statements::Statement &entry : statements::catalogue())
            QTest::newRow(qPrintable(entry.name)) << int(entry.id);
    }

    // A dealer's entry names what binds each of its dealer's values, and
    // only names it has; every other entry binds nothing.
    void entries()
    {
        QFETCH(int, id);
        const statements::Statement &entry = statements::statement(Id(id));
        // Dealer scope and a non-empty bound list go together: a dealer entry without bindings
        // fails, and so does any other entry with one.
        QCOMPARE(entry.scope == statements::Scope::Dealer, !entry.bound.isEmpty());

        QStringList names;
        if (entry.procedure) {
            // A procedure's names come from its declared parameter list, reduced by bareName to
            // the form that bound names use.
            const sql::ParameterList declared(data::parseParamList(entry.parameters));
            for (const sql::Parameter &parameter : declared.items())
                names.append(sql::ParameterList::bareName(parameter.spec.name).toString());
        } else {
            // A statement's names are the markers found when each rendered shape is matched
            // against the entry's own pattern; the shape reported back must be the one that was
            // rendered.
            for (const Shape &shape : shapesOf(entry)) {
                const QString text = statements::text(entry.id, shape);
                const std::optional<statements::Match> match =
                    Pattern(entry.text).match(text, Form::Client);
                QVERIFY(match);
                QCOMPARE(match->shape, shape);
                names += match->markers;
            }
        }
        // Each bound name must appear among the collected names, ignoring letter case, so a
        // binding to a name the entry does not have fails.
        for (const statements::Bound &bound : entry.bound)
            QVERIFY2(names.contains(bound.name, Qt::CaseInsensitive), qPrintable(bound.name));
    }

    // Every text is found as its own entry, whichever way the backend sends
    // it: as the data layer wrote it, with "@NAME" variables, and with an
    // empty text as a constant in place of a marker.
    void everyTextIsFoundAsItsEntry()
    {
        QFETCH(int, id);
        const statements::Statement &entry = statements::statement(Id(id));
        if (entry.procedure) {
            // A procedure is found by its upper-cased name and must be the catalogue's own entry,
            // not a copy; its name alone must not also pass as a statement text.
            QCOMPARE(statements::findProcedure(entry.text.toUpper()), &entry);
            QVERIFY(!statements::findStatement(entry.text, Form::Client));
            return;
        }
        for (const Shape &shape : shapesOf(entry)) {
            const QString text = statements::text(entry.id, shape);
            // The client form is the text exactly as render produced it; the entry and the shape
            // must both come back.
            const auto client = statements::findStatement(text, Form::Client);
            QVERIFY(client);
            QCOMPARE(client->statement, &entry);
            QCOMPARE(client->match.shape, shape);

            // The server form rewrites markers as @NAME variables; the entry and the marker list
            // must be the same as for the client form, with no empty texts.
            const auto server =
                statements::findStatement(tds::toServerParameters(text), Form::Server);
            QVERIFY(server);
            QCOMPARE(server->statement, &entry);
            QCOMPARE(server->match.markers, client->match.markers);
            QVERIFY(server->match.emptyTexts.isEmpty());
            // A server text may be found in client form only when the statement has no markers.
            QVERIFY(!statements::findStatement(tds::toServerParameters(text), Form::Client)
                    || client->match.markers.isEmpty());

            if (client->match.markers.isEmpty())
                continue;
            // The last marker is sent as an empty text constant instead of a variable; the match
            // must still find the entry and report exactly that marker in emptyTexts.
            const QString emptied = client->match.markers.constLast();
            const auto withConstant =
                statements::findStatement(tds::toServerParameters(text, {emptied}), Form::Server);
            QVERIFY(withConstant);
            QCOMPARE(withConstant->statement, &entry);
            QCOMPARE(withConstant->match.emptyTexts, QStringList{emptied});
        }
    }

    // Same rows as entries, one per catalogue entry.
    void everyTextIsFoundAsItsEntry_data() { entries_data(); }

    void matching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QStringList>("markers");

        const QString select = u"SELECT * FROM CARI WHERE KOD=:CODE"_s;
        QTest::newRow("as written") << select << select << false << true << QStringList{u"CODE"_s};
        // White space between tokens may differ in amount and kind, including line breaks and
        // tabs, at either end too.
        QTest::newRow("other white space")
            << select << u"  SELECT *\r\n\tFROM CARI  WHERE KOD = :CODE "_s << false << true
            << QStringList{u"CODE"_s};
        // Anything after the pattern's end, with or without a separator, makes the text differ
        // from the entry.
        QTest::newRow("statement appended")
            << select << select + u"; DELETE FROM SIPARIS"_s << false << false << QStringList();
        QTest::newRow("statement appended without ;")
            << select << select + u" DELETE FROM SIPARIS"_s << false << false << QStringList();
        QTest::newRow("condition appended")
            << select << select + u" OR 1=1"_s << false << false << QStringList();
        QTest::newRow("comment appended")
            << select << select + u" -- x"_s << false << false << QStringList();
        // A comment anywhere is refused, not skipped.
        QTest::newRow("comment inside") << select << u"SELECT * /* x */ FROM CARI WHERE KOD=:CODE"_s
                                        << false << false << QStringList();
        // Words must keep their letter case, while a marker's case is free (see "marker in another
        // letter case") and is reported in the pattern's spelling.
        QTest::newRow("letter case of a word")
            << select << u"select * FROM CARI WHERE KOD=:CODE"_s << false << false << QStringList();
        QTest::newRow("another marker")
            << select << u"SELECT * FROM CARI WHERE KOD=:KOD"_s << false << false << QStringList();
        QTest::newRow("marker in another letter case")
            << select << u"SELECT * FROM CARI WHERE KOD=:code"_s << false << true
            << QStringList{u"CODE"_s};
        // A literal pasted where the pattern has a marker is refused.
        QTest::newRow("value pasted for a marker")
            << select << u"SELECT * FROM CARI WHERE KOD='120.01'"_s << false << false
            << QStringList();
        QTest::newRow("a prefix only")
            << select << u"SELECT * FROM CARI"_s << false << false << QStringList();

        // Numbers compare by value, so 01201.00 equals 1201 but 1202 does not; the double space in
        // the pattern shows white space is not compared.
        const QString numbers = u"select * from GRUP WHERE  TIP=1201"_s;
        QTest::newRow("number as written") << numbers << numbers << false << true << QStringList();
        QTest::newRow("number written otherwise")
            << numbers << u"select * from GRUP WHERE TIP=01201.00"_s << false << true
            << QStringList();
        QTest::newRow("another number")
            << numbers << u"select * from GRUP WHERE TIP=1202"_s << false << false << QStringList();
        // Text literals compare exactly: their kind (with or without N), their letter case and
        // their content.
        const QString texts = u"SELECT 1 FROM T WHERE A='S' AND B=N'İ'"_s;
        QTest::newRow("texts as written") << texts << texts << false << true << QStringList();
        QTest::newRow("a text of another kind")
            << texts << u"SELECT 1 FROM T WHERE A=N'S' AND B=N'İ'"_s << false << false
            << QStringList();
        QTest::newRow("another text") << texts << u"SELECT 1 FROM T WHERE A='s' AND B=N'İ'"_s
                                      << false << false << QStringList();
        // Closing a quote early and adding a condition leaves extra tokens, so the text is
        // refused.
        QTest::newRow("a quote closed early")
            << texts << u"SELECT 1 FROM T WHERE A='S' AND B=N'İ' OR ''=''"_s << false << false
            << QStringList();

        // Every use of a list must have the same length, numbered from 1 without gaps and holding
        // markers only; the markers are reported once each, K1 and K2.
        const QString list = u"SELECT ID FROM STOK WHERE KOD IN ({list K}) OR OEM IN ({list K})"_s;
        QTest::newRow("list")
            << list << u"SELECT ID FROM STOK WHERE KOD IN (:K1,:K2) OR OEM IN (:K1, :K2)"_s << false
            << true << QStringList{u"K1"_s, u"K2"_s};
        QTest::newRow("lists of two lengths")
            << list << u"SELECT ID FROM STOK WHERE KOD IN (:K1,:K2) OR OEM IN (:K1)"_s << false
            << false << QStringList();
        QTest::newRow("list with a gap")
            << list << u"SELECT ID FROM STOK WHERE KOD IN (:K1,:K3) OR OEM IN (:K1,:K3)"_s << false
            << false << QStringList();
        QTest::newRow("list with a value")
            << list << u"SELECT ID FROM STOK WHERE KOD IN (:K1,'X') OR OEM IN (:K1,'X')"_s << false
            << false << QStringList();

        // Offered fields may come in any order, each at most once, each from its own marker, and
        // at least one; markers are reported in text order, here B, A and then KEY__.
        const QString update = u"UPDATE T SET {set A,B} WHERE ID=:KEY__"_s;
        QTest::newRow("fields in their order")
            << update << u"UPDATE T SET B=:B,A=:A WHERE ID=:KEY__"_s << false << true
            << QStringList{u"B"_s, u"A"_s, u"KEY__"_s};
        QTest::newRow("a field not offered")
            << update << u"UPDATE T SET C=:C WHERE ID=:KEY__"_s << false << false << QStringList();
        QTest::newRow("a field twice") << update << u"UPDATE T SET A=:A,A=:A WHERE ID=:KEY__"_s
                                       << false << false << QStringList();
        QTest::newRow("a field from another's marker")
            << update << u"UPDATE T SET A=:B WHERE ID=:KEY__"_s << false << false << QStringList();
        QTest::newRow("a field from an expression")
            << update << u"UPDATE T SET A=A+1 WHERE ID=:KEY__"_s << false << false << QStringList();
        QTest::newRow("no field") << update << u"UPDATE T SET WHERE ID=:KEY__"_s << false << false
                                  << QStringList();

        // The text must follow one side of the choice; only the markers of the side taken are
        // reported.
        const QString choice = u"UPDATE T SET X=1 WHERE ID=:ID AND {A=:A|A IS NULL}"_s;
        QTest::newRow("first choice") << choice << u"UPDATE T SET X=1 WHERE ID=:ID AND A=:A"_s
                                      << false << true << QStringList{u"ID"_s, u"A"_s};
        QTest::newRow("second choice") << choice << u"UPDATE T SET X=1 WHERE ID=:ID AND A IS NULL"_s
                                       << false << true << QStringList{u"ID"_s};
        QTest::newRow("neither choice") << choice << u"UPDATE T SET X=1 WHERE ID=:ID AND 1=1"_s
                                        << false << false << QStringList();

        // In server form a marker is @NAME; a marker used twice is reported once.
        const QString twice = u"SELECT 1 FROM T WHERE A=:A OR B=:A"_s;
        QTest::newRow("server variables") << twice << u"SELECT 1 FROM T WHERE A=@A OR B=@A"_s
                                          << true << true << QStringList{u"A"_s};
        // An empty text N'' may stand for a marker only if it stands in every place that marker is
        // used.
        QTest::newRow("server empty text") << twice << u"SELECT 1 FROM T WHERE A=N'' OR B=N''"_s
                                           << true << true << QStringList{u"A"_s};
        QTest::newRow("server empty text once only")
            << twice << u"SELECT 1 FROM T WHERE A=N'' OR B=@A"_s << true << false << QStringList();
        QTest::newRow("server text not empty")
            << twice << u"SELECT 1 FROM T WHERE A=N'x' OR B=N'x'"_s << true << false
            << QStringList();
        // Each form accepts only its own marker syntax, and @@A is not taken as a variable.
        QTest::newRow("server markers in the client")
            << twice << u"SELECT 1 FROM T WHERE A=@A OR B=@A"_s << false << false << QStringList();
        QTest::newRow("client markers on the server")
            << twice << u"SELECT 1 FROM T WHERE A=:A OR B=:A"_s << true << false << QStringList();
        QTest::newRow("system function for a variable")
            << twice << u"SELECT 1 FROM T WHERE A=@@A OR B=@@A"_s << true << false << QStringList();
    }

    void matching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, server);
        QFETCH(bool, matches);
        QFETCH(QStringList, markers);
        // The server column picks the form the text is read in.
        const auto match = Pattern(pattern).match(text, server ? Form::Server : Form::Client);
        QCOMPARE(match.has_value(), matches);
        // The marker list is compared only for rows that match; rows that do not match list none.
        if (match)
            QCOMPARE(match->markers, markers);
    }

    void shapesThatDoNotFit_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Shape>("shape");
        // Shape's brace order is list length, assigned fields, alternatives; each row leaves a
        // part unfilled or fills it wrongly, and render must throw std::invalid_argument.
        QTest::newRow("list of none") << u"IN ({list K})"_s << Shape{};
        QTest::newRow("no field") << u"SET {set A,B}"_s << Shape{};
        QTest::newRow("field not offered") << u"SET {set A,B}"_s << Shape{0, {u"C"_s}, {}};
        QTest::newRow("field twice") << u"SET {set A,B}"_s << Shape{0, {u"A"_s, u"A"_s}, {}};
        QTest::newRow("no choice") << u"WHERE {A=:A|A IS NULL}"_s << Shape{};
        QTest::newRow("choice out of range") << u"WHERE {A=:A|A IS NULL}"_s << Shape{0, {}, {2}};
        // An opening brace without its closing one is refused even though the shape needs nothing.
        QTest::newRow("unclosed slot") << u"WHERE {A=:A"_s << Shape{};
    }

    void shapesThatDoNotFit()
    {
        QFETCH(QString, pattern);
        QFETCH(Shape, shape);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, statements::render(pattern, shape));
    }

    void orderNumbersOfOneCustomerOnly()
    {
        // The dash keeps customer 1's numbers apart from customer 12's.
        QCOMPARE(statements::orderNumberPrefix(1), u"B2B-1-"_s);
        // "B2B-12-" and "B2B-1-" differ at the sixth character, '2' against '-', so a prefix
        // search for customer 1 never picks up customer 12's numbers.
        QVERIFY(!statements::orderNumberPrefix(12).startsWith(statements::orderNumberPrefix(1)));
        // The lock resource is built from the customer number with no trailing dash.
        QCOMPARE(statements::orderLockResource(12), u"B2B-FISNO-12"_s);
    }
};

} // namespace b2b

QTEST_GUILESS_MAIN(b2b::TestStatementCatalogue)
#include "tst_statementcatalogue.moc"
