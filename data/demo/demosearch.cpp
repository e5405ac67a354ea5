// The product searches of the catalogue and the advertised-product row.
//
// Every search returns the same product row. Its prices, for the customer
// passed in @carigrupid (a CARI.ID, whatever the name says):
// - FIYATI: the product's default sale price (TIP 'S', DEFFIYAT 1, not the
//   campaign price list) with VAT, in the product's currency;
// - DOVIZLITL: FIYATI in Turkish lira at the currency's latest rate (NULL
//   when a foreign currency has no rate yet: better no price than a wrong one);
// - ISKONTO, ISKONTO2: the discount matrix row of the product's discount
//   group (STOK.OZELGRUP8) and the customer's group CARI.OZELGRUP1, the group
//   that the catalogue's basket reload also passes;
// - ISKONTOLUSU: DOVIZLITL after both discounts, the second taken from what
//   the first left; VAT included, as the basket stores its prices.
//
// Matching compares search keys (demofunctions.h: case and Turkish letters
// do not matter, so "AMORTISOR" finds "AMORTİSÖR") and looks for the word
// anywhere in the product code, name, the OEM numbers (OZELALAN1,
// OZELALAN6), the maker's code (OZELALAN2) and the vehicle brand and model
// names. The texts' keys are stored beside them (the *_ARAMA columns,
// demoschema.cpp); only the dealer's words are folded per search. The rows
// whose code or OEM numbers match come before the rows that match by name
// only.
//
// A search returns at most kMaxRows rows: a one-letter word matches most of
// a large catalogue, and a dealer narrows such a search rather than scroll
// through tens of thousands of rows. The cut keeps the best matches (codes
// first, then by product code).

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "demofunctions.h"
#include "demoprocedure.h"
#include "demoschema.h"

