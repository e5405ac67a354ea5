#include "platform/scratchfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace b2b::platform {

namespace {

// Names tried for the new file before giving up; another writer would
// have to pick the same random name this many times in a row.
constexpr int kScratchNameAttempts = 16;

} // namespace

ScratchFile::ScratchFile(const QFileInfo &target)
{
    const QString folder = target.absolutePath() + u'/';
    for (int attempt = 0; attempt < kScratchNameAttempts && m_descriptor < 0; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        m_path = QFile::encodeName(folder + name);
        // Created with the usual permissions less the user's umask, as
        // any new file of the user.
        m_descriptor = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        m_error = m_descriptor < 0 ? errno : 0;
        if (m_error != EEXIST)
            break;
    }
    m_created = m_descriptor >= 0;
}

ScratchFile::~ScratchFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_created && !m_renamed)
        ::unlink(m_path.constData());
}

void ScratchFile::takePermissionsOf(const QByteArray &target) const
{
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(m_descriptor, old.st_mode & 07777);
}

// On some file systems (network ones) a full disk only shows at close.
// Linux releases the descriptor even when close() is interrupted, and the
// data has already been synced, so EINTR is no failure.
int ScratchFile::close()
{
    const int descriptor = std::exchange(m_descriptor, -1);
    return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
}

int ScratchFile::renameTo(const QByteArray &target)
{
    if (::rename(m_path.constData(), target.constData()) != 0)
        return errno;
    m_renamed = true;
    return 0;
}

int writeAndSync(int descriptor, QByteArrayView contents)
{
    const char *next = contents.data();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that stores nothing and names no error: the disk took
        // what it had room for.
        if (written == 0)
            return ENOSPC;
        next += written;
        left -= written;
    }
    // The file's blocks may only be allocated now (delayed allocation), so a
    // full disk can first show here. EINVAL: a device that keeps nothing to
    // sync.
    if (::fsync(descriptor) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

void syncFolder(const QString &folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace b2b::platform
