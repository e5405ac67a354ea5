// AKS_BASKET_INSERT: the basket writes of the catalogue and the basket screen.
//
// The basket holds one line per customer and product. An insert (@INSUPD 1)
// refuses a product that already has a line; an update (@INSUPD 0) writes
// the quantity, price, amount, mark, date and time onto the customer's line
// of the product. The update leaves the line's other columns alone: its
// callers pass only those six values and leave the rest of the shared
// parameter list as an earlier call set it. A NULL among the six keeps the
// stored value.

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "demoprocedure.h"
#include "demorecord.h"

namespace b2b::demo {

namespace {

using sql::TypeInfo;

// One precision, eighteen digits with six after the point, shared by the quantity, price, amount,
// discount, campaign price and rate parameters, so each of them is declared and converted alike.
const TypeInfo kAmount = TypeInfo::decimal(18, 6);

// Built once on first use as a function-local static and handed out by reference. The order of
// this list is the order in which insertedColumns() lists the columns. @RETURNSTKHARID is the only
// parameter that is not a plain input.
const QList<sql::ParamSpec> &basketParameters()
{
    static const QList<sql::ParamSpec> specs{
        input(QStringLiteral("@INSUPD"), TypeInfo::smallInt()),
        input(QStringLiteral("@cariid"), TypeInfo::integer()),
        input(QStringLiteral("@stokid"), TypeInfo::integer()),
        input(QStringLiteral("@tarih"), TypeInfo::dateTime()),
        input(QStringLiteral("@saat"), TypeInfo::dateTime()),
        input(QStringLiteral("@miktar"), kAmount),
        input(QStringLiteral("@fiyat"), kAmount),
        input(QStringLiteral("@tutar"), kAmount),
        input(QStringLiteral("@onay"), TypeInfo::integer()),
        input(QStringLiteral("@beklet"), TypeInfo::integer()),
        input(QStringLiteral("@KDVDURUM"), TypeInfo::boolean()),
        input(QStringLiteral("@ISKONTO1"), kAmount),
        input(QStringLiteral("@ISKONTO2"), kAmount),
        input(QStringLiteral("@ISKONTO3"), kAmount),
        input(QStringLiteral("@ISKONTO4"), kAmount),
        input(QStringLiteral("@ISKONTO5"), kAmount),
        input(QStringLiteral("@KAMPANYAFIYAT"), kAmount),
        input(QStringLiteral("@ISKONTOLUFIYAT"), kAmount),
        input(QStringLiteral("@KDVORAN"), kAmount),
        inputOutput(QStringLiteral("@RETURNSTKHARID"), TypeInfo::integer()),
    };
    return specs;
}

// Finds a declared parameter by exact, case-sensitive name and throws DatabaseError for a name the
// list lacks. The reference it returns stays valid because it points into the static list.
const sql::ParamSpec &spec(const QString &name)
{
    for (const sql::ParamSpec &candidate : basketParameters()) {
        if (candidate.name == name)
            return candidate;
    }
    throw sql::DatabaseError(QStringLiteral("%1 parametresi tanımlı değil.").arg(name));
}

// The columns an insert writes: every input but the mode and the output.
QList<ColumnArgument> insertedColumns()
{
    QList<ColumnArgument> columns;
    for (const sql::ParamSpec &candidate : basketParameters()) {
        // The direction test drops @RETURNSTKHARID. Each column is named by the upper-cased bare
        // parameter name, the same spelling updateLine binds for :MIKTAR and the others.
        if (candidate.name != u"@INSUPD" && candidate.direction == sql::ParamDirection::Input)
            columns.append(
                {candidate, sql::ParameterList::bareName(candidate.name).toString().toUpper()});
    }
    return columns;
}

// MIN(ID) always returns exactly one row: the lowest line id for this customer and product, or
// NULL when there is none. Callers treat an invalid value as "no line".
QVariant existingLine(sqlite::NativeSession &session, qint64 customerId, qint64 productId)
{
    sql::ParameterList params;
    params.bind(u"CARIID", customerId);
    params.bind(u"STOKID", productId);
    return scalar(session,
                  QStringLiteral("SELECT MIN(ID) FROM AKS_BASKET WHERE CARIID = :CARIID "
                                 "AND STOKID = :STOKID"),
                  params);
}

qint64 insertLine(sqlite::NativeSession &session, const Arguments &args, qint64 customerId,
                  qint64 productId)
{
    // The product's existence is checked before the duplicate test, so an unknown product is
    // reported as missing rather than as already in the basket.
    requireRow(session, QStringLiteral("STOK"), productId, QStringLiteral("Ürün"));
    if (existingLine(session, customerId, productId).isValid())
        throw sql::DatabaseError(
            QStringLiteral("Bu ürün sepette zaten var (ürün ID %1).").arg(productId));
    // Only an insert needs quantity and price. An update may leave either NULL, because the
    // COALESCE in updateLine then keeps the stored value.
    if (args.isNull(u"@miktar") || args.isNull(u"@fiyat"))
        throw sql::DatabaseError(
            QStringLiteral("Sepete eklenecek ürünün miktarı ve fiyatı belirtilmelidir."));
    return insertRow(session, QStringLiteral("AKS_BASKET"), insertedColumns(), args);
}

qint64 updateLine(sqlite::NativeSession &session, const Arguments &args, qint64 customerId,
                  qint64 productId)
{
    const QVariant lineId = existingLine(session, customerId, productId);
    if (!lineId.isValid()) {
        throw sql::DatabaseError(
            QStringLiteral("Sepette bu ürüne ait satır bulunamadı (ürün ID %1).").arg(productId));
    }
    // The update checks only that a line exists for this customer and product, not that the
    // product row does.
    sql::ParameterList params;
    params.bind(u"ID", lineId);
    // The order of these names does not matter, since each value is bound by name. Each one is
    // passed through storedArgument with its declared spec.
    for (const char *name : {"@miktar", "@fiyat", "@tutar", "@onay", "@tarih", "@saat"}) {
        const sql::ParamSpec &declared = spec(QString::fromLatin1(name));
        params.bind(sql::ParameterList::bareName(declared.name).toString().toUpper(),
                    storedArgument(args, declared));
    }
    session.exec(QStringLiteral("UPDATE AKS_BASKET SET MIKTAR = COALESCE(:MIKTAR, MIKTAR), "
                                "FIYAT = COALESCE(:FIYAT, FIYAT), TUTAR = COALESCE(:TUTAR, TUTAR), "
                                "ONAY = COALESCE(:ONAY, ONAY), TARIH = COALESCE(:TARIH, TARIH), "
                                "SAAT = COALESCE(:SAAT, SAAT) WHERE ID = :ID"),
                 params);
    return lineId.toLongLong();
}

sql::ExecResult basketInsert(sqlite::NativeSession &session, sql::ParameterList &params)
{
    const Arguments args(params);
    // The mode is validated before anything else is read, so a bad @INSUPD fails before the
    // customer or product ids are checked.
    const qint64 mode = args.requiredInteger(u"@INSUPD", QStringLiteral("İşlem türü"));
    if (mode != 0 && mode != 1) {
        throw sql::DatabaseError(
            QStringLiteral("@INSUPD 1 (yeni satır) ya da 0 (güncelleme) olmalıdır, %1 verildi.")
                .arg(mode));
    }
    const qint64 customerId = args.requiredInteger(u"@cariid", QStringLiteral("Cari hesap"));
    const qint64 productId = args.requiredInteger(u"@stokid", QStringLiteral("Ürün"));
    // The customer check runs for both modes. The product is checked only by insertLine, or
    // implicitly by updateLine's line lookup.
    requireRow(session, QStringLiteral("CARI"), customerId, QStringLiteral("Cari hesap"));

    const qint64 lineId = mode == 1 ? insertLine(session, args, customerId, productId)
                                    : updateLine(session, args, customerId, productId);
    // The line id, new or existing, goes back through the in/out parameter so the caller can read
    // it from the parameter list after the call.
    setOutput(params, u"@RETURNSTKHARID", lineId);
    sql::ExecResult result;
    // A successful call always reports one row. Every failure throws a DatabaseError instead of
    // returning.
    result.rowsAffected = 1;
    return result;
}

} // namespace

// Registers AKS_BASKET_INSERT with its declared parameters and basketInsert as the handler that
// runs the call.
QList<DemoProcedure> basketProcedures()
{
    return {{QStringLiteral("AKS_BASKET_INSERT"), basketParameters(), &basketInsert}};
}

} // namespace b2b::demo
