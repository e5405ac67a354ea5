// The dealers of the demo wholesaler: customer accounts with addresses and
// user slots, two years of invoices, payments and vouchers with the running
// totals that the ERP keeps for them, open and invoiced orders, a basket in
// progress and feedback messages.

#include "demoschema.h"
#include "demoseedparts.h"

#include <array>

namespace b2b::demo::seed {

namespace {

// One dealer as written to CARI and ADRES. city must be one of the city names seedLists created,
// because its key is looked up by name. discount1 and discount2 are stored in the account's
// ISKONTO and ISKONTO2 columns.
struct Dealer {
    const char16_t *code;
    const char16_t *name;
    const char16_t *city;
    const char16_t *district;
    const char16_t *address1;
    const char16_t *address2;
    const char16_t *postCode;
    const char16_t *taxOffice;
    int group1; // index into the customer groups
    int group5; // index into the customer groups, -1 for none
    double discount1;
    double discount2;
    int invoicesPerMonth; // 0: a new account without movements
    // The number of orders still open. Any value above zero also adds four invoiced orders before
    // them.
    int openOrders;
    const char16_t *contact;
};

// The first dealer is the demo dealer (kDemoDealerCode).
const QList<Dealer> &dealers()
{
    // The list is built once and never changed, so the Dealer pointers kept in DealerRow stay
    // valid for the whole seed. The first entry must remain the demo dealer: writeDealers treats
    // the first row as the demo one, and seedDealers gives it the basket and the demo feedback.
    // The last dealer has no invoices and no orders, so it stays a new account.
    static const QList<Dealer> list = {
        {u"120.34.001", u"DEMO OTO YEDEK PARÇA LTD. ŞTİ.", u"ANKARA", u"Yenimahalle",
         u"Ostim OSB 1234. Cadde No:12", u"Ostim Mahallesi", u"06374", u"Ostim V.D.", 0, 0, 5, 2, 5,
         3, u"Ahmet Yılmaz"},
        {u"120.34.002", u"ÖZDEMİR OTOMOTİV SAN. TİC. LTD. ŞTİ.", u"İSTANBUL", u"Bayrampaşa",
         u"Oto Sanayi Sitesi 3. Blok No:18", u"Sağmalcılar Mahallesi", u"34030", u"Bayrampaşa V.D.",
         1, 1, 3, 0, 6, 1, u"Mehmet Özdemir"},
        {u"120.34.003", u"YILDIZ OTO YEDEK PARÇA", u"İZMİR", u"Bornova",
         u"Işıkkent Oto Sanayi 6. Sokak No:41", u"Işıklar Mahallesi", u"35070", u"Bornova V.D.", 1,
         -1, 2, 0, 3, 1, u"Ayşe Yıldız"},
        {u"120.34.004", u"ŞAHİN FREN VE DEBRİYAJ", u"BURSA", u"Osmangazi",
         u"Yeni Sanayi Sitesi 24. Blok No:7", u"Panayır Mahallesi", u"16140", u"Uludağ V.D.", 2, 2,
         0, 0, 4, 0, u"Mustafa Şahin"},
        {u"120.34.005", u"KARADENİZ OTO PARÇA TİC.", u"SAMSUN", u"İlkadım",
         u"Sanayi Sitesi 12. Sokak No:5", u"Kadıköy Mahallesi", u"55080", u"Gaziler V.D.", 2, 2, 0,
         0, 2, 1, u"Hüseyin Karadeniz"},
        {u"120.34.006", u"GÜNEŞ OTOMOTİV A.Ş.", u"KONYA", u"Karatay", u"Büsan OSB Kosgeb Cad. No:9",
         u"Fevziçakmak Mahallesi", u"42050", u"Selçuk V.D.", 0, 0, 3, 1, 4, 2, u"Fatma Güneş"},
        {u"120.34.007", u"ÇELİK OTO SERVİS", u"ADANA", u"Seyhan", u"Turgut Özal Blv. No:118",
         u"Yeşilyurt Mahallesi", u"01170", u"Seyhan V.D.", 3, 3, 0, 0, 2, 0, u"İbrahim Çelik"},
        {u"120.34.008", u"AKDENİZ OTO ELEKTRİK", u"ANTALYA", u"Kepez",
         u"Yeni Sanayi Sitesi 611. Sokak No:23", u"Altınova Mahallesi", u"07090", u"Kalekapı V.D.",
         2, 2, 1, 0, 2, 0, u"Zeynep Akdeniz"},
        {u"120.34.009", u"DOĞAN OTO YEDEK PARÇA", u"GAZİANTEP", u"Şehitkamil",
         u"Küsget Sanayi Sitesi D Blok No:14", u"Yeditepe Mahallesi", u"27090", u"Suburcu V.D.", 1,
         1, 2, 0, 3, 1, u"Ali Doğan"},
        {u"120.34.010", u"ERCİYES OTOMOTİV LTD. ŞTİ.", u"KAYSERİ", u"Melikgazi",
         u"Eski Sanayi Bölgesi 4. Cadde No:31", u"Anbar Mahallesi", u"38090", u"Erciyes V.D.", 1, 1,
         0, 0, 3, 0, u"Emine Erciyes"},
        {u"120.34.011", u"KÖRFEZ OTO SANAYİ", u"KOCAELİ", u"İzmit", u"Alikahya Sanayi Sitesi No:8",
         u"Alikahya Mahallesi", u"41310", u"Tepecik V.D.", 2, 2, 0, 0, 2, 0, u"Osman Körfez"},
        {u"120.34.012", u"ESKİŞEHİR ÖZ OTO", u"ESKİŞEHİR", u"Odunpazarı",
         u"Organize Sanayi Bölgesi 15. Cadde No:2", u"Organize Mahallesi", u"26110",
         u"Osmangazi V.D.", 3, -1, 0, 0, 0, 0, u"Hatice Öz"},
    };
    return list;
}

// The kinds of the running totals, in the column order of CARI_AYLIK.
enum Kind { Devir, Nakit, Cek, Senet, Fatura, Dekont, Banka, KindCount };
// The names must follow Kind's order. totalsSql builds the column names from this array, writeRow
// walks Totals by Kind index, and the two must line up.
constexpr std::array<const char *, KindCount> kKindNames = {
    "DEVIR", "NAKIT", "CEK", "SENET", "FATURA", "DEKONT", "BANKA",
};
// Borc is 0 and Alacak is 1. Both serve as an index into Totals and are written as ISLEMTIPI.
enum Side { Borc, Alacak };

// One account movement document type: its ERP module, its type there and
// the running total it adds to.
struct MovementType {
    int section;
    int type;
    Kind kind;
    Side side;
};
// writeMovements recognises a document's type by comparing its pointer with these constants, so
// documents must point at them and not at copies.
constexpr MovementType kCarryOver{13100, 10, Devir, Borc};
constexpr MovementType kSalesInvoice{12700, 20, Fatura, Borc};
constexpr MovementType kReturnInvoice{12700, 21, Fatura, Alacak};
constexpr MovementType kCheque{13050, 10, Cek, Alacak};
constexpr MovementType kPromissoryNote{13050, 20, Senet, Alacak};
constexpr MovementType kDebitVoucher{13100, 11, Dekont, Borc};
constexpr MovementType kCreditVoucher{13100, 12, Dekont, Alacak};
constexpr MovementType kCashReceipt{13130, 11, Nakit, Alacak};
constexpr MovementType kBankTransfer{13160, 13, Banka, Alacak};

// Sums by kind, side and currency (document, local, reporting).
struct Totals {
    // Zero-initialised: 7 kinds × 2 sides × 3 currencies gives 42 sums, one for each CARI_AYLIK
    // amount column.
    double amounts[KindCount][2][3] = {};
};

// Writes account movements and keeps the running totals that the ERP would
// keep for them: per dealer and month, and the all-time row AY=0, YIL=0.
class Ledger {
public:
    // Both statements are prepared once and reused. Every movement is written in lira, with
    // KUR_YEREL 1 and SUBEID 1.
    explicit Ledger(Context &context)
        : m_context(context)
        , m_insert(context.db,
                   "INSERT INTO CARI_HAR (BOLUMID, OWNERID, FISTIPI, CARIID, EVRAKNO, TARIH, "
                   "ISLEMTIPI, DOVIZID, KUR_YEREL, KUR_RAPOR, TUTAR, TUTAR_YEREL, TUTAR_RAPOR, "
                   "VADE, IZAH, SUBEID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 1)")
        , m_totals(context.db, totalsSql().toUtf8().constData())
    {}

