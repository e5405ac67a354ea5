// The gateway's rules without a socket: what a dealer's session may run,
// given as the SQL Server backend sends it, and what it may not.

#include "data/sql/decimal.h"
#include "data/statements/lookup.h"
#include "gateway/rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(b2b::gateway::ClientCall)

namespace b2b {

using gateway::ClientCall;
using gateway::ClientValue;
using statements::Id;

namespace {

constexpr qint64 kDealerId = 1;
constexpr qint64 kOtherId = 2;

gateway::Dealer dealer()
{
    gateway::Dealer own;
    own.id = kDealerId;
    own.code = u"120.01"_s;
    own.loginCode = u"120.01"_s;
    own.name = u"ÖZGÜR OTO"_s;
    own.group1 = 5;
    own.group5 = 7;
    return own;
}

// The ERP's answer to the look-ups: rows 10 to 19 are the dealer's, 20 to
// 29 another customer's, the rest do not exist.
std::optional<qint64> owner(const QVariant &id)
{
    const qint64 key = id.toLongLong();
    if (key >= 10 && key < 20)
        return kDealerId;
    if (key >= 20 && key < 30)
        return kOtherId;
    return std::nullopt;
}

ClientValue value(const QString &name, const QVariant &value)
{
    return {name, value, std::nullopt, false};
}

// A catalogue statement as the backend sends it: "@NAME" for each marker.
QString server(Id id, const statements::Shape &shape = {})
{
    return statements::text(id, shape).replace(u':', u'@');
}

} // namespace

class TestGatewayRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void admission_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<bool>("admitted");

        const auto statement = [](const QString &text, const QList<ClientValue> &values) {
            return ClientCall{false, text, values};
        };
        const auto procedure = [](const QString &name, const QList<ClientValue> &values) {
            return ClientCall{true, name, values};
        };
        const QString customer = server(Id::CustomerByCode);
        QTest::newRow("own row") << statement(customer, {value(u"CODE"_s, u"120.01"_s)}) << true;
        QTest::newRow("another customer's row")
            << statement(customer, {value(u"CODE"_s, u"120.02"_s)}) << false;
        QTest::newRow("row of an empty code")
            << statement(u"Select * from CARI where KOD=N''"_s, {}) << false;
        QTest::newRow("every customer") << statement(u"SELECT * FROM CARI"_s, {}) << false;
        QTest::newRow("a statement appended")
            << statement(customer + u"; DELETE FROM SIPARIS"_s, {value(u"CODE"_s, u"120.01"_s)})
            << false;
        QTest::newRow("a condition appended")
            << statement(customer + u" OR 1=1"_s, {value(u"CODE"_s, u"120.01"_s)}) << false;
        QTest::newRow("no value for a marker") << statement(customer, {}) << false;

        const QString count = server(Id::BasketCount);
        QTest::newRow("own basket") << statement(count, {value(u"PAR"_s, 1)}) << true;
        QTest::newRow("own basket, ID as a decimal") << statement(
            count, {value(u"PAR"_s, QVariant::fromValue(sql::Decimal::fromString(u"1.00")))})
                                                     << true;
        QTest::newRow("another's basket") << statement(count, {value(u"PAR"_s, 2)}) << false;
        QTest::newRow("basket by ID as a text")
            << statement(count, {value(u"PAR"_s, u"1"_s)}) << false;
        QTest::newRow("basket of no customer")
            << statement(count, {value(u"PAR"_s, QVariant())}) << false;
        QTest::newRow("shared data") << statement(server(Id::Brands), {}) << true;
        QTest::newRow("a session statement as a request")
            << statement(server(Id::CommitTransaction), {}) << false;
        QTest::newRow("a look-up of the gateway's")
            << statement(server(Id::OwnerOfOrder), {value(u"ID"_s, 10)}) << false;
        QTest::newRow("the embedded database's")
            << statement(server(Id::EmbeddedErpTables), {}) << false;

