/*
 * ByteReader walks a view of received bytes with a cursor, and every typed read goes through take,
 * the single place that checks the remaining length. ByteWriter is the mirror: it appends
 * little-endian fields to a growing buffer. The length-prefixed text writers cut their text so the
 * length always fits its prefix. patchU16 lets a caller write a placeholder length, append the
 * body, and then fill the length in.
 */
#include "bytes.h"

namespace b2b::tdsserver {

QByteArrayView ByteReader::take(qsizetype count)
{
    // A negative count is refused as well as one past the end. For example, with 3 bytes left, a
    // request for 4 throws. The cursor moves only after the check, so a failed read leaves the
    // position unchanged.
    if (count < 0 || count > remaining()) {
        throw ProtocolError(QStringLiteral("%1 bytes expected at offset %2, only %3 left")
                                .arg(count)
                                .arg(m_pos)
                                .arg(remaining()));
    }
    const QByteArrayView piece = m_data.sliced(m_pos, count);
    m_pos += count;
    return piece;
}

QString ByteReader::utf16(qsizetype characters)
{
    // Each code unit takes two bytes, so the whole text is checked at once through take before any
    // character is built.
    const QByteArrayView raw = take(characters * 2);
    QString text(characters, Qt::Uninitialized);
    for (qsizetype i = 0; i < characters; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(raw.data() + 2 * i));
    return text;
}

void ByteWriter::u16BigEndian(quint16 value)
{
    char raw[2];
    qToBigEndian<quint16>(value, raw);
    m_data.append(raw, 2);
}

void ByteWriter::utf16(const QString &text)
{
    m_data.append(toUtf16Bytes(text));
}

void ByteWriter::bVarChar(const QString &text)
{
    // The limit is 255 units so the count fits the single length byte. For example, a 300-unit
    // text is sent as its first 255.
    const QString cut = text.left(0xFF);
    u8(quint8(cut.size()));
    utf16(cut);
}

void ByteWriter::usVarChar(const QString &text)
{
    const QString cut = text.left(0xFFFF);
    u16(quint16(cut.size()));
    utf16(cut);
}

void ByteWriter::patchU16(qsizetype position, quint16 value)
{
    // The position must already hold two written bytes; the buffer is not grown here.
    qToLittleEndian<quint16>(value, m_data.data() + position);
}

QByteArray toUtf16Bytes(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

} // namespace b2b::tdsserver
