/*
 * Tests MainWindowTimers, which runs the main window's periodic work: the basket counter caption,
 * the ads rebuild signal, the ticker text and the poll for answered messages. Each test function,
 * run once per backend row, gets a fresh database fixture opened for one customer, a TB2BMain over
 * a temporary folder with a caps-lock stub, and the timers built over both. The tests mostly call
 * the timer slots directly rather than waiting out intervals, then read each timer's interval and
 * active state to see how an outcome reschedules or stops it. Cleanup closes alerts and tears the
 * three objects down in the reverse of their creation.
 */
#include "app/alert/desktopalert.h"
#include "app/shell/b2bmain.h"
#include "app/shell/basketstate.h"
#include "app/shell/tickerpanel.h"
#include "app/timers/mainwindowtimers.h"
#include "app/timers/replywatcher.h"
#include "app/timers/tickerrefresh.h"
#include "core/settings/programfolders.h"
#include "data/request.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"
#include "data/transactionguard.h"
#include "erpfixture.h"
#include "orders/ordersubmission.h"
#include "platform/capslock.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <thread>

using namespace b2b;
using timers::MainWindowTimers;

namespace {

// Caps-lock stub that reports no known state and refuses every change, so the window under test
// never depends on the machine's keyboard.
class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

} // namespace

class TestMainWindowTimers : public QObject {
    Q_OBJECT

private:
    // Created once with the test object and shared by every test function as the window's program
    // and user folders.
    QTemporaryDir m_dir;
    NoCapsLock m_caps;
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<shell::TB2BMain> m_window;
    // Built over the fixture's data module and the window, so cleanup resets it before either of
    // them.
    std::unique_ptr<MainWindowTimers> m_timers;

    // Inserts `lines` basket rows for `customer` with stock ids 10, 11, 12 and so on, each with
    // quantity 1 and price 10; zero lines inserts nothing.
    void addBasketLines(int customer, int lines)
    {
        for (int i = 0; i < lines; ++i) {
            sql::ParameterList params;
            params.bind(u"C", customer);
            params.bind(u"S", 10 + i);
            m_erp->exec(QStringLiteral("INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT) "
                                       "VALUES (:S, :C, 1, 10)"),
                        params);
        }
    }

    // Makes the customer's answered messages number `answers`.
    void setAnswers(int answers)
    {
        // Clearing every row first makes the count exactly `answers`, whatever an earlier call
        // left.
        m_erp->exec(QStringLiteral("DELETE FROM B2B_ONERI_SIKAYET"));
        for (int i = 0; i < answers; ++i) {
            m_erp->exec(QStringLiteral("INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, BASLIK, "
                                       "ISNEW) VALUES (1, 'ÖZGÜR OTO', 'Konu', 1)"));
        }
        // Neither unanswered messages nor answers under another title count.
        m_erp->exec(
            QStringLiteral("INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, BASLIK, ISNEW) "
                           "VALUES (1, 'ÖZGÜR OTO', 'Bekleyen', 0), "
                           "(1, 'ESKİ ÜNVAN', 'Eski', 1), (2, 'BAŞKA OTO', 'Başka', 1)"));
    }