namespace b2b::demo {

namespace {

constexpr int kMaxRows = 1000;
// At or below this quantity on hand the stock state reads "SINIRLI".
constexpr int kLimitedStock = 5;

// Which of the product row's types differ between the searches and the
// advertised-product row.
struct RowTypes {
    const char *miktar;
    const char *iskontolusu;
};
constexpr RowTypes kSearchRowTypes{"VARCHAR(20)", "DECIMAL_REAL(29,12)"};
constexpr RowTypes kAdRowTypes{"VARCHAR(7)", "DECIMAL_REAL(38,8)"};

// The search keys of a product's own searched texts: code, name, OEM
// numbers and maker's code; the codes alone rank a row.
const QStringList kProductKeys{QStringLiteral("S.KOD_ARAMA"), QStringLiteral("S.ADI_ARAMA"),
                               QStringLiteral("S.OZELALAN1_ARAMA"),
                               QStringLiteral("S.OZELALAN6_ARAMA"),
                               QStringLiteral("S.OZELALAN2_ARAMA")};
const QStringList kCodeKeys{QStringLiteral("S.KOD_ARAMA"), QStringLiteral("S.OZELALAN1_ARAMA"),
                            QStringLiteral("S.OZELALAN6_ARAMA"),
                            QStringLiteral("S.OZELALAN2_ARAMA")};

// True when any of the key columns contains the search key bound as
// `parameter` (a NULL column contains nothing).
QString containsKey(const QString &parameter, const QStringList &keyColumns)
{
    QStringList tests;
    for (const QString &column : keyColumns)
        tests.append(QStringLiteral("instr(%1, :%2) > 0").arg(column, parameter));
    return tests.join(u" OR ");
}

// True when the product's own texts or its vehicle brand or model name
// contain the key. The few brand and model rows are searched once per
// search, not joined to every product.
QString wordMatches(const QString &parameter)
{
    return QStringLiteral("(%1 OR S.OZELGRUP4 IN (%2) OR S.OZELGRUP5 IN (%2))")
        .arg(containsKey(parameter, kProductKeys),
             QStringLiteral("SELECT ID FROM GRUP WHERE instr(IZAH_ARAMA, :%1) > 0").arg(parameter));
}

// The product rows of the products that `matchSql` selects (columns ID and
// SIRA, the sort rank), in rank and code order. The SQL texts are built only
// from these fixed fragments; every value is a bound parameter.
QString productRowSql(const QString &matchSql, const RowTypes &types)
{
    return QStringLiteral(R"sql(
WITH HIT AS (%1),
P AS (
  SELECT HIT.SIRA, S.ID, S.KOD, S.ADI, S.OZELALAN1, S.OZELALAN6,
    A.MEVCUT, A.BEKLEYEN_SIPARIS, M.IZAH AS MARKA, B.IZAH AS BIRIM,
    COALESCE(I.ISKONTO1, 0) AS ISK1, COALESCE(I.ISKONTO2, 0) AS ISK2,
    CASE WHEN F.KDVDAHIL = 1 THEN F.FIYAT ELSE F.FIYAT * (1 + COALESCE(K.ORAN, 0) / 100.0) END
      AS BRUT,
    CASE WHEN F.DOVIZID = :TL THEN 1.0 ELSE R.KURVALUE END AS KUR,
    D.SEMBOL, D.ID AS DOVIZID, UP.PROGRAM_ADI, K.ORAN,
    EXISTS (SELECT 1 FROM STK_FIYAT KF WHERE KF.STOKID = S.ID AND KF.DEFFIYAT = 1
              AND KF.ADIID IN (SELECT ID FROM GRUP WHERE TIP = :PRICELIST AND IZAH = 'KAMPANYA FİYATI'))
      AS KAMPANYALI
  FROM HIT
  JOIN STOK S ON S.ID = HIT.ID
  LEFT JOIN STK_FIYAT F ON F.ID = (
    SELECT F2.ID FROM STK_FIYAT F2 WHERE F2.STOKID = S.ID AND F2.TIP = 'S' AND F2.DEFFIYAT = 1
      AND F2.ADIID NOT IN (SELECT ID FROM GRUP WHERE TIP = :PRICELIST AND IZAH = 'KAMPANYA FİYATI')
    ORDER BY F2.ID LIMIT 1)
  LEFT JOIN KDV K ON K.ID = S.KDVID
  LEFT JOIN DOVIZ D ON D.ID = F.DOVIZID
  LEFT JOIN KURGIRIS R ON R.ID = (
    SELECT R2.ID FROM KURGIRIS R2 WHERE R2.DOVIZID = F.DOVIZID ORDER BY R2.TARIH DESC LIMIT 1)
  LEFT JOIN STK_AYLIK A ON A.KARTID = S.ID AND A.AY = 0 AND A.YIL = 0 AND A.DEPOID = :ALLDEPOTS
  LEFT JOIN GRUP M ON M.ID = S.OZELGRUP4
  LEFT JOIN STK_BIRIM SB ON SB.STOKID = S.ID AND SB.SIRANO = 0
  LEFT JOIN GRUP B ON B.ID = SB.BIRIMID
  LEFT JOIN ISKMATRIS_GRUP I ON I.STOKGRUPID = S.OZELGRUP8 AND I.CARIGRUPID = :CARIGRUP
  LEFT JOIN USER_PROGRAM UP ON UP.ID = (
    SELECT U2.ID FROM USER_PROGRAM U2 WHERE U2.RECORDID = S.ID AND U2.PARAMETRE = 1
    ORDER BY U2.ID LIMIT 1)
)
SELECT
  KOD AS "KOD::NVARCHAR(100)",
  ID AS "ID::INTEGER",
  ADI AS "ADI::NVARCHAR(150)",
  OZELALAN1 AS "OZELALAN1::NVARCHAR(40)",
  OZELALAN6 AS "OZELALAN6::NVARCHAR(40)",
  CASE WHEN MEVCUT > :LIMITED THEN 'VAR'
       WHEN MEVCUT > 0 THEN 'SINIRLI'
       WHEN BEKLEYEN_SIPARIS > 0 THEN 'TEDARİK'
       ELSE 'YOK' END AS "MIKTAR::%2",
  MARKA AS "MARKA::NVARCHAR(40)",
  BIRIM AS "BIRIM::NVARCHAR(40)",
  ISK1 AS "ISKONTO::DECIMAL_REAL(5,2)",
  BRUT * KUR * (1 - ISK1 / 100.0) * (1 - ISK2 / 100.0) AS "ISKONTOLUSU::%3",
  BRUT AS "FIYATI::DECIMAL_REAL(18,6)",
  SEMBOL AS "SEMBOL::NVARCHAR(5)",
  PROGRAM_ADI AS "PROGRAM_ADI::NVARCHAR(255)",
  CASE WHEN PROGRAM_ADI IS NULL THEN 'RESİM YOK' ELSE 'RESİM VAR' END AS "RESIMDURUM::VARCHAR(9)",
  BRUT * KUR AS "DOVIZLITL::DECIMAL_REAL(29,12)",
  CASE WHEN KAMPANYALI THEN 'KAMPANYALI' END AS "KAMPANYADURUMU::VARCHAR(10)",
  ISK2 AS "ISKONTO2::DECIMAL_REAL(5,2)",
  ORAN AS "ORAN::DECIMAL_REAL(5,2)",
  DOVIZID AS "DOVIZID::INTEGER"
FROM P
ORDER BY SIRA, KOD
)sql")
        .arg(matchSql, QString::fromLatin1(types.miktar), QString::fromLatin1(types.iskontolusu));
}

// The customer's discount group; refuses a missing or unknown customer.
QVariant customerDiscountGroup(sqlite::NativeSession &session, const Arguments &args)
{
    const qint64 customerId = args.requiredInteger(u"@carigrupid", QStringLiteral("Cari hesap"));
    sql::ParameterList params;
    params.bind(u"ID", customerId);
    const sql::ExecResult found =
        session.exec(QStringLiteral("SELECT OZELGRUP1 FROM CARI WHERE ID = :ID"), params);
    if (found.resultSets.isEmpty() || found.resultSets.first().rows.isEmpty())
        throw sql::DatabaseError(QStringLiteral("Cari hesap bulunamadı (ID %1).").arg(customerId));
    return found.resultSets.first().rows.first().value(0);
}

sql::ExecResult runProductRows(sqlite::NativeSession &session, const QString &matchSql,
                               sql::ParameterList params, const QVariant &customerGroup,
                               const RowTypes &types = kSearchRowTypes)
{
    params.bind(u"TL", keys::kCurrencyTl);
    params.bind(u"PRICELIST", grup::kPriceList);
    params.bind(u"ALLDEPOTS", keys::kAllDepots);
    params.bind(u"LIMITED", kLimitedStock);
    params.bind(u"CARIGRUP", customerGroup);
    sql::ExecResult result = session.exec(productRowSql(matchSql, types), params);
    result.rowsAffected = -1;
    return result;
}

// Builds the match query from conditions on the product (alias S);
// `rankKey` names the parameter whose match in a code column ranks a row
// first.
QString matchSql(const QStringList &conditions, const QString &rankKey)
{
    const QString rank =
        rankKey.isEmpty()
            ? QStringLiteral("0")
            : QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(containsKey(rankKey, kCodeKeys));
    return QStringLiteral("SELECT S.ID, %1 AS SIRA FROM STOK S "
                          "WHERE %2 ORDER BY SIRA, S.KOD LIMIT %3")
        .arg(rank, conditions.isEmpty() ? QStringLiteral("0") : conditions.join(u" AND "))
        .arg(kMaxRows);
}

// Words that match anywhere; empty words are ignored, and no word at all
// finds nothing (an empty search box is not a request for the whole catalogue).
sql::ExecResult searchWords(sqlite::NativeSession &session, const Arguments &args,
                            const QStringList &parameterNames)
{
    const QVariant customerGroup = customerDiscountGroup(session, args);
    QStringList conditions;
    sql::ParameterList params;
    for (const QString &name : parameterNames) {
        const QString key = searchKey(args.text(name).trimmed());
        if (key.isEmpty())
            continue;
        const QString bound = QStringLiteral("W%1").arg(conditions.size() + 1);
        params.bind(bound, key);
        conditions.append(wordMatches(bound));
    }
    return runProductRows(
        session, matchSql(conditions, conditions.isEmpty() ? QString() : QStringLiteral("W1")),
        params, customerGroup);
}

QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("@SFIELD%1").arg(i));
    return names;
}

