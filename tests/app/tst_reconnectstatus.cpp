// The main window while the connection opens a lost session again: its
// status bar says so whatever screen asked, and closing the window then
// ends the program without waiting the reconnect's pauses out.

#include "app/shell/b2bmain.h"
#include "app/shell/contenthost.h"
#include "app/shell/reconnectstatus.h"
#include "core/settings/programfolders.h"
#include "data/connection.h"
#include "data/request.h"
#include "data/statements/catalogue.h"
#include "data/transactionguard.h"
#include "erpfixture.h"
#include "platform/capslock.h"
#include "widgets/busystate.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

using namespace b2b;
using namespace std::chrono_literals;

namespace {

// Reports the caps lock state as unknown and refuses every change, so the main window built in
// init gets a platform::CapsLock with no machine state behind it.
class NoCapsLock final : public platform::CapsLock {
public:
    std::optional<bool> isOn() const override { return std::nullopt; }
    bool setOn(bool) override { return false; }
};

// What the test tells the session: lose yourself at the next command, and
// refuse so many opens after that (a server that is not back yet).
struct Loss {
    // Set by the test thread and cleared by loseIfTold on whatever thread runs the backend, hence
    // atomic; one set loses exactly one command.
    std::atomic<bool> loseNext{false};
    // Each refused open takes one off, so 1 fails only the first reopen, while 100 outlasts every
    // reconnect policy these tests set.
    std::atomic<int> refusedOpens{0};
};

// The fixture's backend, losing its session when told.
class LosingBackend final : public sql::Backend {
public:
    // The Loss is held by reference and belongs to the test object, which outlives every
    // connection and backend made in init.
    LosingBackend(std::unique_ptr<sql::Backend> inner, Loss &loss)
        : m_inner(std::move(inner))
        , m_loss(loss)
    {}

