/*
 * Fills the demo database's reference data and drives the whole seed. seedDemoData checks the
 * options and sets the demo's calendar in a shared seed::Context: today, and the first day of the
 * month two years back. It then runs the reference, catalogue, dealer and promotion steps inside
 * one SQLite transaction, and on any exception it rolls back and rethrows. The reference steps
 * store what they write in the Context (rates, VAT keys, group ids, the discount matrix) for the
 * later steps to read, so the steps must run in this order.
 */
#include "demoseed.h"

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "demoschema.h"
#include "demoseedparts.h"

#include <sqlite3.h>

namespace b2b::demo {

using namespace Qt::Literals::StringLiterals;

namespace seed {

// Returns the rate of the latest stored day on or before day. upperBound finds the first entry
// after day, and the entry before it is the answer. Lira is always 1. A day before every entry
// gets the first rate, and a day after the last entry gets the last rate. Example: with rates for
// the 1st, 2nd and 3rd, asking for the 2nd puts upperBound on the 3rd and returns the 2nd's rate.
double Context::rate(int currencyId, const QDate &day) const
{
    if (currencyId == keys::kCurrencyTl)
        return 1.0;
    const QMap<QDate, double> &byDay = rates[currencyId];
    auto found = byDay.upperBound(day);
    return found == byDay.cbegin() ? byDay.first() : *std::prev(found);
}

int Context::addGroup(int tip, const QString &code, const QString &name)
{
    Statement insert(db, "INSERT INTO GRUP (TIP, KOD, IZAH) VALUES (?, ?, ?)");
    return int(insert.run(tip, code, name));
}

namespace {

void seedFirm(Context &c)
{
    Statement(c.db, "INSERT INTO FIRMA (KOD, ADI, DEVIRTARIHI) VALUES (?, ?, ?)")
        .run(u"01", u"VELORA OTOMOTİV SAN. VE TİC. A.Ş.", dateTimeText(c.firstDay));
}

// Currencies and a daily rate for each foreign one: the lira loses value
// slowly with some noise, as it did.
void seedCurrencies(Context &c)
{
    Statement currency(c.db, "INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (?, ?, ?)");
    currency.run(keys::kCurrencyTl, u"TL", u"TÜRK LİRASI");
    currency.run(keys::kCurrencyUsd, u"USD", u"AMERİKAN DOLARI");
    currency.run(keys::kCurrencyEur, u"EUR", u"EURO");

    Statement rate(c.db, "INSERT INTO KURGIRIS (DOVIZID, TARIH, KURVALUE) VALUES (?, ?, ?)");
    double usd = 32.40;
    double euroPremium = 1.08;
    // Rates start a week before firstDay. Each day the dollar moves by a factor drawn between
    // -0.15% and +0.22%, which drifts slowly upward. The euro is the dollar times a premium that
    // is kept between 1.04 and 1.19.
    for (QDate day = c.firstDay.addDays(-7); day <= c.today; day = day.addDays(1)) {
        usd *= 1.0 + c.random.between(-0.0015, 0.0022);
        euroPremium = std::clamp(euroPremium + c.random.between(-0.002, 0.0021), 1.04, 1.19);
        const double eur = usd * euroPremium;
        // The context keeps the same 4-place rounded values that go into KURGIRIS, so amounts
        // converted during the seed match the rates the database shows.
        c.rates[keys::kCurrencyUsd].insert(day, roundTo(usd, 4));
        c.rates[keys::kCurrencyEur].insert(day, roundTo(eur, 4));
        rate.run(keys::kCurrencyUsd, dateTimeText(day), roundTo(usd, 4));
        rate.run(keys::kCurrencyEur, dateTimeText(day), roundTo(eur, 4));
    }
}

void seedVat(Context &c)
{
    Statement vat(c.db, "INSERT INTO KDV (ID, IZAH, ORAN) VALUES (?, ?, ?)");
    vat.run(keys::kVatStandard, u"KDV %20", 20.0);
    vat.run(keys::kVatReduced, u"KDV %10", 10.0);
    vat.run(keys::kVatZero, u"KDV İSTİSNA %0", 0.0);
    c.vatIdByRate = {{20, keys::kVatStandard}, {10, keys::kVatReduced}, {0, keys::kVatZero}};
}

void seedLists(Context &c)
{
    c.priceListId = c.addGroup(grup::kPriceList, u"LST"_s, u"LİSTE FİYATI"_s);
    c.campaignPriceListId = c.addGroup(grup::kPriceList, u"KMP"_s, u"KAMPANYA FİYATI"_s);

    // A unit's code is the first three letters of its name (ADET gives ADE). units is keyed by the
    // full name.
    for (const char16_t *unit : {u"ADET", u"TAKIM", u"SET", u"ÇİFT", u"LİTRE", u"KUTU"})
        c.units.insert(
            QString::fromUtf16(unit),
            c.addGroup(grup::kUnit, QString::fromUtf16(unit).left(3), QString::fromUtf16(unit)));

    c.countryId = c.addGroup(grup::kCountry, u"TR"_s, u"TÜRKİYE"_s);
    for (const char16_t *city :
         {u"İSTANBUL", u"ANKARA", u"İZMİR", u"BURSA", u"KONYA", u"ADANA", u"GAZİANTEP", u"KAYSERİ",
          u"ANTALYA", u"SAMSUN", u"TRABZON", u"ESKİŞEHİR", u"DİYARBAKIR", u"ERZURUM", u"KOCAELİ"}) {
        const QString name = QString::fromUtf16(city);
        c.cities.insert(name, c.addGroup(grup::kCity, name.left(3), name));
    }

    // The order of these four stock groups and of the four customer groups below sets the rows and
    // columns of the discount matrix. Dealer.group1 and group5 index into customerGroupIds, so
    // reordering either list changes the discounts.
    for (const char16_t *group : {u"İSK-A MEKANİK PARÇA", u"İSK-B FİLTRE VE BAKIM",
                                  u"İSK-C MOTOR VE ELEKTRİK", u"İSK-D KAPORTA VE AYDINLATMA"})
        c.stockDiscountGroupIds.append(c.addGroup(grup::kStockDiscountGroup,
                                                  QString::fromUtf16(group).left(5),
                                                  QString::fromUtf16(group)));
    for (const char16_t *group : {u"BAYİ A (ANA BAYİ)", u"BAYİ B", u"BAYİ C", u"SERVİS"})
        c.customerGroupIds.append(c.addGroup(
            grup::kCustomerGroup, QString::fromUtf16(group).left(6), QString::fromUtf16(group)));

    for (const char16_t *method :
         {u"KARGO (ALICI ÖDEMELİ)", u"KARGO (GÖNDERİCİ ÖDEMELİ)", u"FİRMA ARACI İLE TESLİMAT",
          u"MÜŞTERİ DEPODAN TESLİM ALACAK", u"AMBAR / NAKLİYE"})
        c.deliveryMethodIds.append(
            c.addGroup(grup::kDeliveryMethod, QString(), QString::fromUtf16(method)));
}

// Discounts by product group (rows) and customer group (columns): the main
// dealers get the most, workshops the least; filters and service parts carry
// the largest margins.
void seedDiscountMatrix(Context &c)
{
    // Row s is the stock discount group and column k is the customer group. The second discount
    // depends on the customer group only. Example: filters (row 1) sold to main dealers (column 0)
    // get 35%, then 5%.
    static constexpr double kFirst[4][4] = {
        {30, 25, 20, 12},
        {35, 30, 25, 15},
        {25, 20, 15, 10},
        {20, 15, 12, 8},
    };
    static constexpr double kSecond[4] = {5, 3, 2, 0};
    Statement insert(c.db,
                     "INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2, "
                     "ISKONTO3, ISKONTO4, ISKONTO5) VALUES (?, ?, ?, ?, 0, 0, 0)");
    // The loops index the 4×4 tables by the sizes of the group lists, so neither list may hold
    // more than four entries. Each pair is also kept in c.discounts so documents can be priced.
    for (int s = 0; s < c.stockDiscountGroupIds.size(); ++s) {
        for (int k = 0; k < c.customerGroupIds.size(); ++k) {
            const int stockGroup = c.stockDiscountGroupIds[s];
            const int customerGroup = c.customerGroupIds[k];
            insert.run(stockGroup, customerGroup, kFirst[s][k], kSecond[k]);
            c.discounts.insert({stockGroup, customerGroup}, {kFirst[s][k], kSecond[k]});
        }
    }
}

// A Turkish IBAN with a correct check number (ISO 13616: mod 97 of the
// account digits followed by "TR00", T = 29, R = 27).
QString iban(Random &random, const QString &bankCode)
{
    const QString account = bankCode + u'0' + random.fill(u"################");
    const QString digits = account + u"292700";
    int remainder = 0;
    // The remainder is built digit by digit, so the long digit string never has to fit in an
    // integer.
    for (const QChar d : digits)
        remainder = (remainder * 10 + d.digitValue()) % 97;
    // The check is 98 minus the remainder, padded to two digits: a remainder of 91 gives 07.
    const QString check = QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0'));
    QString compact = u"TR"_s + check + account;
    QString grouped;
    for (int i = 0; i < compact.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            grouped.append(u' ');
        grouped.append(compact[i]);
    }
    return grouped;
}

void seedBanks(Context &c)
{
    struct Bank {
        const char16_t *name;
        const char16_t *code;
        const char16_t *branch;
        const char16_t *branchCode;
        int currency;
    };
    static const Bank kBanks[] = {
        {u"T.C. ZİRAAT BANKASI", u"00010", u"OSTİM SANAYİ ŞUBESİ", u"1978", keys::kCurrencyTl},
        {u"TÜRKİYE İŞ BANKASI", u"00064", u"İVEDİK OSB ŞUBESİ", u"4213", keys::kCurrencyTl},
        {u"YAPI VE KREDİ BANKASI", u"00067", u"SİTELER ŞUBESİ", u"0871", keys::kCurrencyTl},
        {u"TÜRKİYE GARANTİ BANKASI", u"00062", u"KIZILAY ŞUBESİ", u"0398", keys::kCurrencyTl},
        {u"AKBANK", u"00046", u"OSTİM ŞUBESİ", u"0654", keys::kCurrencyEur},
        {u"TÜRKİYE VAKIFLAR BANKASI", u"00015", u"SANAYİ ŞUBESİ", u"0112", keys::kCurrencyUsd},
    };
    Statement insert(c.db, "INSERT INTO BANKA (BANKA_ADI, SUBE_KODU, SUBE_ADI, HESAP_NO, DOVIZID) "
                           "VALUES (?, ?, ?, ?, ?)");
    // Each IBAN is drawn from the shared random sequence, so adding or reordering banks changes
    // every later random choice of the seed.
    for (const Bank &bank : kBanks)
        insert.run(bank.name, bank.branchCode, bank.branch,
                   iban(c.random, QString::fromUtf16(bank.code)), bank.currency);
}

} // namespace

void seedReferenceData(Context &context)
{
    seedFirm(context);
    seedCurrencies(context);
    seedVat(context);
    seedLists(context);
    seedDiscountMatrix(context);
    seedBanks(context);
}

} // namespace seed

void seedDemoData(sqlite::NativeSession &session, const SeedOptions &options)
{
    // Both checks run before the transaction starts, so bad options leave the database untouched.
    if (options.products < 1)
        throw sql::DatabaseError(QStringLiteral("Ürün sayısı en az 1 olmalıdır."));
    if (!options.referenceDate.isValid())
        throw sql::DatabaseError(QStringLiteral("Demo verisi için geçerli bir tarih gerekli."));

    seed::Context context(session.handle(), options.randomSeed);
    context.today = options.referenceDate;
    const QDate twoYearsAgo = context.today.addYears(-2);
    // firstDay is always the 1st of a month, so the history covers whole months plus the current
    // partial one. Example: a reference day on the 17th gives the 1st of that month two years
    // earlier.
    context.firstDay = QDate(twoYearsAgo.year(), twoYearsAgo.month(), 1);

    seed::execute(context.db, "BEGIN");
    try {
        seed::seedReferenceData(context);
        seed::seedCatalogue(context, options);
        seed::seedDealers(context);
        seed::seedPromotions(context);
        seed::execute(context.db, "COMMIT");
    } catch (...) {
        // The rollback result is ignored, so the exception that stopped the seed is the one
        // rethrown.
        sqlite3_exec(context.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace b2b::demo