// One criterion of the criteria search: its prefix and the condition it
// puts on the product, with :K the search key of the value. Names must equal
// the key; codes and the product name must contain it.
struct Criterion {
    QString prefix;
    QString condition;
};

const QList<Criterion> &criteria()
{
    static const QList<Criterion> list{
        {QStringLiteral("Marka:"),
         QStringLiteral("S.OZELGRUP4 IN (SELECT ID FROM GRUP WHERE IZAH_ARAMA = :K)")},
        {QStringLiteral("Model:"),
         QStringLiteral("S.OZELGRUP5 IN (SELECT ID FROM GRUP WHERE IZAH_ARAMA = :K)")},
        {QStringLiteral("Grup:"),
         QStringLiteral("S.OZELGRUP2 IN (SELECT ID FROM GRUP WHERE IZAH_ARAMA = :K)")},
        {QStringLiteral("Oem3:"), QStringLiteral("instr(S.OZELALAN2_ARAMA, :K) > 0")},
        {QStringLiteral("Oem1:"), QStringLiteral("instr(S.OZELALAN1_ARAMA, :K) > 0")},
        {QStringLiteral("Oem2:"), QStringLiteral("instr(S.OZELALAN6_ARAMA, :K) > 0")},
        {QStringLiteral("Kod:"), QStringLiteral("instr(S.KOD_ARAMA, :K) > 0")},
        {QStringLiteral("Ad:"), QStringLiteral("instr(S.ADI_ARAMA, :K) > 0")},
    };
    return list;
}

