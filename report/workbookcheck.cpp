/*
 * Reads a workbook's bytes as a zip archive. It finds the end-of-directory record, walks the
 * central directory entry by entry, and follows each entry's offset to its local header to reach
 * the part's data. One Fields instance does every little-endian read and slice, so a single
 * out-of-range read anywhere turns ok() false and the whole reading fails. Each part is inflated
 * and checked against the size and checksum its directory entry gives, and isWholeWorkbook then
 * parses every XML part to its end.
 */
#include "report/workbookcheck.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <QtEndian>
#include <optional>

// zlib only reads its input: say so in its types.
#define ZLIB_CONST
#include <zlib.h>

namespace b2b::report {

namespace {

// The zip records this check reads, with their fixed sizes.
constexpr quint32 kEndOfDirectorySignature = 0x06054b50;
constexpr quint32 kDirectoryEntrySignature = 0x02014b50;
constexpr quint32 kLocalHeaderSignature = 0x04034b50;
// Fixed part of each record only; the name, extra field and comment follow it, with their lengths
// given inside the record.
constexpr qsizetype kEndOfDirectorySize = 22;
constexpr qsizetype kDirectoryEntrySize = 46;
constexpr qsizetype kLocalHeaderSize = 30;
constexpr qsizetype kLongestComment = 0xFFFF;
// Compression methods as a directory entry gives them; a part with any other method fails the
// check.
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

// Little-endian fields of the zip. A field past the end reads as zero and
// makes the whole reading fail.
class Fields {
public:
    explicit Fields(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    quint16 u16(qsizetype offset) { return field<quint16>(offset); }
    quint32 u32(qsizetype offset) { return field<quint32>(offset); }
    QByteArrayView slice(qsizetype offset, qsizetype size)
    {
        // An empty view on failure; ok() tells this apart from a slice that is empty by right.
        if (!fits(offset, size))
            return {};
        return m_bytes.sliced(offset, size);
    }
    bool ok() const { return m_ok; }

private:
    bool fits(qsizetype offset, qsizetype size)
    {
        // m_ok only ever goes from true to false. Comparing offset with size() - size, rather than
        // offset + size with size(), keeps the sum from overflowing: for 100 bytes, a u32 at 98
        // fails because 98 > 96.
        m_ok = m_ok && offset >= 0 && size >= 0 && offset <= m_bytes.size() - size;
        return m_ok;
    }
    template <typename T> T field(qsizetype offset)
    {
        if (!fits(offset, sizeof(T)))
            return 0;
        return qFromLittleEndian<T>(m_bytes.data() + offset);
    }

    QByteArrayView m_bytes;
    bool m_ok = true;
};

// The part's bytes, when they come out whole at the size the directory
// gives.
std::optional<QByteArray> inflated(QByteArrayView data, quint16 method, quint32 size)
{
    // A stored part is its own bytes, and it must already be exactly the size the directory gives.
    if (method == kStored)
        return data.size() == size ? std::optional(data.toByteArray()) : std::nullopt;
    if (method != kDeflated)
        return std::nullopt;
    QByteArray part(size, Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits mean raw deflate data with no zlib header or trailer, which is how zip
    // parts hold it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<const Bytef *>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(part.data());
    stream.avail_out = static_cast<uInt>(size);
    // One call with Z_FINISH into a buffer of exactly the expected size: Z_STREAM_END comes only
    // when the whole stream is decoded, and a part that ends early falls short of total_out ==
    // size.
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional(part) : std::nullopt;
}

bool isWellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The part's name and bytes, when they come out whole.
std::optional<std::pair<QString, QByteArray>> wholePart(Fields &zip, qsizetype entry)
{
    // Offsets into the fixed 46-byte directory entry: method, checksum, compressed and inflated
    // sizes, name length, and the position of the local header.
    const quint16 method = zip.u16(entry + 10);
    const quint32 checksum = zip.u32(entry + 16);
    const quint32 compressedSize = zip.u32(entry + 20);
    const quint32 size = zip.u32(entry + 24);
    const quint16 nameLength = zip.u16(entry + 28);
    const QByteArrayView name = zip.slice(entry + kDirectoryEntrySize, nameLength);
    const qsizetype local = zip.u32(entry + 42);
    if (zip.u32(local) != kLocalHeaderSignature)
        return std::nullopt;
    // The data starts after the local header's own name and extra field, whose lengths can differ
    // from the directory's, so they are read from the local header itself.
    const qsizetype data = local + kLocalHeaderSize + zip.u16(local + 26) + zip.u16(local + 28);
    const QByteArrayView compressed = zip.slice(data, compressedSize);
    // Checked once here rather than after each read, as a failed read returns zero instead of
    // stopping.
    if (!zip.ok())
        return std::nullopt;
    std::optional<QByteArray> part = inflated(compressed, method, size);
    if (!part
        || crc32(0, reinterpret_cast<const Bytef *>(part->constData()),
                 static_cast<uInt>(part->size()))
               != checksum)
        return std::nullopt;
    return std::pair(QString::fromUtf8(name), std::move(*part));
}

} // namespace

std::optional<QHash<QString, QByteArray>> workbookParts(QByteArrayView bytes)
{
    Fields zip(bytes);
    // The directory's end record is the last thing in the file but for a
    // comment of at most 64 KB.
    const qsizetype earliest =
        std::max<qsizetype>(0, bytes.size() - kEndOfDirectorySize - kLongestComment);
    // The search runs backwards from the latest place the record can start; for a 100-byte file,
    // earliest is 0 and the search starts at 78.
    qsizetype end = bytes.size() - kEndOfDirectorySize;
    while (end >= earliest && zip.u32(end) != kEndOfDirectorySignature)
        --end;
    if (end < earliest || !zip.ok())
        return std::nullopt;

    QHash<QString, QByteArray> parts;
    // The entry count and the directory's start offset come from the end record.
    const quint16 entries = zip.u16(end + 10);
    qsizetype entry = zip.u32(end + 16);
    for (quint16 index = 0; index < entries; ++index) {
        if (zip.u32(entry) != kDirectoryEntrySignature)
            return std::nullopt;
        std::optional<std::pair<QString, QByteArray>> part = wholePart(zip, entry);
        if (!part)
            return std::nullopt;
        // A name that appears twice keeps the bytes of the later entry.
        parts.insert(part->first, part->second);
        // The next entry follows this one's name, extra field and comment.
        entry +=
            kDirectoryEntrySize + zip.u16(entry + 28) + zip.u16(entry + 30) + zip.u16(entry + 32);
    }
    // An empty directory counts as no workbook at all.
    if (entries == 0 || !zip.ok())
        return std::nullopt;
    return parts;
}

bool isWholeWorkbook(QByteArrayView bytes)
{
    const std::optional<QHash<QString, QByteArray>> parts = workbookParts(bytes);
    if (!parts)
        return false;
    for (auto part = parts->cbegin(); part != parts->cend(); ++part) {
        // Only parts named .xml or .rels are parsed; any other part passes once it has inflated
        // whole.
        const bool isXml = part.key().endsWith(u".xml") || part.key().endsWith(u".rels");
        if (isXml && !isWellFormed(part.value()))
            return false;
    }
    return true;
}

} // namespace b2b::report
