// IHC_EKSTRE: the customer's account statement with its carried-forward row
// and running balance in local currency.
//
// Rows come from VW_CARI_HAREKET joined to VW_CARI_KART. A movement counts
// when it belongs to the customer named by code and title, to branch 1, 2 or
// 3, and to one of the statement's document kinds (section and type pairs).
// Two parts are united without duplicates:
// - the carried-forward row (HAR_ID -1, " Nakli Yekün") per currency code and
//   customer, dated @T1, summing the counted movements dated before @T2, as
//   the ERP's own procedure does (the client fills both with the period's
//   start);
// - the period's movements (@TT1 <= date <= @TT2), an ERP carry-over entry
//   ("Cari Devir") keyed -2 so that it sorts first.
// Both parts leave every column they do not name NULL, the card's among them.
// KUMULATIF of a row of currency @DK2 is the sum of HAR_BAKIYE_YEREL over the
// rows of currency @DK1 up to its key, the carried-forward row excepted; only
// rows of currency @DK2 come back, ordered by key.

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "democustomercard.h"
#include "demoprocedure.h"
#include "demorecord.h"

namespace b2b::demo {

namespace {

using sql::TypeInfo;

// Section * 1000 + document type of every document kind the statement shows.
constexpr const char *kDocumentKinds =
    "12700010,12700011,12700020,12700021,12700022,12700023,12700030,12700031,12700040,"
    "12700041,12700050,12700051,12700070,12700080,12700081,"
    "13050010,13050020,13050030,13050040,13050050,13050060,13050070,13050080,13050090,"
    "13050100,13050150,13050160,13050170,13050180,13050190,13050200,13050210,13050220,"
    "13050230,13050240,13050250,13050260,13050270,13050280,13050290,13050300,13050350,"
    "13050370,13050380,13050390,13050400,"
    "13100010,13100011,13100012,13100013,"
    "13130011,13130012,13130015,"
    "13160013,13160014,13160018,13160020,13160021,"
    "16000011,"
    "12600010,12600011,12600020,12600021,12600030,12600031,12600040,12600041,12600042,"
    "12600043,12600050,12600051";

// The result columns after KUMULATIF in order, each with its declared type;
// `period` is what a period row carries (a column of the view H or the card
// K), NULL where the row leaves it empty.
struct StatementColumn {
    const char *name;
    const char *type;
    const char *period;
};

constexpr const char *kAmount = "DECIMAL_REAL(38,4)";

// The movement's columns, then the card's key, code and title.
const QList<StatementColumn> &movementAndCardKeyColumns()
{
    static const QList<StatementColumn> columns{
        {"HAR_ID", "INT", "CASE WHEN H.HAR_FIS_TIPI = 'Cari Devir' THEN -2 ELSE H.HAR_ID END"},
        {"HAR_OWN_BOLUM_ID", "INT", "H.HAR_OWN_BOLUM_ID"},
        {"HAR_OWNER_ID", "INT", "H.HAR_OWNER_ID"},
        {"HAR_FIS_TIPI_INDEX", "INT", "H.HAR_FIS_TIPI_INDEX"},
        {"HAR_FIS_TIPI", "NVARCHAR(45)", "H.HAR_FIS_TIPI"},
        {"HAR_CARI_ID", "INT", "H.HAR_CARI_ID"},
        {"HAR_EVRAK_NO", "NVARCHAR(20)", "H.HAR_EVRAK_NO"},
        {"HAR_ISLEM_TARIHI", "DATETIME", "H.HAR_ISLEM_TARIHI"},
        {"HAR_ISLEM_TIPI_INDEX", "SMALLINT", "H.HAR_ISLEM_TIPI_INDEX"},
        {"HAR_ISLEM_TIPI", "NVARCHAR(1)", "H.HAR_ISLEM_TIPI"},
        {"FAT_ORTALAMA_VADE", "DATETIME", nullptr},
        {"FAT_ORTALAMA_GUN", "INT", nullptr},
        {"HAR_DOVIZ_KODU", "NVARCHAR(5)", "H.HAR_DOVIZ_KODU"},
        {"HAR_DOVIZ_ID", "INT", "H.HAR_DOVIZ_ID"},
        {"HAR_YEREL_KUR", "DECIMAL_REAL(10,6)", "H.HAR_YEREL_KUR"},
        {"HAR_RAPOR_KUR", "DECIMAL_REAL(10,6)", "H.HAR_RAPOR_KUR"},
        {"HAR_TUTAR", kAmount, "H.HAR_TUTAR"},
        {"HAR_TUTAR_BORC", kAmount, "H.HAR_TUTAR_BORC"},
        {"HAR_TUTAR_ALACAK", kAmount, "H.HAR_TUTAR_ALACAK"},
        {"HAR_BAKIYE", kAmount, "H.HAR_BAKIYE"},
        {"HAR_TUTAR_YEREL", kAmount, "H.HAR_TUTAR_YEREL"},
        {"HAR_TUTAR_BORC_YEREL", kAmount, "H.HAR_TUTAR_BORC_YEREL"},
        {"HAR_TUTAR_ALACAK_YEREL", kAmount, "H.HAR_TUTAR_ALACAK_YEREL"},
        {"HAR_BAKIYE_YEREL", kAmount, "H.HAR_BAKIYE_YEREL"},
        {"HAR_TUTAR_RAPOR", kAmount, "H.HAR_TUTAR_RAPOR"},
        {"HAR_TUTAR_BORC_RAPOR", kAmount, "H.HAR_TUTAR_BORC_RAPOR"},
        {"HAR_TUTAR_ALACAK_RAPOR", kAmount, "H.HAR_TUTAR_ALACAK_RAPOR"},
        {"HAR_BAKIYE_RAPOR", kAmount, "H.HAR_BAKIYE_RAPOR"},
        {"HAR_IZAH", "NVARCHAR(75)", "H.HAR_IZAH"},
        {"HAR_OZEL_ALAN_01", "NVARCHAR(40)", nullptr},
        {"HAR_OZEL_ALAN_02", "NVARCHAR(40)", nullptr},
        {"HAR_OZEL_ALAN_03", "NVARCHAR(40)", nullptr},
        {"HAR_OZEL_ALAN_04", "NVARCHAR(40)", nullptr},
        {"HAR_OZEL_ALAN_05", "NVARCHAR(40)", nullptr},
        {"HAR_OZEL_GRUP_01", "INT", nullptr},
        {"HAR_OZEL_GRUP_02", "INT", nullptr},
        {"HAR_OZEL_GRUP_03", "INT", nullptr},
        {"HAR_OZEL_GRUP_04", "INT", nullptr},
        {"HAR_OZEL_GRUP_05", "INT", nullptr},
        {"ID", "INT", "K.ID"},
        {"KODU", "NVARCHAR(25)", "K.KODU"},
        {"ADI", "NVARCHAR(100)", "K.ADI"},
    };
    return columns;
}

// Behind the card's key, code and title come the card's other columns,
// which both parts leave empty, and the movement's branch, general groups
// and note.
const QList<StatementColumn> &statementColumns()
{
    static const QList<StatementColumn> all = [] {
        QList<StatementColumn> list = movementAndCardKeyColumns();
        for (const CustomerCardColumn &card : customerCardColumns())
            list.append({card.name, card.type, nullptr});
        list.append({
            {"HAR_SUBEID", "INT", "H.HAR_SUBEID"},
            {"HAR_GENELGRUP1", "INT", nullptr},
            {"HAR_GENELGRUP2", "INT", nullptr},
            {"HAR_GENELGRUP3", "INT", nullptr},
            {"HAR_GENELGRUP4", "INT", nullptr},
            {"HAR_GENELGRUP5", "INT", nullptr},
            {"NOTLAR", "NTEXT", nullptr},
        });
        return list;
    }();
    return all;
}

// What the carried-forward row carries in a column: its fixed texts, key and
// date, the sums of the amounts, the largest card values and the smallest
// branch of its group.
QString carriedForward(const StatementColumn &column)
{
    const QString name = QString::fromLatin1(column.name);
    if (name == u"HAR_ID")
        return QStringLiteral("-1");
    if (name == u"HAR_FIS_TIPI" || name == u"HAR_EVRAK_NO")
        return QStringLiteral("' Nakli Yekün'");
    if (name == u"HAR_ISLEM_TARIHI")
        return QStringLiteral(":T1");
    if (name == u"HAR_DOVIZ_KODU")
        return QStringLiteral("H.HAR_DOVIZ_KODU");
    if (QLatin1StringView(column.type) == QLatin1StringView(kAmount))
        return QStringLiteral("SUM(H.%1)").arg(name);
    if (name == u"ID" || name == u"KODU" || name == u"ADI")
        return QStringLiteral("MAX(K.%1)").arg(name);
    if (name == u"HAR_SUBEID")
        return QStringLiteral("MIN(H.HAR_SUBEID)");
    return QStringLiteral("NULL");
}

QString statementSql()
{
    QStringList carried;
    QStringList period;
    QStringList result{QStringLiteral(
        "SUM(CASE WHEN HAR_DOVIZ_KODU = :DK1 AND HAR_ID <> -1 THEN HAR_BAKIYE_YEREL ELSE 0 END) "
        "OVER (ORDER BY HAR_ID RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
        "AS \"KUMULATIF::DECIMAL_REAL(38,4)\"")};
    for (const StatementColumn &column : statementColumns()) {
        const QString name = QString::fromLatin1(column.name);
        carried.append(carriedForward(column) + QStringLiteral(" AS ") + name);
        period.append((column.period ? QString::fromLatin1(column.period) : QStringLiteral("NULL"))
                      + QStringLiteral(" AS ") + name);
        result.append(
            QStringLiteral("%1 AS \"%1::%2\"").arg(name, QString::fromLatin1(column.type)));
    }
    const QString admitted = QStringLiteral("H.HAR_SUBEID IN (1, 2, 3) AND H.HAR_OWN_BOLUM_ID * "
                                            "1000 + H.HAR_FIS_TIPI_INDEX IN (%1)")
                                 .arg(QString::fromLatin1(kDocumentKinds));
    return QStringLiteral(
               "WITH ROWSET AS ("
               "SELECT %1 FROM VW_CARI_HAREKET H LEFT JOIN VW_CARI_KART K ON K.ID = H.HAR_CARI_ID "
               "WHERE K.KODU = :CK1 AND K.ADI = :CA1 AND %4 AND H.HAR_ISLEM_TARIHI < :T2 "
               "GROUP BY H.HAR_DOVIZ_KODU, H.HAR_CARI_ID "
               "UNION "
               "SELECT %2 FROM VW_CARI_HAREKET H LEFT JOIN VW_CARI_KART K ON K.ID = H.HAR_CARI_ID "
               "WHERE K.KODU = :CK2 AND K.ADI = :CA2 AND %4 "
               "AND H.HAR_ISLEM_TARIHI >= :TT1 AND H.HAR_ISLEM_TARIHI <= :TT2), "
               "BALANCED AS (SELECT %3 FROM ROWSET) "
               "SELECT * FROM BALANCED WHERE \"HAR_DOVIZ_KODU::NVARCHAR(5)\" = :DK2 "
               "ORDER BY \"HAR_ID::INT\"")
        .arg(carried.join(u", "), period.join(u", "), result.join(u", "), admitted);
}

const QList<sql::ParamSpec> &statementParameters()
{
    static const QList<sql::ParamSpec> specs{
        input(QStringLiteral("@T1"), TypeInfo::dateTime()),
        input(QStringLiteral("@T2"), TypeInfo::dateTime()),
        input(QStringLiteral("@CK1"), TypeInfo::text(500)),
        input(QStringLiteral("@CA1"), TypeInfo::text(500)),
        input(QStringLiteral("@CK2"), TypeInfo::text(500)),
        input(QStringLiteral("@CA2"), TypeInfo::text(500)),
        input(QStringLiteral("@DK1"), TypeInfo::text(10)),
        input(QStringLiteral("@TT1"), TypeInfo::dateTime()),
        input(QStringLiteral("@TT2"), TypeInfo::dateTime()),
        input(QStringLiteral("@DK2"), TypeInfo::text(10)),
    };
    return specs;
}

sql::ExecResult statement(sqlite::NativeSession &session, sql::ParameterList &params)
{
    const Arguments args(params);
    for (const char *name : {"@T1", "@T2", "@TT1", "@TT2"}) {
        if (args.isNull(QString::fromLatin1(name)))
            throw sql::DatabaseError(
                QStringLiteral("Ekstre için tarih aralığı belirtilmedi (%1 boş).")
                    .arg(QLatin1StringView(name)));
    }
    for (const char *name : {"@CK1", "@CK2"}) {
        if (args.text(QString::fromLatin1(name)).isEmpty())
            throw sql::DatabaseError(
                QStringLiteral("Ekstre için cari hesap kodu belirtilmedi (%1 boş).")
                    .arg(QLatin1StringView(name)));
    }
    sql::ParameterList bound;
    for (const sql::ParamSpec &spec : statementParameters())
        bound.bind(sql::ParameterList::bareName(spec.name), storedArgument(args, spec));
    static const QString text = statementSql();
    sql::ExecResult result = session.exec(text, bound);
    result.rowsAffected = -1;
    return result;
}

} // namespace

QList<DemoProcedure> statementProcedures()
{
    return {{QStringLiteral("IHC_EKSTRE"), statementParameters(), &statement}};
}

} // namespace b2b::demo
