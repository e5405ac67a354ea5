#include "orders/basketrecalculation.h"

#include <QStringList>

namespace b2b::orders {

namespace {

// The stored value still the one read. Decimals are read at the column's
// six places; the embedded database keeps a REAL that may carry more, so
// the stored value is compared as it reads.
QString unchanged(const QString &column, const QVariant &read, bool isDecimal,
                  sql::ParameterList &params)
{
    if (!read.isValid() || read.isNull())
        return column + QStringLiteral(" IS NULL");
    params.bind(column, read);
    return (isDecimal ? QStringLiteral("ROUND(%1,6)=:%1") : QStringLiteral("%1=:%1")).arg(column);
}

} // namespace

sql::Call lineRecalculationCall(const QVariant &customerId, const ReadBasketLine &line,
                                const QDateTime &now)
{
    sql::ParameterList params;
    params.bind(u"TARIH", QDateTime(now.date(), QTime(0, 0)));
    params.bind(u"SAAT", now);
    params.bind(u"ID", line.id);
    params.bind(u"CARIID", customerId);
    const QStringList conditions{
        QStringLiteral("ID=:ID"),
        QStringLiteral("CARIID=:CARIID"),
        unchanged(QStringLiteral("MIKTAR"), line.quantity, true, params),
        unchanged(QStringLiteral("FIYAT"), line.price, true, params),
        unchanged(QStringLiteral("ONAY"), line.mark, false, params),
    };
    return sql::Call::statement(
        QStringLiteral("UPDATE AKS_BASKET SET TUTAR=MIKTAR*FIYAT,TARIH=:TARIH,SAAT=:SAAT WHERE ")
            + conditions.join(QStringLiteral(" AND ")),
        params);
}

} // namespace b2b::orders
