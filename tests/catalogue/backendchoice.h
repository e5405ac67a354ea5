#pragma once

// Runs a catalogue case on either backend: the embedded demo ERP, or the
// SQL Server backend talking TDS to the ERP simulator that serves the same
// fixture file. Tests add the global data column "backend" with
// addBackendRows() and call use() in init().

#include "tests/catalogue/cataloguefixture.h"
#include "tools/erp-sim/server.h"

#include <QTest>

namespace b2b::testing {

inline void addBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << u"sqlite"_qs;
    QTest::newRow("sqlserver") << u"sqlserver"_qs;
}

class BackendChoice {
public:
    // Re-points the fixture's data module at the chosen backend and opens
    // the customer again over it.
    void use(const QString &backend, CatalogueFixture &db)
    {
        if (backend != u"sqlserver")
            return;
        erpsim::ServerConfig config;
        config.databasePath = db.dm->ByteData.profile().embeddedPath();
        config.user = u"b2b"_qs;
        config.password = u"fixture"_qs;
        m_simulator = std::make_unique<erpsim::Server>(config);
        m_simulator->listen();
        m_simulator->start();
        db.dm->ByteData.setProfile(
            {u"127.0.0.1,%1"_qs.arg(m_simulator->port()), u"ERP"_qs, config.user, config.password});
        db.dm->ByteData.open();
        db.openCustomer(u"120.01"_qs);
    }

    void reset() { m_simulator.reset(); }

private:
    std::unique_ptr<erpsim::Server> m_simulator;
};

} // namespace b2b::testing
