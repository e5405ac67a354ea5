#include "data/tds/datasource.h"

#include <QTest>

using b2b::tds::DataSource;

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
        QTest::addColumn<QString>("libraryName");

        QTest::newRow("address") << "erp.example.com" << true << "erp.example.com"
                                 << "" << 0 << "erp.example.com";
        QTest::newRow("instance") << R"(10.0.0.5\SQLEXPRESS)" << true << "10.0.0.5"
                                  << "SQLEXPRESS" << 0 << R"(10.0.0.5\SQLEXPRESS)";
        QTest::newRow("port") << "127.0.0.1,14330" << true << "127.0.0.1"
                              << "" << 14330 << "127.0.0.1:14330";
        QTest::newRow("blanks around parts") << "  sunucu , 1433 " << true << "sunucu"
                                             << "" << 1433 << "sunucu:1433";
        QTest::newRow("blanks around instance") << R"( sunucu \ ERP )" << true << "sunucu"
                                                << "ERP" << 0 << R"(sunucu\ERP)";
        QTest::newRow("instance and port: the port decides")
            << R"(sunucu\ERP,1500)" << true << "sunucu"
            << "ERP" << 1500 << "sunucu:1500";
        QTest::newRow("dot is this computer") << R"(.\SQLEXPRESS)" << true << "localhost"
                                              << "SQLEXPRESS" << 0 << R"(localhost\SQLEXPRESS)";
        QTest::newRow("(local) is this computer") << "(local)" << true << "localhost"
                                                  << "" << 0 << "localhost";
        QTest::newRow("empty") << "" << false << ""
                               << "" << 0 << "";
        QTest::newRow("only blanks") << "   " << false << ""
                                     << "" << 0 << "";
        QTest::newRow("no address before port") << ",1433" << false << ""
                                                << "" << 0 << "";
        QTest::newRow("empty instance") << R"(sunucu\)" << false << ""
                                        << "" << 0 << "";
        QTest::newRow("port not a number") << "sunucu,abc" << false << ""
                                           << "" << 0 << "";
        QTest::newRow("port empty") << "sunucu," << false << ""
                                    << "" << 0 << "";
        QTest::newRow("port zero") << "sunucu,0" << false << ""
                                   << "" << 0 << "";
        QTest::newRow("port too large") << "sunucu,65536" << false << ""
                                        << "" << 0 << "";
        QTest::newRow("port negative") << "sunucu,-5" << false << ""
                                       << "" << 0 << "";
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
        QTEST(source->libraryServerName(), "libraryName");
    }
};

QTEST_GUILESS_MAIN(TestTdsDataSource)
#include "tst_tdsdatasource.moc"
