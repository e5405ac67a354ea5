// The product search screen as the dealer uses it, on both backends: typing
// into the search box, Enter, the grid filled and reset after every search,
// the detail viewer from a double click and the basket add through it, the
// basket panel and its commands, the criteria pickers, "Ekranı  Temizle",
// the row menu and the ad strip's click.

#include "app/shell/basketstate.h"
#include "catalogue/adstrip.h"
#include "catalogue/adstripview.h"
#include "catalogue/basketpanel.h"
#include "catalogue/cataloguewindows.h"
#include "catalogue/searchform.h"
#include "catalogue/stokanaliz.h"
#include "catalogue/stokincele.h"
#include "catalogue/uppercaseedit.h"
#include "core/dialogs/dialogservice.h"
#include "data/basketquery.h"
#include "tests/catalogue/cataloguefixture.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::TSearchForm;

// Each test function runs once per backend row.
class tst_SearchForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    // The scripted dialog service is installed before the form exists, so any dialog raised while
    // the screen is built or first shown goes to it. Both counters start at zero for every test.
    void init()
    {
        m_db = std::make_unique<testing::CatalogueFixture>(testing::currentBackend());
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_dialogScope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_counterRequests = 0;

        m_host = std::make_unique<QWidget>();
        m_host->resize(1280, 800);
        catalogue::CatalogueWindows::Links windowLinks;
        // The catalogue windows read the user slot through this callback, and the test fixes it to
        // the fixture's slot.
        windowLinks.userSlot = [] { return testing::CatalogueFixture::kSlot; };
        m_windows =
            std::make_unique<catalogue::CatalogueWindows>(*m_db->dm, windowLinks, m_host.get());
        TSearchForm::Links links;
        m_basketState = std::make_unique<shell::BasketState>();
        // Seven lines is what showPreparesTheScreen expects to see as "Sepetim(7)".
        m_basketState->setLineCount(7);
        links.basket = m_basketState.get();
        // Counts how often the screen asks for the basket counter to be refreshed;
        // basketPanelCommands expects exactly one.
        links.requestBasketCounterRefresh = [this] { ++m_counterRequests; };
        links.adBackendFactory = &data::createBackend;
        m_quickOrderOpenings = 0;
        links.openQuickOrder = [this] { ++m_quickOrderOpenings; };
        // The form is owned by the host through its parent and sized to the host's client size.
        m_form = new TSearchForm(*m_db->dm, *m_windows, links, m_host.get());
        m_form->resize(m_host->size());
        // Opens the basket query before the screen shows, so the basket panel has an open dataset
        // to display.
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        m_host->show();
        // Showing the screen starts the brand picker read on the session thread, so init waits for
        // it like a search.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // The brand picker's list, read as the screen shows.
        waitForSearch();
    }

    // The windows are deleted before the host that parents them. Every scripted answer must have
    // been used before the dialog scope is removed. The database goes last because the screens
    // read from it.
    void cleanup()
    {
        m_windows.reset();
        m_host.reset();
        QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
        m_dialogScope.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void showPreparesTheScreen()
    {
        QCOMPARE(m_form->basketButton()->text(), u"Sepetim(7)"_s);
        QCOMPARE(m_form->basketButton()->objectName(), u"basketButton"_s);
        QVERIFY(!m_form->basketPanel()->isVisible());
        // The picker's first entry is empty, meaning no brand chosen; the brands follow it.
        QCOMPARE(pickerEntries(m_form->brandPicker()), (QStringList{{}, u"FIAT"_s, u"RENAULT"_s}));
        QCOMPARE(m_form->resultGrid()->emptyText(), u"Arama Sonuçları"_s);
        QVERIFY(m_form->searchBox()->hasFocus());
        // The double spaces are part of the accessible names as the screen sets them.
        QCOMPARE(m_form->detailsButton()->accessibleName(), u"Ürün  Detayları"_s);
        QCOMPARE(m_form->clearButton()->accessibleName(), u"Ekranı  Temizle"_s);
        QCOMPARE(m_form->quickOrderButton()->accessibleName(), u"Hızlı  Sipariş"_s);
        // The quick order button does nothing itself; it calls the openQuickOrder link set in
        // init.
        m_form->quickOrderButton()->click();
        QCOMPARE(m_quickOrderOpenings, 1);
    }

    // The screen's own "Sepetim" button shows the basket state while the
    // screen shows, and catches up when it is shown again.
    void basketButtonFollowsTheBasketState()
    {
        // While the screen shows, a change in the basket state appears on the button at once.
        m_basketState->setLineCount(8);
        QCOMPARE(m_form->basketButton()->text(), u"Sepetim(8)"_s);
        m_form->hide();
        // While the screen is hidden, the button keeps its old count; showing the screen again
        // reads the current state.
        m_basketState->setLineCount(0);
        QCOMPARE(m_form->basketButton()->text(), u"Sepetim(8)"_s);
        m_form->show();
        QCOMPARE(m_form->basketButton()->text(), u"Sepetim(0)"_s);
    }

    void typingUpperCases_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Upper-casing follows Turkish rules: i becomes İ and ı becomes I, not the Latin pairs.
        QTest::newRow("dotted i") << u"i"_s << u"İ"_s;
        QTest::newRow("dotless ı") << u"ı"_s << u"I"_s;
        QTest::newRow("a word") << u"fren diski"_s << u"FREN DİSKİ"_s;
        QTest::newRow("Turkish letters") << u"şçöüğ"_s << u"ŞÇÖÜĞ"_s;
    }

    void typingUpperCases()
    {
        QFETCH(QString, typed);
        // Both upper-casing fields must behave alike: the free search box and the criteria name
        // field.
        for (QLineEdit *field :
             std::initializer_list<QLineEdit *>{m_form->searchBox(), m_form->productNameField()}) {
            field->setFocus();
            type(field, typed);
            QTEST(field->text(), "shown");
        }
    }

    void enterSearchesAndFillsTheGrid()
    {
        widgets::DataGrid *grid = m_form->resultGrid();
        // The dealer had shown a column that every search hides again.
        grid->setColumnVisible(13, true);

        type(m_form->searchBox(), u"fren"_s);
        QTest::keyClick(m_form->searchBox(), Qt::Key_Return);
        waitForSearch();

        // Enter runs the search through TESTARA, compared by address. codesShown sorts its result,
        // so the grid's order is not checked here.
        QCOMPARE(grid->dataset(), &m_db->dm->TESTARA);
        QCOMPARE(codesShown(), (QStringList{u"DS-300"_s, u"FB-100"_s}));
        QCOMPARE(grid->summaryText(catalogue::kSearchCountColumn), u"2"_s);
        // The columns every search hides, including 13, which was shown above.
        for (int hidden : {5, 8, 10, 11, 12, 13})
            QVERIFY2(!grid->isColumnVisible(hidden), qPrintable(QString::number(hidden)));
        QCOMPARE(grid->columnTitle(2), u"Ürün Kodu"_s);
        QVERIFY(m_dialogs->requests().isEmpty());

        // Two words go to the word-split search and its result set.
        m_form->searchBox()->setText(u"FREN DİSKİ"_s);
        // Text with two words through the word search button goes to the cumleayir dataset instead
        // of TESTARA.
        m_form->wordSearchButton()->click();
        waitForSearch();
        QCOMPARE(grid->dataset(), &m_db->dm->cumleayir);
        QCOMPARE(codesShown(), QStringList{u"DS-300"_s});
    }

    void doubleClickOpensTheViewerAndAddsToTheBasket()
    {
        search(u"FB-100"_s);
        // A plain click comes before the double click so the view sees the full click sequence.
        QTest::mouseClick(cellViewport(), Qt::LeftButton, {}, cellCentre(0, 3));
        QTest::mouseDClick(cellViewport(), Qt::LeftButton, {}, cellCentre(0, 3));

        catalogue::TStokIncele *viewer = m_windows->viewer();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->valueLabel(u"Ürün Kodu :"_s)->text(), u"FB-100"_s);
        viewer->quantityBox()->setValue(2);
        viewer->addButton()->click();

        // The viewer closes after the add, possibly not at once, so the test polls.
        QTRY_VERIFY(!viewer->isVisible());
        // Stock 10 is the product just added, and its basket quantity must be the 2 set in the
        // viewer.
        QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM AKS_BASKET WHERE STOKID = 10"_s).toDouble(),
                 2.0);

        m_form->basketButton()->click();
        catalogue::BasketPanel *panel = m_form->basketPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->grid()->rowCount(), 1);
        QCOMPARE(panel->grid()->value(0, u"KODU").toString(), u"FB-100"_s);
        // The panel's summary under column 4 shows the basket total in lira.
        QCOMPARE(panel->grid()->summaryText(4), u"40,00 TL"_s);

        // Another screen put over this one hides the floating panel, as
        // does hiding this screen.
        auto *otherScreen = new QWidget(m_host.get());
        // A widget created on the host over the screen is enough to hide the floating panel.
        QVERIFY(!panel->isVisible());
        delete otherScreen;
        // The panel is shown again so the test can check that hiding the screen hides it as well.
        m_form->showBasketPanel();
        m_form->hide();
        QVERIFY(!panel->isVisible());
    }

    // With no row to act on, the details button opens nothing, neither before any search nor after
    // a search with no results.
    void detailsNeedARow()
    {
        m_form->detailsButton()->click();
        QVERIFY(!m_windows->viewer());

        search(u"YOKBOYLEBIRURUN"_s);
        QCOMPARE(m_form->resultGrid()->rowCount(), 0);
        m_form->detailsButton()->click();
        QVERIFY(!m_windows->viewer());
    }

    void rowMenuFollowsTheRow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("pictureEnabled");
        QTest::newRow("with a picture file") << u"FB-100"_s << true;
        QTest::newRow("without one") << u"RS-400"_s << false;
    }

    void rowMenuFollowsTheRow()
    {
        QFETCH(QString, code);
        search(code);
        // The menu is made with no parent and owned by the unique_ptr, so the test deletes it.
        std::unique_ptr<QMenu> menu(m_form->createResultMenu(nullptr));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actionTexts(actions),
                 (QStringList{u"Ürün Görseli"_s, u"Sepete Ekle"_s, u"Stok Analizi"_s}));
        // The first action, the picture, is enabled only when the row has a picture file.
        QTEST(actions.at(0)->isEnabled(), "pictureEnabled");

        // The third action, Stok Analizi, opens the history window.
        actions.at(2)->trigger();
        QVERIFY(m_windows->historyWindow());
        QVERIFY(m_windows->historyWindow()->isVisible());
    }

    void basketPanelCommands()
    {
        // Two basket lines are added straight into the database, and the basket is opened again so
        // the panel lists them.
        m_db->basketLine(501, 10, 2, 19.999);
        m_db->basketLine(502, 11, 1, 10.5);
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        m_form->showBasketPanel();
        widgets::DataGrid *grid = m_form->basketPanel()->grid();
        QCOMPARE(grid->rowCount(), 2);
        // Row 1 becomes current, so both commands below act on the second line.
        grid->setCurrentSourceRow(1);

        // A scripted No to the delete question leaves both lines in place.
        m_dialogs->answerQuestion(false);
        m_form->basketPanel()->deleteLine();
        QCOMPARE(grid->rowCount(), 2);

        // The answer to the quantity input is scripted before the menu action asks for it. The
        // update runs while the panel is busy, so the test waits for that to end before reading
        // the message.
        m_dialogs->answerInput(u"3"_s);
        std::unique_ptr<QMenu> menu(m_form->basketPanel()->createContextMenu(nullptr));
        QCOMPARE(actionTexts(menu->actions()), (QStringList{u"Sil"_s, u"Miktar Değiştir"_s}));
        menu->actions().at(1)->trigger();
        QTRY_VERIFY(!m_form->basketPanel()->busyState()->isBusy());
        QCOMPARE(m_dialogs->messages().constLast(), u"Sepet Güncellendi."_s);

        // Only the confirmed delete asks for a counter refresh; the quantity change did not, so
        // the count is exactly 1.
        m_dialogs->answerQuestion(true);
        m_form->basketPanel()->deleteLine();
        QTRY_VERIFY(!m_form->basketPanel()->busyState()->isBusy());
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(m_counterRequests, 1);
    }

    // Every caption and every date-time reads whole, without scrolling
    // sideways: narrow button columns once showed "r De" for "Miktar
    // Değiştir" and cut the time off the date.
    void basketPanelShowsWholeCaptionsAndDates()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        m_db->basketLine(501, 10, 2, 19.999);
        // A fixed date-time, so its formatted text can be compared exactly.
        m_db->exec(u"UPDATE AKS_BASKET SET SAAT = '2026-12-15 13:20:45.000' WHERE ID = 501"_s);
        data::openBasket(*m_db->dm, data::BasketDiscountGroup::OzelGrup1);
        m_form->showBasketPanel();
        widgets::DataGrid *grid = m_form->basketPanel()->grid();
        widgets::GridView *view = grid->view();
        const QHeaderView *header = view->horizontalHeader();

        // Each column is at least as wide as its header needs, so no caption is cut short.
        for (int column = 0; column < grid->columnCount(); ++column) {
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(grid->columnTitle(column)));
        }
        const int date = grid->columnOfField(u"SAAT");
        // The time is formatted as day, month, year, then hours, minutes and seconds.
        QCOMPARE(view->model()->index(0, date).data().toString(), u"15.12.2026 13:20:45"_s);
        // The width the rows' texts need, as the view works it out.
        const QAbstractItemView *rows = view;
        QVERIFY(view->columnWidth(date) >= rows->sizeHintForColumn(date));
        // All columns together fit the viewport, so there is no sideways scrolling.
        QVERIFY(header->length() <= view->viewport()->width());
    }

    void criteriaSearchWithTheBrandPicker()
    {
        QComboBox *brand = m_form->brandPicker();
        // Choosing a brand starts a read of its models, and choosing a model starts a read of its
        // groups; each read is waited for before the next list is checked.
        brand->setCurrentIndex(brand->findText(u"FIAT"_s));
        waitForSearch();
        QCOMPARE(pickerEntries(m_form->modelPicker()), (QStringList{{}, u"DOBLO"_s, u"LINEA"_s}));
        m_form->modelPicker()->setCurrentIndex(1);
        waitForSearch();
        QCOMPARE(pickerEntries(m_form->groupPicker()), (QStringList{{}, u"FREN SİSTEMİ"_s}));

        m_form->criteriaSearchButton()->click();
        waitForSearch();
        QCOMPARE(m_form->resultGrid()->dataset(), &m_db->dm->categorysearch);
        // The criteria go to the query as "field:value" parameters, brand first and then model.
        QCOMPARE(m_db->dm->categorysearch.param(u"@SFIELD1").toString(), u"Marka:FIAT"_s);
        QCOMPARE(m_db->dm->categorysearch.param(u"@SFIELD2").toString(), u"Model:DOBLO"_s);
        QCOMPARE(codesShown(), QStringList{u"FB-100"_s});

        // Back to the empty brand: the dependent lists empty as well.
        brand->setCurrentIndex(0);
        QCOMPARE(pickerEntries(m_form->modelPicker()), QStringList{QString()});
        QCOMPARE(pickerEntries(m_form->groupPicker()), QStringList{QString()});
    }

    void clearScreenEmptiesAllButTheBrands()
    {
        search(u"FREN"_s);
        m_form->brandPicker()->setCurrentIndex(1);
        m_form->productCodeField()->setText(u"FB"_s);
        m_form->oemCodeField()->setText(u"7736"_s);

        // The brand change above started a model read, which must finish before the screen is
        // cleared.
        waitForSearch();
        m_form->clearButton()->click();
        waitForSearch();

        QCOMPARE(m_form->resultGrid()->rowCount(), 0);
        QVERIFY(m_form->searchBox()->text().isEmpty());
        QVERIFY(m_form->productCodeField()->text().isEmpty());
        QVERIFY(m_form->oemCodeField()->text().isEmpty());
        // The brand picker goes back to its empty entry but keeps its three entries. The model
        // picker keeps only the empty entry.
        QCOMPARE(m_form->brandPicker()->currentIndex(), 0);
        QCOMPARE(m_form->brandPicker()->count(), 3);
        QCOMPARE(m_form->modelPicker()->count(), 1);
    }

    void badSearchTextsAreHarmless_data()
    {
        QTest::addColumn<QString>("text");
        // An empty message means the search shows no dialog and lists no rows.
        QTest::addColumn<QString>("message"); // empty: no message, no rows
        QTest::newRow("quotes and SQL") << u"X' OR '1'='1"_s << QString();
        QTest::newRow("percent") << u"%"_s << QString();
        QTest::newRow("5000 characters") << QString(5000, u'A') << QString();
        // A character outside the Windows-1254 code page stops the search, and the message names
        // that character.
        QTest::newRow("outside Windows-1254")
            << u"FREN 中文"_s
            << u"Aranan metindeki '中' karakteri Türkçe (Windows-1254) kod sayfasında "
               "bulunmadığından arama yapılamadı."_s;
    }

    void badSearchTextsAreHarmless()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        search(text);
        QCOMPARE(m_dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_form->resultGrid()->rowCount(), 0);
        // The screen goes on working.
        m_dialogs->clear();
        search(u"FB-100"_s);
        QCOMPARE(codesShown(), QStringList{u"FB-100"_s});
    }

    // While a search waits for its answer the screen stays live: the wait
    // shows after a moment with "İptal", a second search cannot start, and
    // a cancelled search leaves the rows it would have replaced.
    // A picture the window cannot show is told by the screen, as a warning.
    void unreadablePictureIsToldByTheScreen()
    {
        m_form->searchBox()->setText(u"YF-200"_s);
        // Runs the word search directly, without a key press, and waits for its answer before
        // opening the picture.
        m_form->runWordSearch();
        waitForSearch();
        QCOMPARE(m_form->resultGrid()->rowCount(), 1);
        m_form->openPicture();
        QCOMPARE(m_dialogs->messages(), QStringList{u"Ürünün resmi okunamadı."_s});
        // The warning goes through the screen's dialog service, with the picture window's title
        // and the Warning icon.
        QCOMPARE(m_dialogs->requests().constFirst().title, u"Ürüne Ait Görsel"_s);
        QCOMPARE(m_dialogs->requests().constFirst().icon, dialogs::MessageIcon::Warning);
    }

    // A picker's list waits on the session thread as a search does, with
    // the other pickers and the searches held back; "İptal" leaves it empty.
    void aWaitingPickerReadCanBeCancelled()
    {
        QComboBox *brand = m_form->brandPicker();
        {
            // While held is alive, session statements are held. waiting() reaching 1 shows the
            // picker's read has reached the session thread.
            testing::HeldSessions held;
            brand->setCurrentIndex(brand->findText(u"FIAT"_s));
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(m_form->isSearching());
            for (QWidget *control :
                 QList<QWidget *>{brand, m_form->modelPicker(), m_form->wordSearchButton()})
                QVERIFY2(!control->isEnabled(), qPrintable(control->accessibleName()));
            widgets::BusyState *busy = m_form->busyState();
            QTRY_VERIFY(busy->statusLine()->isVisible());
            QCOMPARE(busy->statusLabel()->text(), u"Sorgulanıyor…"_s);
            // Cancelling ends the screen's wait at once and interrupts the held statement; the
            // worker then goes idle.
            busy->cancelButton()->click();
            QVERIFY(!m_form->isSearching());
            QTRY_VERIFY(!m_db->dm->ByteData.worker().isBusy());
            QCOMPARE(held.hold.interrupts(), 1);
        }
        // Lets any late answer from the cancelled read arrive. It must leave the model list empty
        // and show no message.
        QCoreApplication::processEvents();
        QCOMPARE(pickerEntries(m_form->modelPicker()), QStringList{QString()});
        QVERIFY(m_form->modelPicker()->isEnabled());
        QVERIFY(m_dialogs->messages().isEmpty());
        // The next choice reads its list.
        m_form->modelPicker()->setCurrentIndex(0);
        brand->setCurrentIndex(brand->findText(u"RENAULT"_s));
        waitForSearch();
        QCOMPARE(pickerEntries(m_form->modelPicker()), (QStringList{{}, u"CLIO"_s}));
    }

    void aWaitingSearchCanBeCancelled()
    {
        // A first search leaves rows in the grid, which the cancelled search must not replace.
        search(u"FB-100"_s);
        {
            testing::HeldSessions held;
            m_form->searchBox()->setText(u"FREN"_s);
            QTest::keyClick(m_form->searchBox(), Qt::Key_Return);
            QTRY_COMPARE(held.hold.waiting(), 1);
            QVERIFY(m_form->isSearching());
            QVERIFY(!m_form->wordSearchButton()->isEnabled());
            QVERIFY(!m_form->criteriaSearchButton()->isEnabled());
            QTest::keyClick(m_form->searchBox(), Qt::Key_Return); // starts no second search

            widgets::BusyState *busy = m_form->busyState();
            QTRY_VERIFY(busy->statusLine()->isVisible());
            QCOMPARE(busy->statusLabel()->text(), u"Sorgulanıyor…"_s);
            // The wait also shows on the screen's cursor.
            QCOMPARE(m_form->cursor().shape(), Qt::WaitCursor);
            // A lost session is told once, on the main window's status bar:
            // the search keeps its own text and "İptal".
            Q_EMIT m_db->dm->ByteData.reconnecting();
            // The reconnect notice must not take over the search's status text or hide its cancel
            // button.
            QCoreApplication::processEvents();
            QCOMPARE(busy->statusLabel()->text(), u"Sorgulanıyor…"_s);
            QVERIFY(busy->cancelButton()->isVisible());
            busy->cancelButton()->click();

            QVERIFY(!m_form->isSearching());
            QVERIFY(m_form->wordSearchButton()->isEnabled());
            QVERIFY(!busy->statusLine()->isVisible());
            // The held statement was interrupted, and no second one waits.
            QTRY_VERIFY(!m_db->dm->ByteData.worker().isBusy());
            QCOMPARE(held.hold.interrupts(), 1);
        }
        // After the hold ends, the grid still shows the earlier search's rows and no message was
        // raised.
        QCOMPARE(codesShown(), QStringList{u"FB-100"_s});
        QVERIFY(m_dialogs->messages().isEmpty());
        // The session goes on.
        search(u"FREN"_s);
        QCOMPARE(codesShown(), (QStringList{u"DS-300"_s, u"FB-100"_s}));
    }

    // The dealer leaves the screen while its search waits: the answer finds
    // no screen and is dropped.
    void closingTheScreenMidSearchLeavesNothingBehind()
    {
        {
            testing::HeldSessions held;
            m_form->searchBox()->setText(u"FREN"_s);
            m_form->runWordSearch();
            QTRY_COMPARE(held.hold.waiting(), 1);
            // Deleting the screen while its statement is held; m_form is cleared so nothing else
            // reaches the deleted form.
            delete m_form;
            m_form = nullptr;
        }
        QTRY_VERIFY(!m_db->dm->ByteData.worker().isBusy());
        // Delivers the late answer. It must not open TESTARA or raise a message once the screen is
        // gone.
        QCoreApplication::processEvents();
        QVERIFY(!m_db->dm->TESTARA.isOpen());
        QVERIFY(m_dialogs->messages().isEmpty());
    }

    void adClickOpensTheAdvertisedProduct()
    {
        catalogue::AdStrip &strip = m_form->adStrip();
        // The ad strip reads on its own, so the test polls until the read is done and the cursor
        // is open.
        QTRY_VERIFY(!strip.isReading() && strip.cursor().isOpen());
        QVERIFY(!m_form->adStripView()->picture().isNull());
        // Next moves the strip's cursor from 0 to 1, which is the ad whose click is checked below.
        m_form->adStripView()->nextButton()->click();
        QCOMPARE(strip.cursor().position(), 1);

        QTest::mouseClick(m_form->adStripView(), Qt::LeftButton, {},
                          m_form->adStripView()->rect().center());

        // The ad at position 1 has picture id 2, and its click opens the viewer on YF-200.
        QCOMPARE(m_windows->adPictureId(), 2);
        QVERIFY(m_windows->viewer());
        QCOMPARE(m_windows->viewer()->valueLabel(u"Ürün Kodu :"_s)->text(), u"YF-200"_s);
    }

