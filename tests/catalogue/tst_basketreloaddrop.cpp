// A connection that drops at the basket reload after a successful add: the
// line is stored, so the dealer must be told it was added (the reload, a
// read, is asked again on a new session) and a second add must not find a
// reason to add it twice. Runs where a connection can drop: SQL Server
// through the ERP simulator.

#include "catalogue/basketwriter.h"
#include "catalogue/productsearch.h"
#include "core/dialogs/dialogservice.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::AddOutcome;
using catalogue::OpeningMode;

class tst_BasketReloadDrop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<testing::CatalogueFixture>(testing::kSqlServerBackend);
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_writer = std::make_unique<catalogue::BasketWriter>(*m_db->dm);
    }

    void cleanup()
    {
        m_writer.reset();
        m_scope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void addedLineIsShownAfterTheReloadDrops()
    {
        // Where the basket reload falls among an add's requests, from an add
        // that nothing disturbs.
        const qsizetype before = m_db->requests().size();
        QCOMPARE(add(10, u"1"_s), AddOutcome::Added);
        const QList<QJsonObject> sent = m_db->requests().mid(before);
        qsizetype reload = -1;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (sent[i].value(u"statement").toString().contains(u"FROM AKS_BASKET")
                && sent[i].value(u"statement").toString().startsWith(u"SELECT DISTINCT"))
                reload = i;
        }
        QVERIFY2(reload > 0, "the add ends by reading the basket again");

        erpsim::FaultPlan faults;
        faults.drops.insert(m_db->simulator()->requestCount() + int(reload) + 1);
        m_db->simulator()->addFaults(faults);
        QCOMPARE(add(11, u"3"_s), AddOutcome::Added);

        // No error reached the dealer, and the basket panel shows the line.
        QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->messages().join(u'\n')));
        QCOMPARE(m_db->dm->BasketGet.recordCount(), 2);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM AKS_BASKET WHERE STOKID = 11"_s).toInt(), 1);
        QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE STOKID = 11"_s).toDouble(),
                 3.0);
        const QList<QJsonObject> log = m_db->requests();
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QJsonObject &request) {
            return request.value(u"fault").toString() == u"drop";
        }));
    }

private:
    AddOutcome add(int product, const QString &quantity)
    {
        catalogue::ProductSearch search(*m_db->dm);
        data::Dataset &rows = search.wordSearch(m_db->codeOf(product));
        return testing::addAsTheViewer(*m_writer, OpeningMode::Search, rows, quantity);
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<catalogue::BasketWriter> m_writer;
};

QTEST_GUILESS_MAIN(tst_BasketReloadDrop)
#include "tst_basketreloaddrop.moc"