    // While refusals remain, throws without touching the inner backend, as a server that cannot be
    // reached would; once the count reaches zero, opens for real.
    void open() override
    {
        if (m_loss.refusedOpens > 0) {
            --m_loss.refusedOpens;
            throw sql::DatabaseError(QStringLiteral("Sunucuya ulaşılamıyor"));
        }
        m_inner->open();
    }
    void close() override { m_inner->close(); }
    void interrupt() noexcept override { m_inner->interrupt(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    // execute, callProcedure, executeBatch, beginTransaction and commitTransaction each pass
    // through loseIfTold first, so whichever of them comes next is the one lost; rollback and the
    // state queries go straight through.
    sql::ExecResult execute(const QString &statement, const sql::ParameterList &params) override
    {
        loseIfTold();
        return m_inner->execute(statement, params);
    }
    sql::ExecResult callProcedure(const QString &name, sql::ParameterList &params) override
    {
        loseIfTold();
        return m_inner->callProcedure(name, params);
    }
    QList<sql::ExecResult> executeBatch(QList<sql::Call> &calls) override
    {
        loseIfTold();
        return m_inner->executeBatch(calls);
    }
    void beginTransaction() override
    {
        loseIfTold();
        m_inner->beginTransaction();
    }
    void commitTransaction() override
    {
        loseIfTold();
        m_inner->commitTransaction();
    }
    void rollbackTransaction() noexcept override { m_inner->rollbackTransaction(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }
    void setCommandTimeout(int seconds) override { m_inner->setCommandTimeout(seconds); }
    QString kind() const override { return m_inner->kind(); }

private:
    // exchange(false) reads and clears in one step, so a second command never sees the same loss;
    // the inner session is closed before the throw so isOpen reports false, as after a real drop.
    void loseIfTold()
    {
        if (!m_loss.loseNext.exchange(false))
            return;
        m_inner->close();
        throw sql::ConnectionLostError(QStringLiteral("Bağlantı koptu"));
    }

    std::unique_ptr<sql::Backend> m_inner;
    Loss &m_loss;
};

// Filled by postRead's answer handler: cancelled and failed never both hold, and rows is set only
// for an answer that neither failed nor was cancelled.
struct Received {
    bool arrived = false;
    bool failed = false;
    bool cancelled = false;
    int rows = 0;
};

} // namespace

class TestReconnectStatus : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    NoCapsLock m_caps;
    Loss m_loss;
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<data::Connection> m_connection;
    std::unique_ptr<shell::TB2BMain> m_window;
    std::unique_ptr<shell::ReconnectStatus> m_status;

    QWidget *statusLine() const { return m_status->busy().statusLine(); }

    // The dealer's customer record, read as a screen reads it; the answer
    // lands in `received`.
    void postRead(QObject *screen, Received &received)
    {
        // The work lambda returns the row count of the first result set, or 0 when there is none;
        // `received` is captured by reference, so each test keeps it alive until it has checked
        // arrival.
        data::request(
            *m_connection, screen,
            [](data::Connection &connection) {
                sql::ParameterList params;
                params.bind(u"CODE", QStringLiteral("120.01"));
                return connection.execute(statements::text(statements::Id::CustomerByCode), params)
                    .resultSets.value(0)
                    .rows.size();
            },
            [&received](data::Answer<qsizetype> &answer) {
                received.arrived = true;
                received.cancelled = answer.isCancelled();
                // A cancelled answer is not counted as failed, and value() is read only when
                // neither holds.
                received.failed = !received.cancelled && answer.failed();
                if (!received.cancelled && !received.failed)
                    received.rows = int(answer.value());
            });
    }

private Q_SLOTS:
    // Every test function runs once for each backend row that testing::addBackendRows adds.
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        // Reset before the connection is built, because the factory below hands m_loss to every
        // backend the connection makes.
        m_loss.loseNext = false;
        m_loss.refusedOpens = 0;
        m_connection = std::make_unique<data::Connection>(
            [this](const sql::ConnectionProfile &profile, const sql::BackendOptions &options) {
                return std::make_unique<LosingBackend>(
                    testing::ErpFixture::checkedBackend(profile, options), m_loss);
            });
        m_connection->setOptions(testing::ErpFixture::clientOptions());
        m_connection->setProfile(m_erp->profile());
        m_connection->open();
        m_window = std::make_unique<shell::TB2BMain>(
            settings::ProgramFolders(m_dir.path(), m_dir.filePath(QStringLiteral("user"))), m_caps);
        // ReconnectStatus takes the open connection and the window by reference, so both are made
        // first and outlive it.
        m_status = std::make_unique<shell::ReconnectStatus>(*m_connection, *m_window);
        m_window->show();
    }

    void cleanup()
    {
        // Reverse order of dependence: the status refers to connection and window, and the
        // connection opened the fixture's profile.
        m_status.reset();
        m_window.reset();
        m_connection.reset();
        m_erp.reset();
    }

