/*
 * Builds each customer's next order number from the prefix and the numeric tail of the last
 * number, and refuses any tail that is not a plain non-negative integer or any result longer than
 * kMaxLength.
 */
#include "orders/ordernumber.h"

#include "data/sql/databaseerror.h"

namespace b2b::orders {

QString OrderNumber::prefix(qint64 customerId)
{
    return QStringLiteral("B2B-") + QString::number(customerId) + u'-';
}

QString OrderNumber::next(qint64 customerId, const QString &lastNumber)
{
    const QString start = prefix(customerId);
    qint64 sequence = 1;
    if (!lastNumber.isEmpty()) {
        // The tail is cut off by the prefix's length: "B2B-12-0041" minus the 7-character
        // "B2B-12-" leaves "0041", which gives 42 and "B2B-12-0042".
        const QString suffix = lastNumber.right(lastNumber.size() - start.size());
        bool ok = false;
        const qint64 last = suffix.toLongLong(&ok);
        // toLongLong accepts a leading '+', so that case is refused here as well.
        if (!ok || last < 0 || suffix.front() == u'+')
            throw sql::DatabaseError(
                QStringLiteral("Son sipariş numarası (%1) okunamadı: \"%2\" bir sayı değil.")
                    .arg(lastNumber, suffix));
        sequence = last + 1;
    }
    QString number = start + QString::number(sequence).rightJustified(4, u'0');
    if (number.size() > kMaxLength)
        throw sql::DatabaseError(
            QStringLiteral("Sipariş numarası %1 en fazla %2 karakter olabilir; bu cari için yeni "
                           "sipariş numarası verilemiyor. Lütfen firmanızla iletişime geçin.")
                .arg(number)
                .arg(kMaxLength));
    return number;
}

} // namespace b2b::orders
