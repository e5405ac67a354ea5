// The product history window on both backends: what the dealer sees for a
// bought product, a product never bought, a movement without an invoice and
// a basket line; a failing query; the window itself.

#include "catalogue/productsearch.h"
#include "catalogue/stokanaliz.h"
#include "core/dialogs/dialogservice.h"
#include "data/basketquery.h"
#include "tests/catalogue/cataloguefixture.h"
#include "tests/gateway/gatewayrow.h"
#include "widgets/datagrid.h"
#include "widgets/gridfilterproxy.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::OpeningMode;
using catalogue::TStokAnaliz;

// Drives TStokAnaliz against a small catalogue database once per backend row, checking the product
// caption, the history grid and the dialogs it raises. Each test gets a fresh CatalogueCase, whose
// database init fills with one invoice and three movement lines for product 10, and a window built
// on that case's data module. A test calls prepare with an opening mode and the dataset openSource
// returns, then reads the window's group box and grid. The case's dialog service records every
// request, so a test can assert that none or exactly one was raised.
class tst_StokAnaliz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test runs once for each backend row that addBackendRows adds.
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_case = std::make_unique<testing::CatalogueCase>();
        // FB-100 bought twice, once invoiced and once not yet; the other
        // customer's purchase is none of this dealer's business.
        m_case->db.exec(u"INSERT INTO FATURA (ID, TIP, FISNO, FISTAR, CARIID, DOVIZID) "
                        "VALUES (1, 20, 'F-1', '2024-03-01 00:00:00', 1, 1)"_s);
        // Customer 1 gets two lines: one on invoice 1 and one with a null FATFISID. Customer 2's
        // line of 5 must not show. The dealer's quantities add up to 2 + 1.5 = 3.5.
        m_case->db.exec(
            u"INSERT INTO STK_FIS_HAR (FATFISID, KARTTIPI, KARTID, CARIID, MIKTAR, FIYAT, "
            "TUTAR, KDVDAHIL, KDVORANI) VALUES "
            "(1, 'S', 10, 1, 2, 1234.5, 2469, 1, 20), (NULL, 'S', 10, 1, 1.5, 15, 22.5, 1, 20), "
            "(1, 'S', 10, 2, 5, 15, 75, 1, 20)"_s);
        // The window keeps a reference to the case's data module, so it is built after the rows go
        // in and must be destroyed first.
        m_window = std::make_unique<TStokAnaliz>(*m_case->db.dm);
    }

    void cleanup()
    {
        // The window goes before the case because it refers to the data module the case owns.
        m_window.reset();
        m_case.reset();
    }

    void history_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("quantitySum");
        // Two rows for customer 1; 3,5 Adet is 2 + 1.5, with the other customer's 5 left out.
        QTest::newRow("bought product")
            << int(OpeningMode::Search) << 10 << u"FREN BALATASI ÖN"_s << 2 << u"3,5 Adet"_s;
        // With no rows, the caption and the quantity summary both stay empty instead of naming the
        // product.
        QTest::newRow("never bought: nothing at all")
            << int(OpeningMode::Search) << 11 << QString() << 0 << QString();
        // The basket line's own ID (11) names a product never bought.
        QTest::newRow("basket line: its product, not its ID")
            << int(OpeningMode::Sepet) << 10 << u"FREN BALATASI ÖN"_s << 2 << u"3,5 Adet"_s;
    }

    void history()
    {
        QFETCH(int, mode);
        QFETCH(int, product);

        // The fixture builds the source dataset for the mode with product as its current row, and
        // prepare reads the history from that row.
        m_window->prepare(OpeningMode(mode), m_case->db.openSource(OpeningMode(mode), product));

        QTEST(m_window->productGroup()->title(), "caption");
        widgets::DataGrid *grid = m_window->grid();
        QTEST(grid->rowCount(), "rows");
        QTEST(grid->summaryText(grid->columnOfField(u"MIKTAR")), "quantitySum");
        // A successful load raises no dialog.
        QVERIFY(m_case->dialogs.requests().isEmpty());
    }

    void invoicedAndPendingLines()
    {
        m_window->prepare(OpeningMode::Search, m_case->db.openSource(OpeningMode::Search, 10));

        // Row by row: Fatura No, Fatura Tarihi, Miktar, Fiyat.
        QStringList shown;
        for (int row = 0; row < m_window->grid()->rowCount(); ++row) {
            QStringList cells;
            for (const char16_t *field : {u"FISNO", u"FISTAR", u"MIKTAR", u"FIYAT"})
                cells.append(displayed(row, field));
            shown.append(cells.join(u'|'));
        }
        // Sorting makes the check independent of the query's row order. The invoiced line sorts
        // first because F comes before the separator character.
        shown.sort();
        // The pending line has no invoice, so its number and date cells are empty. Amounts use a
        // decimal comma and thousands points, so 1234.5 shows as 1.234,50.
        QCOMPARE(shown, QStringList({u"F-1|01.03.2024|2 Adet|1.234,50"_s, u"||1,5 Adet|15,00"_s}));
    }

    void failingQueryLeavesAnEmptyWindow()
    {
        m_window->prepare(OpeningMode::Search, m_case->db.openSource(OpeningMode::Search, 10));
        // The first load fills the grid, so the zero rows later prove the failed load cleared it.
        QCOMPARE(m_window->grid()->rowCount(), 2);
        // Dropping the table makes the next history query fail.
        m_case->db.exec(u"DROP TABLE STK_FIS_HAR"_s);

        // prepare runs again, this time with the data module's TESTARA dataset as its source.
        m_window->prepare(OpeningMode::Search, m_case->db.dm->TESTARA);

        // Exactly one error dialog is expected, titled Hata and carrying some text. The caption
        // and rows from the earlier load must be cleared.
        QCOMPARE(m_case->dialogs.requests().size(), 1);
        QCOMPARE(m_case->dialogs.requests().first().title, u"Hata"_s);
        QVERIFY(!m_case->dialogs.requests().first().text.isEmpty());
        QCOMPARE(m_window->productGroup()->title(), QString());
        QCOMPARE(m_window->grid()->rowCount(), 0);
    }

    void windowAndColumns()
    {
        // The macro restricts this test to the embedded backend row.
        B2B_EMBEDDED_BACKEND_ONLY();
        QCOMPARE(m_window->windowTitle(), u"Ürünle İlgili Geçmiş Hareketlerim"_s);
        QCOMPARE(m_window->size(), QSize(951, 407));
        // Equal minimum and maximum sizes fix the window at 951 × 407.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        const Qt::WindowFlags flags = m_window->windowFlags();
        // There are no close or minimise/maximise buttons, so the window's own close button is the
        // way out, as the end of the test checks.
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QVERIFY(m_window->productGroup()->font().bold());
        QVERIFY(!m_window->grid()->font().bold()); // the title's weight stays the title's

        const widgets::DataGrid *grid = m_window->grid();
        QStringList shown;
        for (int column = 0; column < grid->columnCount(); ++column) {
            if (grid->isColumnVisible(column)) {
                shown.append(
                    u"%1 %2"_s.arg(grid->columnTitle(column)).arg(grid->columns()[column].width));
            }
        }
        // These are the visible columns in order with their widths; the discount columns after the
        // second are checked below.
        QCOMPARE(shown, QStringList({u"Fatura No 89"_s, u"Fatura Tarihi 100"_s, u"Stok Kodu 130"_s,
                                     u"Stok Adı 349"_s, u"Miktar 87"_s, u"Fiyat 116"_s,
                                     u"İsk.1 60"_s, u"İsk.2 60"_s, u"Net Tutar 125"_s}));
        for (const char16_t *hidden : {u"ISKONTO3", u"ISKONTO4", u"ISKONTO5"}) {
            QVERIFY(!grid->isColumnVisible(grid->columnOfField(hidden)));
            // The hidden discount columns are also kept out of the customisable list, so the user
            // cannot show them from the grid.
            QVERIFY(!grid->customizableColumns().contains(grid->columnOfField(hidden)));
        }

        m_window->setWindowModality(Qt::ApplicationModal);
        // The window is shown modally and must be exposed before the click, so the close runs
        // through a visible window.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->closeButton()->click();
        QVERIFY(!m_window->isVisible());
    }

private:
    QString displayed(int row, QStringView field) const
    {
        const widgets::DataGrid *grid = m_window->grid();
        // The read goes through the proxy, so row is a proxy row and the text is the value as the
        // grid presents it.
        return grid->proxy()->index(row, grid->columnOfField(field)).data().toString();
    }

    std::unique_ptr<testing::CatalogueCase> m_case;
    std::unique_ptr<TStokAnaliz> m_window;
};

QTEST_MAIN(tst_StokAnaliz)
#include "tst_stokanaliz.moc"