    // With two attempts, one refusal lets the second attempt open (reconnectEnded true); 100
    // refusals outlast both attempts, so it gives up (false).
    void statusShowsWhileReconnectingAndClearsAfter_data()
    {
        QTest::addColumn<int>("refusedOpens");
        QTest::addColumn<bool>("reopened");
        // Attempts: one refused, then the server is back / never back.
        QTest::newRow("reopened on the second attempt") << 1 << true;
        QTest::newRow("given up") << 100 << false;
    }
    void statusShowsWhileReconnectingAndClearsAfter()
    {
        QFETCH(int, refusedOpens);
        QFETCH(bool, reopened);
        // The pause outlasts the delay before a wait is shown.
        m_connection->setReconnectPolicy({2, 1500ms});
        m_loss.refusedOpens = refusedOpens;
        m_loss.loseNext = true;
        QSignalSpy ended(m_connection.get(), &data::Connection::reconnectEnded);
        QObject screen;
        Received received;
        // loseNext is set, so this read's execute closes the session and throws, which starts the
        // reconnect.
        postRead(&screen, received);

        QWidget *host = m_window->contentHost();
        QTRY_VERIFY(statusLine()->isVisible());
        // The read was posted for a bare QObject that belongs to no window, yet the status line
        // sits inside the main window.
        QVERIFY(m_window->isAncestorOf(statusLine()));
        const auto *label = statusLine()->findChild<QLabel *>();
        QCOMPARE(label->accessibleName(), QStringLiteral("Bağlantı yeniden kuruluyor…"));
        QCOMPARE(label->text(), label->accessibleName());
        QCOMPARE(host->cursor().shape(), Qt::WaitCursor);
        // The read is held while the reconnect runs, not failed at once.
        QVERIFY(!received.arrived);

        // 20 s leaves room for the 1500 ms pauses between the attempts in either row.
        QTRY_VERIFY_WITH_TIMEOUT(!statusLine()->isVisible(), 20'000);
        QCOMPARE(host->cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(received.arrived);
        // The signal comes exactly once, and its first argument says whether the session came
        // back.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), reopened);
        // A read goes again on the new session; without one it fails.
        QCOMPARE(received.failed, !reopened);
        if (reopened)
            QCOMPARE(received.rows, 1);
    }

    // A 60 s pause with 100 refusals keeps the reconnect waiting far longer than the 20 s timeout
    // below, so only the click can end it in time.
    void cancelOnTheStatusBarEndsTheReconnect()
    {
        m_connection->setReconnectPolicy({3, 60s});
        m_loss.refusedOpens = 100;
        m_loss.loseNext = true;
        QObject screen;
        Received received;
        postRead(&screen, received);
        QTRY_VERIFY(statusLine()->isVisible());
        auto *cancel = statusLine()->findChild<QPushButton *>();
        QCOMPARE(cancel->accessibleName(), QStringLiteral("İptal"));
        QVERIFY(cancel->isVisible());
        cancel->click();
        // Well before the pause would have ended.
        QTRY_VERIFY_WITH_TIMEOUT(received.arrived, 20'000);
        QVERIFY(received.cancelled);
        QTRY_VERIFY(!statusLine()->isVisible());
    }

    void closingDuringAReconnectEndsTheProgram()
    {
        // A basket line that the dealer's action deletes after its read.
        m_erp->exec(QStringLiteral("INSERT INTO AKS_BASKET (ID, STOKID, CARIID, MIKTAR, FIYAT) "
                                   "VALUES (77, 10, 1, 1, 10)"));
        m_connection->setReconnectPolicy({3, 60s});
        m_loss.refusedOpens = 100;
        m_loss.loseNext = true;
        QObject screen;
        bool answered = false;
        data::request(
            *m_connection, &screen,
            [](data::Connection &connection) {
                sql::ParameterList code;
                code.bind(u"CODE", QStringLiteral("120.01"));
                connection.execute(statements::text(statements::Id::CustomerByCode), code);
                data::TransactionGuard transaction(connection);
                sql::ParameterList line;
                line.bind(u"ID", 77);
                connection.execute(statements::text(statements::Id::BasketLineDelete), line);
                transaction.commit();
            },
            [&answered](data::Answer<data::NoValue> &) { answered = true; });
        QTRY_VERIFY(statusLine()->isVisible());

        QSignalSpy ending(m_window.get(), &shell::TB2BMain::programEnding);
        QVERIFY(m_window->close());
        QCOMPARE(ending.size(), 1);
        // What the program does once its event loop has ended: the data
        // module goes, and with it the connection's session thread.
        QElapsedTimer waited;
        waited.start();
        m_status.reset();
        m_connection.reset();
        // Tearing down must not wait out the 60 s pause set above.
        QCOMPARE_LT(waited.elapsed(), 30'000); // not the 60 s pause
        QVERIFY(!answered);
        QCOMPARE(
            m_erp->scalar(QStringLiteral("SELECT COUNT(*) FROM AKS_BASKET WHERE ID=77")).toInt(),
            1);
    }
};

QTEST_MAIN(TestReconnectStatus)
#include "tst_reconnectstatus.moc"