        QTest::newRow("lines of an own order")
            << statement(server(Id::OrderLines), {value(u"ID"_s, 10)}) << true;
        QTest::newRow("lines of another's order")
            << statement(server(Id::OrderLines), {value(u"ID"_s, 20)}) << false;
        QTest::newRow("lines of no order")
            << statement(server(Id::OrderLines), {value(u"ID"_s, 40)}) << true;
        QTest::newRow("lines of a NULL order")
            << statement(server(Id::OrderLines), {value(u"ID"_s, QVariant())}) << true;
        QTest::newRow("comment on another's order line")
            << statement(server(Id::OrderLineComment), {value(u"AC"_s, u"x"_s), value(u"ID"_s, 21)})
            << false;
        QTest::newRow("own basket line posted")
            << statement(server(Id::BasketRowUpdate, {0, {u"ONAY"_s}, {}}),
                         {value(u"ONAY"_s, 1), value(u"KEY__"_s, 11)})
            << true;
        QTest::newRow("another's basket line posted")
            << statement(server(Id::BasketRowUpdate, {0, {u"ONAY"_s}, {}}),
                         {value(u"ONAY"_s, 1), value(u"KEY__"_s, 22)})
            << false;
        QTest::newRow("a basket line moved to another customer")
            << statement(u"UPDATE AKS_BASKET SET CARIID=@CARIID WHERE ID=@KEY__"_s,
                         {value(u"CARIID"_s, 2), value(u"KEY__"_s, 11)})
            << false;
        QTest::newRow("password change of the dealer")
            << statement(server(Id::PasswordChange), {value(u"PASS"_s, u"x"_s), value(u"ID"_s, 1)})
            << true;
        QTest::newRow("password change of another")
            << statement(server(Id::PasswordChange), {value(u"PASS"_s, u"x"_s), value(u"ID"_s, 2)})
            << false;
        QTest::newRow("basket of the dealer's group")
            << statement(server(Id::BasketLines), {value(u"CGI"_s, 7), value(u"CID"_s, 1)}) << true;
        QTest::newRow("basket of another group's discounts")
            << statement(server(Id::BasketLines), {value(u"CGI"_s, 9), value(u"CID"_s, 1)})
            << false;
        QTest::newRow("own order number") << statement(
            server(Id::OrderNote), {value(u"P"_s, u""_s), value(u"FN"_s, u"B2B-1-0004"_s)})
                                          << true;
        QTest::newRow("another's order number") << statement(
            server(Id::OrderNote), {value(u"P"_s, u""_s), value(u"FN"_s, u"B2B-12-0004"_s)})
                                                << false;
        QTest::newRow("an order number that is no number") << statement(
            server(Id::OrderNote), {value(u"P"_s, u""_s), value(u"FN"_s, u"B2B-1-%"_s)})
                                                           << false;
        QTest::newRow("own order numbers")
            << statement(server(Id::LastOrderNumber), {value(u"PARAM"_s, u"B2B-1-%"_s)}) << true;
        QTest::newRow("every order number")
            << statement(server(Id::LastOrderNumber), {value(u"PARAM"_s, u"B2B-%"_s)}) << false;
        const QString invoiceLines = server(Id::LinesOfInvoices, {2, {}, {}});
        QTest::newRow("own invoices' lines")
            << statement(invoiceLines, {value(u"BOLUM"_s, 12700), value(u"CARIID"_s, 1),
                                        value(u"ID1"_s, 10), value(u"ID2"_s, 11)})
            << true;
        QTest::newRow("another's invoices' lines")
            << statement(invoiceLines, {value(u"BOLUM"_s, 12700), value(u"CARIID"_s, 2),
                                        value(u"ID1"_s, 20), value(u"ID2"_s, 21)})
            << false;