    // Writes one movement and adds it to the dealer's month sums, all-time sums and balance. The
    // reporting amount is the lira amount divided by that day's dollar rate, rounded to 4 places:
    // 1000 TL at 32.40 gives 30.8642. The document and local amounts are the same lira figure. A
    // debit raises the balance and a credit lowers it, so a 1200 invoice followed by a 500 cheque
    // leaves 700.
    void post(qint64 dealerId, const MovementType &type, qint64 ownerId, const QString &number,
              const QDate &date, double amountTl, const QString &description, const QDate &due = {})
    {
        const double amount = roundTo(amountTl, 2);
        const double reportRate = m_context.rate(keys::kCurrencyUsd, date);
        const double report = roundTo(amount / reportRate, 4);
        // ISLEMTIPI is 0 for a debit and 1 for a credit. A missing due date is written as NULL.
        m_insert.run(type.section, ownerId, type.type, dealerId, number, dateTimeText(date),
                     type.side == Borc ? 0 : 1, keys::kCurrencyTl, reportRate, amount, amount,
                     report, due.isValid() ? QVariant(dateTimeText(due)) : QVariant(), description);
        Account &account = m_accounts[dealerId];
        for (Totals *totals : {&account.months[{date.year(), date.month()}], &account.allTime}) {
            double *sums = totals->amounts[type.kind][type.side];
            sums[0] += amount;
            sums[1] += amount;
            sums[2] += report;
        }
        account.balance += type.side == Borc ? amount : -amount;
    }

    // A dealer with no movement yet gets a default Account, so its balance is 0.
    double balance(qint64 dealerId) const { return m_accounts.value(dealerId).balance; }

    // Writes the running totals of every dealer that has movements.
    void writeTotals()
    {
        // Each call inserts a complete new set of rows, so it is called once, after the last post.
        // The maps are ordered, so rows go out by dealer id and then by year and month, with each
        // dealer's all-time row last.
        for (auto account = m_accounts.cbegin(); account != m_accounts.cend(); ++account) {
            for (auto month = account->months.cbegin(); month != account->months.cend(); ++month)
                writeRow(account.key(), month.key().first, month.key().second, *month);
            writeRow(account.key(), 0, 0, account->allTime);
        }
    }

private:
    struct Account {
        QMap<QPair<int, int>, Totals> months;
        Totals allTime;
        double balance = 0;
    };

