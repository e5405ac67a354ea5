// Dealers type on keyboards and phones without Turkish letters, and supplier
// lists spell part names without them: the searches find a product however
// its name and the search text are spelled, in the same order, on both
// backends.

#include "catalogue/productsearch.h"
#include "data/dataset.h"
#include "tests/catalogue/cataloguefixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;

class tst_SearchFolding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { testing::addBackendRows(); }

    void init()
    {
        m_db = std::make_unique<testing::CatalogueFixture>(testing::currentBackend());
        // AMR-501 is spelled as a supplier list without Turkish letters has
        // it; SAFT-900 carries the searched word in its code, KD-050 only in
        // its name.
        m_db->exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (20, 103, 'T', 'TOFAŞ'), "
                   "(21, 105, 'S', 'ŞAHİN')"_s);
        m_db->exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELGRUP4, OZELGRUP5, KDVID) VALUES "
                   "(20, 'AMR-500', 'AMORTİSÖR ÖN', 4, NULL, 1), "
                   "(21, 'AMR-501', 'AMORTISOR ARKA', NULL, NULL, 1), "
                   "(22, 'RB-600', 'ROT BAŞI', 20, 21, 1), "
                   "(23, 'DC-700', 'DİŞLİ ÇARK', NULL, NULL, 1), "
                   "(24, 'KR-800', 'KÖRÜK TAKIMI', NULL, NULL, 1), "
                   "(25, 'SAFT-900', 'KARDAN MİLİ', NULL, NULL, 1), "
                   "(26, 'KD-050', 'KARDAN ŞAFTI', NULL, NULL, 1)"_s);
    }

    void cleanup() { m_db.reset(); }

    void wordSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        const QStringList shockAbsorbers{u"AMR-500"_s, u"AMR-501"_s};
        QTest::newRow("with Turkish letters") << u"AMORTİSÖR"_s << shockAbsorbers;
        QTest::newRow("without Turkish letters") << u"AMORTISOR"_s << shockAbsorbers;
        QTest::newRow("lower case with ö") << u"amortisör"_s << shockAbsorbers;
        QTest::newRow("lower case without") << u"amortisor"_s << shockAbsorbers;
        QTest::newRow("ş typed as s, two words") << u"ROT BASI"_s << QStringList{u"RB-600"_s};
        QTest::newRow("lower case ş and ı") << u"rot başı"_s << QStringList{u"RB-600"_s};
        QTest::newRow("ğ typed as g") << u"YAG"_s << QStringList{u"YF-200"_s};
        QTest::newRow("ç and ş typed plain") << u"disli cark"_s << QStringList{u"DC-700"_s};
        QTest::newRow("ö and ü typed plain") << u"KORUK"_s << QStringList{u"KR-800"_s};
        QTest::newRow("Ü typed as U") << u"URUN"_s << QStringList{u"RS-400"_s};
        QTest::newRow("İ typed as I") << u"FILTRESI"_s << QStringList{u"YF-200"_s};
        QTest::newRow("brand and model names") << u"tofas sahin"_s << QStringList{u"RB-600"_s};
        QTest::newRow("code match before name match")
            << u"ŞAFT"_s << QStringList{u"SAFT-900"_s, u"KD-050"_s};
        QTest::newRow("code match before name match, typed plain")
            << u"saft"_s << QStringList{u"SAFT-900"_s, u"KD-050"_s};
        QTest::newRow("a letter is still a letter") << u"AMORTIZOR"_s << QStringList{};
    }

    void wordSearch()
    {
        QFETCH(QString, text);
        catalogue::ProductSearch search(*m_db->dm);
        QTEST(codes(search.wordSearch(text)), "codes");
    }

    // "Ürün Adı" of the criteria search, alone and with the brand.
    void criteriaSearch_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("name typed plain")
            << QString() << u"AMORTISOR"_s << QStringList{u"AMR-500"_s, u"AMR-501"_s};
        QTest::newRow("name with Turkish letters")
            << QString() << u"AMORTİSÖR"_s << QStringList{u"AMR-500"_s, u"AMR-501"_s};
        QTest::newRow("name and brand") << u"FIAT"_s << u"amortisor"_s << QStringList{u"AMR-500"_s};
        QTest::newRow("brand typed plain") << u"TOFAS"_s << u"BASI"_s << QStringList{u"RB-600"_s};
        QTest::newRow("name only, not the code")
            << QString() << u"SAFT"_s << QStringList{u"KD-050"_s};
    }

    void criteriaSearch()
    {
        QFETCH(QString, brand);
        QFETCH(QString, name);
        catalogue::SearchCriteria criteria;
        criteria.brand = brand;
        criteria.productName = name;
        catalogue::ProductSearch search(*m_db->dm);
        QTEST(codes(search.criteriaSearch(criteria)), "codes");
    }

    // Part codes are Latin: i, ı, I and İ are one letter in them, and the
    // other Turkish letters are their Latin look-alikes, whichever side
    // writes which: the code criteria and the word search alike.
    void codeSearch_data()
    {
        QTest::addColumn<QString>("criterion"); // "Kod", "OEM" or "word"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        const QStringList lamp{u"İŞÇ-100"_s};
        const QStringList panel{u"PN-300"_s};
        QTest::newRow("code as stored") << u"Kod"_s << u"İŞÇ-100"_s << lamp;
        QTest::newRow("code in small letters") << u"Kod"_s << u"işç-100"_s << lamp;
        QTest::newRow("code in Latin look-alikes") << u"Kod"_s << u"ISC-100"_s << lamp;
        QTest::newRow("code with a dotless ı") << u"Kod"_s << u"ışç"_s << lamp;
        QTest::newRow("OEM with a small i") << u"OEM"_s << u"8474.i6"_s << panel;
        QTest::newRow("OEM with a dotted İ") << u"OEM"_s << u"8474.İ6"_s << panel;
        QTest::newRow("OEM with a dotless ı") << u"OEM"_s << u"8474.ı6"_s << panel;
        QTest::newRow("OEM as stored") << u"OEM"_s << u"8474.I6"_s << panel;
        QTest::newRow("word: OEM with a small i") << u"word"_s << u"8474.i6"_s << panel;
        QTest::newRow("word: code in Latin look-alikes") << u"word"_s << u"isc-100"_s << lamp;
    }

    void codeSearch()
    {
        QFETCH(QString, criterion);
        QFETCH(QString, text);
        m_db->exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELALAN1, KDVID) VALUES "
                   "(27, 'İŞÇ-100', 'İŞ LAMBASI', NULL, 1), "
                   "(28, 'PN-300', 'KAPI PANELİ', '8474.I6', 1)"_s);
        catalogue::ProductSearch search(*m_db->dm);
        if (criterion == u"word") {
            QTEST(codes(search.wordSearch(text)), "codes");
            return;
        }
        catalogue::SearchCriteria criteria;
        (criterion == u"Kod" ? criteria.productCode : criteria.oemCode) = text;
        QTEST(codes(search.criteriaSearch(criteria)), "codes");
    }

    // Names changed after the product or the model was written are found
    // under the new spelling only.
    void changedNamesAreFoundByTheirNewSpelling()
    {
        m_db->exec(u"UPDATE STOK SET ADI = 'ÇEKİ DEMİRİ' WHERE ID = 24"_s);
        m_db->exec(u"UPDATE GRUP SET IZAH = 'DOĞAN' WHERE ID = 21"_s);
        catalogue::ProductSearch search(*m_db->dm);

        QCOMPARE(codes(search.wordSearch(u"CEKI"_s)), QStringList{u"KR-800"_s});
        QCOMPARE(codes(search.wordSearch(u"KORUK"_s)), QStringList{});
        QCOMPARE(codes(search.wordSearch(u"DOGAN"_s)), QStringList{u"RB-600"_s});
        QCOMPARE(codes(search.wordSearch(u"SAHIN"_s)), QStringList{});
    }

private:
    // The product codes in the order the search returned them.
    static QStringList codes(const data::Dataset &rows)
    {
        QStringList list;
        for (int row = 0; row < rows.recordCount(); ++row)
            list.append(rows.value(row, u"KOD").toString());
        return list;
    }

    std::unique_ptr<testing::CatalogueFixture> m_db;
};

QTEST_MAIN(tst_SearchFolding)
#include "tst_searchfolding.moc"