        QTest::newRow("own search")
            << procedure(u"stoksearch"_s, {value(u"carigrupid"_s, 1), value(u"SFIELD"_s, u"x"_s)})
            << true;
        QTest::newRow("another's prices")
            << procedure(u"stoksearch"_s, {value(u"carigrupid"_s, 2), value(u"SFIELD"_s, u"x"_s)})
            << false;
        QTest::newRow("a parameter the procedure does not take")
            << procedure(u"stoksearch"_s, {value(u"carigrupid"_s, 1), value(u"X"_s, 1)}) << false;
        QTest::newRow("a procedure not in the catalogue")
            << procedure(u"xp_cmdshell"_s, {value(u"command_string"_s, u"dir"_s)}) << false;
        QTest::newRow("own statement") << procedure(
            u"IHC_EKSTRE"_s, {value(u"CK1"_s, u"120.01"_s), value(u"CK2"_s, u"120.01"_s),
                              value(u"CA1"_s, u"ÖZGÜR OTO"_s), value(u"CA2"_s, u"ÖZGÜR OTO"_s)})
                                       << true;
        QTest::newRow("another's statement") << procedure(
            u"IHC_EKSTRE"_s, {value(u"CK1"_s, u"120.02"_s), value(u"CK2"_s, u"120.02"_s),
                              value(u"CA1"_s, u"BAŞKA OTO"_s), value(u"CA2"_s, u"BAŞKA OTO"_s)})
                                             << false;
        QTest::newRow("order header of another")
            << procedure(u"MB_SIPARIS_INSERT_MT_B2B"_s,
                         {value(u"CARIID"_s, 2), value(u"FISNO"_s, u"B2B-2-0001"_s)})
            << false;
        QTest::newRow("order header under another's number")
            << procedure(u"MB_SIPARIS_INSERT_MT_B2B"_s,
                         {value(u"CARIID"_s, 1), value(u"FISNO"_s, u"B2B-2-0001"_s)})
            << false;
        QTest::newRow("order line under another's order")
            << procedure(u"MB_SIPARIS_INSUPD_DT"_s, {value(u"SIPFISID"_s, 20)}) << false;
        QTest::newRow("order line under no order")
            << procedure(u"MB_SIPARIS_INSUPD_DT"_s, {value(u"SIPFISID"_s, 40)}) << false;
        QTest::newRow("order line under a NULL order")
            << procedure(u"MB_SIPARIS_INSUPD_DT"_s, {value(u"SIPFISID"_s, QVariant())}) << false;
        QTest::newRow("order line under an own order")
            << procedure(u"MB_SIPARIS_INSUPD_DT"_s, {value(u"SIPFISID"_s, 10)}) << true;
        QTest::newRow("another's order lock")
            << procedure(u"sp_getapplock"_s, {value(u"Resource"_s, u"B2B-FISNO-2"_s)}) << false;
        QTest::newRow("a terminal in a slot there is not")
            << procedure(u"AKS_B2BUSER_INSUPD"_s, {value(u"CARIID"_s, 1), value(u"SIRANO"_s, 6)})
            << false;
    }

    void admission()
    {
        QFETCH(ClientCall, call);
        QFETCH(bool, admitted);
        gateway::Rules rules(dealer(), [](Id, const QVariant &id) { return owner(id); });
        bool passed = true;
        try {
            const gateway::AdmittedCall admittedCall = rules.admit(call);
            // What goes to the ERP is the catalogue's own text.
            QVERIFY(admittedCall.entry);
            if (!call.procedure)
                QCOMPARE(statements::findStatement(admittedCall.call.text, statements::Form::Client)
                             ->statement,
                         admittedCall.entry);
        } catch (const gateway::Refused &) {
            passed = false;
        }
        QCOMPARE(passed, admitted);
    }

    // Before "Giriş" the client's session runs no statement of the
    // catalogue, not even a shared one.
    void clientLoginRunsNothing()
    {
        gateway::Rules rules(std::nullopt, [](Id, const QVariant &) -> std::optional<qint64> {
            QTest::qFail("no look-up without a dealer", __FILE__, __LINE__);
            return std::nullopt;
        });
        QVERIFY_THROWS_EXCEPTION(gateway::Refused,
                                 rules.admit(ClientCall{false, server(Id::Brands), {}}));
        QVERIFY_THROWS_EXCEPTION(
            gateway::Refused,
            rules.admit(
                ClientCall{false, server(Id::CustomerByCode), {value(u"CODE"_s, u"120.01"_s)}}));
    }

    // A name or group changed in the ERP since the login is the dealer's
    // once its row is read again; another customer's stays refused.
    void dealersRowIsReadAgain()
    {
        gateway::Dealer renamed = dealer();
        renamed.name = u"YENİ ÜNVAN"_s;
        int reads = 0;
        gateway::Rules rules(
            dealer(), [](Id, const QVariant &id) { return owner(id); },
            [&] {
                ++reads;
                return std::optional<gateway::Dealer>(renamed);
            });
        const auto replies = [](const QString &name) {
            return ClientCall{
                false, server(Id::NewReplies), {value(u"ID"_s, 1), value(u"NM"_s, name)}};
        };
        rules.admit(replies(u"YENİ ÜNVAN"_s));
        QCOMPARE(reads, 1);
        rules.admit(replies(u"YENİ ÜNVAN"_s));
        QCOMPARE(reads, 1);
        QVERIFY_THROWS_EXCEPTION(gateway::Refused, rules.admit(replies(u"BAŞKA OTO"_s)));
    }

    // Each key is asked of the ERP once a session; an order the session
    // wrote is known without asking.
    void ownershipIsAskedOnce()
    {
        int lookups = 0;
        gateway::Rules rules(dealer(), [&](Id, const QVariant &id) {
            ++lookups;
            return owner(id);
        });
        const ClientCall lines{false, server(Id::OrderLines), {value(u"ID"_s, 10)}};
        rules.admit(lines);
        rules.admit(lines);
        QCOMPARE(lookups, 1);
        rules.noteOwnOrder(99);
        rules.admit(ClientCall{true, u"MB_SIPARIS_INSUPD_DT"_s, {value(u"SIPFISID"_s, 99)}});
        QCOMPARE(lookups, 1);
    }
};

} // namespace b2b

QTEST_GUILESS_MAIN(b2b::TestGatewayRules)
#include "tst_gatewayrules.moc"
