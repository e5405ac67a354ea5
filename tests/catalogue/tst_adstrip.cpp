// The ad strip on both backends: the pictures read once on a
// connection of the strip's own, off the test's thread; the automatic steps
// and the "previous" and "next" buttons with the cursor's start and end
// marks; a click opening the advertised product.

#include "catalogue/adstrip.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::AdStrip;

class tst_AdStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds the global "backend" column, so every slot below runs once on the embedded backend and
    // once on the SQL Server backend.
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_db = std::make_unique<testing::CatalogueFixture>(testing::currentBackend());
        m_backendsMadeHere = 0;
        m_backendsMadeElsewhere = 0;
        // The factory counts which thread builds each backend. The tests use the counts to prove
        // the pictures are read on a connection made off the test's thread.
        m_strip = std::make_unique<AdStrip>(*m_db->dm, [this](const sql::ConnectionProfile &profile,
                                                              const sql::BackendOptions &options) {
            ++(QThread::currentThread() == thread() ? m_backendsMadeHere : m_backendsMadeElsewhere);
            return data::createBackend(profile, options);
        });
    }

    void cleanup()
    {
        // The strip is dropped first because it was built over the fixture's data module.
        m_strip.reset();
        m_db.reset();
    }

    void firstStartReadsThePicturesOnce()
    {
        startAndWait();
        QCOMPARE(m_strip->cursor().count(), 3);
        QCOMPARE(m_strip->cursor().position(), 0);
        QVERIFY(m_strip->isStepArmed());
        // Ads are built as picture(10 + ad, 2), so width 11 identifies ad 1.
        QCOMPARE(QImage::fromData(m_strip->cursor().current()->picture).width(), 11);
        QCOMPARE(m_backendsMadeElsewhere, 1);
        QCOMPARE(m_backendsMadeHere, 0);

        // Later steps only move the cursor.
        m_db->exec(u"DELETE FROM REKLAM_MEDIA"_s);
        m_strip->start();
        QCOMPARE(m_strip->cursor().position(), 1);
        QCOMPARE(m_backendsMadeElsewhere, 1);
    }

    void automaticSteps_data()
    {
        QTest::addColumn<int>("ads");
        QTest::addColumn<QList<int>>("shown"); // positions after each step
        // Three ads go 1, 2, then 2 again before wrapping to 0, so the last picture stays up for
        // two steps.
        QTest::newRow("three pictures: the last one twice")
            << 3 << QList<int>{1, 2, 2, 0, 1, 2, 2, 0};
        QTest::newRow("one picture") << 1 << QList<int>{0, 0, 0, 0};
    }

    void automaticSteps()
    {
        QFETCH(int, ads);
        QFETCH(QList<int>, shown);
        // Keeps ads 1 to `ads`; with 3 nothing is deleted.
        m_db->exec(u"DELETE FROM REKLAM_MEDIA WHERE ID > %1"_s.arg(ads));
        startAndWait();
        QCOMPARE(m_strip->cursor().position(), 0);
        for (int expected : shown) {
            m_strip->start(); // what the ten-second timer does
            QCOMPARE(m_strip->cursor().position(), expected);
            QVERIFY(m_strip->isStepArmed());
        }
    }

    // 'a' an automatic step, 'p' "previous", 'n' "next"; the positions after each.
    void buttons_data()
    {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QList<int>>("shown");
        // From position 0, "previous" wraps to 2, then goes to 1.
        QTest::newRow("previous on a fresh strip jumps to the last") << u"pp"_s << QList<int>{2, 1};
        QTest::newRow("steps reached the last: next stays, then the first")
            << u"aann"_s << QList<int>{1, 2, 2, 0};
        QTest::newRow("previous jumped to the last: next shows the first at once")
            << u"pn"_s << QList<int>{2, 0};
        QTest::newRow("next and back") << u"nnpp"_s << QList<int>{1, 2, 1, 0};
    }

    void buttons()
    {
        QFETCH(QString, presses);
        QFETCH(QList<int>, shown);
        startAndWait();
        QSignalSpy changed(m_strip.get(), &AdStrip::currentChanged);
        for (qsizetype i = 0; i < presses.size(); ++i) {
            if (presses.at(i) == u'a')
                m_strip->start();
            else if (presses.at(i) == u'p')
                m_strip->showPrevious();
            else
                m_strip->showNext();
            QCOMPARE(m_strip->cursor().position(), shown.at(i));
        }
        // Every press emits currentChanged once, even one that leaves the position unchanged, like
        // the first "n" after "aa".
        QCOMPARE(changed.size(), presses.size());
    }

    void clickOpensTheAdvertisedProduct()
    {
        startAndWait();
        // Ad 2 was stored with STOKID 9 + 2 = 11.
        m_strip->showNext(); // ad 2 advertises product 11

        QCOMPARE(m_strip->openAdvertisedProduct(), std::optional(2));

        const data::StoredProc &product = m_db->dm->reklamurun;
        QVERIFY(product.isOpen());
        // The click must open the advertised-product procedure with the fixture's customer and
        // product 11, whose code is YF-200.
        QCOMPARE(product.param(u"@carigrupid").toInt(), testing::ErpFixture::kCustomerId);
        QCOMPARE(product.param(u"@SFIELD").toInt(), 11);
        QCOMPARE(product.fieldByName(u"KOD").toString(), u"YF-200"_s);
    }

    void noAds()
    {
        // With no ads, steps and buttons change nothing, and a click opens no product.
        m_db->exec(u"DELETE FROM REKLAM_MEDIA"_s);
        startAndWait();
        QVERIFY(!m_strip->cursor().current());
        m_strip->start();
        m_strip->showPrevious();
        m_strip->showNext();
        QVERIFY(!m_strip->cursor().current());
        QCOMPARE(m_strip->openAdvertisedProduct(), std::nullopt);
        QVERIFY(!m_db->dm->reklamurun.isOpen());
    }

    void failingReadIsReported()
    {
        // Dropping the table makes the background read fail. The failure must arrive as readFailed
        // naming the table, with the cursor closed and no step armed.
        m_db->exec(u"DROP TABLE REKLAM_MEDIA"_s);
        QSignalSpy failed(m_strip.get(), &AdStrip::readFailed);
        m_strip->start();
        QVERIFY(failed.wait());
        QVERIFY(failed.constFirst().constFirst().toString().contains(u"REKLAM_MEDIA"));
        QVERIFY(!m_strip->cursor().isOpen());
        QVERIFY(!m_strip->isStepArmed());
    }

private:
    // start() only begins an asynchronous read. The wait then expects exactly one currentChanged,
    // which also shows the second start added none.
    void startAndWait()
    {
        QSignalSpy changed(m_strip.get(), &AdStrip::currentChanged);
        m_strip->start();
        QVERIFY(m_strip->isReading());
        m_strip->start(); // a second start while reading does nothing
        QVERIFY(changed.wait());
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_strip->cursor().isOpen());
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
    std::unique_ptr<AdStrip> m_strip;
    int m_backendsMadeHere = 0;
    int m_backendsMadeElsewhere = 0;
};

QTEST_MAIN(tst_AdStrip)
#include "tst_adstrip.moc"