    // Columns run kind by kind, BORC before ALACAK, then the document, _YEREL and _RAPOR amounts:
    // DEVIR_BORC, DEVIR_BORC_YEREL, DEVIR_BORC_RAPOR, DEVIR_ALACAK, and so on. One ? plus 5 + 7×6
    // − 1 = 46 more gives 47 placeholders: the 5 leading columns and the 42 sums.
    static QString totalsSql()
    {
        QString columns = QStringLiteral("KARTID, DOVIZID, YIL, AY, SUBEID");
        for (const char *kind : kKindNames) {
            for (const char *side : {"BORC", "ALACAK"}) {
                for (const char *currency : {"", "_YEREL", "_RAPOR"})
                    columns += QStringLiteral(", %1_%2%3")
                                   .arg(QLatin1StringView(kind), QLatin1StringView(side),
                                        QLatin1StringView(currency));
            }
        }
        QString values = QStringLiteral("?");
        values += QStringLiteral(", ?").repeated(5 + KindCount * 6 - 1);
        return QStringLiteral("INSERT INTO CARI_AYLIK (%1) VALUES (%2)").arg(columns, values);
    }

    void writeRow(qint64 dealerId, int year, int month, const Totals &totals)
    {
        // Binds values in the exact order that totalsSql lists its columns. First come the five
        // leading values, then the amounts walked by kind, side and currency.
        QVariantList values = {dealerId, keys::kCurrencyTl, year, month, 1};
        for (const auto &kind : totals.amounts) {
            for (const auto &side : kind) {
                for (const double amount : side)
                    values.append(roundTo(amount, 4));
            }
        }
        m_totals.runList(values);
    }

    Context &m_context;
    Statement m_insert;
    Statement m_totals;
    QMap<qint64, Account> m_accounts;
};

// A dealer that has been written, with its CARI key and resolved group keys. name is reused as the
// sender of feedback messages.
struct DealerRow {
    qint64 id;
    const Dealer *dealer;
    int group1Id;
    int group5Id; // 0: none
    QString name;
};

struct InvoiceLine {
    const Product *product;
    double quantity;
};

// A product for a dealer's document: most sales are of the catalogue's
// first, pictured products, so that the demo's history screens have rows.
const Product &pickProduct(Context &c)
{
    // With 3000 products, popular is 300. Then 60% of draws come from those 300 and 40% from the
    // whole list, so the first 300 get about 64% of the picks.
    const int popular = std::min<int>(int(c.products.size()), 300);
    const int index = c.random.chance(0.6) ? c.random.between(0, popular - 1)
                                           : c.random.between(0, int(c.products.size()) - 1);
    return c.products[index];
}

double quantityFor(Context &c, const Product &product)
{
    // A product dearer than 5000 TL at today's rate is bought 1 or 2 at a time, and anything
    // cheaper 1 to 10. Example: a 200 USD list price at 32.40 is 6480 TL, so it falls in the first
    // case.
    return product.listPrice * c.rate(product.currencyId, c.today) > 5000 ? c.random.between(1, 2)
                                                                          : c.random.between(1, 10);
}

// The product's net unit price in lira on a day: lira prices were lower in
// the past, foreign prices convert at that day's rate.
double unitPriceOn(Context &c, const Product &product, const QDate &day)
{
    if (product.currencyId != keys::kCurrencyTl)
        return roundTo(product.listPrice * c.rate(product.currencyId, day), 2);
    // A lira price is divided by 1 + 0.4 per year back. A 1000 TL list price 365 days before today
    // gives 1000 / 1.4 = 714.29, and two years back gives 555.56.
    const double yearsAgo = day.daysTo(c.today) / 365.0;
    return roundTo(product.listPrice / (1.0 + 0.4 * yearsAgo), 2);
}

QPair<double, double> discountsFor(const Context &c, const Product &product, int customerGroupId)
{
    // Looks up the (stock discount group, customer group) pair in the matrix. A pair that is not
    // there, such as customer group 0 for a dealer without group5, gives no discount.
    return c.discounts.value({product.discountGroupId, customerGroupId}, {0.0, 0.0});
}

class InvoiceWriter {
public:
    // All four statements are prepared once per writer. The header starts with IPTAL 0, and only
    // m_cancel sets it to 1.
    explicit InvoiceWriter(Context &context)
        : m_context(context)
        , m_header(context.db,
                   "INSERT INTO FATURA (TIP, FISNO, FISTAR, CARIID, DOVIZID, STOKTOPLAM, "
                   "KALEMISKTOPLAM, ARATOPLAM, FISKDVTUTARI, GENELTOPLAM, IPTAL, SUBEID) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1)")
        , m_line(context.db,
                 "INSERT INTO STK_FIS_HAR (FATFISID, SIRANO, FISTAR, KARTTIPI, KARTID, CARIID, "
                 "BIRIMID, MIKTAR, FIYAT, TUTAR, KDVDAHIL, KDVORANI, KDVTUTARI, ISKONTO1, "
                 "ISKONTO2, ISKONTO3, ISKONTO4, ISKONTO5, ISKONTOTUTARI, SATIRTOPLAMI) "
                 "VALUES (?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0, 0, ?, ?)")
        , m_total(context.db, "UPDATE FATURA SET STOKTOPLAM = ?, KALEMISKTOPLAM = ?, "
                              "ARATOPLAM = ?, FISKDVTUTARI = ?, GENELTOPLAM = ? WHERE ID = ?")
        , m_cancel(context.db, "UPDATE FATURA SET IPTAL = 1 WHERE ID = ?")
    {}

    struct Written {
        qint64 id;
        QString number;
        double total;
    };

