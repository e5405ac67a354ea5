/*
 * Table-driven tests of how DataSource::parse splits a server text into host, instance and port,
 * and how LibraryConfig turns a parsed source into a freetds.conf section or a server name for
 * db-lib. Every LibraryConfig test starts from parse, so a change to a parse rule reaches all of
 * them. Each data function pairs an input with the expected fields or text, and the matching slot
 * runs the code once per row.
 */
#include "data/tds/datasource.h"
#include "data/tds/libraryconfig.h"

#include <QTest>

using b2b::tds::DataSource;
using b2b::tds::LibraryConfig;

class TestTdsDataSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("instance");
        // A port of 0 in a valid row means none was given, while an explicit ",0" is refused, so 0
        // can stand for absence.
        QTest::addColumn<int>("port");

        QTest::newRow("address") << "erp.example.com" << true << "erp.example.com"
                                 << "" << 0;
        QTest::newRow("instance") << R"(10.0.0.5\SQLEXPRESS)" << true << "10.0.0.5"
                                  << "SQLEXPRESS" << 0;
        QTest::newRow("port") << "127.0.0.1,14330" << true << "127.0.0.1"
                              << "" << 14330;
        QTest::newRow("blanks around parts") << "  sunucu , 1433 " << true << "sunucu"
                                             << "" << 1433;
        QTest::newRow("blanks around instance") << R"( sunucu \ ERP )" << true << "sunucu"
                                                << "ERP" << 0;
        // The parsed source keeps both the instance and port 1500; the choice between them is made
        // later, when the library section is written, as the librarySection rows show.
        QTest::newRow("instance and port: the port decides")
            << R"(sunucu\ERP,1500)" << true << "sunucu"
            << "ERP" << 1500;
        // Both "." and "(local)" map to the host name localhost, and the instance after the
        // backslash is kept as usual.
        QTest::newRow("dot is this computer") << R"(.\SQLEXPRESS)" << true << "localhost"
                                              << "SQLEXPRESS" << 0;
        QTest::newRow("(local) is this computer") << "(local)" << true << "localhost"
                                                  << "" << 0;
        QTest::newRow("empty") << "" << false << ""
                               << "" << 0;
        QTest::newRow("only blanks") << "   " << false << ""
                                     << "" << 0;
        QTest::newRow("no address before port") << ",1433" << false << ""
                                                << "" << 0;
        QTest::newRow("empty instance") << R"(sunucu\)" << false << ""
                                        << "" << 0;
        QTest::newRow("port not a number") << "sunucu,abc" << false << ""
                                           << "" << 0;
        QTest::newRow("port empty") << "sunucu," << false << ""
                                    << "" << 0;
        QTest::newRow("port zero") << "sunucu,0" << false << ""
                                   << "" << 0;
        // 65536 is one past the largest 16-bit value, so these rows fix the accepted range at 1 to
        // 65535.
        QTest::newRow("port too large") << "sunucu,65536" << false << ""
                                        << "" << 0;
        QTest::newRow("port negative") << "sunucu,-5" << false << ""
                                       << "" << 0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);

        const std::optional<DataSource> source = DataSource::parse(text);
        QCOMPARE(source.has_value(), valid);
        // Invalid rows stop here, so their host, instance and port columns are never read.
        if (!valid)
            return;
        QTEST(source->host, "host");
        QTEST(source->instance, "instance");
        QTEST(source->port, "port");
    }

    // The section of our own freetds.conf that db-lib reads for a server
    // it reaches itself (a port wins over an instance), and the one for a
    // session carried by a relay: loopback, the port given with the name.
    void librarySection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("relayed");
        QTest::addColumn<QString>("section");

        QTest::newRow("port") << "127.0.0.1,14330" << false
                              << "[S]\n\thost = 127.0.0.1\n\tport = 14330\n\tencryption = off\n";
        QTest::newRow("instance")
            << R"(erp.example.com\ERP)" << false
            << "[S]\n\thost = erp.example.com\n\tinstance = ERP\n\tencryption = off\n";
        QTest::newRow("instance and port: the port decides")
            << R"(erp.example.com\ERP,1500)" << false
            << "[S]\n\thost = erp.example.com\n\tport = 1500\n\tencryption = off\n";
        QTest::newRow("relayed") << R"(erp.example.com\ERP)" << true
                                 << "[S]\n\thost = 127.0.0.1\n\tencryption = off\n";
    }

    void librarySection()
    {
        QFETCH(QString, text);
        QFETCH(bool, relayed);
        const std::optional<DataSource> source = DataSource::parse(text);
        QVERIFY(source);
        // relaySection takes no source, so a relayed row only needs text that parses; "S" is just
        // the section name that both branches format under.
        QTEST((relayed ? LibraryConfig::relaySection() : LibraryConfig::directSection(*source))
                  .format(QStringLiteral("S")),
              "section");
    }

    // db-lib takes the port from after the last ':' of the name it is
    // handed and reads the section named before it, which keeps the
    // server's address for the LOGIN7; one address has one relay section
    // and one of its own, whatever the relay's port.
    void relayedServerName()
    {
        // With port 1500 and relay ports 40001 and 40002, relayedServerFor appends the relay port
        // after a last ':', so both names read the same section "erp.relay.test:1500"; serverFor
        // gives "erp.relay.test:1500~2", a separate name for the direct section of the same
        // address.
        const std::optional<DataSource> source = DataSource::parse(u"erp.relay.test,1500");
        QVERIFY(source);
        QCOMPARE(LibraryConfig::relayedServerFor(*source, 40001),
                 QStringLiteral("erp.relay.test:1500:40001"));
        QCOMPARE(LibraryConfig::relayedServerFor(*source, 40002),
                 QStringLiteral("erp.relay.test:1500:40002"));
        QCOMPARE(LibraryConfig::serverFor(*source), QStringLiteral("erp.relay.test:1500~2"));
    }
};

QTEST_GUILESS_MAIN(TestTdsDataSource)
#include "tst_tdsdatasource.moc"