    // Closes every showing alert, then delivers pending deferred deletes so objects scheduled for
    // deletion while closing are gone before the next test.
    static void closeAlerts()
    {
        for (alert::DesktopAlert *alert : alert::DesktopAlert::showing())
            alert->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    // Global data: every test function below runs once for each backend row.
    void initTestCase_data() { testing::addBackendRows(); }

    // A new fixture, window and timers for each test function and row, so no timer state carries
    // over between tests.
    void init()
    {
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        m_erp->openCustomer(QStringLiteral("120.01"));
        m_window = std::make_unique<shell::TB2BMain>(
            settings::ProgramFolders(m_dir.path(), m_dir.filePath(QStringLiteral("user"))), m_caps);
        m_timers = std::make_unique<MainWindowTimers>(*m_erp->dm, *m_window);
    }

    // Alerts go first, then the timers before the window and data module they were built over.
    void cleanup()
    {
        closeAlerts();
        m_timers.reset();
        m_window.reset();
        m_erp.reset();
    }

    // Before the window is shown, only the ads rebuild timer runs and every interval is 1000 ms
    // except the 60000 ms reply poll; showing starts the ticker and the poll and records the
    // answers present then, here 2, as the known count.
    void timersBeforeAndAfterTheShow()
    {
        QCOMPARE(m_timers->basketCounterTimer().interval(), 1000);
        QCOMPARE(m_timers->adsRebuildTimer().interval(), 1000);
        QCOMPARE(m_timers->tickerTimer().interval(), 1000);
        QCOMPARE(m_timers->replyPollTimer().interval(), 60000);
        QVERIFY(m_timers->adsRebuildTimer().isActive()); // from creation, login still open
        QVERIFY(!m_timers->basketCounterTimer().isActive());
        QVERIFY(!m_window->frameClock().isRunning()); // nothing moves on a hidden window
        QVERIFY(!m_timers->tickerTimer().isActive());
        QVERIFY(!m_timers->replyPollTimer().isActive());

        setAnswers(2);
        m_window->show();
        QVERIFY(m_timers->tickerTimer().isActive());
        QVERIFY(m_timers->replyPollTimer().isActive());
        QCOMPARE(m_timers->knownReplyCount(), 2);
    }

    // An empty basket still gets a count, "Sepetim(0)", unlike the plain "Sepetim" the button has
    // before any refresh.
    void basketCounterCaption_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty basket") << 0 << QStringLiteral("Sepetim(0)");
        QTest::newRow("three lines") << 3 << QStringLiteral("Sepetim(3)");
    }
    // The other customer's two lines must not count: with 3 own lines the caption reads
    // "Sepetim(3)", not 5.
    void basketCounterCaption()
    {
        QFETCH(int, lines);
        QFETCH(QString, caption);
        addBasketLines(testing::ErpFixture::kCustomerId, lines);
        addBasketLines(testing::ErpFixture::kOtherCustomerId, 2);
        QCOMPARE(m_window->basketButton()->text(), QStringLiteral("Sepetim"));

        m_timers->refreshBasketCounter();
        QCOMPARE(m_window->basket().lineCount(), std::optional<int>(lines));
        QCOMPARE(m_window->basketButton()->text(), caption);
    }

    // Two requests in a row are coalesced: QTRY waits for the timer to fire, the count dataset
    // opens once, and the timer then stops because nothing else is pending.
    void requestsWithinASecondGiveOneQuery()
    {
        addBasketLines(testing::ErpFixture::kCustomerId, 3);
        QSignalSpy queries(&m_erp->dm->BasketCount, &data::Dataset::opened);
        m_timers->requestBasketCounterRefresh();
        m_timers->requestBasketCounterRefresh();
        QTRY_COMPARE(m_window->basketButton()->text(), QStringLiteral("Sepetim(3)"));
        QCOMPARE(queries.size(), 1);
        QVERIFY(!m_timers->basketCounterTimer().isActive()); // nothing further is pending
    }