    Written write(const DealerRow &dealer, const QDate &day, const QList<InvoiceLine> &lines,
                  bool isReturn)
    {
        // Numbers run per series and year, as the ERP gives them.
        int &sequence = m_sequences[{isReturn, day.year()}];
        // Sales use SF and returns use IF, followed by the year and a 6-digit counter, so the
        // third sale of a year ends in 000003.
        const QString number = QStringLiteral("%1%2%3")
                                   .arg(isReturn ? QStringLiteral("IF") : QStringLiteral("SF"))
                                   .arg(day.year())
                                   .arg(++sequence, 6, 10, QChar(u'0'));
        // TIP 20 is a sale and 21 is a return. The header's totals are zero because the lines need
        // its id first; m_total fills them in afterwards.
        const qint64 id = m_header.run(isReturn ? 21 : 20, number, dateTimeText(day), dealer.id,
                                       keys::kCurrencyTl, 0.0, 0.0, 0.0, 0.0, 0.0);
        double goods = 0, discount = 0, vat = 0;
        int lineNumber = 0;
        for (const InvoiceLine &line : lines) {
            const Product &product = *line.product;
            const double price = unitPriceOn(m_context, product, day);
            const double amount = roundTo(price * line.quantity, 2);
            const auto [d1, d2] = discountsFor(m_context, product, dealer.group1Id);
            // The two discounts compound. 35% and 5% on 1000.00 take 1000 × (1 − 0.65 × 0.95) =
            // 382.50. VAT at 20% is then charged on 617.50, giving 123.50, and the line total is
            // 741.00.
            const double lineDiscount = roundTo(amount * (1 - (1 - d1 / 100) * (1 - d2 / 100)), 2);
            const double lineVat = roundTo((amount - lineDiscount) * product.vatRate / 100, 2);
            m_line.run(id, ++lineNumber, dateTimeText(day), product.id, dealer.id, product.unitId,
                       line.quantity, price, amount, product.vatRate, lineVat, d1, d2, lineDiscount,
                       roundTo(amount - lineDiscount + lineVat, 2));
            goods += amount;
            discount += lineDiscount;
            vat += lineVat;
        }
        // The header totals are sums of the rounded line figures, rounded again. total is the
        // amount the ledger posts for this invoice.
        const double total = roundTo(goods - discount + vat, 2);
        m_total.run(roundTo(goods, 2), roundTo(discount, 2), roundTo(goods - discount, 2),
                    roundTo(vat, 2), total, id);
        return {id, number, total};
    }

