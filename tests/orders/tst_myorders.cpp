// The my-orders screen on both backends: which orders are listed, the notes
// typed into the grid written by key, the line comment dialog, the order
// report of the focused order written as PDF or workbook (and the grid
// staying on that order), and the grid's second level with the lines.

#include "core/dialogs/dialogservice.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"
#include "orders/myorders.h"
#include "orders/myordersform.h"
#include "orders/orderdetailform.h"
#include "tests/app/erpfixture.h"
#include "tests/data/heldsession.h"
#include "tests/gateway/gatewayrow.h"
#include "tests/report/writefaults.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using orders::MyOrders;

namespace {

// Customer 1 has two open orders (IDs 11 and 16, in that order), an
// invoiced one, a dispatched one and one of another type; customer 2 has an
// open one. Order 11 has two lines, order 16 one.
void addOrders(testing::ErpFixture &erp)
{
    // Item 10's name is what order 11's first line shows, and item 11's name is what order 16's
    // only line shows; the tests look for these names in the grid, the PDF and the lines query.
    erp.exec(
        u"INSERT INTO STOK (ID, KOD, ADI, KDVID) VALUES (10, 'FB-100', 'FREN BALATASI ÖN', 1), "
        "(11, 'YF-200', 'YAĞ FİLTRESİ', 1)"_s);
    // FATURAID and IRSALIYEID hold -1 on orders 11 and 16, the two that the screen lists; 12 has
    // an invoice ID, 13 a dispatch ID, 14 has TIP 10 and 15 belongs to customer 2. The note 'ilk'
    // on order 11 is checked later to stay as it is.
    erp.exec(u"INSERT INTO SIPARIS (ID, TIP, FISNO, FISTAR, CARIID, ARATOPLAM, GENELTOPLAM, "
             "FATURAID, IRSALIYEID, NOTLAR) VALUES "
             "(11, 20, 'B2B-1-0001', '2026-12-01 00:00:00', 1, 100, 120, -1, -1, 'ilk'), "
             "(12, 20, 'B2B-1-0002', '2026-12-02 00:00:00', 1, 50, 60, 7, -1, NULL), "
             "(13, 20, 'B2B-1-0003', '2026-12-03 00:00:00', 1, 50, 60, -1, 4, NULL), "
             "(14, 10, 'T-1', '2026-12-04 00:00:00', 1, 50, 60, -1, -1, NULL), "
             "(15, 20, 'B2B-2-0001', '2026-12-05 00:00:00', 2, 50, 60, -1, -1, NULL), "
             "(16, 20, 'B2B-1-0004', '2026-12-06 00:00:00', 1, 200, 240, -1, -1, NULL)"_s);
    erp.exec(u"INSERT INTO SIP_HAR (ID, FISID, SIRANO, KARTID, MIKTAR, FIYAT, KDVORANI, TUTAR, "
             "ACIKLAMA) VALUES (101, 11, 1, 10, 2, 25, 20, 50, NULL), "
             "(102, 11, 2, 11, 1, 50, 20, 50, 'acele'), (103, 16, 1, 11, 4, 50, 20, 200, NULL)"_s);
}

// Collects FISNO row by row in dataset order, so a comparison with a list checks both which orders
// are listed and the order they come in.
QStringList orderNumbers(const data::Dataset &orders)
{
    QStringList numbers;
    for (int row = 0; row < orders.recordCount(); ++row)
        numbers.append(orders.value(row, u"FISNO").toString());
    return numbers;
}

// Writes pdftotext's output to standard output ("-"), with -layout keeping the printed columns on
// their lines, and gives back what it printed within 30 seconds.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The same fixture data and scripted dialogs are rebuilt for every test function, so no test sees
// another's writes to the database.
class tst_MyOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs every test function once for each global data row added here, so each test runs
    // on each backend that addBackendRows adds, unless it skips itself.
    void initTestCase_data() { testing::addBackendRows(); }

