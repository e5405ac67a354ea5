/*
 * Builds the order benchmarks' demo ERP: the demo schema, then, in one transaction, the shared
 * lookup rows, one customer with an address for each dealer, and one priced product for each
 * product id.
 */
#include "dealerdatabase.h"

#include "data/demo/demoschema.h"
#include "data/sqlite/sqlitebackend.h"

using namespace Qt::StringLiterals;

namespace b2b::bench {

QString dealerCode(int dealer)
{
    // The dealer number is padded to at least two digits: 7 gives "120.07", 123 gives "120.123".
    return u"120.%1"_s.arg(dealer, 2, 10, QLatin1Char('0'));
}

void seedDealers(sqlite::SqliteBackend &db, int dealers, int products)
{
    demo::createDemoSchema(db);
    // One transaction around all the inserts, so SQLite does not commit each insert of a large
    // seed on its own.
    db.exec(u"BEGIN"_s);
    // Group 3 is the unit ADET that each product's STK_BIRIM row names; 70 and 71 are the country
    // and city that each address points to.
    db.exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (3, 31, 'A', 'ADET'), "
            "(%1, 1201, 'K', 'KARGO'), (70, 9, 'TR', 'TÜRKİYE'), (71, 10, 'IST', 'İSTANBUL')"_s.arg(
                kCargo));
    db.exec(u"INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 20', 20)"_s);
    db.exec(u"INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (%1, 'TL', 'TÜRK LİRASI')"_s.arg(
        demo::keys::kCurrencyTl));
    // The one discount row links stock group 50, which each product gets in OZELGRUP8, to customer
    // group 80, which each dealer gets in OZELGRUP5.
    db.exec(u"INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2) VALUES "
            "(50, 80, 10, 5)"_s);
    for (int id = 1; id <= dealers; ++id) {
        db.exec(
            u"INSERT INTO CARI (ID, KOD, ADI, OZELGRUP5) VALUES (%1, '%2', 'BAYİ %1', 80)"_s.arg(id)
                .arg(dealerCode(id)));
        db.exec(u"INSERT INTO ADRES (KARTID, BOLUMID, ADRES1, ULKEID, SEHIRID) VALUES "
                "(%1, 11200, 'ATATÜRK CAD. 1', 70, 71)"_s.arg(id));
    }
    for (int id = 1; id <= products; ++id) {
        db.exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELGRUP8, KDVID) VALUES (%1, 'P-%1', "
                "'ÜRÜN %1', 50, 1)"_s.arg(id));
        db.exec(
            u"INSERT INTO STK_BIRIM (STOKID, SIRANO, BIRIMID, KATSAYI) VALUES (%1, 0, 3, 1)"_s.arg(
                id));
        db.exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
                "VALUES (%1, 'S', 90, 12.5, %2, 0, 1)"_s.arg(id)
                    .arg(demo::keys::kCurrencyTl));
    }
    db.exec(u"COMMIT"_s);
}

} // namespace b2b::bench
