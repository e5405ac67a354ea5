// The bank accounts window on both backends: every showing reads the view
// afresh, the two copy entries (a missing value copies an empty text), a
// failing read, and the window with its columns and menu.

#include "account/bankahesap.h"
#include "core/dialogs/dialogservice.h"
#include "tests/app/erpfixture.h"
#include "tests/data/cataloguecheck.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using account::TBankaHesap;

// Each test runs once per backend row. init builds a fresh fixture, dialog service, dialog scope
// and window. cleanup tears them down in the reverse order, so the window goes before the scope
// and the connection it was given.
class tst_BankaHesap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest repeats every test function once for each global data row added here, so each check
    // below runs against every backend that addBackendRows lists.
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_db = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        // Two currencies, IDs 1 and 2, so that each bank row below has a DOVIZID to join to.
        m_db->exec(u"INSERT INTO DOVIZ (ID, SEMBOL) VALUES (1, 'TL'), (2, 'EUR')"_s);
        // The second bank has NULL for both SUBE_KODU and HESAP_NO; it feeds the "missing values"
        // row of copyEntries.
        m_db->exec(u"INSERT INTO BANKA (BANKA_ADI, SUBE_KODU, SUBE_ADI, HESAP_NO, DOVIZID) VALUES "
                   "('ZİRAAT BANKASI', '0812', 'OSTİM', 'TR12 0001 0008 1200 0000 1234 56', 1), "
                   "('GARANTİ BBVA', NULL, 'KIZILAY', NULL, 2)"_s);
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        // While this scope lives, dialogs raised by the window go to m_dialogs, whose requests()
        // the tests read.
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_window = std::make_unique<TBankaHesap>(m_db->dm->ByteData);
    }

    void cleanup()
    {
        // The window is reset first because it was built over m_db's ByteData connection, and m_db
        // is reset last.
        m_window.reset();
        m_scope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void everyShowingReadsAfresh()
    {
        m_window->show();
        // The read is asynchronous, so the count is awaited with QTRY_COMPARE rather than checked
        // at once.
        QTRY_COMPARE(m_window->grid()->rowCount(), 2);
        m_window->hide();
        m_db->exec(u"INSERT INTO BANKA (BANKA_ADI, HESAP_NO, DOVIZID) "
                   "VALUES ('YENİ BANKA', 'TR99', 1)"_s);
        // A hidden window does not pick up the new row. The count stays 2 until the next show.
        QCOMPARE(m_window->grid()->rowCount(), 2);

        m_window->show();
        // Showing again reads the view afresh and finds the third bank.
        QTRY_COMPARE(m_window->grid()->rowCount(), 3);
        QVERIFY(m_dialogs->requests().isEmpty());
    }

    void copyEntries_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("accountNumber");
        QTest::addColumn<QString>("branchCode");
        QTest::newRow("both values")
            << u"ZİRAAT BANKASI"_s << u"TR12 0001 0008 1200 0000 1234 56"_s << u"0812"_s;
        QTest::newRow("missing values copy as empty texts")
            << u"GARANTİ BBVA"_s << QString() << QString();
    }

    void copyEntries()
    {
        QFETCH(QString, bank);
        m_window->show();
        QTRY_VERIFY(!m_window->isReading());
        // rowOfBank returns a source row, or -1 when no row has that name; QVERIFY stops the test
        // in the -1 case.
        const int row = rowOfBank(bank);
        QVERIFY(row >= 0);
        // The row is selected by source row, so it does not matter where the grid's view order
        // puts it.
        m_window->grid()->setCurrentSourceRow(row);

        QClipboard *clipboard = QApplication::clipboard();
        // The clipboard is seeded with other text first. A NULL value must overwrite it with an
        // empty text, not leave it as it was.
        clipboard->setText(u"önceki"_s);
        m_window->copyAccountNumber();
        QTEST(clipboard->text(), "accountNumber");
        // Seeded again so that the branch-code check cannot pass on what the first copy left
        // behind.
        clipboard->setText(u"önceki"_s);
        m_window->copyBranchCode();
        QTEST(clipboard->text(), "branchCode");
        QVERIFY(m_dialogs->requests().isEmpty());
    }

    void failingReadShowsTheErrorAndAnEmptyGrid()
    {
        m_window->show();
        QTRY_VERIFY(!m_window->isReading());
        m_window->hide();
        // Dropping the view the window reads makes the next show's read fail.
        m_db->exec(u"DROP VIEW VW_BANKA_KART"_s);

        m_window->show();

        // The error arrives asynchronously. It must produce exactly one dialog, titled "Hata",
        // with a non-empty text.
        QTRY_COMPARE(m_dialogs->requests().size(), 1);
        QCOMPARE(m_dialogs->requests().first().title, u"Hata"_s);
        QVERIFY(!m_dialogs->requests().first().text.isEmpty());
        QCOMPARE(m_window->grid()->rowCount(), 0);
    }

    // The read waits with the window live; "İptal" leaves the grid empty
    // and says nothing.
    void aWaitingReadCanBeCancelled()
    {
        {
            // While held lives, the window's read cannot finish; waiting() reaching 1 shows the
            // read is queued behind it.
            testing::HeldSessions held;
            m_window->show();
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(m_window->isReading());
            widgets::BusyState *busy = m_window->busyState();
            QTRY_VERIFY(busy->statusLine()->isVisible());
            QCOMPARE(busy->statusLabel()->text(), u"Sorgulanıyor…"_s);
            QCOMPARE(busy->cancelButton()->accessibleName(), u"İptal"_s);
            busy->cancelButton()->click();
            // Cancelling ends the reading state at once, before the worker has gone idle.
            QVERIFY(!m_window->isReading());
            QTRY_VERIFY(!m_db->dm->ByteData.worker().isBusy());
        }
        // Once held is gone, pending events are processed. The cancelled read's answer, if any,
        // must not fill the grid or raise a dialog.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->grid()->rowCount(), 0);
        QVERIFY(m_dialogs->requests().isEmpty());
        QCOMPARE(m_window->size(), QSize(802, 157));
    }

    void windowColumnsAndMenu()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QCOMPARE(m_window->windowTitle(), u"Banka Hesap"_s);
        QCOMPARE(m_window->size(), QSize(802, 157));
        // Equal minimum and maximum sizes make the 802 by 157 window fixed in size.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMinMaxButtonsHint));

        const widgets::DataGrid *grid = m_window->grid();
        QStringList shown;
        // Every column must be read-only. Each title is paired with its field so that titles and
        // bindings are checked together, in order.
        for (int column = 0; column < grid->columnCount(); ++column) {
            QVERIFY(!grid->columns()[column].editable);
            shown.append(grid->columnTitle(column) + u' ' + grid->columns()[column].field);
        }
        QCOMPARE(shown, QStringList({u"Banka Adı BANKA_ADI"_s, u"Hesap No / Iban HESAP_NO"_s,
                                     u"Hesap Döviz Tipi DOVIZ_KODU"_s, u"Şube Kodu SUBE_KODU"_s,
                                     u"Şube Adı SUBE_ADI"_s}));

        // The menu built here is a child of the window, so later menu counts are taken relative to
        // a baseline, not as absolutes.
        QMenu *menu = m_window->createCopyMenu(m_window.get());
        QStringList entries;
        for (const QAction *action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, QStringList({u"Hesap No / Iban Kopyala"_s, u"Şube Kodu Kopyala"_s}));

        m_window->show();
        // Waiting for exposure gives the viewport real geometry; indexAt and visualRect below
        // depend on it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(!m_window->isReading());
        // A right click below the rows opens no menu.
        widgets::GridView *view = grid->view();
        // Five pixels in and three above the viewport's bottom edge. With two rows in a 157-pixel
        // window this lies below the rows, which indexAt confirms.
        const QPoint below(5, view->viewport()->height() - 3);
        QVERIFY(!view->indexAt(below).isValid());
        // Baseline of QMenu children, which includes the menu created above.
        const qsizetype menus = m_window->findChildren<QMenu *>().size();
        Q_EMIT view->customContextMenuRequested(below);
        QCOMPARE(m_window->findChildren<QMenu *>().size(), menus);
        // On a cell it does, and the clicked row becomes the one copied.
        const int garanti = grid->rowOfSourceRow(rowOfBank(u"GARANTİ BBVA"_s));
        const QPoint cell = view->visualRect(view->model()->index(garanti, 1)).center();
        Q_EMIT view->customContextMenuRequested(cell);
        QCOMPARE(m_window->findChildren<QMenu *>().size(), menus + 1);
        // The right-clicked row became current, so a copy from the menu would take GARANTİ's
        // values.
        QCOMPARE(grid->currentSourceRow(), rowOfBank(u"GARANTİ BBVA"_s));
    }

private:
    // Scans the view rows in order and maps each to its source row before reading BANKA_ADI. The
    // name must match exactly. The source row is returned, not the view row.
    int rowOfBank(const QString &bank) const
    {
        const widgets::DataGrid *grid = m_window->grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->value(grid->sourceRow(row), u"BANKA_ADI").toString() == bank)
                return grid->sourceRow(row);
        }
        return -1;
    }

    // Members are destroyed in the reverse of their declaration order, the same order cleanup
    // uses.
    std::unique_ptr<testing::ErpFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<TBankaHesap> m_window;
};

QTEST_MAIN(tst_BankaHesap)
#include "tst_bankahesap.moc"
