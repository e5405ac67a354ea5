/*
 * Maps bytes to symbols of a checked 64-character alphabet, six bits per symbol, and back, with
 * text carried as Windows-1254 bytes. A SixBitCodec checks its alphabet when it is built and fills
 * a reverse table from character to value. Encoding and decoding then run a bit accumulator over
 * the input. One codec per process is held behind a mutex as a shared pointer, and SixBitEncode
 * and SixBitDecode always go through it, so setInstallationCodec changes what both write and read.
 */
#include "core/codec/sixbit.h"

#include "core/codec/cp1254.h"

#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace b2b::codec {

namespace {

constexpr int kAlphabetSize = 64;
constexpr int kSignCount = 2;

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isAllowedSign(char16_t c)
{
    // A sign is a printable ASCII character above the space and below DEL that is not a digit or a
    // letter; '=', '<' and '>' are excluded as well.
    return c > u' ' && c < 0x7F && !isAsciiAlnum(c) && c != u'=' && c != u'<' && c != u'>';
}

} // namespace

QString SixBitCodec::defaultAlphabet()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

QString SixBitCodec::alphabetProblem(QStringView alphabet)
{
    if (alphabet.size() != kAlphabetSize) {
        return QStringLiteral("Altı bitlik kod alfabesi 64 karakter olmalıdır; verilen alfabede %1 "
                              "karakter var.")
            .arg(alphabet.size());
    }
    QString seen;
    int signs = 0;
    // The checks run in order, so the first fault found is the one reported. With 64 distinct
    // characters and exactly two signs, the other 62 must be every digit and every letter, and the
    // final count enforces that.
    for (const QChar c : alphabet) {
        if (!isAsciiAlnum(c.unicode()) && !isAllowedSign(c.unicode())) {
            return QStringLiteral(
                       "Altı bitlik kod alfabesinde '%1' karakteri kullanılamaz; yalnızca "
                       "rakamlar, İngilizce harfler ve iki işaret kullanılabilir.")
                .arg(c);
        }
        if (seen.contains(c)) {
            return QStringLiteral(
                       "Altı bitlik kod alfabesinde '%1' karakteri birden fazla geçiyor.")
                .arg(c);
        }
        seen.append(c);
        if (isAllowedSign(c.unicode()))
            ++signs;
    }
    if (signs != kSignCount) {
        return QStringLiteral("Altı bitlik kod alfabesi on rakam, 52 harf ve iki işaretten "
                              "oluşmalıdır; verilen alfabede %1 işaret var.")
            .arg(signs);
    }
    return {};
}

SixBitCodec::SixBitCodec()
    : SixBitCodec(defaultAlphabet())
{}

SixBitCodec::SixBitCodec(const QString &alphabet)
    : m_alphabet(alphabet)
{
    if (const QString problem = alphabetProblem(alphabet); !problem.isEmpty())
        throw CodecError(problem);
    // Every entry starts at -1, so any character outside the alphabet decodes as "not a symbol".
    // The checks above keep each symbol below 0x7F, so it fits the 128-entry table.
    m_values.fill(-1);
    for (int value = 0; value < kAlphabetSize; ++value)
        m_values[alphabet[value].unicode()] = static_cast<signed char>(value);
}

QString SixBitCodec::encodeBytes(QByteArrayView bytes) const
{
    QString symbols;
    symbols.reserve((bytes.size() * 8 + 5) / 6);
    unsigned acc = 0;
    int bits = 0;
    // Between bytes, acc holds fewer than 6 pending bits, so shifting in 8 more cannot overflow.
    // For the bytes 0x4D 0x61, the default alphabet gives 19 ('T') and 22 ('W'). The last 4 bits,
    // 0001, are then filled with two zero bits to make 4 ('E'), giving "TWE".
    for (const char byte : bytes) {
        acc = (acc << 8) | static_cast<unsigned char>(byte);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            symbols.append(m_alphabet[acc >> bits]);
            acc &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        symbols.append(m_alphabet[acc << (6 - bits)]);
    return symbols;
}

QByteArray SixBitCodec::decodeBytes(QStringView symbols) const
{
    QByteArray bytes;
    bytes.reserve(symbols.size() * 6 / 8);
    unsigned acc = 0;
    int bits = 0;
    for (const QChar symbol : symbols) {
        const char16_t unit = symbol.unicode();
        // A unit of 128 or more is outside the table and ends decoding like any other non-symbol,
        // such as '=' padding, which no usable alphabet contains.
        const int value = unit < m_values.size() ? m_values[unit] : -1;
        if (value < 0)
            break;
        acc = (acc << 6) | static_cast<unsigned>(value);
        bits += 6;
        // Each 6-bit symbol completes at most one byte, so an if is enough. "TWE" yields 0x4D
        // after 'W' and 0x61 after 'E', and the remaining 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            bytes.append(static_cast<char>((acc >> bits) & 0xFF));
            acc &= (1u << bits) - 1;
        }
    }
    return bytes;
}

QString SixBitCodec::encodeText(QStringView text) const
{
    const Cp1254Encoding encoded = encodeCp1254(text);
    if (!encoded.ok()) {
        // The message quotes the character at encoded.unmappedAt in the original text.
        throw CodecError(QStringLiteral("'%1' karakteri Türkçe (Windows-1254) kod sayfasında "
                                        "bulunmadığından metin kodlanamadı.")
                             .arg(text[encoded.unmappedAt]));
    }
    return encodeBytes(encoded.bytes);
}

QString SixBitCodec::decodeText(QStringView symbols) const
{
    return decodeCp1254(decodeBytes(symbols));
}

namespace {

// Replaced as a whole so that a reader on another thread keeps a complete
// codec even while the installation's alphabet is being set.
struct SharedCodec {
    QMutex mutex;
    std::shared_ptr<const SixBitCodec> codec = std::make_shared<const SixBitCodec>();
};

SharedCodec &sharedCodec()
{
    static SharedCodec shared;
    return shared;
}

std::shared_ptr<const SixBitCodec> currentCodec()
{
    SharedCodec &shared = sharedCodec();
    // The pointer is copied under the lock, so a caller keeps a complete codec alive even if it is
    // replaced a moment later.
    QMutexLocker lock(&shared.mutex);
    return shared.codec;
}

} // namespace

SixBitCodec installationCodec()
{
    return *currentCodec();
}

void setInstallationCodec(const SixBitCodec &codec)
{
    SharedCodec &shared = sharedCodec();
    // The copy is made before the lock is taken, so the locked section is only a pointer swap.
    auto replacement = std::make_shared<const SixBitCodec>(codec);
    QMutexLocker lock(&shared.mutex);
    shared.codec = std::move(replacement);
}

QString SixBitEncode(QStringView text)
{
    return currentCodec()->encodeText(text);
}

QString SixBitDecode(QStringView symbols)
{
    return currentCodec()->decodeText(symbols);
}

} // namespace b2b::codec
