#pragma once

#include <QString>

namespace b2b::orders {

// The order number (FISNO) the client gives each order: "B2B-", the
// customer's ID, "-" and a sequence number of at least four digits. The
// dash after the ID keeps customer 1's numbers apart from customer 12's.
class OrderNumber {
public:
    // What the header procedure's @FISNO and the SIPARIS column hold.
    static constexpr int kMaxLength = 15;

    // "B2B-1234-".
    static QString prefix(qint64 customerId);

    // The number after `lastNumber`, the customer's most recent one (empty
    // for the first order: prefix + "0001"). The suffix is read from the
    // right, so after 9999 the sequence goes on with 10000 instead of
    // starting over and repeating numbers. Throws DatabaseError with a
    // Turkish message when the suffix is no number or the result does not
    // fit kMaxLength characters; nothing has been written by then.
    static QString next(qint64 customerId, const QString &lastNumber);
};

} // namespace b2b::orders
