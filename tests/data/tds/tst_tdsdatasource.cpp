#include "data/tds/datasource.h"
#include "data/tds/libraryconfig.h"

#include <QTest>

using b2b::tds::DataSource;

Q_DECLARE_METATYPE(b2b::sql::EncryptionOptions)

class TestTdsDataSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("instance");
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
        QTest::newRow("instance and port: the port decides")
            << R"(sunucu\ERP,1500)" << true << "sunucu"
            << "ERP" << 1500;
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
        if (!valid)
            return;
        QTEST(source->host, "host");
        QTEST(source->instance, "instance");
        QTEST(source->port, "port");
    }

    // The section of our own freetds.conf that db-lib reads for a server:
    // where it is (a port wins over an instance), and how its certificate
    // is checked.
    void librarySection_data()
    {
        using Mode = b2b::sql::EncryptionOptions::Mode;
        QTest::addColumn<QString>("text");
        QTest::addColumn<b2b::sql::EncryptionOptions>("options");
        QTest::addColumn<QString>("section");

        b2b::sql::EncryptionOptions off;
        off.mode = Mode::Off;
        QTest::newRow("off, port")
            << "127.0.0.1,14330" << off
            << "[S]\n\thost = 127.0.0.1\n\tport = 14330\n\tencryption = off\n"
               "\tcheck certificate hostname = no\n";
        QTest::newRow("mandatory, instance, system store")
            << R"(erp.example.com\ERP)" << b2b::sql::EncryptionOptions{}
            << "[S]\n\thost = erp.example.com\n\tinstance = ERP\n\tencryption = require\n"
               "\tca file = TRUST\n\tcheck certificate hostname = yes\n";
        b2b::sql::EncryptionOptions optional;
        optional.mode = Mode::Optional;
        optional.hostNameInCertificate = QStringLiteral("ERP.example.com");
        QTest::newRow("optional, instance and port: the port decides")
            << R"(erp.example.com\ERP,1500)" << optional
            << "[S]\n\thost = erp.example.com\n\tport = 1500\n\tencryption = request\n"
               "\tca file = TRUST\n\tcheck certificate hostname = yes\n";
        b2b::sql::EncryptionOptions trusting;
        trusting.trustServerCertificate = true;
        QTest::newRow("trusting any certificate: nothing for db-lib to check")
            << "sunucu,1433" << trusting
            << "[S]\n\thost = sunucu\n\tport = 1433\n\tencryption = require\n"
               "\tcheck certificate hostname = no\n";
        b2b::sql::EncryptionOptions pinned;
        pinned.serverCertificate = QStringLiteral("/etc/erp.pem");
        QTest::newRow("pinned: the certificate as the only authority, no name check")
            << "sunucu,1433" << pinned
            << "[S]\n\thost = sunucu\n\tport = 1433\n\tencryption = require\n"
               "\tca file = TRUST\n\tcheck certificate hostname = no\n";
        b2b::sql::EncryptionOptions named;
        named.hostNameInCertificate = QStringLiteral("erp.internal");
        QTest::newRow("another name: checked by the client's own look")
            << "10.0.0.5,1433" << named
            << "[S]\n\thost = 10.0.0.5\n\tport = 1433\n\tencryption = require\n"
               "\tca file = TRUST\n\tcheck certificate hostname = no\n";
    }

    void librarySection()
    {
        QFETCH(QString, text);
        QFETCH(b2b::sql::EncryptionOptions, options);
        const std::optional<DataSource> source = DataSource::parse(text);
        QVERIFY(source);
        QTEST(b2b::tds::LibraryConfig::sectionOf(*source, options, QStringLiteral("TRUST"))
                  .format(QStringLiteral("S")),
              "section");
    }
};

QTEST_GUILESS_MAIN(TestTdsDataSource)
#include "tst_tdsdatasource.moc"
