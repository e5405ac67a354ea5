// The customer card as the ERP's view shows it. The demo's customer table
// holds only what the client and the demo procedures need, so most card
// fields stay empty here; the view still has every one of them, in the
// ERP's order, because the account statement returns the card's columns
// by position.

#include "democustomercard.h"

namespace b2b::demo {

namespace {

// The card's address of the customer-card section (keys::kCustomerAddressSection).
#define CARD_ADDRESS(column)                                                                       \
    "(SELECT A." column " FROM ADRES A WHERE A.KARTID = C.ID AND A.BOLUMID = 11200 "               \
    "ORDER BY A.ID LIMIT 1)"
// Works like CARD_ADDRESS, taking the lowest-id address of the same section, but the address
// column holds a GRUP id. That id is turned into the group's IZAH text, so SEHIR and ULKE show a
// name. No address, or no matching group, gives NULL.
#define CARD_ADDRESS_LIST(column)                                                                  \
    "(SELECT G.IZAH FROM ADRES A JOIN GRUP G ON G.ID = A." column                                  \
    " WHERE A.KARTID = C.ID AND A.BOLUMID = 11200 ORDER BY A.ID LIMIT 1)"
// The all-time running totals (AY = 0, YIL = 0) that the ERP keeps per card.
#define CARD_TOTAL(expression)                                                                     \
    "(SELECT SUM(" expression ") FROM CARI_AYLIK T WHERE T.KARTID = C.ID AND T.YIL = 0 "           \
    "AND T.AY = 0)"

// Type texts shared by the amount, rate and total columns, so each family keeps one declaration.
// customerCardViewSql() does not use them: it reads only each column's name and source.
constexpr const char *kAmount = "DECIMAL_REAL(18,4)";
constexpr const char *kRate = "DECIMAL_REAL(5,2)";
constexpr const char *kTotal = "DECIMAL_REAL(25,4)";

} // namespace

// The list order is the view's column order after ID, KODU and ADI. Because the statement reads
// the card by position, inserting, removing or reordering an entry shifts every column after it.
const QList<CustomerCardColumn> &customerCardColumns()
{
    // Each entry gives the view column's name, its declared type, and the SQL expression over C
    // (the CARI row) that fills it. A null expression makes the column a constant NULL, so it
    // stays in place with no data behind it.
    static const QList<CustomerCardColumn> columns{
        {"DURUMU_INDEX", "SMALLINT", nullptr},
        {"DURUMU", "NVARCHAR(20)", nullptr},
        {"KART_TIPI_INDEX", "SMALLINT", nullptr},
        {"KART_TIPI", "NVARCHAR(30)", nullptr},
        {"OZEL_KOD", "NVARCHAR(25)", nullptr},
        {"YETKI_KODU", "NVARCHAR(25)", nullptr},
        {"SUBE_ID", "INT", "C.SUBEID"},
        {"BOLGE_KODU", "NVARCHAR(25)", nullptr},
        {"BOLGE_ADI", "NVARCHAR(60)", nullptr},
        {"SEKTOR_KODU", "NVARCHAR(25)", nullptr},
        {"SEKTOR_ADI", "NVARCHAR(60)", nullptr},
        {"YETKILI_ADI", "NVARCHAR(50)", nullptr},
        {"YETKILI_UNVANI", "NVARCHAR(40)", nullptr},
        {"ADRES1", "NVARCHAR(40)", CARD_ADDRESS("ADRES1")},
        {"ADRES2", "NVARCHAR(40)", CARD_ADDRESS("ADRES2")},
        {"ILCE", "NVARCHAR(20)", CARD_ADDRESS("ILCE")},
        {"SEHIR", "NVARCHAR(100)", CARD_ADDRESS_LIST("SEHIRID")},
        {"ULKE", "NVARCHAR(100)", CARD_ADDRESS_LIST("ULKEID")},
        {"POSTA_KODU", "NVARCHAR(10)", CARD_ADDRESS("POSTAKODU")},
        {"TELEFON1", "NVARCHAR(20)", nullptr},
        {"TELEFON2", "NVARCHAR(20)", nullptr},
        {"CEP_TELEFONU", "NVARCHAR(20)", nullptr},
        {"FAKS", "NVARCHAR(20)", nullptr},
        {"EPOSTA", "NVARCHAR(60)", nullptr},
        {"WEB_ADRESI", "NVARCHAR(60)", nullptr},
        {"VERGI_DAIRESI", "NVARCHAR(20)", CARD_ADDRESS("VERGIDAIRESI")},
        {"VERGI_NO", "NVARCHAR(20)", CARD_ADDRESS("VERGINO")},
        {"TC_KIMLIK_NO", "NVARCHAR(11)", nullptr},
        {"MERSIS_NO", "NVARCHAR(16)", nullptr},
        {"TICARET_SICIL_NO", "NVARCHAR(20)", nullptr},
        {"E_FATURA_KULLANICISI", "BIT", nullptr},
        {"E_FATURA_ETIKETI", "NVARCHAR(100)", nullptr},
        {"DOVIZ_ID", "INT", nullptr},
        {"DOVIZ_KODU", "NVARCHAR(5)", nullptr},
        {"FIYAT_LISTESI_ID", "INT", nullptr},
        {"FIYAT_LISTESI_ADI", "NVARCHAR(40)", nullptr},
        {"ISKONTO1", kRate, "C.ISKONTO"},
        {"ISKONTO2", kRate, "C.ISKONTO2"},
        {"ISKONTO3", kRate, nullptr},
        {"ISKONTO4", kRate, nullptr},
        {"ISKONTO5", kRate, nullptr},
        {"VADE_GUNU", "INT", nullptr},
        {"ODEME_PLANI_ID", "INT", nullptr},
        {"ODEME_PLANI_ADI", "NVARCHAR(40)", nullptr},
        {"KREDI_LIMITI", kAmount, nullptr},
        {"RISK_LIMITI", kAmount, nullptr},
        {"TEMINAT_TUTARI", kAmount, nullptr},
        {"LIMIT_ASIM_KONTROLU_INDEX", "SMALLINT", nullptr},
        {"LIMIT_ASIM_KONTROLU", "NVARCHAR(20)", nullptr},
        {"PLASIYER_ID", "INT", nullptr},
        {"PLASIYER_KODU", "NVARCHAR(25)", nullptr},
        {"PLASIYER_ADI", "NVARCHAR(50)", nullptr},
        {"TESLIM_SEKLI", "NVARCHAR(40)", nullptr},
        {"NAKLIYE_FIRMASI", "NVARCHAR(60)", nullptr},
        {"DEPO_ID", "INT", nullptr},
        {"KDV_MUAF", "BIT", nullptr},
        // The card's first special field holds the dealer's B2B password in
        // this database: the view must never show it.
        {"OZEL_ALAN_01", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_02", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_03", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_04", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_05", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_06", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_07", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_08", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_09", "NVARCHAR(40)", nullptr},
        {"OZEL_ALAN_10", "NVARCHAR(40)", nullptr},
        {"OZEL_GRUP_01", "INT", "C.OZELGRUP1"},
        {"OZEL_GRUP_02", "INT", nullptr},
        {"OZEL_GRUP_03", "INT", nullptr},
        {"OZEL_GRUP_04", "INT", nullptr},
        {"OZEL_GRUP_05", "INT", "C.OZELGRUP5"},
        {"OZEL_GRUP_06", "INT", nullptr},
        {"OZEL_GRUP_07", "INT", nullptr},
        {"OZEL_GRUP_08", "INT", nullptr},
        {"OZEL_GRUP_09", "INT", nullptr},
        {"OZEL_GRUP_10", "INT", nullptr},
        {"BANKA_ADI", "NVARCHAR(60)", nullptr},
        {"BANKA_SUBE_ADI", "NVARCHAR(60)", nullptr},
        {"BANKA_HESAP_NO", "NVARCHAR(40)", nullptr},
        {"IBAN", "NVARCHAR(34)", nullptr},
        {"ACILIS_TARIHI", "DATETIME", nullptr},
        {"SON_ISLEM_TARIHI", "DATETIME",
         "(SELECT MAX(H.TARIH) FROM CARI_HAR H WHERE H.CARIID = C.ID)"},
        {"SON_FATURA_TARIHI", "DATETIME",
         "(SELECT MAX(F.FISTAR) FROM FATURA F WHERE F.CARIID = C.ID AND F.IPTAL = 0)"},
        {"SON_TAHSILAT_TARIHI", "DATETIME", nullptr},
        {"BORC_TOPLAMI", kTotal, CARD_TOTAL("T.BORC_TUTAR")},
        {"ALACAK_TOPLAMI", kTotal, CARD_TOTAL("T.ALACAK_TUTAR")},
        {"BAKIYE", kTotal, CARD_TOTAL("T.BORC_TUTAR - T.ALACAK_TUTAR")},
        {"BORC_TOPLAMI_YEREL", kTotal, CARD_TOTAL("T.BORC_TUTAR_YEREL")},
        {"ALACAK_TOPLAMI_YEREL", kTotal, CARD_TOTAL("T.ALACAK_TUTAR_YEREL")},
        {"BAKIYE_YEREL", kTotal, CARD_TOTAL("T.BORC_TUTAR_YEREL - T.ALACAK_TUTAR_YEREL")},
        {"BORC_TOPLAMI_RAPOR", kTotal, CARD_TOTAL("T.BORC_TUTAR_RAPOR")},
        {"ALACAK_TOPLAMI_RAPOR", kTotal, CARD_TOTAL("T.ALACAK_TUTAR_RAPOR")},
        {"BAKIYE_RAPOR", kTotal, CARD_TOTAL("T.BORC_TUTAR_RAPOR - T.ALACAK_TUTAR_RAPOR")},
        {"CEK_RISKI", kAmount, nullptr},
        {"SENET_RISKI", kAmount, nullptr},
        {"SIPARIS_RISKI", kAmount, nullptr},
        {"IRSALIYE_RISKI", kAmount, nullptr},
        {"TOPLAM_RISK", kAmount, nullptr},
        {"ORTALAMA_VADE_GUNU", "INT", nullptr},
        {"KAYIT_EDEN", "NVARCHAR(30)", nullptr},
        {"KAYIT_TARIHI", "DATETIME", nullptr},
        {"DEGISTIREN", "NVARCHAR(30)", nullptr},
        {"DEGISTIRME_TARIHI", "DATETIME", nullptr},
        {"ACIKLAMA1", "NVARCHAR(100)", nullptr},
        {"ACIKLAMA2", "NVARCHAR(100)", nullptr},
        {"ACIKLAMA3", "NVARCHAR(100)", nullptr},
        {"ENTEGRASYON_KODU", "NVARCHAR(25)", nullptr},
        {"MUHASEBE_KODU", "NVARCHAR(25)", nullptr},
        {"MUHASEBE_ADI", "NVARCHAR(60)", nullptr},
        {"ANA_CARI_ID", "INT", nullptr},
        {"ANA_CARI_KODU", "NVARCHAR(25)", nullptr},
        {"ANA_CARI_ADI", "NVARCHAR(100)", nullptr},
        {"KARSI_HESAP_ID", "INT", nullptr},
        {"KARSI_HESAP_TIPI", "NVARCHAR(20)", nullptr},
        {"KARSI_HESAP_KODU", "NVARCHAR(25)", nullptr},
        {"KARSI_HESAP_ADI", "NVARCHAR(100)", nullptr},
    };
    // Built once as a function-local static and returned by reference, so the macros above are
    // only expanded into literals here.
    return columns;
}

#undef CARD_ADDRESS
#undef CARD_ADDRESS_LIST
#undef CARD_TOTAL

// Produces a single CREATE VIEW statement over CARI aliased as C. Each card column becomes "source
// AS name", for example "C.SUBEID AS SUBE_ID", or "NULL AS DURUMU" for an entry without a source.
QString customerCardViewSql()
{
    // These three come straight from the CARI row and always precede the card columns. The first
    // card column is therefore the fourth in the view.
    QStringList select{QStringLiteral("C.ID AS ID"), QStringLiteral("C.KOD AS KODU"),
                       QStringLiteral("C.ADI AS ADI")};
    for (const CustomerCardColumn &column : customerCardColumns()) {
        // fromLatin1 reads the names and expressions, which are plain ASCII literals. Their text
        // is placed into the statement as it stands, with no quoting.
        select.append(
            QStringLiteral("%1 AS %2")
                .arg(column.source ? QString::fromLatin1(column.source) : QStringLiteral("NULL"),
                     QString::fromLatin1(column.name)));
    }
    // The select items are joined with ", " into one list, and the statement ends with a
    // semicolon.
    return QStringLiteral("CREATE VIEW VW_CARI_KART AS SELECT %1 FROM CARI C;")
        .arg(select.join(QStringLiteral(", ")));
}

} // namespace b2b::demo
