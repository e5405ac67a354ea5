// What the catalogue's screens read, on both backends: the
// searches and their parameters, the picker lists, the detail viewer's
// pictures, the product history and the campaign products.

#include "catalogue/campaignproducts.h"
#include "catalogue/productdetail.h"
#include "catalogue/producthistory.h"
#include "catalogue/productsearch.h"
#include "core/codec/sixbit.h"
#include "data/basketquery.h"
#include "data/sql/databaseerror.h"
#include "tests/catalogue/cataloguefixture.h"
#include "tests/gateway/gatewayrow.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using catalogue::OpeningMode;
using catalogue::ProductPicture;

// Each test function runs once per backend row, against a fresh fixture for that row.
class tst_CatalogueData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    // The fixture is built for whichever backend the current global row names.
    void init() { m_db = std::make_unique<testing::CatalogueFixture>(testing::currentBackend()); }

    void cleanup() { m_db.reset(); }

    void wordSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("codes");
        // One word goes to stoksearch.
        QTest::newRow("one word") << u"FB-100"_s << u"stoksearch"_s << QStringList{u"FB-100"_s};
        QTest::newRow("two words, a doubled blank")
            << u"FREN  DİSKİ"_s << u"stoksearchALL"_s << QStringList{u"DS-300"_s};
    }

    void wordSearch()
    {
        QFETCH(QString, text);
        catalogue::ProductSearch search(*m_db->dm);
        // Before any search the search has no result set. After it, the result set is the returned
        // procedure.
        QVERIFY(!search.activeResultSet());

        data::StoredProc &result = search.wordSearch(text);

        QCOMPARE(search.activeResultSet(), &result);
        QTEST(result.procedureName(), "procedure");
        // The customer group parameter carries the fixture's customer ID.
        QCOMPARE(result.param(u"@carigrupid").toInt(), testing::ErpFixture::kCustomerId);
        QTEST(codes(result), "codes");
    }

    void criteriaSearch()
    {
        catalogue::ProductSearch search(*m_db->dm);
        catalogue::SearchCriteria criteria;
        criteria.brand = u"FIAT"_s;
        criteria.productName = u"FREN"_s;

        // Each criterion goes to its own parameter, written as a label, a colon and the value.
        // Here they are "Marka:FIAT" in @SFIELD1 and "Ad:FREN" in @SFIELD9.
        data::StoredProc &result = search.criteriaSearch(criteria);

        QCOMPARE(&result, &m_db->dm->categorysearch);
        QCOMPARE(result.param(u"@SFIELD1").toString(), u"Marka:FIAT"_s);
        QCOMPARE(result.param(u"@SFIELD9").toString(), u"Ad:FREN"_s);
        QCOMPARE(codes(result), (QStringList{u"DS-300"_s, u"FB-100"_s}));

        // Clearing the results closes the procedure that the search returned.
        search.clearResults();
        QVERIFY(!result.isOpen());
    }

    // Whatever the dealer types is a value: it reaches the procedure as it is
    // and never changes the statement; nothing is written. A character the
    // ERP's code page lacks is refused before anything is sent.
    void hostileSearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("quote") << u"FB'100"_s << false;
        QTest::newRow("percent") << u"%"_s << false;
        QTest::newRow("SQL") << u"'; DELETE FROM STOK; --"_s << false;
        // A very long text is still sent as one value and opens normally.
        QTest::newRow("5000 characters") << QString(5000, u'A') << false;
        // An emoji cannot be encoded in the ERP's code page.
        QTest::newRow("outside Windows-1254") << u"FREN 😀"_s << true;
    }

    void hostileSearchText()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        catalogue::ProductSearch search(*m_db->dm);
        if (refused) {
            try {
                // The codec throws before the procedure opens, so no result set becomes active.
                search.wordSearch(text);
                QFAIL("the text was sent");
            } catch (const codec::CodecError &error) {
                QVERIFY2(error.message().contains(u"'😀'"), qPrintable(error.message()));
            }
            QVERIFY(!search.activeResultSet());
        } else {
            QVERIFY(search.wordSearch(text).isOpen());
        }
        // In every row the table still holds the fixture's 4 products, so no text wrote or deleted
        // anything.
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM STOK"_s).toInt(), 4);
    }

    void pickerLists()
    {
        catalogue::ProductSearch search(*m_db->dm);
        // Each read as the screen runs it, on the session thread.
        const auto entries = [this](const data::Fetch &read) {
            return catalogue::ProductSearch::pickerValues(read.run(m_db->dm->ByteData));
        };
        QCOMPARE(entries(search.brandsRead()), (QStringList{u"FIAT"_s, u"RENAULT"_s}));
        // RS-400 has a brand but no model: no empty entry besides the picker's own.
        QCOMPARE(entries(search.modelsRead(u"FIAT"_s)), (QStringList{u"DOBLO"_s, u"LINEA"_s}));
        // The quote-laden model is matched as a plain value, so no model matches and the list is
        // empty.
        QCOMPARE(entries(search.modelsRead(u"FIAT' OR '1'='1"_s)), QStringList{});
        QCOMPARE(entries(search.groupsRead(u"DOBLO"_s)), QStringList{u"FREN SİSTEMİ"_s});
    }

    void viewerPicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("width");
        QTest::newRow("search row with a picture")
            << int(OpeningMode::Search) << 10 << int(ProductPicture::State::Shown) << 4;
        QTest::newRow("campaign row with a picture")
            << int(OpeningMode::Firsat) << 10 << int(ProductPicture::State::Shown) << 4;
        QTest::newRow("no picture")
            << int(OpeningMode::Search) << 13 << int(ProductPicture::State::NoPicture) << 0;
        QTest::newRow("broken picture bytes")
            << int(OpeningMode::Search) << 11 << int(ProductPicture::State::Unreadable) << 0;
        // Ad 2 advertises product 11, whose own picture is broken.
        QTest::newRow("advert: the ad's picture, not the product's")
            << int(OpeningMode::Reklam) << 11 << int(ProductPicture::State::Shown) << 12;
    }

    void viewerPicture()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        QFETCH(int, state);
        // The loader is bound to the fixture's slot. viewerRead builds the read from the mode and
        // the source row that openSource opened.
        catalogue::PictureLoader loader(*m_db->dm, testing::CatalogueFixture::kSlot);

        const ProductPicture picture = catalogue::PictureLoader::runRead(
            loader.viewerRead(OpeningMode(mode), m_db->openSource(OpeningMode(mode), product), 2),
            m_db->dm->ByteData);

        QCOMPARE(int(picture.state), state);
        QTEST(picture.image.width(), "width");
        // The two failure states carry a message. A missing picture has a fixed text, and an
        // unreadable one has any non-empty text.
        if (picture.state == ProductPicture::State::NoPicture)
            QCOMPARE(picture.message(), u"Bu Ürünün Resmi Bulunmamaktadır"_s);
        if (picture.state == ProductPicture::State::Unreadable)
            QVERIFY(!picture.message().isEmpty());
    }

    // The picture window shows nothing for a product without a picture, and
    // the scratch row no longer holds the previous product's picture.
    void pictureWindowAfterAnotherProduct()
    {
        catalogue::PictureLoader loader(*m_db->dm, testing::CatalogueFixture::kSlot);
        // The same loader serves product 10 and then product 13. The second call must not return
        // product 10's picture.
        QCOMPARE(loader.pictureWindowPicture(m_db->openSource(OpeningMode::Search, 10)).state,
                 ProductPicture::State::Shown);
        QCOMPARE(loader.pictureWindowPicture(m_db->openSource(OpeningMode::Search, 13)).state,
                 ProductPicture::State::NoPicture);
    }

    void history_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        // A product with no sales gives an empty caption and no rows.
        QTest::newRow("never bought") << int(OpeningMode::Search) << 11 << QString() << 0;
        QTest::newRow("bought twice")
            << int(OpeningMode::Search) << 10 << u"FREN BALATASI ÖN"_s << 2;
        QTest::newRow("campaign row")
            << int(OpeningMode::Firsat) << 10 << u"FREN BALATASI ÖN"_s << 2;
        // Basket line 11 holds product 10: the line's own ID names product 11.
        QTest::newRow("basket line: its product, not its ID")
            << int(OpeningMode::Sepet) << 10 << u"FREN BALATASI ÖN"_s << 2;
    }

    void history()
    {
        QFETCH(int, mode);
        QFETCH(int, product);
        QFETCH(int, rows);
        // One invoice for customer 1, which the movement rows below refer to.
        m_db->exec(u"INSERT INTO FATURA (ID, TIP, FISNO, FISTAR, CARIID, DOVIZID) "
                   "VALUES (1, 20, 'F-1', '2024-03-01 00:00:00', 1, 1)"_s);
        // Three movements of product 10: one on invoice 1 for customer 1, one with no invoice, and
        // one on invoice 1 for customer 2. Each non-empty row expects two of them.
        m_db->exec(u"INSERT INTO STK_FIS_HAR (FATFISID, KARTTIPI, KARTID, CARIID, MIKTAR, FIYAT, "
                   "TUTAR, KDVDAHIL, KDVORANI) VALUES "
                   "(1, 'S', 10, 1, 2, 15, 30, 1, 20), (NULL, 'S', 10, 1, 1, 15, 15, 1, 20), "
                   "(1, 'S', 10, 2, 5, 15, 75, 1, 20)"_s);
        catalogue::ProductHistory history(*m_db->dm);

        // open returns the caption, which the test compares against the expected product name.
        QTEST(history.open(OpeningMode(mode), m_db->openSource(OpeningMode(mode), product)),
              "caption");

        QCOMPARE(m_db->dm->StokAnaliz.recordCount(), rows);
        // The history is read by product ID. For the basket row, it uses the line's STOKID (10),
        // not its ID (11).
        QCOMPARE(m_db->dm->StokAnaliz.params().value(u"KARTID").toInt(), product);
    }

    void campaignProducts()
    {
        catalogue::openCampaignProducts(*m_db->dm);
        const data::Query &campaign = m_db->dm->FirsatUrunleri;

        // The fixture has two campaign products.
        QCOMPARE(campaign.recordCount(), 2);
        QHash<QString, double> liraPrice;
        for (int row = 0; row < campaign.recordCount(); ++row) {
            // DOVIZLITL holds each product's price in lira. The dollar product DS-300 is already
            // converted to 76.8.
            liraPrice.insert(campaign.value(row, u"KOD").toString(),
                             campaign.value(row, u"DOVIZLITL").toDouble());
            QCOMPARE(campaign.value(row, u"MIKTAR").toString(), u"VAR"_s);
            // Each row shows the same MIKTAR text, and campaignRowColors gives that text the
            // expected background.
            QCOMPARE(
                catalogue::campaignRowColors(campaign.value(row, u"MIKTAR").toString())->background,
                QColor(255, 250, 205));
        }
        QCOMPARE(liraPrice.value(u"FB-100"_s), 12.0);
        QCOMPARE(liraPrice.value(u"DS-300"_s), 76.8);
    }

    void campaignProductsCutAt500()
    {
        // Adds 510 more products, IDs 1001 to 1510, through a recursive CTE.
        m_db->exec(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 510) "
                   "INSERT INTO STOK (ID, KOD, ADI, KDVID) SELECT 1000 + I, 'K-' || I, 'ÜRÜN', 1 "
                   "FROM N"_s);
        // Gives each new product a price row, so that all 510 show in the campaign list and the
        // cut to 500 can be seen.
        m_db->exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, "
                   "DEFFIYAT) SELECT ID, 'S', 2, 1, 1, 0, 1 FROM STOK WHERE ID > 1000"_s);

        catalogue::openCampaignProducts(*m_db->dm);

        // The list stops at 500 rows, though more than 500 products qualify.
        QCOMPARE(m_db->dm->FirsatUrunleri.recordCount(), 500);
    }

private:
    static QStringList codes(const data::Dataset &rows)
    {
        // The codes are sorted, so the check does not depend on the order the procedure returns
        // rows.
        QStringList list;
        for (int row = 0; row < rows.recordCount(); ++row)
            list.append(rows.value(row, u"KOD").toString());
        list.sort();
        return list;
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
};

QTEST_MAIN(tst_CatalogueData)
#include "tst_cataloguedata.moc"