const QString kCampaignOnly = QStringLiteral("EVET");
const QString kCampaignCondition = QStringLiteral(
    "EXISTS (SELECT 1 FROM STK_FIYAT KF WHERE KF.STOKID = S.ID AND KF.DEFFIYAT = 1 AND KF.ADIID "
    "IN (SELECT ID FROM GRUP WHERE TIP = :PRICELIST AND IZAH = 'KAMPANYA FİYATI'))");

// Every filled criterion must hold; which parameter carries it does not
// matter, since each value names its criterion by its prefix.
sql::ExecResult searchCriteria(sqlite::NativeSession &session, const Arguments &args)
{
    const QVariant customerGroup = customerDiscountGroup(session, args);
    QStringList conditions;
    sql::ParameterList params;
    QString rankKey;
    for (const QString &name : numberedNames(9)) {
        const QString value = args.text(name);
        if (value.trimmed().isEmpty())
            continue;
        if (value.trimmed().compare(kCampaignOnly, Qt::CaseInsensitive) == 0) {
            conditions.append(kCampaignCondition);
            continue;
        }
        const auto criterion =
            std::find_if(criteria().cbegin(), criteria().cend(), [&](const Criterion &c) {
                return value.startsWith(c.prefix, Qt::CaseInsensitive);
            });
        if (criterion == criteria().cend()) {
            throw sql::DatabaseError(
                QStringLiteral("Tanınmayan arama kriteri: \"%1\" (%2).").arg(value, name));
        }
        const QString key = searchKey(value.mid(criterion->prefix.size()).trimmed());
        if (key.isEmpty())
            continue;
        const QString bound = QStringLiteral("K%1").arg(conditions.size() + 1);
        params.bind(bound, key);
        QString condition = criterion->condition;
        conditions.append(condition.replace(QStringLiteral(":K"), u':' + bound));
        if (rankKey.isEmpty() && criterion->prefix != QStringLiteral("Ad:"))
            rankKey = bound;
    }
    params.bind(u"PRICELIST", grup::kPriceList);
    return runProductRows(session, matchSql(conditions, rankKey), params, customerGroup);
}

sql::ExecResult advertisedProduct(sqlite::NativeSession &session, const Arguments &args)
{
    const QVariant customerGroup = customerDiscountGroup(session, args);
    sql::ParameterList params;
    params.bind(u"PID", args.requiredInteger(u"@SFIELD", QStringLiteral("Ürün")));
    return runProductRows(session, QStringLiteral("SELECT ID, 0 AS SIRA FROM STOK WHERE ID = :PID"),
                          params, customerGroup, kAdRowTypes);
}

QList<sql::ParamSpec> searchParameters(int fieldCount)
{
    QList<sql::ParamSpec> specs{returnValue(),
                                input(QStringLiteral("@carigrupid"), sql::TypeInfo::integer())};
    if (fieldCount == 1) {
        specs.append(input(QStringLiteral("@SFIELD"), sql::TypeInfo::byteText(200)));
        return specs;
    }
    for (const QString &name : numberedNames(fieldCount))
        specs.append(input(name, sql::TypeInfo::byteText(200)));
    return specs;
}

} // namespace

QList<DemoProcedure> searchProcedures()
{
    return {
        {QStringLiteral("stoksearch"), searchParameters(1),
         [](sqlite::NativeSession &session, sql::ParameterList &params) {
             return searchWords(session, Arguments(params), {QStringLiteral("@SFIELD")});
         }},
        {QStringLiteral("stoksearchALL"), searchParameters(10),
         [](sqlite::NativeSession &session, sql::ParameterList &params) {
             return searchWords(session, Arguments(params), numberedNames(10));
         }},
        {QStringLiteral("stoksearchCATEGORY"), searchParameters(9),
         [](sqlite::NativeSession &session, sql::ParameterList &params) {
             return searchCriteria(session, Arguments(params));
         }},
        {QStringLiteral("reklamsearch"),
         {input(QStringLiteral("@carigrupid"), sql::TypeInfo::integer()),
          input(QStringLiteral("@SFIELD"), sql::TypeInfo::integer())},
         [](sqlite::NativeSession &session, sql::ParameterList &params) {
             return advertisedProduct(session, Arguments(params));
         }},
    };
}

} // namespace b2b::demo
