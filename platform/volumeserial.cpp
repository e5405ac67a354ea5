#include "platform/volumeserial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace b2b::platform {

namespace {

// The mount source ("/dev/sda1") of the file system whose device number is
// `device`, from the mount table of this process.
QString mountSource(dev_t device)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString wanted = QString::number(major(device)) + u':' + QString::number(minor(device));
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
    // the third field is the device, the second after the " - " the source.
    const QStringList lines = QString::fromUtf8(table.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 3 || fields.at(2) != wanted)
            continue;
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        if (separator > 0 && separator + 2 < fields.size())
            return fields.at(separator + 2);
    }
    return {};
}

// The UUID under which the system lists the file system on `device`
// (mounted from `source`): the name of its link in /dev/disk/by-uuid.
QString uuidOf(dev_t device, const QString &source)
{
    const QString sourceTarget =
        source.startsWith(u'/') ? QFileInfo(source).canonicalFilePath() : QString();
    const QDir links(QStringLiteral("/dev/disk/by-uuid"));
    const QFileInfoList entries = links.entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        struct stat target {};
        if (::stat(QFile::encodeName(entry.absoluteFilePath()).constData(), &target) != 0)
            continue;
        // Block devices match by number; file systems that report a device
        // number of their own (btrfs) match by the mount source instead.
        const bool sameDevice = S_ISBLK(target.st_mode) && target.st_rdev == device;
        const bool sameSource =
            !sourceTarget.isEmpty() && entry.canonicalFilePath() == sourceTarget;
        if (sameDevice || sameSource)
            return entry.fileName();
    }
    return {};
}

// The kernel's file-system id, folded to 32 bits; none when it is zero
// (memory file systems report no id).
std::optional<quint32> fileSystemId(const QByteArray &path)
{
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0)
        return std::nullopt;
    const auto id = quint64(info.f_fsid);
    const quint32 folded = quint32(id) ^ quint32(id >> 32);
    if (folded == 0)
        return std::nullopt;
    return folded;
}

} // namespace

QString formatVolumeSerial(quint32 serial)
{
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> serialFromUuid(QStringView uuid)
{
    QString digits = uuid.toString();
    digits.remove(u'-');
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (digits.size() < 8 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    return digits.right(8).toUInt(nullptr, 16);
}

std::optional<quint32> volumeSerialOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return std::nullopt;
    const QString uuid = uuidOf(info.st_dev, mountSource(info.st_dev));
    if (const auto serial = serialFromUuid(uuid))
        return serial;
    return fileSystemId(native);
}

} // namespace b2b::platform
