#pragma once

#include "core/errors/messageerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

namespace b2b::codec {

// A text the six-bit codec cannot take (a character outside the Turkish code
// page) or an unusable alphabet. The message is Turkish and meant for the user.
class CodecError : public MessageError {
public:
    using MessageError::MessageError;
};

// The six-bit text codec: turns bytes into symbols of a 64-symbol alphabet
// (six bits each, most significant first, no padding) and back. It hides
// values from a casual glance and protects nothing. The remote configuration
// page, the dealer-user passwords in the database and old remembered
// passwords are written with it, so every installation must use the alphabet
// of the data it reads.
class SixBitCodec {
public:
    // The alphabet in use unless the installation names another one.
    static QString defaultAlphabet();

    // Empty when the alphabet is usable, else a Turkish description of the fault.
    // Usable means 64 distinct symbols: the ten digits, the 26 upper- and 26
    // lower-case Latin letters and two signs (printable ASCII punctuation
    // other than '=', '<' and '>', which mark padding and markup in the data).
    static QString alphabetProblem(QStringView alphabet);

    SixBitCodec(); // the default alphabet
    // Throws CodecError when alphabetProblem() finds a fault.
    explicit SixBitCodec(const QString &alphabet);

    QString alphabet() const { return m_alphabet; }

    // Byte level: every byte becomes 8 bits of the symbol stream.
    QString encodeBytes(QByteArrayView bytes) const;
    // Stops at the first symbol outside the alphabet; leftover bits (fewer
    // than 8) are dropped. Never fails.
    QByteArray decodeBytes(QStringView symbols) const;

    // Text level: the text travels as Windows-1254 bytes, so Turkish letters
    // survive. Throws CodecError for a character the code page lacks rather
    // than writing something else.
    QString encodeText(QStringView text) const;
    QString decodeText(QStringView symbols) const;

private:
    QString m_alphabet;
    std::array<signed char, 128> m_values{}; // symbol -> value, -1 when not a symbol
};

// The installation's codec, shared by every caller; set once at start before
// other threads run.
SixBitCodec installationCodec();
void setInstallationCodec(const SixBitCodec &codec);

// The system's two codec entry points, with the installation's alphabet.
QString SixBitEncode(QStringView text);
QString SixBitDecode(QStringView symbols);

} // namespace b2b::codec