private:
    // Key presses carrying each character, as a keyboard layout delivers
    // them (keyClicks knows only ASCII).
    static void type(QWidget *widget, const QString &text)
    {
        // Each character goes out as a key event with Key_unknown and the character as text, so
        // non-ASCII letters arrive as typed.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }

    // Runs the word search directly and returns only after its answer has been shown.
    void search(const QString &text)
    {
        m_form->searchBox()->setText(text);
        m_form->runWordSearch();
        waitForSearch();
    }

    // The search runs on the session thread; the screen shows its answer
    // when it arrives.
    void waitForSearch() const { QTRY_VERIFY(!m_form->isSearching()); }

    // Reads the codes through sourceRow and sorts them, so only the set of codes shown is
    // compared, not their order.
    QStringList codesShown() const
    {
        widgets::DataGrid *grid = m_form->resultGrid();
        QStringList codes;
        for (int row = 0; row < grid->rowCount(); ++row)
            codes.append(grid->value(grid->sourceRow(row), u"KOD").toString());
        codes.sort();
        return codes;
    }

    QWidget *cellViewport() const { return m_form->resultGrid()->view()->viewport(); }

    // The index is taken from the view's own model, so row and column are as the grid shows them.
    QPoint cellCentre(int row, int column) const
    {
        QAbstractItemView *view = m_form->resultGrid()->view();
        return view->visualRect(view->model()->index(row, column)).center();
    }

    // Every entry in order, including the empty first one.
    static QStringList pickerEntries(const QComboBox *picker)
    {
        QStringList entries;
        for (int i = 0; i < picker->count(); ++i)
            entries.append(picker->itemText(i));
        return entries;
    }

    // Separators are left out, so only the captions are compared.
    static QStringList actionTexts(const QList<QAction *> &actions)
    {
        QStringList texts;
        for (const QAction *action : actions) {
            if (!action->isSeparator())
                texts.append(action->text());
        }
        return texts;
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    // Installs m_dialogs as the dialog service for as long as it lives; it is reset in cleanup
    // after the answers are checked.
    std::unique_ptr<dialogs::ScopedDialogService> m_dialogScope;
    std::unique_ptr<shell::BasketState> m_basketState;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<catalogue::CatalogueWindows> m_windows;
    // Owned by m_host through its parent. It is set to null when a test deletes the form itself.
    TSearchForm *m_form = nullptr;
    int m_counterRequests = 0;
    int m_quickOrderOpenings = 0;
};

QTEST_MAIN(tst_SearchForm)
#include "tst_searchform.moc"
