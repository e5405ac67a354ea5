// The order procedures: MB_SIPARIS_INSERT_MT_B2B writes an order header,
// MB_SIPARIS_INSUPD_DT one order line of it.
//
// Both always insert. The client keeps one parameter list per procedure for
// the whole run and never clears @RETURNID, so the line procedure receives
// the previous line's key there on every call after the first; taking that
// as "update this line" would overwrite the order's earlier lines.

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "demoprocedure.h"
#include "demorecord.h"

namespace b2b::demo {

namespace {

using sql::TypeInfo;

// The header procedure's parameters, in the order the client binds them. There is no return value
// at the front, unlike the line procedure's list. @RETURNID is the only parameter that carries a
// value back.
QList<sql::ParamSpec> headerParameters()
{
    // One decimal type for every money total and one for every percentage, so all the header's
    // amounts share a scale.
    const TypeInfo amount = TypeInfo::decimal(18, 4);
    const TypeInfo percent = TypeInfo::decimal(5, 2);
    // Most inputs become columns of SIPARIS through columnsOf. Their order only has to match the
    // client's binding.
    QList<sql::ParamSpec> specs{
        input(QStringLiteral("@TIP"), TypeInfo::smallInt()),
        input(QStringLiteral("@FISNO"), TypeInfo::byteText(15)),
        input(QStringLiteral("@FISTAR"), TypeInfo::dateTime()),
        input(QStringLiteral("@FISSAAT"), TypeInfo::dateTime()),
        input(QStringLiteral("@KDVDAHIL"), TypeInfo::smallInt()),
        input(QStringLiteral("@KDVDAHILISK"), TypeInfo::smallInt()),
        input(QStringLiteral("@CARIID"), TypeInfo::integer()),
        input(QStringLiteral("@DOVIZUSETIP"), TypeInfo::smallInt()),
        input(QStringLiteral("@VADESI"), TypeInfo::dateTime()),
        input(QStringLiteral("@OTPLANID"), TypeInfo::integer()),
        input(QStringLiteral("@DEPOID"), TypeInfo::integer()),
        input(QStringLiteral("@STOKTOPLAM"), amount),
        input(QStringLiteral("@HIZMETTOPLAM"), amount),
        input(QStringLiteral("@KALEMISKTOPLAM"), amount),
        input(QStringLiteral("@KALEMKDVTOPLAM"), amount),
        input(QStringLiteral("@ISKORAN1"), percent),
        input(QStringLiteral("@ISKTUTAR1"), amount),
        input(QStringLiteral("@ISKORAN2"), percent),
        input(QStringLiteral("@ISKTUTAR2"), amount),
        input(QStringLiteral("@ARATOPLAM"), amount),
        input(QStringLiteral("@FISKDVTUTARI"), amount),
        input(QStringLiteral("@GENELTOPLAM"), amount),
        input(QStringLiteral("@KUR_RAPOR"), TypeInfo::decimal(10, 6)),
        input(QStringLiteral("@GENELTOPLAM_RAPOR"), amount),
        input(QStringLiteral("@CARIADI"), TypeInfo::byteText(60)),
        input(QStringLiteral("@ADRES1"), TypeInfo::byteText(40)),
        input(QStringLiteral("@ADRES2"), TypeInfo::byteText(40)),
        input(QStringLiteral("@ULKE"), TypeInfo::byteText(20)),
        input(QStringLiteral("@SEHIR"), TypeInfo::byteText(20)),
        input(QStringLiteral("@ILCE"), TypeInfo::byteText(20)),
        input(QStringLiteral("@POSTAKODU"), TypeInfo::byteText(10)),
        input(QStringLiteral("@VERGINO"), TypeInfo::byteText(20)),
        input(QStringLiteral("@VERGIDAIRESI"), TypeInfo::byteText(20)),
        input(QStringLiteral("@BASILDI"), TypeInfo::smallInt()),
        input(QStringLiteral("@DOVIZLIHARCOUNT"), TypeInfo::smallInt()),
        input(QStringLiteral("@OZELGRUP1"), TypeInfo::integer()),
        input(QStringLiteral("@OZELGRUP2"), TypeInfo::integer()),
        input(QStringLiteral("@OZELALAN1"), TypeInfo::byteText(40)),
        input(QStringLiteral("@OZELGRUP3"), TypeInfo::integer()),
        input(QStringLiteral("@OZELGRUP4"), TypeInfo::integer()),
        input(QStringLiteral("@OZELGRUP5"), TypeInfo::integer()),
        input(QStringLiteral("@OZELALAN2"), TypeInfo::byteText(40)),
        input(QStringLiteral("@OZELALAN3"), TypeInfo::byteText(40)),
        input(QStringLiteral("@OZELALAN4"), TypeInfo::byteText(40)),
        input(QStringLiteral("@OZELALAN5"), TypeInfo::byteText(40)),
        input(QStringLiteral("@PLASIYERID"), TypeInfo::integer()),
        input(QStringLiteral("@DOVIZID"), TypeInfo::integer()),
        input(QStringLiteral("@SUBEID"), TypeInfo::integer()),
        input(QStringLiteral("@YETKIKODID"), TypeInfo::integer()),
        input(QStringLiteral("@ODURUMU"), TypeInfo::smallInt()),
        inputOutput(QStringLiteral("@RETURNID"), TypeInfo::integer()),
    };
    return specs;
}

// The line procedure's parameters. The list starts with a return value, which insertLine answers
// with status 0.
QList<sql::ParamSpec> lineParameters()
{
    const TypeInfo amount = TypeInfo::decimal(18, 4);
    const TypeInfo percent = TypeInfo::decimal(5, 2);
    // Quantities and unit factors use scale 3, and exchange rates use scale 6, finer than the
    // amounts' 4.
    const TypeInfo factor = TypeInfo::decimal(18, 3);
    const TypeInfo rate = TypeInfo::decimal(10, 6);
    QList<sql::ParamSpec> specs{
        returnValue(),
        input(QStringLiteral("@SIRANO"), TypeInfo::smallInt()),
        input(QStringLiteral("@SIPFISTIP"), TypeInfo::smallInt()),
        input(QStringLiteral("@SIPFISID"), TypeInfo::integer()),
        input(QStringLiteral("@FISTAR"), TypeInfo::dateTime()),
        input(QStringLiteral("@KARTTIPI"), TypeInfo::byteText(1)),
        input(QStringLiteral("@KARTID"), TypeInfo::integer()),
        input(QStringLiteral("@BARKODID"), TypeInfo::integer()),
        input(QStringLiteral("@MIKTAR"), factor),
        input(QStringLiteral("@BIRIMID"), TypeInfo::integer()),
        input(QStringLiteral("@BIRIM1KATSAYI"), factor),
        input(QStringLiteral("@BIRIM2KATSAYI"), factor),
        input(QStringLiteral("@BIRIM3KATSAYI"), factor),
        input(QStringLiteral("@FIYAT"), TypeInfo::decimal(18, 6)),
        input(QStringLiteral("@DFIYAT"), TypeInfo::decimal(18, 6)),
        input(QStringLiteral("@DOVIZID"), TypeInfo::integer()),
        input(QStringLiteral("@KUR_YEREL"), rate),
        input(QStringLiteral("@KUR_RAPOR"), rate),
        input(QStringLiteral("@TUTAR"), amount),
        input(QStringLiteral("@DTUTAR"), amount),
        input(QStringLiteral("@KDVORANI"), percent),
        input(QStringLiteral("@KDVMATRAHI"), amount),
        input(QStringLiteral("@KDVTUTARI"), amount),
    };
    // These add @ISKONTO1 to @ISKONTO5: the five line discount percentages, in that order.
    for (int i = 1; i <= 5; ++i)
        specs.append(input(QStringLiteral("@ISKONTO%1").arg(i), percent));
    // These add the five discount amounts @ISKONTO1TUTAR to @ISKONTO5TUTAR, after all five
    // percentages.
    for (int i = 1; i <= 5; ++i)
        specs.append(input(QStringLiteral("@ISKONTO%1TUTAR").arg(i), amount));
    specs.append({
        input(QStringLiteral("@FISISK1TUTAR"), amount),
        input(QStringLiteral("@FISISK2TUTAR"), amount),
        input(QStringLiteral("@OTPLANID"), TypeInfo::integer()),
        input(QStringLiteral("@VADE_TARIHI"), TypeInfo::dateTime()),
        input(QStringLiteral("@DEPOID"), TypeInfo::integer()),
        input(QStringLiteral("@TESLIM_ED_MIKTAR"), TypeInfo::decimal(18, 6)),
        input(QStringLiteral("@TESLIMEDILDI"), TypeInfo::smallInt()),
        input(QStringLiteral("@PLAN_TESLIM_TAR"), TypeInfo::dateTime()),
        input(QStringLiteral("@RESERVE"), TypeInfo::smallInt()),
        input(QStringLiteral("@OZELGRUP1"), TypeInfo::integer()),
        input(QStringLiteral("@OZELGRUP2"), TypeInfo::integer()),
        input(QStringLiteral("@OZELALAN1"), TypeInfo::byteText(40)),
        input(QStringLiteral("@OZELALAN2"), TypeInfo::byteText(40)),
        input(QStringLiteral("@ACIKLAMA"), TypeInfo::byteText(100)),
        input(QStringLiteral("@SUBEID"), TypeInfo::integer()),
        input(QStringLiteral("@YETKIKODID"), TypeInfo::integer()),
        input(QStringLiteral("@OWNER_STOK_ID"), TypeInfo::integer()),
        input(QStringLiteral("@OWNER_TREE_ID"), TypeInfo::integer()),
        inputOutput(QStringLiteral("@RETURNID"), TypeInfo::integer()),
    });
    return specs;
}

// Every input parameter fills the column of its own name; the line's header
// key and type have the names of the header's columns in SIP_HAR.
QList<ColumnArgument> columnsOf(const QList<sql::ParamSpec> &specs)
{
    // The return value and the input-output @RETURNID are skipped. A key the client carries over
    // from the previous call therefore never reaches the inserted row.
    QList<ColumnArgument> columns;
    for (const sql::ParamSpec &spec : specs) {
        if (spec.direction != sql::ParamDirection::Input)
            continue;
        QString column;
        // Only these two parameters get an explicit column. Every other input keeps an empty
        // column name.
        if (spec.name == u"@SIPFISID")
            column = QStringLiteral("FISID");
        else if (spec.name == u"@SIPFISTIP")
            column = QStringLiteral("FISTIP");
        columns.append({spec, column});
    }
    return columns;
}

// The new header is an open order: no dispatch note and no invoice yet
// (IRSALIYEID and FATURAID keep their default -1).
sql::ExecResult insertHeader(sqlite::NativeSession &session, sql::ParameterList &params)
{
    // The whole parameter list is wrapped once. The checks below and insertRow all read the
    // arguments through it.
    const Arguments args(params);
    const qint64 customerId = args.requiredInteger(u"@CARIID", QStringLiteral("Cari hesap"));
    // The customer must be given and present in CARI before anything is written. A missing one
    // stops the insert with nothing changed.
    requireRow(session, QStringLiteral("CARI"), customerId, QStringLiteral("Cari hesap"));
    // A blank order number, or one made only of spaces, is refused, even though the parameter
    // itself is optional in the list.
    if (args.text(u"@FISNO").trimmed().isEmpty())
        throw sql::DatabaseError(QStringLiteral("Sipariş numarası (@FISNO) belirtilmedi."));
    // The column list is rebuilt from the parameter list on every call, so the columns always
    // follow the declared parameters.
    const qint64 id =
        insertRow(session, QStringLiteral("SIPARIS"), columnsOf(headerParameters()), args);
    // The new header key goes back to the client through @RETURNID. The client can then pass that
    // key as @SIPFISID for the order's lines.
    setOutput(params, u"@RETURNID", id);
    sql::ExecResult result;
    // There is no return status here, because the header procedure declares no return value.
    result.rowsAffected = 1;
    return result;
}

sql::ExecResult insertLine(sqlite::NativeSession &session, sql::ParameterList &params)
{
    const Arguments args(params);
    // The header is checked before the product, so a missing header is reported even when the
    // product is missing too.
    const qint64 headerId = args.requiredInteger(u"@SIPFISID", QStringLiteral("Sipariş başlığı"));
    requireRow(session, QStringLiteral("SIPARIS"), headerId, QStringLiteral("Sipariş başlığı"));
    const qint64 productId = args.requiredInteger(u"@KARTID", QStringLiteral("Ürün"));
    requireRow(session, QStringLiteral("STOK"), productId, QStringLiteral("Ürün"));
    // The line is inserted only after both referenced rows were found, so SIP_HAR gets no line
    // without its header and product.
    const qint64 id =
        insertRow(session, QStringLiteral("SIP_HAR"), columnsOf(lineParameters()), args);
    setOutput(params, u"@RETURNID", id);
    sql::ExecResult result;
    result.rowsAffected = 1;
    // This answers the returnValue() entry at the front of lineParameters.
    result.returnStatus = 0;
    return result;
}

// The client takes a named lock for a customer's order numbers before it
// reads the last one. On the embedded database the transaction around it
// already holds the write lock from its start (BEGIN IMMEDIATE), so every
// request is granted at once; the parameter list is SQL Server's.
QList<sql::ParamSpec> applicationLockParameters()
{
    // The parameter names follow sp_getapplock, so the client binds the same list on both back
    // ends.
    return {
        returnValue(),
        input(QStringLiteral("@Resource"), TypeInfo::text(255)),
        input(QStringLiteral("@LockMode"), TypeInfo::text(32)),
        input(QStringLiteral("@LockOwner"), TypeInfo::text(32)),
        input(QStringLiteral("@LockTimeout"), TypeInfo::integer()),
    };
}

// No argument is read and nothing is locked here. Any resource, mode or timeout gets the same
// result.
sql::ExecResult grantApplicationLock(sqlite::NativeSession &, sql::ParameterList &)
{
    sql::ExecResult result;
    result.returnStatus = 0; // granted at once
    return result;
}

} // namespace

// Each entry pairs a procedure name the client calls with the parameters it binds and the handler
// that runs it. The lock procedure stands next to the two order procedures.
QList<DemoProcedure> orderProcedures()
{
    return {
        {QStringLiteral("MB_SIPARIS_INSERT_MT_B2B"), headerParameters(), &insertHeader},
        {QStringLiteral("MB_SIPARIS_INSUPD_DT"), lineParameters(), &insertLine},
        {QStringLiteral("sp_getapplock"), applicationLockParameters(), &grantApplicationLock},
    };
}

} // namespace b2b::demo
