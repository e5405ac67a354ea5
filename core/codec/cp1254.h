#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace b2b::codec {

// Windows-1254 (Turkish) text conversion. Qt 6 has no codec for it, and the
// six-bit codec, the ERP's data and the INI files of older installations all
// speak it.
//
// The seven byte values the code page leaves undefined (0x81, 0x8D, 0x8E, 0x8F,
// 0x90, 0x9D, 0x9E) map to the C1 control characters with the same number
// (U+0081 ...) in both directions, so that every byte sequence survives a
// decode followed by an encode unchanged.

struct Cp1254Encoding {
    QByteArray bytes;          // the converted text; incomplete when !ok()
    qsizetype unmappedAt = -1; // index (in UTF-16 units) of the first character the code page lacks

    bool ok() const { return unmappedAt < 0; }
};

Cp1254Encoding encodeCp1254(QStringView text);
QString decodeCp1254(QByteArrayView bytes);

// The Unicode character of one byte (a C1 control for the undefined ones).
char16_t cp1254ToUnicode(unsigned char byte);

} // namespace b2b::codec