    void cancel(qint64 id) { m_cancel.run(id); }

private:
    Context &m_context;
    Statement m_header;
    Statement m_line;
    Statement m_total;
    Statement m_cancel;
    // One counter per (return or sale, year). A new key starts at 0, so the first number ends in
    // 000001.
    QHash<QPair<bool, int>, int> m_sequences;
};

QList<DealerRow> writeDealers(Context &c)
{
    Statement insert(c.db, "INSERT INTO CARI (KOD, ADI, OZELALAN1, OZELGRUP1, OZELGRUP5, ISKONTO, "
                           "ISKONTO2, SUBEID) VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
    Statement address(c.db, "INSERT INTO ADRES (KARTID, BOLUMID, ADRES1, ADRES2, ULKEID, SEHIRID, "
                            "ILCE, POSTAKODU, VERGINO, VERGIDAIRESI) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement user(c.db, "INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM, ADISOYADI, MAC, "
                         "HDDSERIAL) VALUES (?, ?, ?, ?, ?, ?)");
    QList<DealerRow> rows;
    for (const Dealer &dealer : dealers()) {
        // The first row written is the demo dealer, which gets the fixed password. The others get
        // passwords drawn from the shared random sequence and stored in OZELALAN1.
        const bool isDemo = rows.isEmpty();
        const QString password =
            isDemo ? kDemoDealerPassword.toString() : c.random.fill(u"bayi####");
        const int group1 = c.customerGroupIds[dealer.group1];
        // A dealer without group5 stores NULL in OZELGRUP5 and keeps 0 in its row, which matches
        // no discount.
        const int group5 = dealer.group5 < 0 ? 0 : c.customerGroupIds[dealer.group5];
        const qint64 id =
            insert.run(dealer.code, dealer.name, password, group1,
                       group5 ? QVariant(group5) : QVariant(), dealer.discount1, dealer.discount2);
        address.run(id, keys::kCustomerAddressSection, dealer.address1, dealer.address2,
                    c.countryId, c.cities.value(QString::fromUtf16(dealer.city)), dealer.district,
                    dealer.postCode, c.random.fill(u"##########"), dealer.taxOffice);
        // The demo dealer's first login registers its PC itself; the others
        // already work with an approved user.
        if (!isDemo && dealer.invoicesPerMonth > 0) {
            // Besides the demo dealer, accounts without movements get no user either. The users
            // written here take slot 1 with DURUM 1.
            const QString processor = c.random.fill(u"BFEBFBFF000#06@#");
            const QString volume = c.random.fill(u"#@#@####");
            user.run(id, 1, 1, dealer.contact, processor, volume);
        }
        // &dealer points into the static list from dealers(), so it stays valid after this loop.
        rows.append({id, &dealer, group1, group5, QString::fromUtf16(dealer.name)});
    }
    return rows;
}

// One document of a dealer's account, planned before it is written so that
// the documents of all dealers can be written in date order (invoice
// numbers and movement keys then follow the dates, as in the ERP).
struct Document {
    QDate day;
    // dealer points into the row list that writeMovements receives. type points at one of the
    // MovementType constants and is compared by address.
    const DealerRow *dealer = nullptr;
    const MovementType *type = nullptr;
    QList<InvoiceLine> lines; // invoices
    double amount = 0;        // other documents
    QString number;           // empty: the prefix and the document's key
    QString prefix;
    QString description;
    QDate due;
};

QString bankName(Random &random)
{
    static const QList<const char16_t *> banks = {u"Ziraat Bankası", u"İş Bankası", u"Garanti BBVA",
                                                  u"Yapı Kredi", u"Akbank"};
    return QString::fromUtf16(random.pick(banks));
}

// Builds a document without lines, which is how writeMovements tells it apart from an invoice.
Document document(const QDate &day, const DealerRow &dealer, const MovementType &type,
                  double amount, const QString &number, const QString &prefix,
                  const QString &description, const QDate &due = {})
{
    return {day, &dealer, &type, {}, amount, number, prefix, description, due};
}

// A payment: bank transfer, cash, cheque or promissory note.
Document payment(Context &c, const DealerRow &dealer, const QDate &day, double amount)
{
    // One draw r decides the kind: below 0.4 a bank transfer, below 0.65 cash, below 0.9 a cheque,
    // otherwise a promissory note. Example: r = 0.5 gives cash.
    const double r = c.random.unit();
    if (r < 0.4) {
        const QString number = c.random.fill(u"EFT-########");
        const QString bank = bankName(c.random);
        return document(day, dealer, kBankTransfer, amount, number, {},
                        QStringLiteral("Havale/EFT - ") + bank);
    }
    // Cash has no number of its own. writeMovements numbers it as TAH- plus its 6-digit document
    // key.
    if (r < 0.65)
        return document(day, dealer, kCashReceipt, amount, {}, QStringLiteral("TAH-"),
                        QStringLiteral("Nakit tahsilat"));
    if (r < 0.9) {
        // Cheques fall due 30 to 90 days after the day, and promissory notes 60 to 120. The due
        // date goes into both the text and the movement's VADE.
        const QDate due = day.addDays(c.random.between(30, 90));
        const QString number = c.random.fill(u"ÇEK-#######");
        const QString bank = bankName(c.random);
        return document(day, dealer, kCheque, amount, number, {},
                        QStringLiteral("Müşteri çeki - ") + bank + u" - vade "
                            + due.toString(u"dd.MM.yyyy"),
                        due);
    }
    const QDate due = day.addDays(c.random.between(60, 120));
    const QString number = c.random.fill(u"SNT-######");
    return document(day, dealer, kPromissoryNote, amount, number, {},
                    QStringLiteral("Müşteri senedi - vade ") + due.toString(u"dd.MM.yyyy"), due);
}

// One month of a dealer's business: invoices, now and then a return,
// payments of about the previous month's invoices, a voucher here and there.
void planMonth(Context &c, const DealerRow &dealer, const QDate &month, int lastDay,
               double previousInvoices, double balance, QList<Document> &documents)
{
    // A random day of the month up to lastDay, which in the current month is today.
    const auto someDay = [&] {
        return QDate(month.year(), month.month(), c.random.between(1, lastDay));
    };
    // About invoicesPerMonth invoices, one more or one fewer, never below zero: 1 per month gives
    // 0, 1 or 2.
    const int count = std::max(0, dealer.dealer->invoicesPerMonth + c.random.between(-1, 1));
    for (int n = 0; n < count; ++n) {
        Document invoice =
            document(someDay(), dealer, kSalesInvoice, 0, {}, {}, QStringLiteral("Satış faturası"));
        // Each invoice gets 2 to 9 lines and is due 60 days after its day.
        for (int k = c.random.between(2, 9); k > 0; --k) {
            const Product &product = pickProduct(c);
            invoice.lines.append({&product, quantityFor(c, product)});
        }
        invoice.due = invoice.day.addDays(60);
        documents.append(invoice);
    }
    // A 10% chance of a return of a single piece, so a return always has one line.
    if (c.random.chance(0.1)) {
        Document giveBack = document(someDay(), dealer, kReturnInvoice, 0, {}, {},
                                     QStringLiteral("Hatalı ürün iadesi"));
        giveBack.lines.append({&pickProduct(c), 1});
        documents.append(giveBack);
    }
    // Payments cover the previous month's sales within ±10%, in one or two parts. Example: with
    // two parts and 10000 due, the first pays half rounded to whole lira (5000) and the second
    // pays the rest. Nothing is paid once 1 lira or less is due.
    double toPay = previousInvoices * c.random.between(0.9, 1.1);
    for (int part = c.random.between(1, 2); part > 0 && toPay > 1; --part) {
        const double amount = part == 1 ? toPay : roundTo(toPay * 0.5, 0);
        toPay -= amount;
        const QDate day = someDay();
        documents.append(payment(c, dealer, day, amount));
    }
    const QDate monthEnd(month.year(), month.month(), lastDay);
    // The late-payment voucher is 1.5% of the balance at the start of the month, and only for a
    // debit balance. The 4% bonus credit is tried only when that voucher is not written.
    if (c.random.chance(0.06) && balance > 0) {
        documents.append(document(monthEnd, dealer, kDebitVoucher, balance * 0.015, {},
                                  QStringLiteral("DKN-"), QStringLiteral("Vade farkı")));
    } else if (c.random.chance(0.04)) {
        const double bonus = c.random.between(250.0, 2500.0);
        documents.append(document(monthEnd, dealer, kCreditVoucher, bonus, {},
                                  QStringLiteral("DKN-"), QStringLiteral("Ciro primi")));
    }
}

// Two years of the dealers' business, written month by month in date order:
// the opening balances, then every month's documents of all dealers.
void writeMovements(Context &c, const QList<DealerRow> &dealers)
{
    // documentKey numbers the owners of carry-overs and non-invoice documents. Invoices use their
    // FATURA id instead.
    Ledger ledger(c);
    InvoiceWriter invoices(c);
    int documentKey = 0;
    QHash<qint64, double> invoicedLastMonth;
    for (const DealerRow &dealer : dealers) {
        const int perMonth = dealer.dealer->invoicesPerMonth;
        if (perMonth == 0)
            continue;
        // The opening balance scales with activity: 5 invoices a month gives between 40000 and
        // 125000. 40% of it stands in for the month before the first, so the first month already
        // has payments.
        const double opening = roundTo(c.random.between(8000.0, 25000.0) * perMonth, 2);
        ledger.post(dealer.id, kCarryOver, ++documentKey, QStringLiteral("DEVİR"), c.firstDay,
                    opening, QStringLiteral("Önceki dönemden devreden bakiye"));
        invoicedLastMonth[dealer.id] = opening * 0.4;
    }

    for (QDate month = c.firstDay; month <= c.today; month = month.addMonths(1)) {
        // Every month except today's runs to its last day; today's month stops at today.
        const int lastDay = month.year() == c.today.year() && month.month() == c.today.month()
                                ? c.today.day()
                                : month.daysInMonth();
        QList<Document> documents;
        for (const DealerRow &dealer : dealers) {
            if (dealer.dealer->invoicesPerMonth > 0)
                planMonth(c, dealer, month, lastDay, invoicedLastMonth.value(dealer.id),
                          ledger.balance(dealer.id), documents);
        }
        // stable_sort keeps the planned order for documents on the same day: dealer by dealer, and
        // within a dealer its invoices, return, payments and voucher. Keys and numbers therefore
        // follow the dates.
        std::stable_sort(documents.begin(), documents.end(),
                         [](const Document &a, const Document &b) { return a.day < b.day; });
        QHash<qint64, double> invoiced;
        for (const Document &d : documents) {
            // Only invoices and returns have lines, and planMonth gives each at least one.
            if (!d.lines.isEmpty()) {
                const auto invoice =
                    invoices.write(*d.dealer, d.day, d.lines, d.type == &kReturnInvoice);
                ledger.post(d.dealer->id, *d.type, invoice.id, invoice.number, d.day, invoice.total,
                            d.description, d.due);
                // Returns are posted but do not count towards next month's payments.
                if (d.type == &kSalesInvoice)
                    invoiced[d.dealer->id] += invoice.total;
                continue;
            }
            const int key = ++documentKey;
            const QString number =
                d.number.isEmpty() ? d.prefix + QStringLiteral("%1").arg(key, 6, 10, QChar(u'0'))
                                   : d.number;
            ledger.post(d.dealer->id, *d.type, key, number, d.day, d.amount, d.description, d.due);
        }
        // A dealer with no sales this month is missing from invoiced, so it owes 0 next month and
        // makes no payment.
        invoicedLastMonth = invoiced;
    }
    ledger.writeTotals();

    // A sales invoice of the demo dealer cut by mistake yesterday and
    // cancelled: the ERP keeps it, marked IPTAL, without an account movement,
    // so neither the statement nor the year's invoice total may count it.
    if (!dealers.isEmpty() && !c.products.isEmpty()) {
        // It takes the next number of its series and year, holds one product at quantity 1, and is
        // flagged IPTAL right after.
        const auto cancelled =
            invoices.write(dealers.front(), c.today.addDays(-1), {{&c.products.front(), 1}}, false);
        invoices.cancel(cancelled.id);
    }
}

// Orders sent through the client: the older ones are invoiced by now, the
// last few are still open (no invoice, no dispatch note).
void writeOrders(Context &c, const DealerRow &dealer)
{
    static const QList<const char16_t *> notes = {
        u"Lütfen öğleden önce teslim ediniz.",
        u"Faturayı e-posta ile de gönderebilir misiniz?",
        u"Acil, servisteki araç için.",
        u"",
    };
    static const QList<const char16_t *> lineNotes = {
        u"Orijinal kutusunda gönderiniz.", u"Sağ ve sol aynı kolide olsun.", u"Muadil de olur."};

    // The header copies the dealer's name and address from CARI, from its ADRES row with BOLUMID
    // 11200, and from the GRUP names of its country and city. The LEFT JOINs keep the row when
    // those are missing, leaving NULLs. ?2 is both the order day and VADESI. ARATOPLAM and
    // GENELTOPLAM are computed in SQL from ?4 goods, ?5 discount and ?6 VAT, and ?7, the delivery
    // method, goes to OZELGRUP2.
    Statement header(
        c.db, "INSERT INTO SIPARIS (TIP, FISNO, FISTAR, FISSAAT, KDVDAHIL, KDVDAHILISK, "
              "CARIID, DOVIZUSETIP, VADESI, OTPLANID, DEPOID, STOKTOPLAM, HIZMETTOPLAM, "
              "KALEMISKTOPLAM, KALEMKDVTOPLAM, ISKORAN1, ISKTUTAR1, ISKORAN2, ISKTUTAR2, "
              "ARATOPLAM, FISKDVTUTARI, GENELTOPLAM, KUR_RAPOR, GENELTOPLAM_RAPOR, CARIADI, "
              "ADRES1, ADRES2, ULKE, SEHIR, ILCE, POSTAKODU, VERGINO, VERGIDAIRESI, BASILDI, "
              "DOVIZLIHARCOUNT, OZELGRUP1, OZELGRUP2, OZELALAN1, OZELGRUP3, OZELGRUP4, "
              "OZELGRUP5, PLASIYERID, DOVIZID, SUBEID, YETKIKODID, ODURUMU, NOTLAR, "
              "IRSALIYEID, FATURAID) "
              "SELECT 20, ?1, ?2, ?3, 0, 0, C.ID, 0, ?2, -1, 1, ?4, 0, ?5, ?6, 0, 0, 0, 0, "
              "?4 - ?5, ?6, ?4 - ?5 + ?6, 1, ?4 - ?5 + ?6, C.ADI, A.ADRES1, A.ADRES2, "
              "U.IZAH, S.IZAH, A.ILCE, A.POSTAKODU, A.VERGINO, A.VERGIDAIRESI, 0, 0, -1, "
              "?7, 'B2B', -1, -1, -1, -1, 1, 1, -1, 0, ?8, ?9, ?10 "
              "FROM CARI C LEFT JOIN ADRES A ON A.KARTID = C.ID AND A.BOLUMID = 11200 "
              "LEFT JOIN GRUP U ON U.ID = A.ULKEID LEFT JOIN GRUP S ON S.ID = A.SEHIRID "
              "WHERE C.ID = ?11");
    // ?2 is the order's id, filled in for each line once the header exists. ?16, the planned
    // delivery day, is the day after the order.
    Statement line(c.db,
                   "INSERT INTO SIP_HAR (SIRANO, FISTIP, FISID, FISTAR, KARTTIPI, KARTID, "
                   "BARKODID, MIKTAR, BIRIMID, BIRIM1KATSAYI, BIRIM2KATSAYI, BIRIM3KATSAYI, FIYAT, "
                   "DFIYAT, DOVIZID, KUR_YEREL, KUR_RAPOR, TUTAR, DTUTAR, KDVORANI, KDVMATRAHI, "
                   "KDVTUTARI, ISKONTO1, ISKONTO2, ISKONTO3, ISKONTO4, ISKONTO5, ISKONTO1TUTAR, "
                   "ISKONTO2TUTAR, ISKONTO3TUTAR, ISKONTO4TUTAR, ISKONTO5TUTAR, FISISK1TUTAR, "
                   "FISISK2TUTAR, OTPLANID, VADE_TARIHI, DEPOID, TESLIM_ED_MIKTAR, TESLIMEDILDI, "
                   "PLAN_TESLIM_TAR, RESERVE, OZELGRUP1, OZELGRUP2, ACIKLAMA, SUBEID, YETKIKODID, "
                   "OWNER_STOK_ID, OWNER_TREE_ID) "
                   "VALUES (?1, 20, ?2, ?3, 'S', ?4, -1, ?5, ?6, 1, 1, 1, ?7, ?7, 1, 1, 1, ?8, ?8, "
                   "?9, ?10, ?11, ?12, ?13, 0, 0, 0, ?14, ?15, 0, 0, 0, 0, 0, -1, ?3, 1, 0, 0, "
                   "?16, 0, -1, -1, ?17, 1, -1, -1, -1)");
    // An invoiced order points at the dealer's first invoice from its day on.
    Statement markInvoiced(
        c.db,
        "UPDATE SIPARIS SET FATURAID = COALESCE((SELECT MIN(F.ID) FROM FATURA F "
        "WHERE F.CARIID = ?1 AND F.TIP = 20 AND F.IPTAL = 0 AND F.FISTAR >= SIPARIS.FISTAR), "
        "(SELECT MAX(F.ID) FROM FATURA F WHERE F.CARIID = ?1 AND F.TIP = 20 AND F.IPTAL = 0), "
        "-1) WHERE ID = ?2");

    // Dealers with open orders also get four invoiced ones before them: 3 open orders make 7, with
    // numbers 1 to 4 closed and 5 to 7 open. Closed order n lies (5 − n) × 30 plus 0–9 days back,
    // so order 1 is 120–129 days old and order 4 is 30–39. Open order n lies (7 − n) × 3 plus 0–2
    // days back.
    const int closed = dealer.dealer->openOrders > 0 ? 4 : 0;
    const int total = closed + dealer.dealer->openOrders;
    for (int n = 1; n <= total; ++n) {
        const bool open = n > closed;
        // Numbers follow the days: older orders first.
        const QDate day = c.today.addDays(open ? -(total - n) * 3 - c.random.between(0, 2)
                                               : -(closed - n + 1) * 30 - c.random.between(0, 9));
        QList<InvoiceLine> lines;
        double goods = 0, discount = 0, vat = 0;
        for (int k = c.random.between(1, 6); k > 0; --k) {
            const Product &product = pickProduct(c);
            lines.append({&product, quantityFor(c, product)});
        }
        // The order number is B2B-, the dealer id and a 4-digit counter, e.g. B2B-7-0001 for the
        // dealer with id 7.
        const QString number =
            QStringLiteral("B2B-%1-%2").arg(dealer.id).arg(n, 4, 10, QChar(u'0'));
        // Lines are built first because the header needs their totals. Slot 1 holds 0 until the
        // header's id replaces it.
        QList<QVariantList> lineValues;
        int lineNumber = 0;
        for (const InvoiceLine &l : lines) {
            const double net = unitPriceOn(c, *l.product, day);
            // Order lines are discounted by the dealer's group5, while invoices use group1. With
            // no group5 both discounts are 0.
            const auto [d1, d2] = discountsFor(c, *l.product, dealer.group5Id);
            const double amount = roundTo(net * l.quantity, 4);
            // The second discount applies to the price left after the first: net 100, quantity 2,
            // with 30% and 5%, gives 60 and then 7.
            const double first = roundTo(net * d1 / 100 * l.quantity, 4);
            const double second = roundTo((net - net * d1 / 100) * d2 / 100 * l.quantity, 4);
            const double lineVat = roundTo(net * l.product->vatRate / 100 * l.quantity, 4);
            goods += amount;
            discount += first + second;
            vat += lineVat;
            lineValues.append({++lineNumber, 0, dateTimeText(day), l.product->id, l.quantity,
                               l.product->unitId, net, amount, l.product->vatRate,
                               l.product->vatRate > 0 ? amount - first - second : amount, lineVat,
                               d1, d2, first, second, dateTimeText(day.addDays(1)),
                               c.random.chance(0.2)
                                   ? QVariant(QString::fromUtf16(c.random.pick(lineNotes)))
                                   : QVariant()});
        }
        const QString note = QString::fromUtf16(c.random.pick(notes));
        const int hour = c.random.between(8, 18);
        const int minute = c.random.between(0, 59);
        const int delivery = c.random.pick(c.deliveryMethodIds);
        // The time of day on the zero day of the OLE date scale, as the client writes it.
        const QString time = QStringLiteral("1899-12-30 %1:%2:00.000")
                                 .arg(hour, 2, 10, QChar(u'0'))
                                 .arg(minute, 2, 10, QChar(u'0'));
        const qint64 id =
            header.run(number, dateTimeText(day), time, roundTo(goods, 4), roundTo(discount, 4),
                       roundTo(vat, 4), delivery, note, -1, -1, dealer.id);
        for (QVariantList &values : lineValues) {
            values[1] = id;
            line.runList(values);
        }
        // Only the invoiced orders are linked to a FATURA row; open ones keep FATURAID -1.
        if (!open)
            markInvoiced.run(dealer.id, id);
    }
}

// A basket in progress for the demo dealer: two lines marked for the next
// order, one put aside.
void writeBasket(Context &c, const DealerRow &dealer)
{
    Statement insert(c.db, "INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT, TUTAR, TARIH, "
                           "SAAT, ONAY, BEKLET, KDVDURUM, ISKONTO1, ISKONTO2, ISKONTO3, ISKONTO4, "
                           "ISKONTO5, KAMPANYAFIYAT, ISKONTOLUFIYAT, KDVORAN) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 0, 0, 0, ?, ?, ?)");
    // Up to three lines, taken from products k × 2 modulo the catalogue size: 0, 2, 4 normally,
    // and 0, 2, 1 for a catalogue of three.
    const int lines = std::min<int>(3, int(c.products.size()));
    for (int k = 0; k < lines; ++k) {
        const Product &product = c.products[k * 2 % c.products.size()];
        const auto [d1, d2] = discountsFor(c, product, dealer.group1Id);
        const double net = product.listPrice * c.rate(product.currencyId, c.today);
        // The basket price is the lira list price after both discounts, with VAT added: 100 TL
        // with 30% and 5% and 20% VAT gives 79.80.
        const double price = net * (1 - d1 / 100) * (1 - d2 / 100) * (1 + product.vatRate / 100);
        const double quantity = k + 1;
        const QDate day = c.today.addDays(-k);
        // Line k has quantity k + 1 and was added k days ago at 10+k hours and 15k minutes. ONAY
        // is 1 for the first two lines and 0 for the third, the one put aside.
        insert.run(product.id, dealer.id, quantity, price, quantity * price, dateTimeText(day),
                   dateTimeText(day, 10 + k, 15 * k), k < 2 ? 1 : 0, d1, d2, price, price,
                   product.vatRate);
    }
}

void writeFeedback(Context &c, const DealerRow &dealer, bool isDemo)
{
    struct Message {
        const char16_t *subject;
        const char16_t *text;
        const char16_t *answer;
        int daysAgo;
    };
    static const QList<Message> demoMessages = {
        {u"Kargo gecikmesi",
         u"Geçen hafta verdiğimiz siparişimiz hâlâ elimize ulaşmadı. Kargo takip numarasını "
         u"iletebilir misiniz?",
         u"Siparişiniz Yurtiçi Kargo ile gönderilmiştir, takip numarası 7204518836. Gecikme için "
         u"özür dileriz.",
         40},
        {u"Ürün resimleri hakkında",
         u"Bazı fren balatası ve amortisör ürünlerinde resim görünmüyor, resimlerin eklenmesini "
         u"rica ederiz.",
         u"Eksik ürün resimleri bu ay içinde sisteme yüklenecektir. İlginiz için teşekkür ederiz.",
         21},
        {u"Fiyat listesi talebi",
         u"Yeni dönem EUR bazlı fiyat listesinin Excel dosyası olarak gönderilmesini rica "
         u"ediyoruz.",
         nullptr, 6},
        {u"Şikayet: Eksik ürün",
         u"Son faturamızdaki debriyaj setinin rulmanı kutudan eksik çıktı. Değişim için ne "
         u"yapmamız gerekiyor?",
         nullptr, 2},
    };
    static const QList<Message> otherMessages = {
        {u"Öneri: Stok bildirimi",
         u"Stokta olmayan ürünler geldiğinde e-posta ile bildirim alabilirsek çok iyi olur.",
         u"Öneriniz yazılım ekibimize iletilmiştir, teşekkür ederiz.", 15},
    };
    Statement insert(c.db, "INSERT INTO B2B_ONERI_SIKAYET (CARIID, USERNAME, TARIHSAAT, BASLIK, "
                           "KONU, CEVAP, ISNEW) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The demo dealer gets four messages and the other dealer one, each dated daysAgo before today
    // at a drawn hour and minute.
    for (const Message &m : isDemo ? demoMessages : otherMessages) {
        const int hour = c.random.between(9, 17);
        const int minute = c.random.between(0, 59);
        // A message without an answer stores NULL in CEVAP and ISNEW 0; an answered one gets ISNEW
        // 1.
        insert.run(dealer.id, dealer.name, dateTimeText(c.today.addDays(-m.daysAgo), hour, minute),
                   m.subject, m.text,
                   m.answer ? QVariant(QString::fromUtf16(m.answer)) : QVariant(),
                   m.answer != nullptr);
    }
}

} // namespace

// Dealers are written first for their keys. Movements come next, so the invoices exist when
// writeOrders links closed orders to them. The first row, the demo dealer, gets the basket and the
// demo feedback, and the second row gets the other message, so the list needs at least two
// dealers.
void seedDealers(Context &c)
{
    const QList<DealerRow> rows = writeDealers(c);
    writeMovements(c, rows);
    for (const DealerRow &dealer : rows)
        writeOrders(c, dealer);
    writeBasket(c, rows.front());
    writeFeedback(c, rows.front(), true);
    writeFeedback(c, rows[1], false);
}

} // namespace b2b::demo::seed
