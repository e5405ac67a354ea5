#pragma once

// An empty demo ERP schema holding two customers and whatever a case
// inserts, and a data module connected to it, so that every expected figure
// can be read off the test.

#include "data/backendfactory.h"
#include "data/datamodule.h"
#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/sqlite/sqlitebackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace b2b::testing {

class ErpFixture {
public:
    static constexpr int kCustomerId = 1;
    static constexpr int kOtherCustomerId = 2;

    ErpFixture()
        : m_path(m_dir.filePath(QStringLiteral("fixture.sqlite")))
    {
        // Building the schema takes a while; every case starts from a copy.
        QFile::copy(templatePath(), m_path);
        QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db = std::make_unique<sqlite::SqliteBackend>(m_path, demo::demoCatalog());
        m_db->open();

        dm = std::make_unique<data::TDM>(&data::createBackend);
        dm->ByteData.setProfile({sql::ConnectionProfile::embeddedScheme() + m_path, {}, {}, {}});
        dm->ByteData.setReconnectPolicy({2, std::chrono::milliseconds(1)});
        dm->ByteData.open();
    }

    // Runs a statement of the fixture itself (SQLite dialect).
    void exec(const QString &statement, const sql::ParameterList &params = {})
    {
        m_db->exec(statement, params);
    }

    // A single number the fixture reads back, e.g. a COUNT(*).
    QVariant scalar(const QString &statement, const sql::ParameterList &params = {})
    {
        const sql::ExecResult result = m_db->exec(statement, params);
        return result.resultSets.constFirst().rows.constFirst().constFirst();
    }

    // Opens the customer in DM.Cari the way the login does.
    void openCustomer(const QString &code)
    {
        dm->Cari.close();
        dm->Cari.setSql(QStringLiteral("Select * from CARI where KOD=:CODE"));
        dm->Cari.setParam(u"CODE", code);
        dm->Cari.open();
    }

    std::unique_ptr<data::TDM> dm;

private:
    static QString templatePath()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            const QString file = dir.filePath(QStringLiteral("template.sqlite"));
            sqlite::SqliteBackend::createEmpty(file);
            sqlite::SqliteBackend db(file, demo::demoCatalog());
            db.open();
            demo::createDemoSchema(db);
            db.exec(QStringLiteral("INSERT INTO CARI (ID, KOD, ADI, OZELALAN1) VALUES "
                                   "(1, '120.01', 'ÖZGÜR OTO', 'şifre'), "
                                   "(2, '120.02', 'BAŞKA OTO', 'başka')"));
            return file;
        }();
        return path;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<sqlite::SqliteBackend> m_db;
};

} // namespace b2b::testing
