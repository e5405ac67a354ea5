/*
 * Writes and reads the PRELOGIN option table: five-byte entries (token, big-endian offset,
 * big-endian length), a terminator byte, then the values, with every offset counted from the start
 * of the message.
 */
#include "prelogintable.h"

#include <QtEndian>

namespace b2b::tdswire::prelogin {

namespace {
constexpr qsizetype kEntrySize = 5;
} // namespace

QByteArray writeTable(const QList<Option> &options)
{
    QByteArray entries;
    QByteArray values;
    // Values begin right after the entries and the terminator: two options give 2 * 5 + 1 = 11, so
    // the first value sits at offset 11.
    const qsizetype tableSize = options.size() * kEntrySize + 1;
    for (const Option &option : options) {
        char entry[kEntrySize];
        entry[0] = char(option.token);
        qToBigEndian<quint16>(quint16(tableSize + values.size()), entry + 1);
        qToBigEndian<quint16>(quint16(option.value.size()), entry + 3);
        entries.append(entry, kEntrySize);
        values += option.value;
    }
    entries.append(char(option::terminator));
    return entries + values;
}

std::optional<QList<Option>> readTable(QByteArrayView message)
{
    QList<Option> options;
    // Each entry is checked against the message size before it is read, so a truncated table or an
    // entry pointing past the end gives nullopt; a lone terminator gives an empty list.
    for (qsizetype at = 0;; at += kEntrySize) {
        if (at >= message.size())
            return std::nullopt;
        const auto token = quint8(message[at]);
        if (token == option::terminator)
            return options;
        if (at + kEntrySize > message.size())
            return std::nullopt;
        const quint16 offset = qFromBigEndian<quint16>(message.data() + at + 1);
        const quint16 length = qFromBigEndian<quint16>(message.data() + at + 3);
        if (qsizetype(offset) + length > message.size())
            return std::nullopt;
        options.append({token, message.sliced(offset, length).toByteArray()});
    }
}

} // namespace b2b::tdswire::prelogin