    // The second row submits a real order snapshot through the same session, so both kinds of
    // transaction-holding request are covered.
    void aTickWhileARequestWaitsIsSkipped_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("a request in a transaction") << false;
        // Its lines are not marked: the order writes nothing in the end.
        QTest::newRow("Sipariş Gönder") << true;
    }

    // A tick while an action's request holds its transaction on the session
    // thread sends nothing and leaves the timer armed; the count comes at a
    // later tick, once the action is done.
    void aTickWhileARequestWaitsIsSkipped()
    {
        QFETCH(bool, order);
        addBasketLines(testing::ErpFixture::kCustomerId, 3);
        QSignalSpy queries(&m_erp->dm->BasketCount, &data::Dataset::opened);
        // The hold blocks the action's request on the session thread; waiting() counts the
        // requests stuck there.
        testing::HeldSessions held;
        test::Hold &hold = held.hold;
        // Should the tick wait for the session after all, the hold lets go
        // in the end, so that the test fails rather than hangs.
        std::jthread safety([&hold](const std::stop_token &stop) {
            // Up to 100 sleeps of 100 ms, about ten seconds, before the forced release; a stop
            // request ends the wait early and the release after the loop still runs.
            for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            hold.release();
        });

        // Context object for the requests; it lives on the stack until the test ends, after the
        // answer has come.
        QObject action;
        bool answered = false;
        // The order branch prepares its snapshot on this thread and runs the submission on the
        // session; the other opens its own transaction and runs the basket count statement there.
        if (order) {
            const orders::OrderSnapshot snapshot =
                orders::OrderSubmission(*m_erp->dm).prepare({1, QString()});
            data::request(
                m_erp->dm->ByteData, &action,
                [snapshot](data::Connection &session) {
                    return orders::OrderSubmission::run(snapshot, session);
                },
                [&answered](data::Answer<orders::SubmissionAnswer> &) { answered = true; });
        } else {
            sql::ParameterList params;
            params.bind(u"PAR", testing::ErpFixture::kCustomerId);
            data::request(
                m_erp->dm->ByteData, &action,
                [params](data::Connection &session) {
                    data::TransactionGuard transaction(session);
                    session.execute(statements::text(statements::Id::BasketCount), params);
                    transaction.commit();
                },
                [&answered](data::Answer<data::NoValue> &) { answered = true; });
        }
        // Waits until the action's request is actually blocked, so the ticks below really meet a
        // busy session.
        QTRY_COMPARE(hold.waiting(), 1);

        // A request followed by two ticks: none opens the count query, the action is still the one
        // waiting, and the timer stays armed for a later try.
        m_timers->requestBasketCounterRefresh();
        m_timers->refreshBasketCounter(); // the tick, as the timer runs it
        m_timers->refreshBasketCounter();
        QCOMPARE(queries.size(), 0);
        QCOMPARE(hold.waiting(), 1);
        QVERIFY(m_timers->basketCounterTimer().isActive());

        // After the release and the stopped safety thread, the action answers and a later tick of
        // the still-armed timer sets the caption with exactly one query.
        hold.release();
        safety.request_stop();
        QTRY_VERIFY(answered);
        QTRY_COMPARE(m_window->basketButton()->text(), QStringLiteral("Sepetim(3)"));
        QCOMPARE(queries.size(), 1);
    }

    void alertOnlyAboveTheKnownCount_data()
    {
        QTest::addColumn<int>("atShow");
        QTest::addColumn<QList<int>>("polls");
        QTest::addColumn<QList<bool>>("alerts");
        QTest::newRow("2 then 3") << 2 << QList<int>{3} << QList<bool>{true};
        QTest::newRow("3 then 3") << 3 << QList<int>{3} << QList<bool>{false};
        QTest::newRow("2, 3, still 3") << 2 << QList<int>{3, 3} << QList<bool>{true, false};
        QTest::newRow("2, fell to 0, then 1") << 2 << QList<int>{0, 1} << QList<bool>{false, false};
        QTest::newRow("2, fell to 0, then 3") << 2 << QList<int>{0, 3} << QList<bool>{false, true};
        QTest::newRow("none, then 1") << 0 << QList<int>{1} << QList<bool>{true};
    }
    // Uses a ReplyWatcher of its own: start records the count present then, and poll reports true
    // only above the known count, raising it. A drop does not lower it: after 2 then 0, a poll at
    // 1 is not above 2 and gives no alert, while 3 is; "2, 3, still 3" alerts only once.
    void alertOnlyAboveTheKnownCount()
    {
        QFETCH(int, atShow);
        QFETCH(QList<int>, polls);
        QFETCH(QList<bool>, alerts);
        timers::ReplyWatcher watcher(*m_erp->dm);
        setAnswers(atShow);
        watcher.start();
        for (qsizetype i = 0; i < polls.size(); ++i) {
            setAnswers(polls[i]);
            QCOMPARE(watcher.poll(), alerts[i]);
        }
    }

    // Known count 2 at show, 3 at the poll: one alert with the fixed header and text, and the poll
    // keeps running. A click emits replyAlertClicked once; a further poll at the same count shows
    // nothing new and no alert remains showing.
    void newAnswerShowsTheAlert()
    {
        setAnswers(2);
        m_window->show();
        setAnswers(3);
        m_timers->pollReplies();
        QCOMPARE(alert::DesktopAlert::showing().size(), 1);
        alert::DesktopAlert *alert = alert::DesktopAlert::showing().constFirst();
        QCOMPARE(alert->header(), QStringLiteral("Velora Oto Şikayet-Önerinizi cevapladı."));
        QCOMPARE(alert->message(), QStringLiteral("Görüntülemek için tıklayınız."));
        QVERIFY(m_timers->replyPollTimer().isActive());

        QSignalSpy clicked(m_timers.get(), &MainWindowTimers::replyAlertClicked);
        QTest::mouseClick(alert, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);

        m_timers->pollReplies(); // still 3
        QVERIFY(alert::DesktopAlert::showing().isEmpty());
    }

    // With the table gone, show raises nothing: only the reply poll stays off, while the ticker
    // still starts.
    void failedFirstCountLeavesThePollOff()
    {
        m_erp->exec(QStringLiteral("DROP TABLE B2B_ONERI_SIKAYET"));
        m_window->show(); // nothing is reported
        QVERIFY(!m_timers->replyPollTimer().isActive());
        QVERIFY(m_timers->tickerTimer().isActive());
    }

    // A poll that fails lets the DatabaseError out of pollReplies and leaves the poll timer
    // stopped, so it does not fail again every minute.
    void failingPollStopsThePoll()
    {
        setAnswers(1);
        m_window->show();
        QVERIFY(m_timers->replyPollTimer().isActive());
        m_erp->exec(QStringLiteral("DROP TABLE B2B_ONERI_SIKAYET"));
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, m_timers->pollReplies());
        QVERIFY(!m_timers->replyPollTimer().isActive());
    }

    // Rebuilding emits adsRebuildDue once and stretches the timer from the 1000 ms first interval
    // to 900000 ms, 15 minutes, keeping it running.
    void adsRebuildIsSignalled()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QSignalSpy rebuilds(m_timers.get(), &MainWindowTimers::adsRebuildDue);
        m_timers->rebuildAds();
        QCOMPARE(rebuilds.size(), 1);
        QCOMPARE(m_timers->adsRebuildTimer().interval(), 900000);
        QVERIFY(m_timers->adsRebuildTimer().isActive());
    }

    // newTickerText returns the first row's text only when it differs from `current`; an equal
    // text or no row at all gives nothing, so an empty table leaves the old text in place.
    void tickerText_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("current");
        QTest::addColumn<std::optional<QString>>("shown");
        const QString text = QStringLiteral("<b>Kampanya</b> haftası başladı");
        QTest::newRow("new text") << QStringList{text} << QString() << std::optional<QString>(text);
        QTest::newRow("changed text")
            << QStringList{text} << QStringLiteral("Eski duyuru") << std::optional<QString>(text);
        QTest::newRow("unchanged") << QStringList{text} << text << std::optional<QString>();
        QTest::newRow("no row") << QStringList{} << QStringLiteral("Eski duyuru")
                                << std::optional<QString>();
        QTest::newRow("first row counts") << QStringList{text, QStringLiteral("İkinci")}
                                          << QString() << std::optional<QString>(text);
    }
    void tickerText()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, current);
        for (const QString &row : rows) {
            sql::ParameterList params;
            params.bind(u"T", row);
            m_erp->exec(QStringLiteral("INSERT INTO REKLAM (REKLAMTEXT) VALUES (:T)"), params);
        }
        QTEST(timers::newTickerText(*m_erp->dm, current), "shown");
    }

    // A refresh sets the ticker's html and slows the timer from 1000 ms to 180000 ms, three
    // minutes; once the table is gone, the refresh throws and the ticker timer stops.
    void tickerRefreshSetsTextAndSlowsDown()
    {
        m_erp->exec(QStringLiteral("INSERT INTO REKLAM (REKLAMTEXT) VALUES ('Yeni ürünler')"));
        m_window->show();
        m_timers->refreshTicker();
        QCOMPARE(m_window->ticker()->html(), QStringLiteral("Yeni ürünler"));
        QCOMPARE(m_timers->tickerTimer().interval(), 180000);
        QVERIFY(m_timers->tickerTimer().isActive());

        m_erp->exec(QStringLiteral("DROP TABLE REKLAM"));
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, m_timers->refreshTicker());
        QVERIFY(!m_timers->tickerTimer().isActive());
    }
};

// QTEST_MAIN, not the guiless form, because the window, alerts and mouse clicks need a widget
// application.
QTEST_MAIN(TestMainWindowTimers)
#include "tst_mainwindowtimers.moc"
