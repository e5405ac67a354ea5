#include "core/files/filereplacement.h"

#include "core/locale/errortexts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace b2b::files {

namespace {

// Names tried for the new file before giving up; another writer would
// have to pick the same random name this many times in a row.
constexpr int kScratchNameAttempts = 16;

// A failed step: its errno and what it was doing, for the log.
struct Failure {
    int error;
    const char *step;
};

int fail(const QString &path, Failure failure)
{
    qCWarning(locale::errorLog).noquote() << "Writing" << path << "failed while" << failure.step
                                          << ":" << qt_error_string(failure.error);
    return failure.error;
}

// The new file beside the target, removed again unless it has been renamed
// over the target.
class ScratchFile {
public:
    // Creates the file; descriptor() is negative and error() says why when
    // it could not be created.
    explicit ScratchFile(const QFileInfo &target)
    {
        const QString folder = target.absolutePath() + u'/';
        for (int attempt = 0; attempt < kScratchNameAttempts && m_descriptor < 0; ++attempt) {
            const QString name =
                QStringLiteral(".%1.%2.tmp")
                    .arg(target.fileName())
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
            m_path = QFile::encodeName(folder + name);
            // Created with the usual permissions less the user's umask, as
            // any new file of the user.
            m_descriptor =
                ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            m_error = m_descriptor < 0 ? errno : 0;
            if (m_error != EEXIST)
                break;
        }
        m_created = m_descriptor >= 0;
    }

    ~ScratchFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (m_created && !m_renamed)
            ::unlink(m_path.constData());
    }

    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    int descriptor() const { return m_descriptor; }
    int error() const { return m_error; }

    // Closes the file, reporting what the close reports: on some file
    // systems (network ones) a full disk only shows there. Linux releases
    // the descriptor even when close() is interrupted, and the data has
    // already been synced, so EINTR is no failure. Returns 0 or errno.
    int close()
    {
        const int descriptor = std::exchange(m_descriptor, -1);
        return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
    }

    // Returns 0 or errno.
    int renameTo(const QByteArray &target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    QByteArray m_path;
    int m_descriptor = -1;
    int m_error = 0;
    bool m_created = false;
    bool m_renamed = false;
};

// The rename is an entry of the folder: syncing the folder makes it last
// through a power cut. A file system that cannot sync folders only loses
// that, so the result is not checked.
void syncFolder(const QString &folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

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

int replaceFile(const QString &path, QByteArrayView contents)
{
    const QFileInfo chosen(path);
    // A link stays a link: the file it points to is the one replaced.
    const QFileInfo target(chosen.isSymLink() ? chosen.symLinkTarget() : path);
    if (target.isDir())
        return fail(path, {EISDIR, "checking the target"});
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());

    ScratchFile scratch(target);
    if (scratch.descriptor() < 0)
        return fail(path, {scratch.error(), "creating the new file"});
    // An existing file keeps who may read and write it.
    struct stat old {};
    if (::stat(targetPath.constData(), &old) == 0)
        ::fchmod(scratch.descriptor(), old.st_mode & 07777);

    if (const int error = writeAndSync(scratch.descriptor(), contents); error != 0)
        return fail(path, {error, "writing the new file"});
    if (const int error = scratch.close(); error != 0)
        return fail(path, {error, "closing the new file"});
    if (const int error = scratch.renameTo(targetPath); error != 0)
        return fail(path, {error, "renaming the new file over the old one"});
    syncFolder(target.absolutePath());
    return 0;
}

} // namespace b2b::files
