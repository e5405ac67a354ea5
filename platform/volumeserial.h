#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace b2b::platform {

// The volume serial number that identifies a terminal together with its
// processor: 32 bits of the file system that holds the program's files.

// The serial as the dealer-user table stores it: 8 upper-case hexadecimal
// digits with leading zeros ("0000001F").
QString formatVolumeSerial(quint32 serial);

// 32 bits of a file-system UUID as the system lists it ("1234-ABCD",
// "0A1B2C3D4E5F6071", "c9a5...-...-..."): its last eight hexadecimal digits,
// which for FAT and NTFS volumes is the serial Windows reports for them. No
// value for a text that is not such a UUID.
std::optional<quint32> serialFromUuid(QStringView uuid);

// The serial of the file system that holds `path`: from its UUID where the
// system lists one, else from the file-system id the kernel reports. No
// value when neither can be read; callers must not make one up.
std::optional<quint32> volumeSerialOf(const QString &path);

} // namespace b2b::platform
