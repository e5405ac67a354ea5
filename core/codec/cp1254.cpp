#include "core/codec/cp1254.h"

#include <array>
#include <optional>

namespace b2b::codec {

namespace {

// 0x80..0x9F: typographic signs and a few West European letters; the
// undefined positions keep their C1 code points.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, // 98..9F
};

// 0xA0..0xFF equal ISO 8859-1 except for the six Turkish letters that take the
// places of Icelandic ones.
constexpr char16_t latin1OrTurkish(unsigned char byte)
{
    switch (byte) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return byte;
    }
}

std::optional<unsigned char> unicodeToCp1254(char16_t unit)
{
    if (unit < 0x80)
        return static_cast<unsigned char>(unit);
    for (unsigned i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit)
            return static_cast<unsigned char>(0x80 + i);
    }
    for (unsigned byte = 0xA0; byte <= 0xFF; ++byte) {
        if (latin1OrTurkish(static_cast<unsigned char>(byte)) == unit)
            return static_cast<unsigned char>(byte);
    }
    return std::nullopt;
}

} // namespace

char16_t cp1254ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xA0)
        return kHighControls[byte - 0x80];
    return latin1OrTurkish(byte);
}

Cp1254Encoding encodeCp1254(QStringView text)
{
    Cp1254Encoding result;
    result.bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = unicodeToCp1254(text[i].unicode());
        if (!byte) {
            result.unmappedAt = i;
            break;
        }
        result.bytes.append(static_cast<char>(*byte));
    }
    return result;
}

QString decodeCp1254(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(QChar(cp1254ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

} // namespace b2b::codec
