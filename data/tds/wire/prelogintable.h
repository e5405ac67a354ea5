#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace b2b::tdswire::prelogin {

// The option tokens of a PRELOGIN message.
namespace option {
constexpr quint8 version = 0x00;
constexpr quint8 encryption = 0x01;
constexpr quint8 instance = 0x02;
constexpr quint8 threadId = 0x03;
constexpr quint8 mars = 0x04;
constexpr quint8 terminator = 0xFF;
} // namespace option

// The values of the encryption option, in a request and in its answer.
namespace encryption {
constexpr quint8 off = 0x00; // answered: only the LOGIN7 travels encrypted
constexpr quint8 on = 0x01;
constexpr quint8 notSupported = 0x02;
constexpr quint8 required = 0x03;
} // namespace encryption

// The length of the version option's value: major, minor, build (2 bytes),
// sub-build (2 bytes).
constexpr qsizetype kVersionSize = 6;

struct Option {
    quint8 token;
    QByteArray value;
};

// The message: a table of (token, offset, length) entries ended by the
// terminator, then the values in the same order.
QByteArray writeTable(const QList<Option> &options);

// The options of a message in the order given; nothing when the table has
// no terminator or an entry points outside the message.
std::optional<QList<Option>> readTable(QByteArrayView message);

} // namespace b2b::tdswire::prelogin