    // The orders go in before the customer is opened and the screen is built, so the screen's
    // first read already finds them; the scripted dialog service is installed before the screen
    // exists, so every question or message it raises is answered from the script.
    void init()
    {
        m_erp = std::make_unique<testing::ErpFixture>(testing::currentBackend());
        addOrders(*m_erp);
        m_erp->openCustomer(u"120.01"_s);
        m_dialogs = std::make_unique<dialogs::ScriptedDialogService>();
        m_scope = std::make_unique<dialogs::ScopedDialogService>(*m_dialogs);
        m_orders = std::make_unique<MyOrders>(*m_erp->dm);
        m_orders->show();
        // m_files is made once for the whole test object, so its folder is shared by all the test
        // functions and only its validity is checked here.
        QVERIFY(m_files.isValid());
    }

    // Teardown runs in the reverse of the setup order. The screen goes first, while the dialog
    // scope is still installed and the fixture that owns dm is still alive, and the fixture goes
    // last.
    void cleanup()
    {
        // Fails a test that scripted an answer for a dialog the code never raised, so each
        // scripted question is proven to have been asked.
        QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
        m_orders.reset();
        m_scope.reset();
        m_dialogs.reset();
        m_erp.reset();
    }

    void listsTheCustomersOpenOrdersWithTheirLines()
    {
        // After init the grid sits on the first listed order, 11, so the lines query holds its two
        // lines before any move.
        data::Query &orders = m_erp->dm->GetSiparis;
        QCOMPARE(orders.sql(), statements::text(statements::Id::MyOrders));
        QCOMPARE(orderNumbers(orders), (QStringList{u"B2B-1-0001"_s, u"B2B-1-0004"_s}));
        data::Query &lines = m_erp->dm->GetSiparisDt;
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.value(0, u"STOKADI").toString(), u"FREN BALATASI ÖN"_s);
        // Moving to order 16 starts a new read of the lines. That read runs on the session thread,
        // so the check waits until the query is open again.
        orders.setRecNo(1);
        // Read on the session thread.
        QTRY_VERIFY(lines.isOpen());
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.value(0, u"STOKADI").toString(), u"YAĞ FİLTRESİ"_s);
    }

    // The lines' read of an order that the dealer has left when its answer
    // comes is dropped: the session is held, the dealer moves to the second
    // order and back to the first, then the session goes on.
    void linesOfAnOrderLeftBehindAreDropped()
    {
        data::Query &orders = m_erp->dm->GetSiparis;
        data::Query &lines = m_erp->dm->GetSiparisDt;
        QSignalSpy opened(&lines, &data::Dataset::opened);
        // Holding the ByteData session keeps any read queued behind it from answering until
        // release.
        test::HeldSession session(m_erp->dm->ByteData);
        QTRY_VERIFY(session.isHolding());
        orders.setRecNo(1);
        QVERIFY(!lines.isOpen()); // no rows of the order left behind meanwhile
        // Going back to order 11 before release means the read for order 16 is answered first, and
        // that answer is the one that has to be dropped.
        orders.setRecNo(0);
        session.release();
        QTRY_VERIFY(lines.isOpen());
        // Waiting until the follower stops reading lets the late answer for order 16 arrive before
        // the opened signals are counted.
        QTRY_VERIFY(!m_orders->linesFollower().isReading());
        QCOMPARE(opened.size(), 1); // B2B-1-0004's lines were never shown
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.value(0, u"STOKADI").toString(), u"FREN BALATASI ÖN"_s);
    }

    // Nor does an answer reach a screen that has closed.
    void linesOfAClosedScreenAreDropped()
    {
        data::Query &lines = m_erp->dm->GetSiparisDt;
        QSignalSpy opened(&lines, &data::Dataset::opened);
        test::HeldSession session(m_erp->dm->ByteData);
        QTRY_VERIFY(session.isHolding());
        m_erp->dm->GetSiparis.setRecNo(1);
        // The screen is destroyed while its read of order 16's lines is still held in the session.
        m_orders.reset();
        session.release();
        // Lets the answers queued before this point be delivered, so the checks below cannot pass
        // only because the answer has not come yet.
        QVERIFY(test::waitForEarlierAnswers(m_erp->dm->ByteData));
        QVERIFY(!lines.isOpen());
        QCOMPARE(opened.size(), 0);
    }

    void notesTypedIntoTheGridAreWrittenByKey()
    {
        // Row 1 is order 16, so the note goes to SIPARIS ID 16, with its CR LF kept as typed,
        // while order 11's 'ilk' is untouched.
        m_orders->writeOrderNote(1, u"kargo ile\r\ngönderin"_s);
        QCOMPARE(m_erp->scalar(u"SELECT NOTLAR FROM SIPARIS WHERE ID = 16"_s).toString(),
                 u"kargo ile\r\ngönderin"_s);
        QCOMPARE(m_erp->scalar(u"SELECT NOTLAR FROM SIPARIS WHERE ID = 11"_s).toString(), u"ilk"_s);
        // Back on order 11 and with its lines read, lines row 1 is SIP_HAR 102. Without this wait,
        // writeLineNote could see the lines of another order.
        m_erp->dm->GetSiparis.setRecNo(0);
        QTRY_VERIFY(!m_orders->linesFollower().isReading() && m_erp->dm->GetSiparisDt.isOpen());
        m_orders->writeLineNote(1, u"renk: siyah"_s);
        QCOMPARE(m_erp->scalar(u"SELECT ACIKLAMA FROM SIP_HAR WHERE ID = 102"_s).toString(),
                 u"renk: siyah"_s);
        QVERIFY(m_erp->scalar(u"SELECT ACIKLAMA FROM SIP_HAR WHERE ID = 101"_s).isNull());
    }

    // In the stored text each newline becomes CR LF and a CR LF is added at the end; for example
    // "iki satır\nnot" is stored as "iki satır\r\nnot\r\n". An emptied box reads back as an empty
    // string.
    void commentDialog_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("startsWith");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line without a comment")
            << 0 << QString() << u"iki satır\nnot"_s << u"iki satır\r\nnot\r\n"_s;
        QTest::newRow("line with a comment")
            << 1 << u"acele"_s << u"acele\nteşekkürler"_s << u"acele\r\nteşekkürler\r\n"_s;
        QTest::newRow("emptied") << 1 << u"acele"_s << QString() << QString();
    }
    void commentDialog()
    {
        QFETCH(int, line);
        QFETCH(QString, startsWith);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The lines query is still on order 11, so row 0 is SIP_HAR 101 and row 1 is 102. The
        // dialog starts from the current line's ACIKLAMA.
        m_erp->dm->GetSiparisDt.setRecNo(line);
        orders::TOrderDetailForm dialog(*m_orders);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"Açıklama-Not Ekle"_s);
        QCOMPARE(dialog.commentBox()->toPlainText(), startsWith);
        dialog.commentBox()->setPlainText(typed);

        m_dialogs->answerQuestion(false); // "No" keeps the dialog open, nothing written
        dialog.saveButton()->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_dialogs->requests().constLast().title, u"Not Ekle"_s);
        QCOMPARE(m_dialogs->requests().constLast().text,
                 u"Notunuz Kaydediliyor Onaylıyor musunuz?"_s);

        // With "Yes" the same click writes the text, closes the dialog and gives exactly one
        // success message.
        m_dialogs->answerQuestion(true);
        dialog.saveButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(m_dialogs->messages(), QStringList{u"Notunuz Başarıyla Eklendi"_s});
        sql::ParameterList key;
        // Maps the data row to its key, so row 1 reads back SIP_HAR 102.
        key.bind(u"ID", 101 + line);
        const QVariant written =
            m_erp->scalar(u"SELECT ACIKLAMA FROM SIP_HAR WHERE ID = :ID"_s, key);
        QCOMPARE(written.toString(), stored);
        // The lines were read again and stay on the same line.
        QCOMPARE(m_erp->dm->GetSiparisDt.fieldByName(u"ACIKLAMA").toString(), stored);
    }

    // The trigger aborts any update of SIP_HAR, so the save fails inside the database.
    void failedCommentGivesTheOneMessage()
    {
        m_erp->exec(u"CREATE TRIGGER NO_NOTES BEFORE UPDATE ON SIP_HAR "
                    "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"_s);
        orders::TOrderDetailForm dialog(*m_orders);
        dialog.show();
        dialog.commentBox()->setPlainText(u"not"_s);
        m_dialogs->answerQuestion(true);
        dialog.saveButton()->click();
        // A failed save still closes the dialog, and the dealer gets only this fixed text; the
        // database's own error text is not shown.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Siparişiniz Şu Anda Merkezimiz Tarafından İnceleniyor. Lütfen Not "
                             "Eklemeyi Daha Sonra Deneyiniz."_s});
    }

    // ".pdf" is added unless the name already ends in ".pdf", in any case, and ".xlsx" is added
    // unless it ends in ".xlsx". A trailing ".xls" is replaced, so "r.xls" becomes "r.xlsx" as a
    // workbook but "r.xls.pdf" as a PDF.
    void exportFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("workbook");
        QTest::newRow("no extension") << u"rapor"_s << u"rapor.pdf"_s << u"rapor.xlsx"_s;
        QTest::newRow("its own extension")
            << u"rapor.pdf"_s << u"rapor.pdf"_s << u"rapor.pdf.xlsx"_s;
        QTest::newRow("capitals") << u"RAPOR.PDF"_s << u"RAPOR.PDF"_s << u"RAPOR.PDF.xlsx"_s;
        QTest::newRow("old workbook name") << u"r.xls"_s << u"r.xls.pdf"_s << u"r.xlsx"_s;
        QTest::newRow("workbook name") << u"r.xlsx"_s << u"r.xlsx.pdf"_s << u"r.xlsx"_s;
    }
    void exportFileNames()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(QString, chosen);
        QFETCH(QString, pdf);
        QFETCH(QString, workbook);
        QCOMPARE(report::reportFileName(chosen, report::ReportFile::Pdf), pdf);
        QCOMPARE(report::reportFileName(chosen, report::ReportFile::Workbook), workbook);
    }

    void reportIsOfTheFocusedOrderAndTheGridStaysOnIt()
    {
        orders::TMyOrdersForm form(*m_erp->dm);
        // Row 1 makes order 16 the focused order. The answer carries no extension, so ".pdf" is
        // added and the returned path shows what was written.
        m_erp->dm->GetSiparis.setRecNo(1);
        const QString chosen = m_files.filePath(u"siparis"_s);
        m_dialogs->answerSaveFile(chosen);
        QCOMPARE(form.exportReport(report::ReportFile::Pdf),
                 std::optional<QString>(chosen + u".pdf"_s));
        QCOMPARE(m_dialogs->requests().constFirst().title, u"PDF Aktar"_s);
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Raporunuz "_s + chosen + u".pdf yoluna kaydetti."_s});
        const QString text = pdfText(chosen + u".pdf"_s);
        // Only the focused order is in the report: order 16's number and its one line of YAĞ
        // FİLTRESİ, and nothing of order 11.
        QVERIFY(text.contains(u"B2B-1-0004"_s));
        QVERIFY(!text.contains(u"B2B-1-0001"_s));
        QVERIFY(text.contains(u"YAĞ FİLTRESİ"_s));
        QVERIFY(!text.contains(u"FREN BALATASI"_s));
        QCOMPARE(m_erp->dm->GetSiparis.fieldByName(u"FISNO").toString(), u"B2B-1-0004"_s);

        // Clears the recorded requests and messages, so the next comparison sees only the workbook
        // export.
        m_dialogs->clear();
        // The ".xls" the dealer chose is turned into ".xlsx", as in the file name rows above.
        m_dialogs->answerSaveFile(chosen + u".xls"_s);
        QCOMPARE(form.exportReport(report::ReportFile::Workbook),
                 std::optional<QString>(chosen + u".xlsx"_s));
        QVERIFY(QFile::exists(chosen + u".xlsx"_s));
        QCOMPARE(m_dialogs->messages(),
                 QStringList{u"Raporunuz "_s + chosen + u".xlsx yoluna kaydetti."_s});
        QCOMPARE(m_erp->dm->GetSiparis.fieldByName(u"FISNO").toString(), u"B2B-1-0004"_s);
    }

    void cancelledOrFailedExportSaysNoSuccess()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        orders::TMyOrdersForm form(*m_erp->dm);
        // A cancelled save dialog writes nothing and gives no message at all.
        m_dialogs->answerSaveFile(std::nullopt);
        QCOMPARE(form.exportReport(report::ReportFile::Pdf), std::nullopt);
        QVERIFY(m_dialogs->messages().isEmpty());

        // The folder "yok" does not exist under the temporary folder, so the workbook cannot be
        // written and exactly one error message follows.
        const QString unwritable = m_files.filePath(u"yok/rapor"_s);
        m_dialogs->answerSaveFile(unwritable);
        QCOMPARE(form.exportReport(report::ReportFile::Workbook), std::nullopt);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY2(m_dialogs->messages().constFirst().startsWith(
                     u"Rapor \""_s + unwritable + u".xlsx\" dosyasına yazılamadı: "_s),
                 qPrintable(m_dialogs->messages().constFirst()));
        QCOMPARE(m_dialogs->requests().constLast().icon, dialogs::MessageIcon::Error);
    }

    // A disk with 4 KB left: the order's PDF does not fit, nor do the
    // workbook's parts in the temporary folder. Neither is reported as
    // saved, and neither leaves a file cut short.
    void exportThatTheDiskCannotTakeIsNotSaved_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("cause");
        QTest::newRow("pdf") << true << u"Dosya bu diskin alabileceğinden büyük."_s;
        QTest::newRow("workbook")
            << false
            << u"Çalışma kitabı geçici klasörde (%1) oluşturulamadı. Orada diskte yeterli yer "
               "olmayabilir."_s.arg(QDir::toNativeSeparators(QDir::tempPath()));
    }
    void exportThatTheDiskCannotTakeIsNotSaved()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QFETCH(bool, pdf);
        QFETCH(QString, cause);
        // "dolu" has no extension, so the file to look for is "dolu.pdf" or "dolu.xlsx".
        const QString chosen = m_files.filePath(u"dolu"_s);
        const QString file = chosen + (pdf ? u".pdf"_s : u".xlsx"_s);
        // Declared outside the block so its result can still be read after the size limit ends.
        MyOrders::Exported exported;
        {
            // The limit holds only inside this block; the file checks below run without it.
            const testing::FileSizeLimit fourKilobytesLeft(4096);
            QVERIFY(fourKilobytesLeft.isSet());
            // writeReport takes the path directly, so no save dialog is scripted for this test.
            exported = m_orders->writeReport(chosen, pdf ? report::ReportFile::Pdf
                                                         : report::ReportFile::Workbook);
            QCOMPARE(exported.fileName, std::nullopt);
        }
        QCOMPARE(QStringList{exported.message},
                 QStringList{u"Rapor \""_s + file + u"\" dosyasına yazılamadı: "_s + cause});
        QVERIFY(exported.failed);
        QVERIFY(!QFile::exists(file));
    }

    void noOpenOrderGivesAnEmptyReport()
    {
        // Giving every order an invoice leaves none of customer 1's orders open, and showing the
        // screen again reads that empty list.
        m_erp->exec(u"UPDATE SIPARIS SET FATURAID = 1"_s);
        m_orders->show();
        QVERIFY(m_orders->focusedOrder().isEmpty());
        // Even with no focused order the report has one page: only the title, the order captions
        // and the page footer, with no order or line bands.
        const report::ReportDocument document = m_orders->orderReport();
        QCOMPARE(document.pages.size(), 1);
        QStringList bands;
        for (const report::PlacedBand &band : document.pages[0].bands)
            bands.append(band.name);
        QCOMPARE(bands, (QStringList{u"title"_s, u"orderCaptions"_s, u"pageFooter"_s}));
    }

    void screenShowsLinesUnderTheExpandedOrder()
    {
        B2B_EMBEDDED_BACKEND_ONLY();
        QWidget host;
        host.resize(1024, 605);
        // The host owns the form through its Qt parent, so the form is deleted when the host
        // leaves scope at the end of the test.
        auto *form = new orders::TMyOrdersForm(*m_erp->dm, {}, &host);
        form->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QStringList captions;
        for (QPushButton *button : form->reportButtons())
            captions.append(button->accessibleName());
        // The buttons come in this order, so index 1 is the PDF export and index 2 the Excel
        // export used further down.
        QCOMPARE(captions, (QStringList{u"Rapor Görüntüle"_s, u"PDF Aktar"_s, u"Excel Aktar"_s,
                                        u"Yazdır"_s}));
        widgets::DataGrid *orders = form->ordersGrid();
        QCOMPARE(orders->rowCount(), 2);
        // The footer sums GENELTOPLAM over the two listed orders: 120 + 240 = 360, shown with a
        // decimal comma as "360,00 TL".
        QCOMPARE(orders->summaryText(orders->columnOfField(u"GENELTOPLAM")), u"360,00 TL"_s);
        QVERIFY(!form->linesGrid()->isVisible());

        // Expanding a row also makes its order current, which is what starts the read of its
        // lines.
        orders->setRowExpanded(1, true);
        QCOMPARE(orders->expandedSourceRow(), 1);
        QCOMPARE(m_erp->dm->GetSiparis.fieldByName(u"FISNO").toString(), u"B2B-1-0004"_s);
        QVERIFY(form->linesGrid()->isVisible());
        // The lines come after the expansion, and the row makes room for them.
        QTRY_COMPARE(form->linesGrid()->rowCount(), 1);
        // The lines sit under the order's own cells, inside its grown row.
        const int row = orders->rowOfSourceRow(1);
        const int rowTop = orders->view()->rowViewportPosition(row);
        QVERIFY(form->linesGrid()->geometry().top() > rowTop);
        QVERIFY(form->linesGrid()->geometry().bottom() <= rowTop + orders->view()->rowHeight(row));

        // "-" folds it, moving to another order folds it too.
        orders->view()->setFocus();
        // Minus folds the current row and Plus unfolds it again, here source row 1.
        QTest::keyClick(orders->view(), Qt::Key_Minus);
        QCOMPARE(orders->expandedSourceRow(), -1);
        QVERIFY(!form->linesGrid()->isVisible());
        QTest::keyClick(orders->view(), Qt::Key_Plus);
        QCOMPARE(orders->expandedSourceRow(), 1);
        // Moving the current row to another order folds the expanded one.
        orders->setCurrentSourceRow(0);
        QCOMPARE(orders->expandedSourceRow(), -1);

        // Lines that come after the expansion get the room they need: the
        // first order's two, read while the session is held.
        orders->setCurrentSourceRow(1);
        // Waits for order 16's one line after the move back, so the held read below is the only
        // one pending.
        QTRY_COMPARE(form->linesGrid()->rowCount(), 1);
        {
            test::HeldSession session(m_erp->dm->ByteData);
            QTRY_VERIFY(session.isHolding());
            // The session is held, so the expansion at first shows an empty lines grid; the two
            // lines come only after release, when the session goes out of scope.
            orders->setRowExpanded(0, true);
            QCOMPARE(form->linesGrid()->rowCount(), 0);
        }
        QTRY_COMPARE(form->linesGrid()->rowCount(), 2);
        QAbstractItemView *lineView = form->linesGrid()->view();
        // The second line lies inside the lines grid's viewport, which shows the row grew for
        // lines that came after the expansion.
        QVERIFY(lineView->viewport()->rect().contains(
            lineView->visualRect(lineView->model()->index(1, 0))));
        orders->setRowExpanded(0, false);

        // The buttons run the exports through the save dialogs.
        const QString chosen = m_files.filePath(u"dugme"_s);
        // Each click uses one scripted save answer. Both answers give the same base name, so the
        // files differ only by the extension the export adds.
        m_dialogs->answerSaveFile(chosen);
        form->reportButtons()[1]->click();
        m_dialogs->answerSaveFile(chosen);
        form->reportButtons()[2]->click();
        QVERIFY(QFile::exists(chosen + u".pdf"_s));
        QVERIFY(QFile::exists(chosen + u".xlsx"_s));
        QCOMPARE(m_dialogs->messages().size(), 2);
        // The exports leave the grid on order 11, the order it was on before the buttons were
        // clicked.
        QCOMPARE(m_erp->dm->GetSiparis.fieldByName(u"FISNO").toString(), u"B2B-1-0001"_s);

        // The menu is made with no parent, so this test owns it and the unique_ptr frees it.
        std::unique_ptr<QMenu> menu(form->createLineMenu(nullptr));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().constFirst()->text(), u"Açıklama-Not Ekleyin"_s);
    }

    void reorderPutsTheOrdersLinesIntoTheBasketAtTodaysPrices()
    {
        // Sets up price lists for today: 30 for item 10 and 55 for item 11, where order 11 had
        // prices of 25 and 50.
        m_erp->exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (1, 11, 'L', 'LİSTE FİYATI')"_s);
        m_erp->exec(u"INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'TÜRK LİRASI')"_s);
        m_erp->exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, "
                    "DEFFIYAT) VALUES (10, 'S', 1, 30, 1, 1, 1), (11, 'S', 1, 55, 1, 1, 1)"_s);
        int basketChanges = 0;
        // The callback counts basket changes; a whole reorder has to call it exactly once, not
        // once per line.
        orders::TMyOrdersForm form(*m_erp->dm, [&basketChanges] { ++basketChanges; });
        // The menu acts on the current order, which is still B2B-1-0001 after init.
        std::unique_ptr<QMenu> menu(form.createOrderMenu(nullptr));
        QCOMPARE(menu->actions().constFirst()->text(), u"Tekrar Sipariş Ver"_s);

        m_dialogs->answerQuestion(true);
        menu->actions().constFirst()->trigger();

        QCOMPARE(m_dialogs->requests().constFirst().text,
                 u"B2B-1-0001 numaralı siparişin 2 kalemi bugünkü fiyatlarla sepete eklensin "
                 "mi?"_s);
        // Waits for the message, because the lines can reach the basket after the trigger returns.
        QTRY_COMPARE(m_dialogs->messages(), QStringList{u"2 satır sepete eklendi."_s});
        QCOMPARE(basketChanges, 1);
        // The subquery sorts by STOKID so the concatenation is fixed: item 10 with quantity 2 at
        // 30 and item 11 with quantity 1 at 55, that is, the old quantities at today's prices.
        QCOMPARE(m_erp
                     ->scalar(u"SELECT group_concat(STOKID || 'x' || MIKTAR || '@' || FIYAT, ' ') "
                              "FROM (SELECT * FROM AKS_BASKET ORDER BY STOKID)"_s)
                     .toString(),
                 u"10x2.0@30.0 11x1.0@55.0"_s);
    }

private:
    // Owns the database module that the screen and the forms refer to, so it has to outlive them.
    std::unique_ptr<testing::ErpFixture> m_erp;
    std::unique_ptr<dialogs::ScriptedDialogService> m_dialogs;
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    // Rebuilt in init and released first in cleanup; the tests that make their own forms share its
    // database module.
    std::unique_ptr<MyOrders> m_orders;
    // Lives as long as the test object, so all the export tests write into this one folder;
    // QTemporaryDir removes it when the object is destroyed.
    QTemporaryDir m_files;
};

// The class is declared in this .cpp file, so the moc output included below is needed for its
// Q_OBJECT slots.
QTEST_MAIN(tst_MyOrders)
#include "tst_myorders.moc"
