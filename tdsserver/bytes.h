#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <stdexcept>

namespace b2b::tdsserver {

// A request whose bytes do not follow the protocol. The session answers it
// with a server error or, when the framing itself is broken, by closing the
// connection; the text says what was wrong for the log.
class ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const QString &what)
        : std::runtime_error(what.toStdString())
        , m_what(what)
    {}
    QString message() const { return m_what; }

private:
    QString m_what;
};

// Reads little-endian fields from a message; every read is checked against
// the end, so a length that lies can never read past the received bytes.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data)
        : m_data(data)
    {}

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    quint8 u8() { return quint8(take(1)[0]); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2).data()); }
    quint16 u16BigEndian() { return qFromBigEndian<quint16>(take(2).data()); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4).data()); }
    qint32 i32() { return qFromLittleEndian<qint32>(take(4).data()); }
    quint64 u64() { return qFromLittleEndian<quint64>(take(8).data()); }

    QByteArrayView bytes(qsizetype count) { return take(count); }
    void skip(qsizetype count) { take(count); }
    // UTF-16LE text of `characters` code units.
    QString utf16(qsizetype characters);
    // B_VARCHAR: a byte of length in characters, then UTF-16LE.
    QString bVarChar() { return utf16(u8()); }
    // US_VARCHAR: two bytes of length in characters, then UTF-16LE.
    QString usVarChar() { return utf16(u16()); }

private:
    QByteArrayView take(qsizetype count);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// Appends little-endian fields to a token stream.
class ByteWriter {
public:
    void u8(quint8 value) { m_data.append(char(value)); }
    void u16(quint16 value) { append(value); }
    void u16BigEndian(quint16 value);
    void u32(quint32 value) { append(value); }
    void i32(qint32 value) { append(value); }
    void u64(quint64 value) { append(value); }
    void bytes(QByteArrayView data) { m_data.append(data); }
    void utf16(const QString &text);
    // Length-prefixed UTF-16 text; longer text is cut to what the prefix can say.
    void bVarChar(const QString &text);
    void usVarChar(const QString &text);

    // Overwrites two bytes at `position` (a length written after its body).
    void patchU16(qsizetype position, quint16 value);
    qsizetype size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    template <typename T> void append(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian<T>(value, raw);
        m_data.append(raw, sizeof(T));
    }
    QByteArray m_data;
};

QByteArray toUtf16Bytes(const QString &text);

} // namespace b2b::tdsserver
