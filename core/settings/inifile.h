#pragma once

#include "core/errors/messageerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace b2b::settings {

// A file that cannot be read or written. The message is Turkish and meant
// for the user.
class IniFileError : public MessageError {
public:
    using MessageError::MessageError;
};

// An INI file as Windows programs write it: 8-bit Windows-1254 text,
// "[Section]" headers and "Key=Value" lines, names compared without regard
// to case. Files of earlier installations are in that form, so they are read
// and written that way; lines saved as UTF-8 by an editor are recognised and
// read as such, then written back in the code page, where a character the
// code page lacks becomes '?'.
//
// Changing a value keeps every other line (other sections, key order,
// comments) where it was. Lines that are neither a header nor a key are
// skipped when reading and kept as they are when writing.
class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty one. Throws IniFileError
    // when the file exists but cannot be read.
    static IniFile load(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);

    // The value of Section/Key; no value when the key is absent. Surrounding
    // blanks and one pair of enclosing double quotes are dropped, as the
    // Windows INI functions do.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString text(const QString &section, const QString &key) const
    {
        return value(section, key).value_or(QString());
    }

    // Sets Section/Key, adding the key at the end of its section and the
    // section at the end of the file when missing.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The whole file as Windows-1254 bytes, lines ending in CR LF, '?' in
    // place of each character the code page lacks.
    QByteArray toBytes() const;
    // Writes the file completely or not at all. Throws IniFileError.
    void save(const QString &path) const;

private:
    // Index of the section's header line, or -1.
    qsizetype sectionLine(const QString &section) const;
    // Index of the key's line within the section starting at `header`, or -1.
    qsizetype keyLine(qsizetype header, const QString &key) const;

    QStringList m_lines;
};

} // namespace b2b::settings
