// The dealer user slots: registration and terminal change
// (AKS_B2BUSER_INSUPD), and the picture preview (IHC_USERPREVIEW) that puts
// a product's picture into the user's own row for the client to read.

#include "data/sql/databaseerror.h"
#include "data/sqlite/procedurecatalog.h"
#include "demoprocedure.h"
#include "demorecord.h"

namespace b2b::demo {

namespace {

using sql::TypeInfo;

// Each customer has user slots numbered 1 to 5; requiredSlot rejects any other number.
constexpr int kSlotCount = 5;

// userInsertUpdate passes every entry except @INSUPD to insertRow, and looks up the update's specs
// in this list by name.
const QList<sql::ParamSpec> &userParameters()
{
    static const QList<sql::ParamSpec> specs{
        input(QStringLiteral("@INSUPD"), TypeInfo::smallInt()),
        input(QStringLiteral("@CARIID"), TypeInfo::integer()),
        input(QStringLiteral("@SIRANO"), TypeInfo::integer()),
        input(QStringLiteral("@MAC"), TypeInfo::text(50)),
        input(QStringLiteral("@HDDSERIAL"), TypeInfo::text(50)),
        input(QStringLiteral("@PASSWORD"), TypeInfo::text(50)),
        input(QStringLiteral("@DURUM"), TypeInfo::smallInt()),
        input(QStringLiteral("@ADISOYADI"), TypeInfo::text(50)),
    };
    return specs;
}

struct Slot {
    qint64 customerId;
    qint64 number;
};

// The customer's CARI row is checked before the slot number is read, so an unknown customer is
// reported before a bad number.
Slot requiredSlot(sqlite::NativeSession &session, const Arguments &args)
{
    const qint64 customerId = args.requiredInteger(u"@CARIID", QStringLiteral("Cari hesap"));
    requireRow(session, QStringLiteral("CARI"), customerId, QStringLiteral("Cari hesap"));
    const qint64 number =
        args.requiredInteger(u"@SIRANO", QStringLiteral("Kullanıcı sıra numarası"));
    if (number < 1 || number > kSlotCount) {
        throw sql::DatabaseError(
            QStringLiteral("Kullanıcı sıra numarası 1 ile %1 arasında olmalıdır, %2 verildi.")
                .arg(kSlotCount)
                .arg(number));
    }
    return {customerId, number};
}

// MIN(ID) returns a single key even if a slot holds duplicate rows. The callers treat an invalid
// variant as an empty slot.
QVariant slotRow(sqlite::NativeSession &session, const Slot &slot)
{
    sql::ParameterList params;
    params.bind(u"CARIID", slot.customerId);
    params.bind(u"SIRANO", slot.number);
    return scalar(session,
                  QStringLiteral("SELECT MIN(ID) FROM AKS_B2BUSERS WHERE CARIID = :CARIID "
                                 "AND SIRANO = :SIRANO"),
                  params);
}

// @INSUPD 0 registers a new user in a free slot; 1 moves the slot's user to
// the terminal given (a terminal change), which waits for approval again.
sql::ExecResult userInsertUpdate(sqlite::NativeSession &session, sql::ParameterList &params)
{
    const Arguments args(params);
    // The mode is checked before any query runs, so a bad @INSUPD fails without touching the
    // database.
    const qint64 mode = args.requiredInteger(u"@INSUPD", QStringLiteral("İşlem türü"));
    if (mode != 0 && mode != 1) {
        throw sql::DatabaseError(
            QStringLiteral("@INSUPD 0 (yeni kayıt) ya da 1 (güncelleme) olmalıdır, %1 verildi.")
                .arg(mode));
    }
    const Slot slot = requiredSlot(session, args);
    const QVariant existing = slotRow(session, slot);

    QList<ColumnArgument> columns;
    for (const sql::ParamSpec &spec : userParameters()) {
        if (spec.name != u"@INSUPD")
            columns.append({spec, {}});
    }
    if (mode == 0) {
        // Registering into a slot that already holds a row is refused, never overwritten.
        if (existing.isValid()) {
            throw sql::DatabaseError(
                QStringLiteral("Bu cari hesabın %1 numaralı kullanıcı kaydı zaten var.")
                    .arg(slot.number));
        }
        insertRow(session, QStringLiteral("AKS_B2BUSERS"), columns, args);
    } else {
        if (!existing.isValid()) {
            throw sql::DatabaseError(
                QStringLiteral("Bu cari hesabın %1 numaralı kullanıcı kaydı bulunamadı.")
                    .arg(slot.number));
        }
        // The update keeps CARIID and SIRANO and rewrites five columns. Each value goes through
        // storedArgument with its own spec from userParameters.
        sql::ParameterList update;
        update.bind(u"ID", existing);
        for (const char *name : {"@MAC", "@HDDSERIAL", "@PASSWORD", "@DURUM", "@ADISOYADI"}) {
            // Every name in the list appears in userParameters, so the iterator found here is
            // always dereferenceable.
            const auto spec = std::find_if(
                userParameters().cbegin(), userParameters().cend(),
                [&](const sql::ParamSpec &s) { return s.name == QLatin1StringView(name); });
            update.bind(sql::ParameterList::bareName(spec->name), storedArgument(args, *spec));
        }
        // An absent @DURUM is stored as 0.
        session.exec(QStringLiteral("UPDATE AKS_B2BUSERS SET MAC = :MAC, HDDSERIAL = :HDDSERIAL, "
                                    "PASSWORD = :PASSWORD, DURUM = COALESCE(:DURUM, 0), "
                                    "ADISOYADI = :ADISOYADI WHERE ID = :ID"),
                     update);
    }
    // Both modes report exactly one affected row.
    sql::ExecResult result;
    result.rowsAffected = 1;
    return result;
}

// The picture comes from the product's picture attachment (USER_PROGRAM,
// PARAMETRE 1), preferring the one with the file name passed. A product
// without a picture clears LASTIMAGE, so that the previous product's
// picture is never shown for it.
sql::ExecResult userPreview(sqlite::NativeSession &session, sql::ParameterList &params)
{
    const Arguments args(params);
    // The preview only fills an existing slot and never creates one.
    const Slot slot = requiredSlot(session, args);
    const QVariant row = slotRow(session, slot);
    if (!row.isValid()) {
        throw sql::DatabaseError(
            QStringLiteral("Bu cari hesabın %1 numaralı kullanıcı kaydı bulunamadı.")
                .arg(slot.number));
    }
    sql::ParameterList update;
    update.bind(u"ID", row);
    update.bind(u"STOKID", args.requiredInteger(u"@STOKID", QStringLiteral("Ürün")));
    update.bind(u"ADI", args.text(u"@PROGRAM_ADI"));
    // The boolean sort puts the attachment whose file name matches first (1 before 0), with ties
    // going to the lowest ID. For example, with ID 4 "a.jpg" and ID 9 "b.jpg", @PROGRAM_ADI
    // "b.jpg" picks 9 and any other name picks 4. With no attachment at all, the subquery gives
    // NULL.
    session.exec(
        QStringLiteral("UPDATE AKS_B2BUSERS SET LASTIMAGE = ("
                       "SELECT RESIM FROM USER_PROGRAM WHERE RECORDID = :STOKID AND PARAMETRE = 1 "
                       "ORDER BY (PROGRAM_ADI = :ADI) DESC, ID LIMIT 1) WHERE ID = :ID"),
        update);
    // An empty result: rowsAffected is not set, unlike the insert and update procedure.
    return {};
}

} // namespace

// The preview declares its own parameters inline: the slot's customer and number, the product key,
// and the preferred file name.
QList<DemoProcedure> userProcedures()
{
    return {
        {QStringLiteral("AKS_B2BUSER_INSUPD"), userParameters(), &userInsertUpdate},
        {QStringLiteral("IHC_USERPREVIEW"),
         {input(QStringLiteral("@CARIID"), TypeInfo::integer()),
          input(QStringLiteral("@SIRANO"), TypeInfo::integer()),
          input(QStringLiteral("@STOKID"), TypeInfo::integer()),
          input(QStringLiteral("@PROGRAM_ADI"), TypeInfo::text(255))},
         &userPreview},
    };
}

} // namespace b2b::demo
